/*
 * Switches the calling thread to the "C" locale for the object's lifetime, then restores the
 * previous one.
 */
#include "CCLocaleScope.h"

locale_t CCLocaleScope::CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

CCLocaleScope::CCLocaleScope()
    : m_previous(uselocale(CLocale()))
{
}

CCLocaleScope::~CCLocaleScope()
{
    uselocale(m_previous);
}
