// The facade's text functions: UTF-8 and XML text, file addresses,
// comparing, splitting, trimming, file names, hashes and TinyXML paths.

#include "CGallery.h"
#include "GalleryTitleCollator.h"
#include "GalleryUtf8.h"
#include "NormalizeUnicodeString.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>
#include <new>
#include <tinyxml.h>

namespace {

struct Entity {
    char ch;
    const char* text;
    int length;
};

// Tried in this order when unescaping.
const Entity ENTITIES[] = {
    { '&', "&amp;", 5 },
    { '<', "&lt;", 4 },
    { '>', "&gt;", 4 },
    { '"', "&quot;", 6 },
    { '\'', "&apos;", 6 },
};

const Entity* entityFor(wchar_t c)
{
    for (const Entity& entity : ENTITIES) {
        if (c == static_cast<unsigned char>(entity.ch))
            return &entity;
    }
    return nullptr;
}

CAtlStringA encodeUtf8(const wchar_t* text, size_t n)
{
    const size_t bytes = GalleryUtf8::EncodedLength(text, n);
    if (bytes == 0 || bytes > INT_MAX)
        return CAtlStringA();
    CAtlStringA out;
    GalleryUtf8::Encode(text, n, out.GetBuffer(static_cast<int>(bytes)));
    out.ReleaseBuffer(static_cast<int>(bytes));
    return out;
}

// towlower looks the locale up on every call. ASCII letters other than "I"
// lower the same way in every locale (only the Turkic ones map "I"
// elsewhere), so they skip it.
wchar_t lowerChar(wchar_t c)
{
    if (static_cast<uint32_t>(c) < 0x80 && c != L'I')
        return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
}

// The C, POSIX and C.UTF-8 locales collate without rules, by code point.
// The rule count is a 32-bit number in the first bytes of the pointer slot;
// the rest of a loaded locale's slot is never set, so it is not read.
bool collatesByCodePoint()
{
    const char* const slot = nl_langinfo(_NL_COLLATE_NRULES);
    uint32_t rules = 0;
    std::memcpy(&rules, &slot, sizeof rules);
    return rules == 0;
}

// A lower-cased copy, on the stack for the short texts of titles and
// identifiers.
class LowerCopy {
public:
    explicit LowerCopy(const wchar_t* text)
    {
        size_t i = 0;
        for (; text[i] && i < kInline - 1; ++i)
            m_inline[i] = lowerChar(text[i]);
        if (!text[i]) {
            m_inline[i] = 0;
            m_text = m_inline;
            return;
        }
        const size_t n = i + wcslen(text + i);
        m_text = new wchar_t[n + 1];
        wmemcpy(m_text, m_inline, i);
        for (; i < n; ++i)
            m_text[i] = lowerChar(text[i]);
        m_text[n] = 0;
    }
    ~LowerCopy()
    {
        if (m_text != m_inline)
            delete[] m_text;
    }
    LowerCopy(const LowerCopy&) = delete;
    LowerCopy& operator=(const LowerCopy&) = delete;
    const wchar_t* get() const { return m_text; }

private:
    static constexpr size_t kInline = 128;
    wchar_t m_inline[kInline];
    wchar_t* m_text;
};

bool isSeparator(wchar_t c, const wchar_t* separators)
{
    // wcschr finds the terminator for a zero character.
    return c != 0 && wcschr(separators, c) != nullptr;
}

bool isSafeUriByte(unsigned char b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')
        || std::strchr("-_.!~*'():/", b) != nullptr;
}

// Decimal, like the C library's _wtoi: leading white space and a sign, then
// digits up to the first other character; saturates instead of overflowing.
int decimalValue(const wchar_t* text)
{
    while (iswspace(static_cast<wint_t>(*text)))
        ++text;
    bool negative = false;
    if (*text == L'+' || *text == L'-')
        negative = *text++ == L'-';
    long long value = 0;
    for (; *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<long long>(value, INT_MAX));
}

const wchar_t* const kVersionSeparators = L".-/_,";

int compareVersionParts(const CAtlArray<CAtlString>& version, const wchar_t* requirement)
{
    CAtlArray<CAtlString> parts;
    CGallery::Split(requirement, parts, kVersionSeparators);
    for (size_t i = 0; i < parts.GetCount(); ++i) {
        if (parts[i] == L"*")
            continue;
        if (i >= version.GetCount())
            return -1;
        if (version[i] == L"*")
            continue;
        const int have = decimalValue(version[i]);
        const int need = decimalValue(parts[i]);
        if (have != need)
            return have < need ? -1 : 1;
    }
    return 0;
}

TiXmlElement* followPath(TiXmlElement* element, va_list names, bool create)
{
    while (element) {
        const char* name = va_arg(names, const char*);
        if (!name)
            break;
        TiXmlElement* child = element->FirstChildElement(name);
        if (!child && create) {
            TiXmlNode* added = element->InsertEndChild(TiXmlElement(name));
            child = added ? added->ToElement() : nullptr;
        }
        element = child;
    }
    return element;
}

} // namespace

