#pragma once

// Numbers in XML are written and read in the C locale whatever the process
// locale: under a German locale 1.5 must still be "1.50", not "1,50". This
// switches only the calling thread, for the scope's lifetime.

#include <locale.h>

class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

    // The C locale object, created once.
    static locale_t CLocale();

private:
    locale_t m_previous;
};
