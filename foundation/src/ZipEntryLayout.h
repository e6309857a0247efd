#pragma once

// Where the entries of an archive lie in its file, read from the central
// directory and the local headers themselves: libzip does not tell, and
// reads entries that share their bytes with each other or with the
// directory without complaint, so fifty entries can inflate one stream
// fifty times.

#include <cstdint>
#include <string>
#include <vector>

namespace ZipInternal {

// One entry as the central directory records it.
struct ZipDirectoryEntry {
    std::string name; // the stored bytes
    uint64_t compressedSize = 0;
};

enum class ZipLayoutVerdict {
    apart, // the entries and the directory share no byte
    overlapping, // some entries share bytes with each other or the directory
    unreadable, // no central directory listing the given entries was found
};

// Reads the file at path and judges the layout of the central directory that
// lists exactly the given entries, in that order. When the file holds more
// than one directory that does (libzip may pick any of them), every one of
// them must be apart.
ZipLayoutVerdict JudgeZipLayout(const std::string& path, const std::vector<ZipDirectoryEntry>& entries);

} // namespace ZipInternal