CAtlStringA CGallery::ConvertUTF8(const wchar_t* text)
{
    if (!text)
        return CAtlStringA();
    const size_t n = wcslen(text);
    CAtlString normalized;
    if (GalleryUtf8::NormalizeNfc(text, n, normalized))
        return encodeUtf8(normalized.GetString(), static_cast<size_t>(normalized.GetLength()));
    return encodeUtf8(text, n);
}

CAtlStringA CGallery::ConvertUTF8(const CAtlString& text)
{
    return ConvertUTF8(text.GetString());
}

CAtlString CGallery::ConvertUTF8(const char* text)
{
    if (!text)
        return CAtlString();
    const size_t capacity = GalleryUtf8::DecodedCapacity(text);
    if (capacity == 0 || capacity > INT_MAX)
        return CAtlString();
    CAtlString decoded;
    const size_t n = GalleryUtf8::Decode(text, decoded.GetBuffer(static_cast<int>(capacity)));
    decoded.ReleaseBuffer(static_cast<int>(n));
    return NormalizeUnicodeString(decoded);
}

CAtlString CGallery::ConvertUTF8(const CAtlStringA& text)
{
    return ConvertUTF8(text.GetString());
}

CAtlStringA CGallery::UTF8XML(const wchar_t* text)
{
    if (IsEmptyString(text))
        return CAtlStringA();
    const size_t n = wcslen(text);
    size_t bytes = GalleryUtf8::EncodedLength(text, n);
    for (size_t i = 0; i < n; ++i) {
        if (const Entity* entity = entityFor(text[i]))
            bytes += static_cast<size_t>(entity->length) - 1;
    }
    if (bytes > INT_MAX)
        return CAtlStringA();
    CAtlStringA out;
    char* o = out.GetBuffer(static_cast<int>(bytes));
    size_t run = 0; // characters encoded in one go between entities
    for (size_t i = 0; i < n; ++i) {
        if (const Entity* entity = entityFor(text[i])) {
            o = GalleryUtf8::Encode(text + run, i - run, o);
            std::memcpy(o, entity->text, static_cast<size_t>(entity->length));
            o += entity->length;
            run = i + 1;
        }
    }
    GalleryUtf8::Encode(text + run, n - run, o);
    out.ReleaseBuffer(static_cast<int>(bytes));
    return out;
}

CAtlStringA CGallery::UTF8XML(const CAtlString& text)
{
    return UTF8XML(text.GetString());
}

CAtlString CGallery::UTF8XML(const char* text)
{
    if (!text || !*text)
        return CAtlString(EmptyString);
    const char* amp = std::strchr(text, '&');
    if (!amp)
        return ConvertUTF8(text);
    // Unescaping only shortens the text.
    const size_t length = std::strlen(text);
    if (length > INT_MAX)
        return CAtlString();
    CAtlStringA plain;
    char* const base = plain.GetBuffer(static_cast<int>(length));
    char* o = base;
    const size_t head = static_cast<size_t>(amp - text);
    std::memcpy(o, text, head);
    o += head;
    for (const char* p = amp; *p;) {
        if (*p == '&') {
            const Entity* match = nullptr;
            for (const Entity& entity : ENTITIES) {
                if (std::strncmp(p, entity.text, static_cast<size_t>(entity.length)) == 0) {
                    match = &entity;
                    break;
                }
            }
            if (match) {
                *o++ = match->ch;
                p += match->length;
                continue;
            }
        }
        *o++ = *p++;
    }
    plain.ReleaseBuffer(static_cast<int>(o - base));
    return ConvertUTF8(plain);
}

