#pragma once

// Implemented and registered by a host application that needs its own
// decoding of zip entry names while a collection archive is unpacked (the
// zip kit's code-page look-up). Nothing in the gallery library implements it.

#include "COrvanFilePath.h"

#include <cstdint>

class IGalleryZipArchiveOEMCPHelper {
public:
    virtual ~IGalleryZipArchiveOEMCPHelper() = default;
    // Sets up the look-up for the archive; the token is handed to
    // EndArchive, 0 meaning there is nothing to end.
    virtual uint64_t BeginArchive(const COrvanFilePath& archive) = 0;
    virtual void EndArchive(uint64_t token) = 0;
};
