#pragma once

// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks), used
// for binary data inside XML attributes and for files rebuilt from them.

#include "CAtlStringA.h"
#include "WinTypes.h"

class COrvanFilePath;

// The encoder's alphabet and the decoder's inverse over the 128 7-bit codes
// (255 for every character outside the alphabet, "=" included).
extern const char basis_64[65];
extern const unsigned char index_64[128];

// Sets *outLength (when given) to 4 * ((length + 2) / 3); false without
// writing when outSize is smaller. The text is not NUL-terminated.
bool encode64(
    const unsigned char* data, unsigned int length, char* out, unsigned int outSize, unsigned int* outLength);

// Decodes length / 4 groups; a leading "+ " is skipped but still counted in
// length. The caller provides 3 * (length / 4) bytes. False on any character
// outside the alphabet; a length below 4 decodes nothing and succeeds.
bool decode64(const char* text, unsigned int length, unsigned char* out, unsigned int* outLength);

// Decodes into a new file. E_INVALIDARG when the file cannot be created,
// E_FAIL on bad text or a failed write; an existing file is then left as it was.
HRESULT decode64ToFile(const COrvanFilePath& path, const char* text, unsigned int length);

CAtlStringA ConvertRawBytesIntoBase64String(unsigned char* data, long count, const char* prefix);

// E_INVALIDARG when the file does not exist.
HRESULT ConvertBinaryFileToBase64String(const COrvanFilePath& path, CAtlStringA& text, const char* prefix);
