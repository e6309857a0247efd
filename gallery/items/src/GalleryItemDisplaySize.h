#pragma once

// The display size a page states at the start of its "page0.svg": the
// "width" and "height" of its "svg" element, read from the first 1,000
// bytes without parsing.

#include "COrvanFilePath.h"

// Bytes of "page0.svg" looked at.
constexpr int GalleryItemDisplaySizeBytes = 1000;

// Scans a buffer of GalleryItemDisplaySizeBytes + 1 bytes whose last byte
// is 0: "<svg" must stand at an offset from 1 to 979, and "width" and
// "height" (after white space, before "=" and a double quote) come after
// it. 0 x 0 when there is no "<svg" or no "width"; the height 0 when it is
// missing. Values are clamped to -1,000,000 .. 1,000,000.
void GalleryItemScanDisplaySize(const char* buffer, int& width, int& height);

// Reads the page of the package and scans it; false (0 x 0) when the page
// cannot be read.
bool GalleryItemReadDisplaySize(const COrvanFilePath& package, int& width, int& height);
