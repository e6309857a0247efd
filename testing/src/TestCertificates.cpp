/*
 * Makes a throwaway certificate authority and a server certificate signed by it, by running the
 * openssl command in a folder, and loads the results into Qt. create() does the work: it prepares
 * the folder and a configuration file, runs openssl twice and reads the PEM files back. The CA has
 * to come first, because the second run signs with its certificate and key. A failure leaves a
 * message in m_error and returns the object as it stands, so callers check it before use.
 */
#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QStandardPaths>

namespace mosaiq::test {

namespace {

// An unreadable file gives an empty array, which parses to a null certificate or key, so create()
// catches it in its null checks.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString TestCertificates::caCertificatePath() const
{
    return m_folder + QStringLiteral("/ca.pem");
}

QString TestCertificates::serverCertificatePath() const
{
    return m_folder + QStringLiteral("/server.pem");
}

QString TestCertificates::serverKeyPath() const
{
    return m_folder + QStringLiteral("/server.key");
}

TestCertificates TestCertificates::create(const QString& folder)
{
    TestCertificates c;
    // Made absolute because openssl runs with this folder as its working directory; a relative
    // path would be resolved a second time from inside it.
    c.m_folder = QDir(folder).absolutePath();
    if (!QDir().mkpath(c.m_folder)) {
        c.m_error = QStringLiteral("cannot create ") + c.m_folder;
        return c;
    }
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        c.m_error = QStringLiteral("the openssl command is not installed");
        return c;
    }

    // A configuration of our own, so nothing from /etc/ssl shapes the result.
    const QString config = c.m_folder + QStringLiteral("/openssl.cnf");
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || f.write("[req]\ndistinguished_name = dn\nprompt = no\n[dn]\nCN = unused\n") < 0) {
            c.m_error = QStringLiteral("cannot write ") + config;
            return c;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OPENSSL_CONF"), config);

    const auto run = [&](QStringList args) {
        args << QStringLiteral("-config") << config;
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(c.m_folder);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(openssl, args);
        // waitForFinished() is also false when the process never started. The kill and second wait
        // matter after the 60 second limit, when openssl is still running; merged channels put its
        // stderr into the message.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            p.kill();
            p.waitForFinished();
            c.m_error = QStringLiteral("openssl %1 failed: %2")
                            .arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
            return false;
        }
        return true;
    };
    // Shared by both runs. Without -noenc openssl would want a passphrase for the key, and nobody
    // is there to type one.
    const QStringList newKey = { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-noenc"), QStringLiteral("-days"),
        QStringLiteral("3") };
    const QString caKey = c.m_folder + QStringLiteral("/ca.key");

    if (!run(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + newKey
            + QStringList { QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), c.caCertificatePath(),
                QStringLiteral("-subj"), QStringLiteral("/CN=Mosaiq Test CA"), QStringLiteral("-addext"),
                QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") }))
        return c;
    if (!run(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + newKey
            + QStringList { QStringLiteral("-CA"), c.caCertificatePath(), QStringLiteral("-CAkey"), caKey,
                QStringLiteral("-keyout"), c.serverKeyPath(), QStringLiteral("-out"),
                c.serverCertificatePath(), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:FALSE"),
                QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,digitalSignature"),
                QStringLiteral("-addext"), QStringLiteral("extendedKeyUsage=serverAuth") }))
        return c;

    c.m_caCertificate = QSslCertificate(readAll(c.caCertificatePath()), QSsl::Pem);
    c.m_serverCertificate = QSslCertificate(readAll(c.serverCertificatePath()), QSsl::Pem);
    // Qt has to be told the key's algorithm; Ec matches the "-newkey ec" above.
    c.m_serverKey = QSslKey(readAll(c.serverKeyPath()), QSsl::Ec, QSsl::Pem);
    if (c.m_caCertificate.isNull() || c.m_serverCertificate.isNull() || c.m_serverKey.isNull()) {
        c.m_error = QStringLiteral("Qt cannot read the certificates made in ") + c.m_folder;
        c.m_caCertificate.clear();
        c.m_serverKey.clear();
    }
    return c;
}

QSslConfiguration TestCertificates::clientConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default CA list instead of adding to it, so a server certificate from any other
    // CA fails verification.
    configuration.setCaCertificates({ m_caCertificate });
    return configuration;
}

} // namespace mosaiq::test
