#include "GalleryManifestHref.h"

namespace GalleryManifestHref {

namespace {
bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
} // namespace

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
