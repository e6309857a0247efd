#pragma once

// Frame size and background colour of Flash movies, read from the first 32
// bytes of the (inflated) SWF file without a Flash parser.

#include "CSize.h"
#include "WinTypes.h"

class COrvanFilePath;

constexpr int FlashHeaderLength = 32;

// Fills the 32-byte header buffer from an "FWS" file, or from a "CWS" one
// inflated just far enough. False when the file cannot be read or holds fewer
// than 32 header bytes; the buffer is then all zero.
bool ReadFlashFileHeader(const wchar_t* path, unsigned char* header);
// For an open "CWS" file (*file is its handle): header bytes 0 to 7 from the
// file, 8 to 31 from the start of the inflated data (zero beyond its end).
// E_UNEXPECTED when the data does not inflate; bytes 8 to 31 are then untouched.
HRESULT uncompressSWFFile(void** file, unsigned char* header);
// The next bit of a most-significant-bit-first bit string; bit runs from 1
// to 8 within data[byte], and both advance.
int GetNextBit(unsigned char* data, int& bit, int& byte);

// Pixels of the movie's frame; 0 x 0 when the header cannot be read.
CSize CalculateSizeOfFlashMovie(const COrvanFilePath& path);
// 0x00RRGGBB of a SetBackgroundColor tag within the header; white otherwise.
unsigned int findBKColorOfFlashMovie(const COrvanFilePath& path);
// Always 300 x 225: Flash videos are not read.
CSize CalculateSizeOfFLV(const COrvanFilePath& path);
