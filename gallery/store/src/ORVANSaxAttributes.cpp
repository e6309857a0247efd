#include "ORVANSaxAttributes.h"

ORVANSaxAttributes::ORVANSaxAttributes(unsigned long capacity)
    : m_capacity(capacity)
    , m_names(new ORVANSaxString[capacity ? capacity : 1])
    , m_values(new ORVANSaxString[capacity ? capacity : 1])
{
}

unsigned long ORVANSaxAttributes::IndexOf(const char* name) const
{
    for (unsigned long i = 0; i < m_count; ++i) {
        if (m_names[i] == name)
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
    return ++m_count;
}
