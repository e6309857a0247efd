#pragma once

#include "IDownloader.h"

class IProxyObserver;

namespace NGallerySet {

// The self-update's downloader: fetches an address through the
// installation engine into a new temporary file.
class GalleryDownloader : public IDownloader {
public:
    explicit GalleryDownloader(IProxyObserver* proxyObserver)
        : m_pProxyObserver(proxyObserver)
    {
    }
    ~GalleryDownloader() override = default;

    void SetProxyHandler(boost::shared_ptr<ProxyHandlerBase>) override { }
    // The temporary file, or an empty path on failure; the numbers are unused.
    COrvanFilePath DownloadFile(CAtlString url, unsigned long, unsigned long) override;

private:
    IProxyObserver* m_pProxyObserver; // not owned
};

} // namespace NGallerySet
