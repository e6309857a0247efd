#pragma once

#include "CAtlString.h"

class QWidget;

// The HTTP proxy the downloads go through. Host and port persist in the
// organisation-wide settings file the maker's products share (credentials
// in a host text are left out); user name and password live in memory only.
// Answers the download side's credential requests: first with the held
// credentials, then by prompting when that is allowed; a cancelled prompt
// silences every later request until the settings dialog is accepted.
class ProxyHandlerBase {
public:
    ProxyHandlerBase() = default;
    virtual ~ProxyHandlerBase();

    void LoadPreferences();
    // True when host and port reached the file.
    bool SavePreferences();
    void SetProxy(const CAtlString& proxy) { m_host = proxy; }

    void OnQuerySettings(CAtlString& host, int& port, CAtlString& user, CAtlString& password);
    bool OnAuthorizationRequired(const CAtlString& host, int port, CAtlString& user, CAtlString& password);
    void OnAuthorizationCanceled() { m_cancelled = true; }
    bool ShowDialog(QWidget* parent);

    CAtlString m_host;
    int m_port = 8080;
    CAtlString m_userName;
    CAtlString m_password;
    bool m_promptAllowed = false;
    bool m_credentialsOffered = false;
    bool m_cancelled = false;
};
