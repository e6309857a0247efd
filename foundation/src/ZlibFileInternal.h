#pragma once

// Compression into an already opened replacement file, shared by compressFile
// and the compressed file stream.

#include <cstddef>

class CAtomicFile;
class COrvanFilePath;

// Writes the zlib stream of the bytes and commits the file.
bool CompressBufferIntoFile(const unsigned char* data, size_t length, CAtomicFile& file);

// The whole file in memory; false when it is missing, unreadable or read short.
bool ReadWholeFile(const COrvanFilePath& path, unsigned char*& buffer, unsigned int& length);
