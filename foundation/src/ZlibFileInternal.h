#pragma once

// Compression into an already opened replacement file and temporary names,
// shared by compressFile, the compressed file stream and the inflated copies
// of CDecompressedFileWrapper.

#include "COrvanFilePath.h"

#include <cstddef>

class CAtomicFile;

// Writes the zlib stream of the bytes and commits the file.
bool CompressBufferIntoFile(const unsigned char* data, size_t length, CAtomicFile& file);

// The whole file in memory; false when it is missing, unreadable or read short.
bool ReadWholeFile(const COrvanFilePath& path, unsigned char*& buffer, unsigned int& length);

// A new, empty file in the temporary-file folder, created with O_EXCL so that
// no other caller (on any thread) is handed the same name. Empty when none
// can be made.
COrvanFilePath ReserveTempFile(const CAtlString& extension);
