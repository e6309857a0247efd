#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

class QSslConfiguration;

namespace mosaiq::test {

// A private certificate authority and a server certificate it signed for
// 127.0.0.1 and localhost, made by the openssl command in a folder of the
// test. Nothing of it is trusted anywhere else:
//
//     TestCertificates certs = TestCertificates::create(tempDir() + "/tls");
//     ASSERT_TRUE(certs.isValid()) << certs.errorString().toStdString();
//     server.startHttps(certs);
//     request.setSslConfiguration(certs.clientConfiguration()); // trusts the CA
class TestCertificates {
public:
    static TestCertificates create(const QString& folder);

    bool isValid() const { return !m_serverKey.isNull() && !m_caCertificate.isNull(); }
    QString errorString() const { return m_error; }

    QString folder() const { return m_folder; }
    QString caCertificatePath() const;
    QString serverCertificatePath() const;
    QString serverKeyPath() const;

    QSslCertificate caCertificate() const { return m_caCertificate; }
    QSslCertificate serverCertificate() const { return m_serverCertificate; }
    QSslKey serverKey() const { return m_serverKey; }

    // The default client configuration with this CA as its only trusted root.
    QSslConfiguration clientConfiguration() const;

private:
    QString m_folder;
    QString m_error;
    QSslCertificate m_caCertificate;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};

} // namespace mosaiq::test