CAtlString CGallery::EncodeFileURI(const wchar_t* path, const wchar_t* prefix, wchar_t spaceMode)
{
    static const char hex[] = "0123456789ABCDEF";
    try {
        const CAtlStringA utf8 = ConvertUTF8(path);
        CAtlString out(prefix ? prefix : L"file://");
        const int start = out.GetLength();
        // Each byte becomes at most three characters.
        wchar_t* o = out.GetBuffer(start + 3 * utf8.GetLength()) + start;
        const wchar_t* const begin = o - start;
        for (int i = 0; i < utf8.GetLength(); ++i) {
            const unsigned char b = static_cast<unsigned char>(utf8[i]);
            if (b == '\\') {
                *o++ = L'/';
            } else if (b == ' ' && (spaceMode == L' ' || spaceMode == L'+')) {
                *o++ = spaceMode;
            } else if (isSafeUriByte(b)) {
                *o++ = b;
            } else {
                *o++ = L'%';
                *o++ = hex[b >> 4];
                *o++ = hex[b & 0x0F];
            }
        }
        out.ReleaseBuffer(static_cast<int>(o - begin));
        return out;
    } catch (const std::bad_alloc&) {
        return CAtlString(path);
    }
}

int CGallery::CompareStrings(const wchar_t* a, const wchar_t* b)
{
    const bool emptyA = !a || !a[0] || (a[0] == 0xFEFF && !a[1]);
    const bool emptyB = !b || !b[0] || (b[0] == 0xFEFF && !b[1]);
    if (emptyA || emptyB)
        return emptyA ? (emptyB ? 0 : 1) : -1;
    if (collatesByCodePoint()) {
        // By code point the lowered texts can be compared as they are
        // lowered, up to the first difference; equal characters lower alike.
        int exact = 0;
        for (size_t i = 0;; ++i) {
            if (a[i] == b[i]) {
                if (!a[i])
                    break;
                continue;
            }
            const wchar_t lowerA = lowerChar(a[i]);
            const wchar_t lowerB = lowerChar(b[i]);
            if (lowerA != lowerB)
                return lowerA < lowerB ? -1 : 1;
            if (!exact)
                exact = a[i] < b[i] ? -1 : 1;
        }
        return exact;
    }
    if (const GalleryTitleCollator* collator = GalleryTitleCollator::ForCurrentLocale()) {
        const int collated = collator->Compare(a, b);
        return collated != 0 ? collated : wcscmp(a, b);
    }
    const LowerCopy lowerA(a);
    const LowerCopy lowerB(b);
    const int collated = wcscoll(lowerA.get(), lowerB.get());
    // Texts that differ only in case still get a fixed order.
    return collated != 0 ? collated : wcscmp(a, b);
}

bool CGallery::MatchStrings(const wchar_t* a, const wchar_t* b)
{
    if (IsEmptyString(a))
        return IsEmptyString(b);
    if (IsEmptyString(b))
        return false;
    return wcsncasecmp(a, b, std::min(wcslen(a), wcslen(b))) == 0;
}

int CGallery::CompareProgramVersion(const wchar_t* version, const wchar_t* requirement)
{
    if (IsEmptyString(version) || IsEmptyString(requirement))
        return 0;
    CAtlArray<CAtlString> versionParts;
    Split(version, versionParts, kVersionSeparators);
    if (!wcspbrk(requirement, L":;"))
        return compareVersionParts(versionParts, requirement);
    // platform:version pairs; a trailing odd piece is no pair.
    CAtlArray<CAtlString> pieces;
    Split(requirement, pieces, L":;");
    const size_t pairs = pieces.GetCount() / 2;
    if (pairs == 0)
        return compareVersionParts(versionParts, requirement);
    for (size_t i = 0; i < pairs; ++i) {
        if (pieces[2 * i] == L"unix")
            return compareVersionParts(versionParts, pieces[2 * i + 1]);
    }
    return 0;
}

void CGallery::Split(const wchar_t* text, CAtlArray<CAtlString>& out, const wchar_t* separators, int limit)
{
    if (!text)
        return;
    if (!separators)
        separators = WhitespaceChars;
    int added = 0;
    const wchar_t* p = text;
    for (;;) {
        while (isSeparator(*p, separators))
            ++p;
        if (!*p)
            return;
        const wchar_t* const start = p;
        if (limit > 0 && added == limit) {
            // The rest of the text, without its trailing separators.
            const wchar_t* end = start + wcslen(start);
            while (end > start + 1 && isSeparator(end[-1], separators))
                --end;
            out.Add(CAtlString(start, static_cast<int>(end - start)));
            return;
        }
        while (*p && !isSeparator(*p, separators))
            ++p;
        out.Add(CAtlString(start, static_cast<int>(p - start)));
        ++added;
    }
}

