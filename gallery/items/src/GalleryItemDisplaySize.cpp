/*
 * Finds the stated width and height of a page by scanning the start of its SVG text instead of
 * parsing it. The reader unpacks the first bytes into a zero-filled buffer, and the scanner looks
 * for the element, then for each attribute, then converts the digits. The closing 0 byte is what
 * stops the searches and the number at the end of the buffer.
 */
#include "GalleryItemDisplaySize.h"

#include "CZipHelper.h"

#include <cstring>
#include <vector>

namespace {

constexpr long GalleryItemDisplaySizeMax = 1000000;

bool GalleryItemDisplaySizeSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The offset just after the opening quote of the name's value, or 0. Only
// the first occurrence preceded by white space counts.
int FindToken(const char* text, int start, const char* name)
{
    const int length = static_cast<int>(std::strlen(name));
    for (int offset = start; offset < GalleryItemDisplaySizeBytes; ++offset) {
        // The white space test keeps "stroke-width" from being taken for "width".
        if (offset < 1 || std::strncmp(text + offset, name, length) != 0
            || !GalleryItemDisplaySizeSpace(text[offset - 1]))
            continue;
        int at = offset + length;
        while (GalleryItemDisplaySizeSpace(text[at])) {
            // Limits the run of white space, so that "=" and the quote are looked for inside the
            // buffer.
            if (++at > 990)
                return 0;
        }
        if (text[at] != '=')
            return 0;
        ++at;
        while (GalleryItemDisplaySizeSpace(text[at])) {
            if (++at > 990)
                return 0;
        }
        if (text[at] != '"')
            return 0;
        return at + 1;
    }
    return 0;
}

int GalleryItemDisplaySizeNumber(const char* text)
{
    while (GalleryItemDisplaySizeSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Digits are still consumed but no longer added once the limit is reached, so a long
        // number cannot overflow: "12345678" stops at 1234567 and is then clamped to 1000000. Text
        // without digits gives 0, and "12.5px" gives 12.
        if (value < GalleryItemDisplaySizeMax)
            value = value * 10 + (*text - '0');
    }
    if (value > GalleryItemDisplaySizeMax)
        value = GalleryItemDisplaySizeMax;
    return static_cast<int>(negative ? -value : value);
}

} // namespace

void GalleryItemScanDisplaySize(const char* buffer, int& width, int& height)
{
    width = 0;
    height = 0;
    int svg = 0;
    for (int offset = 1; offset <= 979 && !svg; ++offset) {
        if (std::memcmp(buffer + offset, "<svg", 4) == 0)
            svg = offset;
    }
    if (!svg)
        return;
    // Skips "<svg" and one more character, the first place where a name preceded by white space
    // can begin. Both searches start here, so the attributes may come in either order.
    const int widthAt = FindToken(buffer, svg + 5, "width");
    if (!widthAt)
        return;
    width = GalleryItemDisplaySizeNumber(buffer + widthAt);
    const int heightAt = FindToken(buffer, svg + 5, "height");
    height = heightAt ? GalleryItemDisplaySizeNumber(buffer + heightAt) : 0;
}

bool GalleryItemReadDisplaySize(const COrvanFilePath& package, int& width, int& height)
{
    width = 0;
    height = 0;
    // Zero-filled, so a page shorter than the limit is followed by 0 bytes and the scan ends with
    // its text.
    std::vector<unsigned char> buffer(GalleryItemDisplaySizeBytes + 1, 0);
    if (!CZipHelper::GetSingleFileFromZipToBuffer(
            package, CAtlString(L"page0.svg"), buffer.data(), GalleryItemDisplaySizeBytes))
        return false;
    buffer[GalleryItemDisplaySizeBytes] = 0;
    GalleryItemScanDisplaySize(reinterpret_cast<const char*>(buffer.data()), width, height);
    return true;
}
