#pragma once

// The rich-edit character format record of the clipboard and edit-control
// messages, with this system's 4-byte wide characters: 180 bytes.

#include <cstdint>

struct CHARFORMAT2 {
    uint32_t cbSize;
    uint32_t dwMask;
    uint32_t dwEffects;
    int32_t yHeight;
    int32_t yOffset;
    uint32_t crTextColor;
    uint8_t bCharSet;
    uint8_t bPitchAndFamily;
    wchar_t szFaceName[32];
    uint16_t wWeight;
    int16_t sSpacing;
    uint32_t crBackColor;
    uint32_t lcid;
    uint32_t dwReserved;
    int16_t sStyle;
    uint16_t wKerning;
    uint8_t bUnderlineType;
    uint8_t bAnimation;
    uint8_t bRevAuthor;
    uint8_t bUnderlineColor;
};
static_assert(sizeof(wchar_t) == 4 && sizeof(CHARFORMAT2) == 180, "CHARFORMAT2 is 180 bytes");

// Size, colour, face, charset, bold, italic and underline (mask
// 0xE8000007); every other byte zero. At most 31 characters of face are
// kept, then the terminator.
CHARFORMAT2 CreateCharFormat2Font(bool bold, bool italic, bool underline, int height, const char* face,
    unsigned char charset, unsigned int colour);
