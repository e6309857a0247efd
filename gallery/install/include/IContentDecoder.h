#pragma once

#include <QString>
#include <vector>

namespace QtDownloader {

// Announces content codings in a request. The transport never decodes: the
// body is stored exactly as received.
class IContentDecoder {
public:
    virtual ~IContentDecoder() = default;
    virtual std::vector<QString> GetEncodings() = 0;
};

} // namespace QtDownloader
