#include "GalleryManifestHref.h"

#include <string>

namespace GalleryManifestHref {

namespace {
bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}
bool IsAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// The case a folder that ignores case compares in, for the letters of the
// gallery's own names: ASCII, and the two letters Unicode folds onto them
// (long s, Kelvin sign).
wchar_t Fold(wchar_t c)
{
    if (c >= L'A' && c <= L'Z')
        return static_cast<wchar_t>(c - L'A' + L'a');
    if (c == 0x017F)
        return L's';
    if (c == 0x212A)
        return L'k';
    return c;
}

bool SameFolded(const std::wstring& text, const wchar_t* lower)
{
    size_t i = 0;
    for (; i < text.size() && lower[i]; ++i) {
        if (Fold(text[i]) != lower[i])
            return false;
    }
    return i == text.size() && !lower[i];
}

// The rule on normalised components.
bool NamesGalleryFileParts(const std::wstring& first, const std::wstring& whole)
{
    return whole.empty() || SameFolded(first, L"uninstall") || SameFolded(whole, L"imsmanifest.xml")
        || SameFolded(whole, L"imsmanifest.xml.gz");
}

// The components without "." and empty ones, joined by "/".
std::wstring Normalised(const wchar_t* href, std::wstring& first)
{
    std::wstring whole;
    first.clear();
    const wchar_t* p = href;
    while (*p) {
        const wchar_t* start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        const std::wstring component(start, static_cast<size_t>(p - start));
        if (!component.empty() && component != L".") {
            if (whole.empty())
                first = component;
            else
                whole += L'/';
            whole += component;
        }
        if (*p)
            ++p;
    }
    return whole;
}
} // namespace

bool NamesGalleryFile(const wchar_t* href)
{
    if (!IsContained(href))
        return false;
    std::wstring first;
    const std::wstring whole = Normalised(href, first);
    return !whole.empty() && NamesGalleryFileParts(first, whole);
}

bool NamesGalleryFileRelative(const wchar_t* relative)
{
    if (!relative)
        return true;
    std::wstring first;
    const std::wstring whole = Normalised(relative, first);
    return NamesGalleryFileParts(first, whole);
}

bool IsContained(const wchar_t* href)
{
    if (!href)
        return false;
    if (IsSeparator(href[0]))
        return false;
    // A drive-qualified path ("C:..." ) is absolute or drive-relative; either
    // leaves the content folder.
    if (IsAsciiLetter(href[0]) && href[1] == L':')
        return false;
    const wchar_t* component = href;
    for (const wchar_t* p = href;; ++p) {
        if (*p == L'\0' || IsSeparator(*p)) {
            if (p - component == 2 && component[0] == L'.' && component[1] == L'.')
                return false;
            if (*p == L'\0')
                return true;
            component = p + 1;
        }
    }
}

} // namespace GalleryManifestHref
