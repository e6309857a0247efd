#pragma once

#include "CAtlString.h"

// How download code asks its owner for the HTTP proxy and for proxy
// credentials. The engine and the downloaders keep a plain pointer; the
// owner outlives them.
class IProxyObserver {
public:
    virtual ~IProxyObserver() = default;
    // The proxy to use: empty host for none.
    virtual void QuerySettings(CAtlString& host, int& port, CAtlString& userName, CAtlString& password) = 0;
    // The proxy wants credentials: true when userName and password were
    // filled, false to give up (the two are then left as they were).
    virtual bool AuthorizationRequred(
        const CAtlString& host, int port, CAtlString& userName, CAtlString& password)
        = 0;
    // The transfer was cancelled while the proxy wanted credentials.
    virtual void AuthorizationCanceled() = 0;
    virtual void DataReadProgress(int done, int total) = 0;
};
