#pragma once

// One entry of the thumbnail cache: an item file's 68 x 68 thumbnail, made
// from the package's preview picture read into memory. The preview file is
// extracted only when a host asks for its path, and then lives exactly as
// long as the entry: the destructor deletes it.

#include "CAtlString.h"
#include "COrvanFilePath.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>

class CGalleryFileStamp;
class GXBitmap;

class CThumbnailCacheItem {
public:
    // Takes the stamp (may be null) and the preview file.
    CThumbnailCacheItem(uint64_t hash, const CAtlString& identifier, const COrvanFilePath& previewPath,
        const boost::shared_ptr<GXBitmap>& thumbnail, CGalleryFileStamp* stamp);
    CThumbnailCacheItem(const CThumbnailCacheItem&) = delete;
    CThumbnailCacheItem& operator=(const CThumbnailCacheItem&) = delete;
    ~CThumbnailCacheItem();

    // The white thumbnail with the preview (the bytes of a picture file)
    // fitted and centred; white when the preview is empty, undecodable or
    // declares more than maxSide pixels on a side. Only the fitted size is
    // decoded.
    static boost::shared_ptr<GXBitmap> MakeThumbnail(const std::string& preview, int maxSide);

    // Low 32 bits of the identifier's gallery hash.
    uint64_t m_hash;
    CAtlString m_identifier;
    // Empty until a host asks for it.
    COrvanFilePath m_previewPath;
    boost::shared_ptr<GXBitmap> m_thumbnail;
    CGalleryFileStamp* m_stamp;
};
