#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace mosaiq::test {

// Debian's nginx as a real peer: one process, running as the calling user,
// listening on a free port of 127.0.0.1, with its configuration, pid, logs and
// temporary files all below one folder of the test. It serves documentRoot().
//
//     if (!NginxPeer::isAvailable())
//         GTEST_SKIP() << NginxPeer::missingMessage();
//     NginxPeer nginx(tempDir() + "/nginx");
//     ASSERT_TRUE(nginx.start()) << nginx.errorString().toStdString();
//     ... write files into nginx.documentRoot(), fetch nginx.url("/file") ...
//
// The process is stopped by its pid when the peer is stopped or destroyed,
// and is killed by the kernel should the test program die first.
class NginxPeer {
public:
    explicit NginxPeer(const QString& folder);
    ~NginxPeer();
    NginxPeer(const NginxPeer&) = delete;
    NginxPeer& operator=(const NginxPeer&) = delete;

    static QString executable(); // empty when nginx is not installed
    static bool isAvailable() { return !executable().isEmpty(); }
    static QString missingMessage();

    // Lines added inside the server block, before start().
    void setServerDirectives(const QString& directives);

    bool start();
    void stop();
    bool isRunning() const;
    QString errorString() const;

    qint64 pid() const; // 0 when not running
    quint16 port() const; // 0 when not running
    QUrl url(const QString& path = QStringLiteral("/")) const;

    QString folder() const;
    QString documentRoot() const;
    QString configurationPath() const;
    QString errorLogPath() const;
    QString accessLogPath() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace mosaiq::test
