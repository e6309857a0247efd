// The facade's language functions: matching language tags, the board
// language and the Windows-style language codes of gallery languages.

#include "CGallery.h"
#include "CORVANLanguageSettingsCache.h"
#include "CScrivletEditionHelper.h"

#include <algorithm>
#include <cwchar>

namespace {

// Ranks how well two language tags match, turns a tag into a Windows-style language code, and
// picks the board's language from the user's settings. Matching walks the tag text in place
// through Subtags, while decoding splits the tag into strings and scans the table below from the
// top. The two compare differently: matching accepts one subtag as the beginning of the other,
// decoding wants equal lengths. Both fold ASCII case only and take hyphen and underscore alike as
// separators. An empty tag matches nothing but decodes to the default code.
struct LanguageRow {
    uint32_t code;
    const wchar_t* primary;
    const wchar_t* region; // null: any region
};

// Searched in order; a row with a region comes before the row of the same
// primary subtag without one.
const LanguageRow kLanguages[] = {
    { 1025, L"ar", nullptr },
    { 1069, L"eu", nullptr },
    { 1027, L"ca", nullptr },
    { 1028, L"zh", L"TW" },
    { 2052, L"zh", nullptr },
    { 1029, L"cs", nullptr },
    { 1030, L"da", nullptr },
    { 1043, L"nl", nullptr },
    { 1031, L"de", nullptr },
    { 1033, L"en", L"US" },
    { 2057, L"en", nullptr },
    { 1061, L"et", nullptr },
    { 1035, L"fi", nullptr },
    { 1036, L"fr", nullptr },
    { 1110, L"gl", nullptr },
    { 1038, L"hu", nullptr },
    { 2108, L"ga", nullptr },
    { 1040, L"it", nullptr },
    { 1041, L"ja", nullptr },
    { 1042, L"ko", nullptr },
    { 1063, L"lt", nullptr },
    { 1044, L"no", nullptr },
    { 2070, L"pt", L"PT" },
    { 1046, L"pt", nullptr },
    { 1048, L"ro", nullptr },
    { 3082, L"es", L"ES" },
    { 2058, L"es", nullptr },
    { 1053, L"sv", nullptr },
    { 1055, L"tr", nullptr },
    { 1049, L"ru", nullptr },
    { 1058, L"uk", nullptr },
    { 1106, L"cy", nullptr },
    { 1084, L"gd", nullptr },
    { 1032, L"el", nullptr },
    { 1045, L"pl", nullptr },
};

const wchar_t* const kTagSeparators = L"-_";

// The subtags after a tag's primary one, without allocating: language
// matching runs for every item a browse or search looks at.
class Subtags {
public:
    // Keeps only a pointer into the caller's tag, so that text must outlive this object.
    explicit Subtags(const wchar_t* rest)
        : m_next(rest)
    {
    }
    // Yields the next subtag as a pointer and a length, since the text is not terminated there. At
    // the end it returns false and leaves both outputs as they were.
    bool Next(const wchar_t*& start, size_t& length)
    {
        // Skips a whole run of separators, so "en--US" gives the single subtag "US" and a trailing
        // hyphen gives none.
        m_next += wcsspn(m_next, kTagSeparators);
        if (!*m_next)
            return false;
        start = m_next;
        length = wcscspn(m_next, kTagSeparators);
        m_next += length;
        return true;
    }

private:
    const wchar_t* m_next;
};

// Tags are ASCII: their case is folded without the locale, which would
// make "IT" and "it" differ under a Turkish one.
wchar_t asciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// A tag that begins the other counts as equal: "en" and "eng" agree over two characters. A length
// of zero agrees with anything.
bool equalOverShorter(const wchar_t* a, size_t lengthA, const wchar_t* b, size_t lengthB)
{
    const size_t n = std::min(lengthA, lengthB);
    for (size_t i = 0; i < n; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool equalTags(const CAtlString& a, const wchar_t* b)
{
    const size_t length = wcslen(b);
    return static_cast<size_t>(a.GetLength()) == length && equalOverShorter(a, length, b, length);
}

} // namespace

// Returns 0 when the primary subtags differ or a tag is empty, and otherwise a rank where higher
// is closer. "en-US" against "en_us" gives 3, against "en" 2, and against "en-GB" 1.
int CGallery::MatchLanguages(const wchar_t* a, const wchar_t* b)
{
    if (IsEmptyString(a) || IsEmptyString(b))
        return 0;
    const size_t primaryA = wcscspn(a, kTagSeparators);
    const size_t primaryB = wcscspn(b, kTagSeparators);
    if (!equalOverShorter(a, primaryA, b, primaryB))
        return 0;
    const wchar_t* start = nullptr;
    size_t length = 0;
    // Temporary walkers only test whether anything follows the primary subtag; the loops below
    // start again from the beginning.
    const bool restA = Subtags(a + primaryA).Next(start, length);
    const bool restB = Subtags(b + primaryB).Next(start, length);
    if (!restA && !restB)
        return 3;
    if (restA != restB)
        return 2;
    Subtags subtagsA(a + primaryA);
    const wchar_t* subtagA = nullptr;
    size_t lengthA = 0;
    while (subtagsA.Next(subtagA, lengthA)) {
        // Restarted for each subtag of a, because position does not matter: "zh-Hant-TW" and
        // "zh-TW" share "TW" and score 3.
        Subtags subtagsB(b + primaryB);
        const wchar_t* subtagB = nullptr;
        size_t lengthB = 0;
        while (subtagsB.Next(subtagB, lengthB)) {
            if (equalOverShorter(subtagA, lengthA, subtagB, lengthB))
                return 3;
        }
    }
    return 1;
}

CAtlString CGallery::GetBoardLanguage()
{
    const CAtlString product(
        CScrivletEditionHelper::IsScrivletStudentMode() ? L"Orvan Scrivlet SE" : L"Scrivlet");
    // Without a settings cache the answer falls back to the default language.
    CORVANLanguageSettingsCache* cache = CORVANLanguageSettingsCache::GetInstance(product);
    return cache ? cache->GetCurrentUserLanguageLocaleCode() : CAtlString(DefaultLanguage);
}

CAtlString CGallery::GetGalleryLanguageId(unsigned long)
{
    return CAtlString(DefaultLanguage);
}

// The first fitting row wins. "zh-Hant-TW" finds its region in the third part and gives 1028,
// "zh-CN" falls through to the plain row and gives 2052, and a primary subtag not in the table
// gives the default code.
uint32_t CGallery::DecodeGalleryLanguageId(const wchar_t* tag)
{
    if (IsEmptyString(tag))
        return DefaultLanguageCode;
    CAtlArray<CAtlString> parts;
    Split(tag, parts, kTagSeparators);
    if (parts.IsEmpty())
        return DefaultLanguageCode;
    for (const LanguageRow& row : kLanguages) {
        if (!equalTags(parts[0], row.primary))
            continue;
        if (!row.region)
            return row.code;
        for (size_t i = 1; i < parts.GetCount(); ++i) {
            if (equalTags(parts[i], row.region))
                return row.code;
        }
    }
    return DefaultLanguageCode;
}
