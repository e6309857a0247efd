#pragma once

#include "IProxyObserver.h"
#include "ProxyHandlerBase.h"

// The installer's proxy settings seen from the download side: every request
// of IProxyObserver goes to the settings holder, which hands stored
// credentials out once and stays silent after a cancel. Holds no data of
// its own and never logs what it is given.
class ProxyHandler : public ProxyHandlerBase, public IProxyObserver {
public:
    ProxyHandler();
    ~ProxyHandler() override;

    ProxyHandler(const ProxyHandler&) = delete;
    ProxyHandler& operator=(const ProxyHandler&) = delete;

    // The settings dialog; once accepted, downloads go through the new
    // proxy (Qt's application proxy), or through none when it was cleared.
    bool ShowDialog(QWidget* parent);

    void QuerySettings(CAtlString& host, int& port, CAtlString& userName, CAtlString& password) override;
    bool AuthorizationRequred(
        const CAtlString& host, int port, CAtlString& userName, CAtlString& password) override;
    void AuthorizationCanceled() override;
    // Byte counts are shown by the engine's own progress reports.
    void DataReadProgress(int done, int total) override;
};
