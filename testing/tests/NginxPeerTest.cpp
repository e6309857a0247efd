/*
 * Runs a real nginx through NginxPeer and checks that it serves files and ranges, reports why it
 * cannot start and leaves no process behind. The tests write into the peer's document root, start
 * it, fetch over loopback and then look for leftovers by pid, by port and in /proc. Both tests are
 * skipped where nginx is not available.
 */
#include "NginxPeer.h"

#include "HttpFetch.h"
#include "HttpResource.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace mosaiq::test;

namespace {

// Processes whose parent is this test program, read from /proc.
QStringList childProcesses()
{
    QStringList children;
    const QString self = QString::number(::getpid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/") + entry + QStringLiteral("/status"));
        // Skips entries of /proc that are not processes, and processes that ended after the
        // listing was made.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The line reads like "PPid:", a tab and "1234"; mid(5) and trimmed() leave the bare
            // number to compare.
            if (line.startsWith("PPid:") && line.mid(5).trimmed() == self.toLatin1())
                children << entry;
        }
    }
    return children;
}

TEST(NginxPeerTest, ServesRangesAndLeavesNothingBehind)
{
    if (!NginxPeer::isAvailable())
        GTEST_SKIP() << NginxPeer::missingMessage().toStdString();

    NginxPeer nginx(tempDir() + QStringLiteral("/nginx"));
    // Opening the file creates no folders, so the document root must exist once the peer is
    // constructed, before start().
    QFile file(nginx.documentRoot() + QStringLiteral("/data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(HttpResource::generatedBytes(4, 0, 100000));
    file.close();

    ASSERT_TRUE(nginx.start()) << nginx.errorString().toStdString();
    // Pid and port are kept now, because the checks after stop() need the old values.
    const qint64 pid = nginx.pid();
    const quint16 port = nginx.port();
    ASSERT_GT(pid, 0);
    ASSERT_GT(port, 0);

    QNetworkAccessManager manager;
    QNetworkRequest request(nginx.url(QStringLiteral("/data.bin")));
    request.setRawHeader("Range", "bytes=1000-1999");
    const Fetched part = fetch(manager, request);
    EXPECT_EQ(part.status, 206);
    // Both ends are inclusive, so 1000 to 1999 is 1000 bytes starting at offset 1000.
    EXPECT_EQ(part.header("Content-Range"), "bytes 1000-1999/100000");
    EXPECT_EQ(part.body, HttpResource::generatedBytes(4, 1000, 1000));
    EXPECT_FALSE(part.header("ETag").isEmpty());

    const Fetched whole = fetch(manager, QNetworkRequest(nginx.url(QStringLiteral("/data.bin"))));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), 100000);
    EXPECT_EQ(fetch(manager, QNetworkRequest(nginx.url(QStringLiteral("/missing")))).status, 404);

    nginx.stop();
    EXPECT_FALSE(nginx.isRunning());
    // Signal 0 delivers nothing and only asks whether the pid exists. ESRCH also rules out a
    // zombie, which would still be found, so the process has been waited for.
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(childProcesses().isEmpty()) << childProcesses().join(QLatin1Char(' ')).toStdString();
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_FALSE(probe.waitForConnected(10000));
    // Its logs stayed in the test's folder.
    EXPECT_GT(QFile(nginx.accessLogPath()).size(), 0);
}

TEST(NginxPeerTest, ReportsWhatItCannotRun)
{
    if (!NginxPeer::isAvailable())
        GTEST_SKIP() << NginxPeer::missingMessage().toStdString();

    // Each reason is a fragment that errorString() must contain. The first comes from a directive
    // nginx does not know, so the message has to name it.
    const struct {
        const char* folder;
        const char* directives;
        const char* reason;
    } cases[] = {
        { "/nginx-broken", "no_such_directive on;", "no_such_directive" },
        // A "$" would be read as a variable in "root", so such a folder is refused.
        { "/nginx-$document_root", "", "cannot be written into an nginx configuration" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        NginxPeer nginx(tempDir() + QLatin1String(c.folder));
        nginx.setServerDirectives(QLatin1String(c.directives));
        EXPECT_FALSE(nginx.start());
        EXPECT_TRUE(nginx.errorString().contains(QLatin1String(c.reason)))
            << nginx.errorString().toStdString();
        EXPECT_FALSE(nginx.isRunning());
        // A failed start must not leave a child either.
        EXPECT_TRUE(childProcesses().isEmpty());
    }
}

} // namespace
