/*
 * Stores texts in order and keeps their number in m_count, which Add, RemoveAt and RemoveAll
 * change together with the storage and which the index checks rely on. An index out of range is no
 * error: a removal does nothing and a read gives an empty text. Sort picks one less-than function
 * from its flags; the descending ones swap the arguments or test the opposite sign, so equal texts
 * still compare as not less, as a sort requires.
 */
#include "Voxtal/StringList.h"

#include "Voxtal/Formatting.h"

#include <algorithm>
#include <cmath>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace Voxtal {

namespace {

bool cmpstrbufi_lt(const StringBuffer& a, const StringBuffer& b)
{
    // Texts that differ only in case compare as equal here, so the stable sort leaves them in the
    // order they had.
    return u_strcasecmp(a, b, U_FOLD_CASE_DEFAULT) < 0;
}

bool rcmpstrbufi_lt(const StringBuffer& a, const StringBuffer& b)
{
    return u_strcasecmp(b, a, U_FOLD_CASE_DEFAULT) < 0;
}

int cmpstrbuf(const char16_t* a, const char16_t* b)
{
    const int result = u_strcmp(a, b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

bool cmpstrbuf_lt(const StringBuffer& a, const StringBuffer& b)
{
    return cmpstrbuf(a, b) < 0;
}

bool rcmpstrbuf_lt(const StringBuffer& a, const StringBuffer& b)
{
    return cmpstrbuf(a, b) > 0;
}

// Numbers by value (equal values by text), then empty texts, then the rest
// by code unit. "NaN" reads as no number.
int cmpstrbuff(const StringBuffer& a, const StringBuffer& b)
{
    const bool aEmpty = a.isEmpty();
    const bool bEmpty = b.isEmpty();
    if (aEmpty && bEmpty)
        return 0;
    // An empty text sorts after a number but, being a prefix of the rest, before other texts: "7",
    // "", "abc".
    if (aEmpty)
        return std::isnan(ParseDouble(b)) ? cmpstrbuf(a, b) : 1;
    if (bEmpty)
        return std::isnan(ParseDouble(a)) ? cmpstrbuf(a, b) : -1;
    const double x = ParseDouble(a);
    const double y = ParseDouble(b);
    const bool aNumber = !std::isnan(x);
    const bool bNumber = !std::isnan(y);
    if (aNumber && bNumber) {
        if (x < y)
            return -1;
        if (x > y)
            return 1;
        // Equal values such as "1" and "1.0" are ordered by text, which puts "1" first.
        return cmpstrbuf(a, b);
    }
    if (aNumber)
        return -1;
    if (bNumber)
        return 1;
    return cmpstrbuf(a, b);
}

bool cmpstrbuff_lt(const StringBuffer& a, const StringBuffer& b)
{
    return cmpstrbuff(a, b) < 0;
}

bool rcmpstrbuff_lt(const StringBuffer& a, const StringBuffer& b)
{
    return cmpstrbuff(a, b) > 0;
}

} // namespace

StringList::StringList()
    : Count(&m_count)
{
}

// Count must point at this object's own m_count; a copied pointer would follow the other list.
// Assignment leaves Count alone for the same reason.
StringList::StringList(const StringList& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

StringList& StringList::operator=(const StringList& other)
{
    if (this != &other) {
        m_items = other.m_items;
        m_count = other.m_count;
    }
    return *this;
}

StringList::~StringList() = default;

int StringList::Add(const char16_t* text)
{
    m_items.emplace_back(text);
    return m_count++;
}

void StringList::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    --m_count;
}

void StringList::RemoveAll()
{
    m_items.clear();
    m_count = 0;
}

StringBuffer& StringList::operator[](int index)
{
    if (index >= 0 && index < m_count)
        return m_items[index];
    // What a caller wrote through an earlier out-of-range reference must not
    // show here, nor in any other list.
    m_scratch = EmptyString;
    return m_scratch;
}

const char16_t* StringList::operator[](int index) const
{
    if (index >= 0 && index < m_count)
        return m_items[index];
    return EmptyString;
}

void StringList::Sort(int flags)
{
    bool (*less)(const StringBuffer&, const StringBuffer&);
    const bool descending = flags & Descending;
    // Numeric wins over CaseSensitive when both bits are set; with neither, case is folded.
    if (flags & Numeric)
        less = descending ? rcmpstrbuff_lt : cmpstrbuff_lt;
    else if (flags & CaseSensitive)
        less = descending ? rcmpstrbuf_lt : cmpstrbuf_lt;
    else
        less = descending ? rcmpstrbufi_lt : cmpstrbufi_lt;
    std::stable_sort(m_items.begin(), m_items.end(), less);
}

} // namespace Voxtal
