/*
 * Keeps cookies by case-folded name and converts them to and from HTTP header collections. Read
 * takes the cookie headers out of a collection and hands their values to ReadValue, which adds or
 * updates entries through Find; Write puts the entries back under one of the two header names.
 * Lookups by name fold it first, so a cookie is found whatever the case. A change to the number of
 * entries must also update m_count, which Count exposes.
 */
#include "Voxtal/Cookie.h"

#include "Voxtal/Formatting.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace Voxtal {

namespace {

bool SameNoCase(const char16_t* a, const char16_t* b)
{
    return u_strcasecmp(a, b, U_FOLD_CASE_DEFAULT) == 0;
}

icu::UnicodeString Folded(const char16_t* name)
{
    icu::UnicodeString key(name ? name : u"");
    key.foldCase(U_FOLD_CASE_DEFAULT);
    return key;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

StringBuffer Trimmed(const StringBuffer& text, int32_t start, int32_t end)
{
    // A range of blanks only ends with start equal to end and gives an empty string.
    while (start < end && IsBlank(text.charAt(start)))
        ++start;
    while (end > start && IsBlank(text.charAt(end - 1)))
        --end;
    return StringBuffer(icu::UnicodeString(text, start, end - start));
}

// What a header value cannot carry: the separators of the cookie syntax and
// the controls that would end or break the header line.
StringBuffer Safe(const StringBuffer& text)
{
    StringBuffer result(text);
    // Swaps one character for one, so the length stays the same: "a b;c" becomes "a_b_c".
    for (int32_t i = 0; i < result.length(); ++i) {
        const char16_t c = result.charAt(i);
        if (c == u'=' || c == u';' || c == u',' || c == u' ' || c < 0x20 || c == 0x7f)
            result.setCharAt(i, u'_');
    }
    return result;
}

} // namespace

// Built before the constructors of other translation units may read them.
#define VOXTAL_EARLY __attribute__((init_priority(1000)))

const StringBuffer Cookie::Attributes::MaxAge VOXTAL_EARLY(u"Max-Age");
const StringBuffer Cookie::Attributes::Comment VOXTAL_EARLY(u"Comment");
const StringBuffer Cookie::Attributes::Domain VOXTAL_EARLY(u"Domain");
const StringBuffer Cookie::Attributes::Path VOXTAL_EARLY(u"Path");
const StringBuffer Cookie::Attributes::Secure VOXTAL_EARLY(u"Secure");
const StringBuffer Cookie::Attributes::Version VOXTAL_EARLY(u"Version");
const StringBuffer Cookie::Attributes::Discard VOXTAL_EARLY(u"Discard");

bool Cookie::Attributes::Reserved(const char16_t* name)
{
    if (!name || !*name)
        return false;
    // A lone "$" is an ordinary name. "$Version", which Write puts into Cookie headers, is
    // reserved, so ReadValue does not take it for a cookie.
    if (name[0] == u'$')
        return name[1] != 0;
    // Most names are cookies: only the lengths of the attribute names need
    // the case-blind comparisons.
    const int length = StringLength(name);
    // The bounds come from Path (4) and Max-Age (7); an attribute name of another length would
    // need them widened.
    if (length < 4 || length > 7)
        return false;
    for (const StringBuffer* known : { &MaxAge, &Comment, &Domain, &Path, &Secure, &Version, &Discard })
        if (SameNoCase(name, *known))
            return true;
    return false;
}

Cookie::Cookie()
    : Name(&m_name)
{
}

Cookie::Cookie(const char16_t* name)
    : m_name(name)
    , Name(&m_name)
{
}

// Name must refer to this object's own m_name: taken from other, it would depend on that object's
// lifetime.
Cookie::Cookie(const Cookie& other)
    : Value(other.Value)
    , MaxAge(other.MaxAge)
    , Discard(other.Discard)
    , m_name(other.m_name)
    , Name(&m_name)
{
}

Cookie& Cookie::operator=(const Cookie& other)
{
    m_name = other.m_name;
    Value = other.Value;
    MaxAge = other.MaxAge;
    Discard = other.Discard;
    return *this;
}

Cookie::~Cookie() = default;

Cookie::Collection::Collection()
    : Count(&m_count)
{
}

// The map is copied but the cookies are not: both collections point to the same Cookie objects, so
// a change to one of these shows in both.
Cookie::Collection::Collection(const Collection& other)
    : m_cookies(other.m_cookies)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

Cookie::Collection& Cookie::Collection::operator=(const Collection& other)
{
    m_cookies = other.m_cookies;
    m_count = other.m_count;
    return *this;
}

Cookie::Collection::~Collection() = default;

// Steps through the map from its beginning, so the cost grows with index. An index out of range
// gives a null pointer.
boost::shared_ptr<Cookie> Cookie::Collection::operator()(int index) const
{
    if (index < 0 || index >= m_count)
        return {};
    auto it = m_cookies.begin();
    std::advance(it, index);
    return it->second;
}

bool Cookie::Collection::Contains(const char16_t* name) const
{
    return m_cookies.count(Folded(name)) > 0;
}

// Adds an empty cookie when the name is missing, so use Contains for a mere test. A null name
// counts as the empty one.
boost::shared_ptr<Cookie> Cookie::Collection::operator[](const char16_t* name)
{
    return Find(icu::UnicodeString(name ? name : u""), true);
}

// The folded key finds the cookie, while m_name keeps the spelling that first added it: after
// "Id", a lookup of "ID" returns the same cookie, still named "Id".
boost::shared_ptr<Cookie> Cookie::Collection::Find(const icu::UnicodeString& name, bool add)
{
    icu::UnicodeString key(name);
    key.foldCase(U_FOLD_CASE_DEFAULT);
    auto it = m_cookies.find(key);
    if (it == m_cookies.end()) {
        if (!add)
            return {};
        boost::shared_ptr<Cookie> cookie(new Cookie);
        cookie->m_name = StringBuffer(name);
        it = m_cookies.emplace(std::move(key), cookie).first;
        m_count = static_cast<int>(m_cookies.size());
    }
    return it->second;
}

void Cookie::Collection::Remove(const char16_t* name)
{
    m_cookies.erase(Folded(name));
    m_count = static_cast<int>(m_cookies.size());
}

void Cookie::Collection::Clear()
{
    m_cookies.clear();
    m_count = 0;
}

void Cookie::Collection::Read(Header::Collection& headers)
{
    // Last to first, so removing a header leaves the ones still to visit in
    // place.
    for (int i = *headers.Count - 1; i >= 0; --i) {
        const Header& header = headers(i);
        if (header.Name != Header::SetCookie && header.Name != Header::Cookie)
            continue;
        // When two headers carry the same cookie name, the value of the earlier header stays,
        // because it is read last.
        if (header.Value.length() > 0)
            ReadValue(header.Value);
        headers.RemoveAt(i);
    }
}

// Each turn of the loop consumes one name and value. For "a=1;Max-Age=60;Discard", the first turn
// makes cookie a with value 1 and moves position to 4, the second sets its MaxAge to 60 and moves
// to 15, and the third finds no "=" and reads the rest as flags.
void Cookie::Collection::ReadValue(const StringBuffer& value)
{
    const int32_t length = value.length();
    // Knowing where the last ";" is keeps the search for the end of each
    // value from rescanning the rest: the parse stays linear.
    const int32_t lastSemicolon = value.lastIndexOf(u';');
    boost::shared_ptr<Cookie> current;
    // Attributes without "=" (";Discard", ";Secure") between start and end.
    const auto readFlags = [&](int32_t start, int32_t end) {
        while (start < end) {
            int32_t stop = value.indexOf(u';', start, end - start);
            if (stop < 0)
                stop = end;
            // Flags that come before the first cookie have nothing to apply to and are dropped.
            if (current && SameNoCase(Trimmed(value, start, stop), Attributes::Discard))
                current->Discard = true;
            start = stop + 1;
        }
    };
    int32_t position = 0;
    while (position < length) {
        const int32_t equals = value.indexOf(u'=', position);
        if (equals < 0) {
            readFlags(position, length);
            break;
        }
        // The name starts after the last ";" before the "=".
        int32_t nameStart = position;
        if (position < lastSemicolon) {
            const int32_t flagsEnd = value.lastIndexOf(u';', position, equals - position);
            if (flagsEnd >= 0) {
                // In "a=1;Discard;b=2" the second turn starts at 4 and finds the ";" at 11:
                // Discard still goes to a, and the name b starts at 12.
                readFlags(position, flagsEnd);
                nameStart = flagsEnd + 1;
            }
        }
        int32_t end = equals < lastSemicolon ? value.indexOf(u';', equals + 1) : -1;
        if (end < 0)
            end = value.indexOf(u',', equals + 1);
        if (end < 0)
            end = length;
        const StringBuffer name = Trimmed(value, nameStart, equals);
        const StringBuffer attributeValue(icu::UnicodeString(value, equals + 1, end - equals - 1));
        // For the last value end is length, so position passes it and the loop ends.
        position = end + 1;

        if (!Attributes::Reserved(name)) {
            current = Find(name, true);
            current->Value = attributeValue;
        } else if (current) {
            // Other reserved names, such as Path, are consumed without being stored, so they do
            // not turn into cookies.
            if (SameNoCase(name, Attributes::MaxAge))
                current->MaxAge = ParseInteger(attributeValue);
            else if (SameNoCase(name, Attributes::Discard))
                current->Discard = true;
        }
    }
}

void Cookie::Collection::Write(const char16_t* headerName, Header::Collection& headers) const
{
    const bool setCookie = Header::SetCookie == headerName;
    if (!setCookie && Header::Cookie != headerName)
        return;
    // Done before the test for an empty map, so that a cleared collection leaves no old header
    // behind.
    headers.Remove(headerName);
    if (m_cookies.empty())
        return;
    // Used for the Cookie header only, which holds all entries in one line, as in "a=1;$Version=1;
    // b=2;$Version=1". Set-Cookie gets a header for each cookie instead.
    StringBuffer joined;
    for (const auto& entry : m_cookies) {
        const Cookie& cookie = *entry.second;
        StringBuffer text = Safe(cookie.m_name);
        text.append(u'=').append(Safe(cookie.Value));
        if (setCookie) {
            // No Max-Age at all when none was given: a negative one makes
            // clients drop the cookie at once.
            if (cookie.MaxAge >= 0)
                text.append(u";Max-Age=").append(FormatInteger(cookie.MaxAge, FormattingStyles::Standard));
            if (cookie.Discard)
                text.append(u";Discard");
            text.append(u";Version=1");
            headers.AddAnother(Header(headerName, text));
        } else {
            text.append(u";$Version=1");
            if (joined.length() > 0)
                joined.append(u"; ");
            joined.append(text);
        }
    }
    if (!setCookie)
        headers.AddAnother(Header(headerName, joined));
}

} // namespace Voxtal
