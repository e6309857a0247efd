/*
 * Keeps name and value pairs in the order they were added, with each name found by a linear search
 * through Find. Each entry is allocated on its own, so references to it survive later additions.
 * m_count must change together with m_entries, because Count points at it.
 */
#include "Voxtal/XPathVariables.h"

namespace Voxtal {

XPathVariables::Entry::Entry(const char16_t* key, const char16_t* value)
    : Key(key)
    , Value(value)
{
}

XPathVariables::XPathVariables()
    : Count(&m_count)
{
}

// Delegating first makes Count point at this object's counter; the entries are then built anew,
// not shared.
XPathVariables::XPathVariables(const XPathVariables& other)
    : XPathVariables()
{
    for (const auto& entry : other.m_entries)
        SetValue(entry->Key, entry->Value);
}

XPathVariables::~XPathVariables() = default;

XPathVariables& XPathVariables::operator=(const XPathVariables& other)
{
    // Without this test Clear would empty the source before it is copied.
    if (this == &other)
        return *this;
    Clear();
    for (const auto& entry : other.m_entries)
        SetValue(entry->Key, entry->Value);
    return *this;
}

// On shared names the right side wins: {a=1, b=2} + {b=3, c=4} gives a=1, b=3, c=4.
XPathVariables XPathVariables::operator+(const XPathVariables& other) const
{
    XPathVariables result(*this);
    for (const auto& entry : other.m_entries)
        result.SetValue(entry->Key, entry->Value);
    return result;
}

XPathVariables::Entry* XPathVariables::Find(const char16_t* name) const
{
    for (const auto& entry : m_entries) {
        if (CompareStringLiterals(entry->Key, name, false))
            return entry.get();
    }
    return nullptr;
}

const char16_t* XPathVariables::operator[](const char16_t* name) const
{
    const Entry* entry = Find(name);
    return entry ? static_cast<const char16_t*>(entry->Value) : u"";
}

// Unlike the const form, this adds an unknown name with a null value, so even reading through it
// makes Contains true.
StringBuffer& XPathVariables::operator[](const char16_t* name)
{
    if (Entry* entry = Find(name))
        return entry->Value;
    m_entries.push_back(std::make_unique<Entry>(name, nullptr));
    ++m_count;
    return m_entries.back()->Value;
}

const XPathVariables::Entry& XPathVariables::operator()(int index) const
{
    if (index >= 0 && index < m_count)
        return *m_entries[index];
    // Static, so the reference returned for a bad index stays valid.
    static const Entry empty(nullptr, nullptr);
    return empty;
}

bool XPathVariables::Contains(const char16_t* name) const
{
    return Find(name) != nullptr;
}

StringBuffer XPathVariables::GetValue(const char16_t* name, const char16_t* defaultValue) const
{
    const Entry* entry = Find(name);
    return entry ? entry->Value : StringBuffer(defaultValue);
}

// Several names may share a value; the one added first is returned.
const char16_t* XPathVariables::GetKey(const char16_t* value) const
{
    if (IsEmptyString(value))
        return u"";
    for (const auto& entry : m_entries) {
        if (entry->Value == value)
            return entry->Key;
    }
    return u"";
}

void XPathVariables::SetValue(const char16_t* name, const char16_t* value)
{
    if (Entry* entry = Find(name)) {
        entry->Value = StringBuffer(value);
        return;
    }
    m_entries.push_back(std::make_unique<Entry>(name, value));
    ++m_count;
}

void XPathVariables::Clear()
{
    m_entries.clear();
    m_count = 0;
}

void XPathVariables::AddPairs(std::initializer_list<const char16_t*> pairs)
{
    // An odd last item is ignored. A null ends the call, with earlier pairs kept.
    for (auto it = pairs.begin(); it != pairs.end() && it + 1 != pairs.end(); it += 2) {
        if (!it[0] || !it[1])
            return;
        SetValue(it[0], it[1]);
    }
}

} // namespace Voxtal
