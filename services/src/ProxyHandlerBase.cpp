#include "ProxyHandlerBase.h"

#include "Preferences.h"
#include "ProxyAuth.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const wchar_t kProxyKey[] = L"Software/Orvan Technologies/Orvan Board Software/ProxyInformation";
const wchar_t kHostValue[] = L"HttpProxyHost";
const wchar_t kPortValue[] = L"HttpProxyPort";

// Proxy settings live in the organisation-wide file shared by the maker's
// products, not in this application's own: clear the names while the store
// is used and put them back afterwards.
class SharedSettingsScope {
public:
    SharedSettingsScope()
        : m_application(QCoreApplication::applicationName())
        , m_domain(QCoreApplication::organizationDomain())
        , m_organisation(QCoreApplication::organizationName())
    {
        QCoreApplication::setApplicationName(QString());
        QCoreApplication::setOrganizationDomain(QString());
        QCoreApplication::setOrganizationName(QString());
    }
    ~SharedSettingsScope()
    {
        QCoreApplication::setApplicationName(m_application);
        QCoreApplication::setOrganizationDomain(m_domain);
        QCoreApplication::setOrganizationName(m_organisation);
    }

private:
    QString m_application;
    QString m_domain;
    QString m_organisation;
};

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
    SharedSettingsScope scope;
    DWORD status = 0;
    m_host = GetPreferenceString(0, CAtlString(kProxyKey), CAtlString(kHostValue), CAtlString(), &status,
                                 CAtlString());
    m_port = GetPreferenceInt(0, CAtlString(kProxyKey), CAtlString(kPortValue), 8080, &status, CAtlString());
}

bool ProxyHandlerBase::SavePreferences()
{
    SharedSettingsScope scope;
    WritePreferenceString(0, CAtlString(kProxyKey), CAtlString(kHostValue), m_host, CAtlString());
    return WritePreferenceInt(0, CAtlString(kProxyKey), CAtlString(kPortValue), m_port, CAtlString()) == 0;
}

void ProxyHandlerBase::OnQuerySettings(CAtlString& host, int& port, CAtlString& user, CAtlString& password)
{
    host = m_host;
    port = m_port;
    user = m_userName;
    password = m_password;
}

bool ProxyHandlerBase::OnAuthorizationRequired(const CAtlString& host, int port, CAtlString& user,
                                               CAtlString& password)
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
