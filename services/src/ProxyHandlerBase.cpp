#include "ProxyHandlerBase.h"

#include "ProxyAuth.h"
#include "SettingsFileWriter.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <memory>

namespace {

const QString kOrganisation = QStringLiteral("Orvan Technologies");
const QString kHostKey
    = QStringLiteral("Software/Orvan Technologies/Orvan Board Software/ProxyInformation/HttpProxyHost");
const QString kPortKey
    = QStringLiteral("Software/Orvan Technologies/Orvan Board Software/ProxyInformation/HttpProxyPort");
const int kDefaultPort = 8080;

// The organisation-wide file that the maker's products share, named by the
// organisation alone. Left to the application name, Qt would put an empty
// one back to the executable's name. The system-wide file when it can be
// written, else the user's, which reads through to the system-wide one.
std::unique_ptr<QSettings> sharedSettings()
{
    auto system = std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::SystemScope, kOrganisation, QString());
    if (system->isWritable())
        return system;
    return std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, kOrganisation, QString());
}

// A proxy text may carry credentials ("http://alice:s3cret@proxy:3128");
// they never reach the file.
QString withoutUserInfo(const QString& host)
{
    const int scheme = host.indexOf(QLatin1String("://"));
    const int start = scheme >= 0 ? scheme + 3 : 0;
    const int at = host.lastIndexOf(QLatin1Char('@'));
    return at < start ? host : host.left(start) + host.mid(at + 1);
}

} // namespace

ProxyHandlerBase::~ProxyHandlerBase()
{
    // Do not leave the password lying in freed memory.
    if (!m_password.IsEmpty()) {
        wchar_t* buffer = m_password.GetBuffer(m_password.GetLength());
        std::fill(buffer, buffer + m_password.GetLength(), L'\0');
    }
}

void ProxyHandlerBase::LoadPreferences()
{
    const auto settings = sharedSettings();
    m_host = CAtlString(settings->value(kHostKey, QString()).toString());
    m_port = settings->value(kPortKey, kDefaultPort).toInt();
}

bool ProxyHandlerBase::SavePreferences()
{
    // A failed write keeps the old file and says so (QSettings::sync alone
    // would put a file cut by a full disc in its place).
    const QString file = sharedSettings()->fileName();
    const QString host = withoutUserInfo(QString(m_host));
    const int port = m_port;
    return SettingsFileWriter::Change(file, [&](QSettings& settings) {
        settings.setValue(kHostKey, host);
        settings.setValue(kPortKey, port);
    });
}

void ProxyHandlerBase::OnQuerySettings(CAtlString& host, int& port, CAtlString& user, CAtlString& password)
{
    host = m_host;
    port = m_port;
    user = m_userName;
    password = m_password;
}

bool ProxyHandlerBase::OnAuthorizationRequired(
    const CAtlString& host, int port, CAtlString& user, CAtlString& password)
{
    if (m_cancelled)
        return false;
    if (!m_credentialsOffered && !m_userName.IsEmpty()) {
        m_credentialsOffered = true;
        user = m_userName;
        password = m_password;
        return true;
    }
    if (!m_promptAllowed)
        return false;

    ProxyAuth dialog(nullptr);
    dialog.SetHost(QString(host));
    dialog.SetPort(port);
    dialog.SetUserName(QString(m_userName));
    dialog.SetPassword(QString(m_password));
    dialog.SetPasswordRequestMode();
    dialog.show();
    if (dialog.exec() != QDialog::Accepted) {
        m_cancelled = true;
        return false;
    }
    m_userName = CAtlString(dialog.GetUserName());
    m_password = CAtlString(dialog.GetPassword());
    m_credentialsOffered = true;
    user = m_userName;
    password = m_password;
    return true;
}

bool ProxyHandlerBase::ShowDialog(QWidget* parent)
{
    ProxyAuth dialog(parent);
    dialog.SetHost(QString(m_host));
    dialog.SetPort(m_port);
    dialog.SetUserName(QString(m_userName));
    dialog.SetPassword(QString(m_password));
    dialog.show();
    const int result = dialog.exec();
    dialog.setParent(nullptr);
    if (result != QDialog::Accepted)
        return false;

    m_cancelled = false;
    const CAtlString oldHost = m_host;
    m_host = CAtlString(dialog.GetHost());
    m_port = dialog.GetPort();
    m_userName = CAtlString(dialog.GetUserName());
    m_password = CAtlString(dialog.GetPassword());
    if (m_host != oldHost)
        SavePreferences();
    return true;
}
