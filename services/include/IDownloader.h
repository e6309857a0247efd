#pragma once

#include "COrvanFilePath.h"

#include <QString>
#include <QtGlobal>
#include <boost/shared_ptr.hpp>

class ProxyHandlerBase;

// The installer's download interface: fetches an address into a new
// temporary file owned by the caller.
class IDownloader {
public:
    // What one download may take, kept while the bytes arrive: a body
    // longer than maxBytes is cut off there and fails, and so does a
    // download still running after deadlineMs. 0: no such bound.
    struct Limits {
        qint64 maxBytes = 0;
        qint64 deadlineMs = 0;
    };

    virtual ~IDownloader() = default;
    virtual void SetProxyHandler(boost::shared_ptr<ProxyHandlerBase> handler) = 0;
    // The temporary file's path, or an empty path on any failure, in which
    // case nothing of the download is left behind.
    virtual COrvanFilePath DownloadFile(const CAtlString& url, const Limits& limits) = 0;
    // Why the last download failed, in English; empty after a success.
    virtual QString ErrorString() const = 0;
};
