/*
 * Hands proxy questions on to the handlers of the base class and, once the settings dialog is
 * accepted, brings Qt's application-wide proxy in line with the host now stored. Progress reports
 * are dropped.
 */
#include "ProxyHandler.h"

#include "CWorkFlow.h"

#include <QNetworkProxy>

ProxyHandler::ProxyHandler()
{
    // Nothing loaded yet: no proxy at all, not the stored default port.
    m_port = 0;
}

ProxyHandler::~ProxyHandler() = default;

bool ProxyHandler::ShowDialog(QWidget* parent)
{
    if (!ProxyHandlerBase::ShowDialog(parent))
        return false;
    // Trimmed only for this test: a host of blanks counts as none. The proxy is then switched off
    // explicitly, so one set earlier does not stay in force.
    if (QString::fromWCharArray(m_host.GetString(), m_host.GetLength()).trimmed().isEmpty())
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        CWorkFlow::ApplyApplicationProxy(*this);
    return true;
}

void ProxyHandler::QuerySettings(CAtlString& host, int& port, CAtlString& userName, CAtlString& password)
{
    OnQuerySettings(host, port, userName, password);
}

bool ProxyHandler::AuthorizationRequred(
    const CAtlString& host, int port, CAtlString& userName, CAtlString& password)
{
    return OnAuthorizationRequired(host, port, userName, password);
}

void ProxyHandler::AuthorizationCanceled()
{
    OnAuthorizationCanceled();
}

void ProxyHandler::DataReadProgress(int, int) { }