CAtlString CGallery::Join(const CAtlArray<CAtlString>& array, const wchar_t* separator)
{
    const size_t count = array.GetCount();
    if (count == 0)
        return CAtlString();
    const size_t separatorLength = separator ? wcslen(separator) : 0;
    size_t total = separatorLength * (count - 1);
    for (size_t i = 0; i < count; ++i)
        total += static_cast<size_t>(array[i].GetLength());
    if (total == 0 || total > INT_MAX)
        return CAtlString();
    CAtlString out;
    wchar_t* o = out.GetBuffer(static_cast<int>(total));
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            wmemcpy(o, separator, separatorLength);
            o += separatorLength;
        }
        wmemcpy(o, array[i].GetString(), static_cast<size_t>(array[i].GetLength()));
        o += array[i].GetLength();
    }
    out.ReleaseBuffer(static_cast<int>(total));
    return out;
}

HRESULT CGallery::Trim(const wchar_t* text, wchar_t** out)
{
    if (!out)
        return E_INVALIDARG;
    if (!text)
        text = L"";
    while (*text && iswspace(static_cast<wint_t>(*text)))
        ++text;
    const size_t n = wcslen(text);
    if (n == 0) {
        FreeString(out);
        return S_FALSE;
    }
    // A new block before the old string goes: text may lie inside it, and
    // the caller's pointer may hold a string already.
    wchar_t* copy = nullptr;
    const HRESULT hr = AllocateMemory(n + 1, sizeof(wchar_t), &copy);
    if (FAILED(hr))
        return hr;
    wmemcpy(copy, text, n);
    FreeString(out);
    *out = copy;
    return S_OK;
}

CAtlString CGallery::Trim(const wchar_t* text)
{
    wchar_t* trimmed = const_cast<wchar_t*>(EmptyString);
    if (FAILED(Trim(text, &trimmed)))
        return CAtlString();
    CAtlString result(trimmed);
    FreeString(&trimmed);
    return result;
}

const wchar_t* CGallery::FindFirstChar(const wchar_t* text, wchar_t ch)
{
    if (!text)
        return nullptr;
    while (*text && *text != ch)
        ++text;
    return text;
}

bool CGallery::CheckStringSanity(const wchar_t* text)
{
    if (!text)
        return false;
    // Reading every character up to the terminator is the probe.
    volatile size_t length = wcslen(text);
    (void)length;
    return true;
}

CAtlString CGallery::GetFileNameFromTitle(const wchar_t* title)
{
    if (IsEmptyString(title))
        title = UntitledForFilenames;
    const size_t limit = std::min(wcslen(title), static_cast<size_t>(MaxTitleLengthForNewFile));
    wchar_t name[MaxTitleLengthForNewFile + 1];
    size_t length = 0;
    bool lastFromSpace = false;
    for (const wchar_t* p = title; *p && length < limit; ++p) {
        const wchar_t c = *p;
        if (iswspace(static_cast<wint_t>(c))) {
            if (!lastFromSpace) {
                name[length++] = L'_';
                lastFromSpace = true;
            }
        } else if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) {
            name[length++] = c;
            lastFromSpace = false;
        } else if (c >= L'a' && c <= L'z') {
            name[length++] = static_cast<wchar_t>(c - L'a' + L'A');
            lastFromSpace = false;
        }
    }
    return CAtlString(name, static_cast<int>(length));
}

uint64_t CGallery::GetHashFromString(const wchar_t* text)
{
    uint64_t hash = 5381;
    if (!text)
        return hash;
    for (; *text; ++text)
        hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(*text)));
    return hash;
}

TiXmlElement* CGallery::GetTiXmlChildElement(TiXmlElement* element, ...)
{
    va_list names;
    va_start(names, element);
    TiXmlElement* found = followPath(element, names, false);
    va_end(names);
    return found;
}

TiXmlElement* CGallery::GetTiXmlChildElementCreate(TiXmlElement* element, ...)
{
    va_list names;
    va_start(names, element);
    TiXmlElement* found = followPath(element, names, true);
    va_end(names);
    return found;
}
