#pragma once

#include "CAtlString.h"

#include <cstdint>

// The fields of a gallery-item link ("...?p=...&c=...&a=..."), as read by
// CGalleryDownload::ParseMarketplaceUrl. Every address left here is an
// absolute https address or empty.
struct MarketplaceDownloadSpecifier {
    CAtlString previewUrl;
    CAtlString metadataUrl;
    CAtlString contentUrl;
    CAtlString reportUrl;
    float width = 0;
    float height = 0;
    CAtlString suffixO;
    CAtlString suffixT;
    // Content size announced by the link; 0 when not announced.
    int64_t size = 0;
    CAtlString title;
};
