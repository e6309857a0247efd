/*
 * Fills a CHARFORMAT2 structure from plain font settings, with bold, italic and underline as
 * effect bits 1, 2 and 4; bold with underline gives 5.
 */
#include "CharFormat2.h"

#include <QString>
#include <cstring>
#include <string>

CHARFORMAT2 CreateCharFormat2Font(bool bold, bool italic, bool underline, int height, const char* face,
    unsigned char charset, unsigned int colour)
{
    CHARFORMAT2 format;
    std::memset(&format, 0, sizeof(format));
    format.cbSize = sizeof(CHARFORMAT2);
    format.dwMask = 0xE8000007u;
    format.dwEffects = (bold ? 1u : 0u) | (italic ? 2u : 0u) | (underline ? 4u : 0u);
    format.yHeight = height;
    format.crTextColor = colour;
    format.bCharSet = charset;
    if (face) {
        // The field holds 32 characters: at most 31 and the terminator.
        const std::wstring wide = QString::fromUtf8(face).toStdWString();
        // The memset has already zeroed the field, so stopping at 31 leaves the terminator in
        // place.
        const size_t count = std::min<size_t>(wide.size(), 31);
        for (size_t i = 0; i < count; ++i)
            format.szFaceName[i] = wide[i];
    }
    return format;
}
