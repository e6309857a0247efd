#pragma once

#include "COrvanFilePath.h"

#include <boost/shared_ptr.hpp>

class ProxyHandlerBase;

// The installer's download interface: fetches an address into a new
// temporary file owned by the caller.
class IDownloader {
public:
    virtual ~IDownloader() = default;
    virtual void SetProxyHandler(boost::shared_ptr<ProxyHandlerBase> handler) = 0;
    // The temporary file's path, or an empty path on any failure.
    virtual COrvanFilePath DownloadFile(CAtlString url, unsigned long, unsigned long) = 0;
};
