/*
 * Runs a real nginx as a child process on a loopback port, with its configuration, logs, temporary
 * files and document root in one folder. start() writes the configuration, launches nginx and
 * polls its pid file until it is known to listen. Only then are process, pid and port stored, so a
 * failed attempt leaves them untouched. stop() ends the process and clears all three. Server
 * directives must be set before start(), the only place where the configuration is written.
 */
#include "NginxPeer.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace mosaiq::test {

namespace {

constexpr int kStartAttempts = 5;
constexpr int kStartTimeoutMs = 15000;
constexpr int kStopTimeoutMs = 10000;

// The kernel kills nginx should the test program die without stopping it.
class PeerProcess : public QProcess {
public:
    PeerProcess()
        : m_parent(::getpid())
    {
    }

protected:
    // Runs in the child between fork and exec. The death signal is armed first and the parent
    // compared afterwards: if the test program died before prctl(), no signal would ever come, but
    // getppid() has changed and the child exits. Linux ties the signal to the thread that forked,
    // so start() must be called on a thread that outlives the peer.
    void setupChildProcess() override
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != m_parent)
            ::_exit(127);
    }

private:
    // Taken in the constructor, thus in the test program; in the child getpid() would give its own
    // id.
    pid_t m_parent;
};

// Asks the system for a port and releases it on return, so the number is a candidate and not a
// reservation. 0 means that none was found.
quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// The folder goes into the configuration in quotes; refuse what nginx would
// read as an escape or a variable rather than guess how to quote it.
bool safeForConfiguration(const QString& path)
{
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

} // namespace

class NginxPeer::Private {
public:
    QString folder;
    QString directives;
    QString error;
    std::unique_ptr<PeerProcess> process;
    quint16 port = 0;
    qint64 pid = 0;

    QString path(const char* name) const { return folder + QLatin1Char('/') + QLatin1String(name); }

