/*
 * Sorts a link's text into a tagLINK_TYPE kind by its prefix alone, trying web schemes first, then
 * file links, then page links and page commands.
 */
#include "LinkType.h"

#include <cwchar>

namespace {

bool StartsWith(const CAtlString& text, const wchar_t* prefix)
{
    return std::wcsncmp(text.GetString(), prefix, std::wcslen(prefix)) == 0;
}

} // namespace

// S_OK means kind was set. S_FALSE, for an empty or unmatched link, leaves kind untouched, so a
// caller must compare with S_OK: SUCCEEDED accepts both.
HRESULT FindSVLinkType(CAtlString link, tagLINK_TYPE& kind)
{
    if (link.IsEmpty())
        return S_FALSE;

    CAtlString lower(link);
    lower.MakeLower();
    static const wchar_t* const webSchemes[] = { L"http://", L"https://", L"ftp://", L"mailto:", L"gopher://",
        L"nntp://", L"prospero://", L"telnet://", L"news:", L"wais://" };
    for (const wchar_t* scheme : webSchemes) {
        if (StartsWith(lower, scheme)) {
            kind = LINK_TYPE_WEB;
            return S_OK;
        }
    }
    if (StartsWith(lower, L"file://")) {
        kind = LINK_TYPE_FILE;
        return S_OK;
    }

    // Page links and commands are matched as written.
    static const struct {
        const wchar_t* prefix;
        tagLINK_TYPE kind;
    } pageLinks[] = {
        { L"page://", LINK_TYPE_PAGE },
        { L"firstPage();", LINK_TYPE_FIRSTPAGE },
        { L"lastPage();", LINK_TYPE_LASTPAGE },
        { L"nextPage();", LINK_TYPE_NEXTPAGE },
        { L"previousPage();", LINK_TYPE_PREVIOUSPAGE },
    };
    for (const auto& page : pageLinks) {
        if (StartsWith(link, page.prefix)) {
            kind = page.kind;
            return S_OK;
        }
    }
    return S_FALSE;
}
