#pragma once

// Text conversions and case mappings must not follow the user's locale (Qt
// sets it from the environment): they use this fixed C.UTF-8 locale instead.

#include <clocale>
#include <locale.h>

locale_t mosaiqStringLocale();

// Makes the calling thread use the fixed locale for the C library's
// formatting functions while it lives.
class ScopedStringLocale {
public:
    ScopedStringLocale()
        : m_previous(uselocale(mosaiqStringLocale()))
    {
    }
    ~ScopedStringLocale() { uselocale(m_previous); }
    ScopedStringLocale(const ScopedStringLocale&) = delete;
    ScopedStringLocale& operator=(const ScopedStringLocale&) = delete;

private:
    locale_t m_previous;
};
