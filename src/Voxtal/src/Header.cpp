#include "Voxtal/Header.h"

#include <cstring>
#include <string>
#include <utility>

namespace Voxtal {

Header::Header() = default;

Header::Header(const char16_t* name)
    : Name(name)
{
}

Header::Header(const char16_t* name, const char16_t* value)
    : Name(name)
    , Value(value)
{
}

Header::Header(const Header& other) = default;

Header::Header(Header&& other) noexcept = default;

Header& Header::operator=(const Header& other) = default;

Header& Header::operator=(Header&& other) noexcept = default;

bool Header::operator==(const Header& other) const
{
    return Name == other.Name && Value == other.Value;
}

Header::Collection::Collection()
    : Count(&m_count)
{
}

Header::Collection::Collection(const Collection& other)
    : Count(&m_count)
{
    Copy(other);
}

Header::Collection& Header::Collection::operator=(const Collection& other)
{
    if (this != &other) {
        Clear();
        Copy(other);
    }
    return *this;
}

Header::Collection::~Collection() = default;

void Header::Collection::Clear()
{
    m_items.clear();
    m_count = 0;
}

void Header::Collection::Copy(const Collection& other)
{
    // Copying a collection into itself appends each header once.
    const int n = other.m_count;
    m_items.reserve(m_items.size() + static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_items.push_back(other.m_items[static_cast<size_t>(i)]);
    m_count = static_cast<int>(m_items.size());
}

void Header::Collection::AddAnother(const Header& header)
{
    AddAnother(Header(header));
}

void Header::Collection::AddAnother(Header&& header)
{
    for (const Header& item : m_items) {
        if (item == header)
            return;
    }
    Reserve();
    m_items.push_back(std::move(header));
    m_count = static_cast<int>(m_items.size());
}

namespace {

// Compared in place: the daemon looks names up several times per answer,
// and a copy of each would cost more than the search.
bool HeaderNameIs(const StringBuffer& item, const char16_t* name, size_t length)
{
    return !item.isBogus() && static_cast<size_t>(item.length()) == length
        && (length == 0 || std::memcmp(item.getBuffer(), name, length * sizeof(char16_t)) == 0);
}

size_t HeaderNameLength(const char16_t* name)
{
    return name ? std::char_traits<char16_t>::length(name) : 0;
}

} // namespace

void Header::Collection::Reserve()
{
    // A message's few fields without a copy of each as the vector grows.
    if (m_items.capacity() == 0)
        m_items.reserve(8);
}

int Header::Collection::Find(const char16_t* name) const
{
    const size_t length = HeaderNameLength(name);
    for (int i = 0; i < m_count; ++i) {
        if (HeaderNameIs(m_items[static_cast<size_t>(i)].Name, name, length))
            return i;
    }
    return -1;
}

StringBuffer& Header::Collection::operator[](const char16_t* name)
{
    const int index = Find(name);
    if (index >= 0)
        return m_items[static_cast<size_t>(index)].Value;
    Reserve();
    m_items.emplace_back(name);
    m_count = static_cast<int>(m_items.size());
    return m_items.back().Value;
}

StringBuffer Header::Collection::operator[](const char16_t* name) const
{
    const int index = Find(name);
    return index >= 0 ? m_items[static_cast<size_t>(index)].Value : StringBuffer();
}

const Header& Header::Collection::operator()(int index) const
{
    if (index >= 0 && index < m_count)
        return m_items[static_cast<size_t>(index)];
    static const Header invalid(InvalidHeader);
    return invalid;
}

bool Header::Collection::Contains(const char16_t* name) const
{
    return Find(name) >= 0;
}

void Header::Collection::Remove(const char16_t* name)
{
    const size_t length = HeaderNameLength(name);
    // From the last, so that a removal does not skip the header after it.
    for (int i = m_count - 1; i >= 0; --i) {
        if (HeaderNameIs(m_items[static_cast<size_t>(i)].Name, name, length))
            m_items.erase(m_items.begin() + i);
    }
    m_count = static_cast<int>(m_items.size());
}

void Header::Collection::RemoveAt(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_items.erase(m_items.begin() + index);
    m_count = static_cast<int>(m_items.size());
}

namespace {

bool holdsLineBreak(const StringBuffer& text)
{
    return text.indexOf(char16_t(u'\r')) >= 0 || text.indexOf(char16_t(u'\n')) >= 0;
}

// Without grow a write past the end reports the missing room as a negative
// count; nothing was written then.
int written(int reported)
{
    return reported > 0 ? reported : 0;
}

} // namespace

int Header::Collection::Write(ByteBuffer& target, int position, bool grow) const
{
    // Every line is checked and converted before the first byte goes out, so
    // a refused collection leaves the target as it was.
    std::vector<ByteBuffer> lines;
    lines.reserve(static_cast<size_t>(m_count));
    for (const Header& header : m_items) {
        if (holdsLineBreak(header.Name) || holdsLineBreak(header.Value))
            return 0;
        StringBuffer line(header.Name);
        line.append(u": ", 2).append(header.Value).append(u"\r\n", 2);
        ByteBuffer bytes = UTF16to8(line);
        if (!bytes)
            return 0; // a lone surrogate has no UTF-8 form
        lines.push_back(std::move(bytes));
    }
    int total = 0;
    for (const ByteBuffer& bytes : lines)
        total += written(target.Write(position + total, bytes, 0, *bytes.Length, grow));
    static const unsigned char end[2] = { '\r', '\n' };
    total += written(target.Write(position + total, end, 0, 2, grow));
    return total;
}

} // namespace Voxtal
