/*
 * Parses the headers of one body part from a byte buffer and keeps parts in a bounds-checked
 * collection. The parsing constructor moves the caller's position past each line it takes, so
 * reading can go on from there.
 */
#include "Voxtal/Part.h"

#include "Voxtal/Content.h"
#include "Voxtal/XmlSchema.h"

#include <algorithm>

namespace Voxtal {

namespace {

// The first CR LF wholly inside [from, end); -1 when there is none.
int SeekCrLf(const unsigned char* data, int from, int end)
{
    for (int i = from; i + 1 < end; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n')
            return i;
    }
    return -1;
}

} // namespace

Part::Part() = default;

Part::Part(const ByteBuffer& buffer, int& position, int end)
{
    const unsigned char* data = buffer;
    // Cut to the buffer's length, so that no scan runs past the bytes.
    end = std::min(end, *buffer.Length);
    if (position < 0)
        position = 0;
    while (position < end) {
        const int cr = SeekCrLf(data, position, end);
        if (cr < 0)
            return;
        // An empty line ends the headers: position moves past it, to the first byte of the
        // content.
        if (cr == position) {
            position += 2;
            return;
        }
        const unsigned char* colon = std::find(data + position, data + cr, ':');
        // A line without a colon ends the parse with position still at its start.
        if (colon == data + cr)
            return;
        const int split = static_cast<int>(colon - data);
        const StringBuffer name = UTF8to16(data, position, split - position);
        // For "A: b" at 0, split is 1 and cr is 4: the value is the 2 bytes from index 2, trimmed
        // to "b".
        StringBuffer value = UTF8to16(data, split + 1, cr - split - 1);
        value.trim();
        Headers.AddAnother(Header(name, value));
        position = cr + 2;
    }
}

Part::~Part() = default;

bool Part::IsXml() const
{
    return Content && Content->Document && XmlSchema::DocumentElement(Content->Document);
}

Part::Collection::Collection()
    : Count(&m_count)
{
}

// Count must refer to this object's own m_count, not to the one in other.
Part::Collection::Collection(const Collection& other)
    : m_items(other.m_items)
    , m_count(other.m_count)
    , Count(&m_count)
{
}

Part::Collection& Part::Collection::operator=(const Collection& other)
{
    m_items = other.m_items;
    m_count = other.m_count;
    return *this;
}

Part::Collection::~Collection() = default;

int Part::Collection::Add(const boost::shared_ptr<Part>& part)
{
    m_items.push_back(part);
    // The old count is the index the part was stored at.
    return m_count++;
}

int Part::Collection::RemoveAt(int index)
{
    if (index >= 0 && index < m_count) {
        m_items.erase(m_items.begin() + index);
        --m_count;
    }
    return m_count;
}

void Part::Collection::Clear()
{
    m_items.clear();
    m_count = 0;
}

boost::shared_ptr<Part> Part::Collection::operator[](int index) const
{
    if (index < 0 || index >= m_count)
        return boost::shared_ptr<Part>();
    return m_items[static_cast<size_t>(index)];
}

} // namespace Voxtal
