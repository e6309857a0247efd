#pragma once

#include "IDownloader.h"

class IProxyObserver;

namespace NGallerySet {

// The self-update's downloader: fetches an address through the
// installation engine's transport into a new temporary file, within the
// caller's size cap and deadline.
class GalleryDownloader : public IDownloader {
public:
    explicit GalleryDownloader(IProxyObserver* proxyObserver)
        : m_pProxyObserver(proxyObserver)
    {
    }
    ~GalleryDownloader() override = default;

    void SetProxyHandler(boost::shared_ptr<ProxyHandlerBase>) override { }
    // The temporary file, or an empty path on failure (nothing stays then).
    COrvanFilePath DownloadFile(const CAtlString& url, const Limits& limits) override;
    QString ErrorString() const override { return m_error; }

private:
    IProxyObserver* m_pProxyObserver; // not owned
    QString m_error;
};

} // namespace NGallerySet
