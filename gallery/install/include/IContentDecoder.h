#pragma once

#include <QString>
#include <vector>

namespace QtDownloader {

// Announces content codings in a request. The transport never decodes: the
// body is stored exactly as received, so whoever decodes it later bounds the
// inflated size. Without a coding to announce the request asks for the body
// as it is ("identity").
class IContentDecoder {
public:
    virtual ~IContentDecoder() = default;
    virtual std::vector<QString> GetEncodings() = 0;
};

} // namespace QtDownloader