    // Replaces nginx.conf as a whole, once per start attempt, because the port changes each time.
    bool writeConfiguration(quint16 listenPort)
    {
        const QString f = folder;
        QString text;
        // With daemon and master process off, the launched process is the one that serves. start()
        // depends on this when it compares the pid file with the child's pid, and stop() when it
        // signals that pid.
        text += QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\n");
        text += QStringLiteral("pid %1;\n").arg(quoted(f + QStringLiteral("/nginx.pid")));
        text += QStringLiteral("lock_file %1;\n").arg(quoted(f + QStringLiteral("/nginx.lock")));
        text += QStringLiteral("error_log %1 notice;\n").arg(quoted(f + QStringLiteral("/logs/error.log")));
        text += QStringLiteral("events { worker_connections 64; }\n");
        text += QStringLiteral("http {\n");
        text += QStringLiteral("    access_log %1;\n").arg(quoted(f + QStringLiteral("/logs/access.log")));
        // The built-in temporary paths may not be writable for an ordinary user, so each is moved
        // into the folder. The two-argument arg() fills both places in one pass, which leaves a
        // percent sign in the folder name alone.
        for (const char* temp : { "client_body", "proxy", "fastcgi", "uwsgi", "scgi" })
            text += QStringLiteral("    %1_temp_path %2;\n")
                        .arg(QLatin1String(temp), quoted(f + QStringLiteral("/temp/") + QLatin1String(temp)));
        text += QStringLiteral("    default_type application/octet-stream;\n");
        text += QStringLiteral(
            "    types { text/plain txt; text/html html; text/xml xml; application/zip zip; }\n");
        text += QStringLiteral("    server {\n");
        text += QStringLiteral("        listen 127.0.0.1:%1;\n").arg(listenPort);
        text += QStringLiteral("        server_name localhost;\n");
        text += QStringLiteral("        root %1;\n").arg(quoted(f + QStringLiteral("/html")));
        // Inserted verbatim inside the server block, so the text must be complete directives with
        // their own semicolons.
        if (!directives.isEmpty())
            text += directives + QLatin1Char('\n');
        text += QStringLiteral("    }\n}\n");

        QFile file(path("nginx.conf"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
            error = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
        return true;
    }

    QString errorLogTail() const
    {
        QFile f(path("logs/error.log"));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const qint64 size = f.size();
        // Keeps the last 4000 bytes: a log of 10000 is read from 6000, one of 1000 from 0.
        f.seek(std::max<qint64>(0, size - 4000));
        return QString::fromLocal8Bit(f.readAll());
    }

    // A missing, empty or unreadable number gives 0, which matches no child process.
    qint64 pidFromFile() const
    {
        QFile f(path("nginx.pid"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readAll().trimmed().toLongLong();
    }
};

NginxPeer::NginxPeer(const QString& folder)
    : d(std::make_unique<Private>())
{
    d->folder = QDir(folder).absolutePath();
    // Created this early so that a test can fill documentRoot() before start().
    QDir().mkpath(d->path("html"));
}

NginxPeer::~NginxPeer()
{
    stop();
}

QString NginxPeer::executable()
{
    QString found = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    // The sbin folders are often not in the PATH of an ordinary user, so they are searched as
    // well.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("nginx"), { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin") });
    return found;
}

QString NginxPeer::missingMessage()
{
    return QStringLiteral("nginx is not installed (Debian package nginx-light, see scripts/install-deps); "
                          "this test needs it as a peer");
}

// A running nginx is not affected; the text is used at the next start().
void NginxPeer::setServerDirectives(const QString& directives)
{
    d->directives = directives;
}

bool NginxPeer::start()
{
    if (isRunning())
        return true;
    d->error.clear();
    const QString program = executable();
    if (program.isEmpty()) {
        d->error = missingMessage();
        return false;
    }
    if (!safeForConfiguration(d->folder)) {
        d->error = QStringLiteral("the folder cannot be written into an nginx configuration: ") + d->folder;
        return false;
    }
    for (const char* sub : { "html", "logs", "temp" }) {
        if (!QDir().mkpath(d->path(sub))) {
            d->error = QStringLiteral("cannot create ") + d->path(sub);
            return false;
        }
    }

    // The free port is only free until nginx binds it; another program may
    // take it in between, so try again with a new one.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const quint16 candidate = freePort();
        if (!candidate) {
            d->error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        if (!d->writeConfiguration(candidate))
            return false;
        // A leftover pid file could name a number the system has handed out again, and an old log
        // would mix earlier errors into this attempt's message. The access log is not removed.
        QFile::remove(d->path("nginx.pid"));
        QFile::remove(d->path("logs/error.log"));

        auto process = std::make_unique<PeerProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setWorkingDirectory(d->folder);
        // The -e option covers errors nginx reports before it has read error_log from the
        // configuration.
        process->start(program,
            { QStringLiteral("-p"), d->folder + QLatin1Char('/'), QStringLiteral("-c"), d->path("nginx.conf"),
                QStringLiteral("-e"), d->path("logs/error.log") });
        if (!process->waitForStarted(kStartTimeoutMs)) {
            d->error = QStringLiteral("nginx did not start: ") + process->errorString();
            return false;
        }
        const qint64 childPid = process->processId();

        // nginx writes its pid file only once it listens.
        bool exited = false;
        // waitForFinished(20) is both the pause between polls and the check for an early exit, so
        // there are up to 15000 / 20 = 750 rounds.
        for (int waited = 0; waited < kStartTimeoutMs; waited += 20) {
            // Comparing with the child's own pid proves that this very process wrote the file.
            if (d->pidFromFile() == childPid) {
                d->process = std::move(process);
                d->pid = childPid;
                d->port = candidate;
                return true;
            }
            if (process->waitForFinished(20)) {
                exited = true;
                break;
            }
        }
        // Startup errors may appear in the process output, in the log or in both, so the two are
        // joined.
        const QString output = QString::fromLocal8Bit(process->readAll()) + d->errorLogTail();
        if (!exited) {
            process->kill();
            process->waitForFinished(kStopTimeoutMs);
            d->error = QStringLiteral("nginx did not come up: ") + output;
            return false;
        }
        d->error = QStringLiteral("nginx exited: ") + output;
        // Only a lost race for the port is worth another attempt; a faulty directive, for example,
        // would fail the same way again.
        if (!output.contains(QLatin1String("Address already in use")))
            return false;
    }
    // Reached when every attempt lost its port; error holds the output of the last one.
    return false;
}

void NginxPeer::stop()
{
    if (!d->process)
        return;
    // Once the child has been reaped, its pid may belong to another process, so signals are sent
    // only while QProcess still counts it as alive.
    if (d->process->state() != QProcess::NotRunning) {
        ::kill(pid_t(d->pid), SIGTERM);
        // SIGTERM gets 10 seconds before SIGKILL follows, so this call can block for up to 20
        // seconds.
        if (!d->process->waitForFinished(kStopTimeoutMs)) {
            ::kill(pid_t(d->pid), SIGKILL);
            d->process->waitForFinished(kStopTimeoutMs);
        }
    }
    d->process.reset();
    d->pid = 0;
    d->port = 0;
}

// If nginx exits by itself this turns false, while pid() and port() keep their values until stop()
// or the next successful start().
bool NginxPeer::isRunning() const
{
    return d->process && d->process->state() == QProcess::Running;
}

QString NginxPeer::errorString() const
{
    return d->error;
}

qint64 NginxPeer::pid() const
{
    return d->pid;
}

quint16 NginxPeer::port() const
{
    return d->port;
}

// Before a successful start() and after stop(), the URL carries port 0.
QUrl NginxPeer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(d->port) + path);
}

QString NginxPeer::folder() const
{
    return d->folder;
}

QString NginxPeer::documentRoot() const
{
    return d->path("html");
}

QString NginxPeer::configurationPath() const
{
    return d->path("nginx.conf");
}

// The path is fixed by the folder, so it can be asked for before the log exists.
QString NginxPeer::errorLogPath() const
{
    return d->path("logs/error.log");
}

QString NginxPeer::accessLogPath() const
{
    return d->path("logs/access.log");
}

} // namespace mosaiq::test
