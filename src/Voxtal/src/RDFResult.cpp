/*
 * Holds one row of a query's answer as a map from variable name to node. A separate count is
 * changed with each insertion and removal, because Length points at it.
 */
#include "Voxtal/RDFResult.h"

#include <iterator>

namespace Voxtal {

RDF::Result::Result()
    : Length(&m_length)
{
}

RDF::Result::Result(const Result& other)
    : m_bindings(other.m_bindings)
    , m_length(other.m_length)
    , Length(&m_length)
{
}

// Length is left alone, as it must keep pointing at this row's own count.
RDF::Result& RDF::Result::operator=(const Result& other)
{
    m_bindings = other.m_bindings;
    m_length = other.m_length;
    return *this;
}

// An unknown name is added with an empty pointer and counted, even when the caller only reads;
// Contains tests without adding.
boost::shared_ptr<RDF::Node>& RDF::Result::operator[](const char16_t* name)
{
    const auto [at, added] = m_bindings.try_emplace(StringBuffer(name ? name : u""));
    if (added)
        ++m_length;
    return at->second;
}

// Positions follow the map's order, so adding or removing a name can shift them.
StringBuffer RDF::Result::operator()(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_bindings.size()))
        return StringBuffer(u"");
    return std::next(m_bindings.begin(), index)->first;
}

bool RDF::Result::Contains(const char16_t* name) const
{
    return m_bindings.count(StringBuffer(name ? name : u"")) != 0;
}

void RDF::Result::Remove(const char16_t* name)
{
    if (m_bindings.erase(StringBuffer(name ? name : u"")) != 0)
        --m_length;
}

void RDF::Result::RemoveAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_bindings.size()))
        return;
    m_bindings.erase(std::next(m_bindings.begin(), index));
    --m_length;
}

void RDF::Result::Clear()
{
    m_bindings.clear();
    m_length = 0;
}

} // namespace Voxtal
