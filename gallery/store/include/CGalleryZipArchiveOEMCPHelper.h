#pragma once

// Brackets the unpacking of one collection archive with the registered
// host helper's BeginArchive and EndArchive. The registration is one
// process-wide pointer without a lock: register before any archive is
// opened, unregister after the last.

#include "COrvanFilePath.h"

#include <cstdint>

class IGalleryZipArchiveOEMCPHelper;

class CGalleryZipArchiveOEMCPHelper {
public:
    explicit CGalleryZipArchiveOEMCPHelper(const COrvanFilePath& archive);
    ~CGalleryZipArchiveOEMCPHelper();
    CGalleryZipArchiveOEMCPHelper(const CGalleryZipArchiveOEMCPHelper&) = delete;
    CGalleryZipArchiveOEMCPHelper& operator=(const CGalleryZipArchiveOEMCPHelper&) = delete;

    // True when none was registered and helper is not null; the first
    // registration stays.
    static bool RegisterHelper(IGalleryZipArchiveOEMCPHelper* helper);
    // True, and the registration cleared, when helper is the registered
    // one, so that a helper that is gone is never called.
    static bool UnregisterHelper(IGalleryZipArchiveOEMCPHelper* helper);

private:
    IGalleryZipArchiveOEMCPHelper* m_helper;
    uint64_t m_token;
};
