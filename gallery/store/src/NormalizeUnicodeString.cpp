/*
 * Gives the text in normalisation form C, or as it came where NormalizeNfc returns false.
 */
#include "NormalizeUnicodeString.h"

#include "GalleryUtf8.h"

CAtlString NormalizeUnicodeString(const CAtlString& text)
{
    CAtlString normalized;
    if (GalleryUtf8::NormalizeNfc(text.GetString(), static_cast<size_t>(text.GetLength()), normalized))
        return normalized;
    return text;
}
