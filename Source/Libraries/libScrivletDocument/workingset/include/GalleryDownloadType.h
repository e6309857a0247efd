#pragma once

#include <cstdint>

// What a lesson-bound gallery-item download fetches, and for whom.
enum GalleryDownloadType : int32_t {
    // Started by dragging a link; may later become a content download's preview.
    DOWNLOAD_STANDALONE = 0,
    DOWNLOAD_PREVIEW = 1,
    DOWNLOAD_CONTENT = 2,
    DOWNLOAD_GALLERY_PREVIEW = 3,
    DOWNLOAD_GALLERY_CONTENT = 4,
};
