#include "ProxyHandler.h"

ProxyHandler::ProxyHandler()
{
    // Nothing loaded yet: no proxy at all, not the stored default port.
    m_port = 0;
}

ProxyHandler::~ProxyHandler() = default;

void ProxyHandler::QuerySettings(CAtlString& host, int& port, CAtlString& userName, CAtlString& password)
{
    OnQuerySettings(host, port, userName, password);
}

bool ProxyHandler::AuthorizationRequred(const CAtlString& host, int port, CAtlString& userName, CAtlString& password)
{
    return OnAuthorizationRequired(host, port, userName, password);
}

void ProxyHandler::AuthorizationCanceled()
{
    OnAuthorizationCanceled();
}

void ProxyHandler::DataReadProgress(int, int) { }
