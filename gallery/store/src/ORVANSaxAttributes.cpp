/*
 * Keeps attribute names and values in two parallel arrays of fixed capacity, filled by Add and
 * searched from the front, so the first of two equal names wins. A name not found yields m_count
 * as its index, for which GetValue returns the shared empty string.
 */
#include "ORVANSaxAttributes.h"

ORVANSaxAttributes::ORVANSaxAttributes(unsigned long capacity)
    : m_capacity(capacity)
    , m_names(new ORVANSaxString[capacity ? capacity : 1])
    , m_values(new ORVANSaxString[capacity ? capacity : 1])
{
}

unsigned long ORVANSaxAttributes::IndexOf(const char* name) const
{
    // Measured once, not once an attribute; a null name is the empty one.
    const size_t length = name ? __builtin_strlen(name) : 0;
    for (unsigned long i = 0; i < m_count; ++i) {
        const ORVANSaxString& candidate = m_names[i];
        if (candidate.length() == length
            && (length == 0 || __builtin_memcmp(candidate.data(), name, length) == 0))
            return i;
    }
    return m_count;
}

const ORVANSaxString& ORVANSaxAttributes::GetValue(const char* name) const
{
    const unsigned long i = IndexOf(name);
    return i < m_count ? m_values[i] : EmptyORVANSaxString;
}

unsigned long ORVANSaxAttributes::Add(const ORVANSaxString& name, const ORVANSaxString& value)
{
    if (m_count >= m_capacity)
        return 0;
    m_names[m_count] = name;
    m_values[m_count] = value;
    // The new count is at least 1, so 0 can only mean a full list.
    return ++m_count;
}
