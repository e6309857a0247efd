#pragma once

// What the kit knows about one entry, filled in by CZipArchive::GetFileInfo.

#include "ZipTypes.h"

#include <cstdint>
#include <ctime>

class CZipFileHeader {
public:
    // The entry's stored name, decoded to wide text. The flag is kept for
    // callers written against the kit; the name is not cached.
    CZipString GetFileName(bool clearBuffer = true) const { return m_name; }

    bool IsDirectory() const { return m_directory; }
    // A symbolic link stored by a Unix archiver.
    bool IsSymbolicLink() const { return m_symlink; }
    uint64_t GetSize() const { return m_size; }
    uint64_t GetCompressedSize() const { return m_compressedSize; }
    uint32_t GetCrc() const { return m_crc; }
    time_t GetTime() const { return m_time; }
    // The external attributes: the Unix mode in the upper 16 bits for Unix archives.
    uint32_t GetSystemAttr() const { return m_attributes; }
    // The zip "version made by" system (3 for Unix, 0 for MS-DOS).
    int GetSystemCompatibility() const { return m_system; }

private:
    friend class CZipArchive;

    CZipString m_name;
    uint64_t m_size = 0;
    uint64_t m_compressedSize = 0;
    uint32_t m_crc = 0;
    time_t m_time = 0;
    uint32_t m_attributes = 0;
    int m_system = 0;
    bool m_directory = false;
    bool m_symlink = false;
};
