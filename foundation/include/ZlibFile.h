#pragma once

// Whole-buffer and whole-file zlib (RFC 1950 streams, default level 6, no
// gzip framing). A file counts as compressed when it inflates as one zlib
// stream; there is no magic-number test.

#include "COrvanFilePath.h"

// zlib's compress; *destLength is the capacity on entry and the compressed
// length on return. Returns zlib's code.
int zlib1_compress(
    unsigned char* dest, unsigned int* destLength, const unsigned char* source, unsigned int sourceLength);
// zlib's uncompress; Z_BUF_ERROR (-5) when the output does not fit.
int zlib1_uncompress(
    unsigned char* dest, unsigned int* destLength, const unsigned char* source, unsigned int sourceLength);

// Compresses the whole source into the target (level is not used). Returns
// 0 on success; on failure a non-zero value, and the target keeps its old
// content.
int compressFile(const COrvanFilePath& source, const COrvanFilePath& target, int level);

// Outside input may claim any ratio: inflation stops here and fails.
constexpr unsigned int kMaxInflatedFileSize = 256u * 1024u * 1024u;

// Inflates the whole source into the target; size receives the source's
// length. False, with the target untouched, when the source is not one
// complete zlib stream, inflates beyond maxInflatedSize, or cannot be written.
bool decompressFile(const COrvanFilePath& source, const COrvanFilePath& target, unsigned int& size,
    unsigned int maxInflatedSize = kMaxInflatedFileSize);
