#pragma once

// A decimal-comma locale for C and C++ alike (LC_NUMERIC and the global
// std::locale), for the scope's lifetime; available() is false, and nothing
// changes, where no such locale can be had.

#include "CommaLocale.h"

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

class CommaGlobalLocale {
public:
    CommaGlobalLocale()
        : m_c(std::setlocale(LC_ALL, nullptr))
    {
        if (!m_comma.available())
            return;
        try {
            m_previous = std::locale::global(std::locale(std::setlocale(LC_NUMERIC, nullptr)));
            m_available = true;
        } catch (const std::runtime_error&) {
        }
    }
    ~CommaGlobalLocale()
    {
        if (m_available)
            std::locale::global(m_previous);
        std::setlocale(LC_ALL, m_c.c_str());
    }
    CommaGlobalLocale(const CommaGlobalLocale&) = delete;
    CommaGlobalLocale& operator=(const CommaGlobalLocale&) = delete;
    bool available() const { return m_available; }

private:
    std::string m_c;
    CommaLocale m_comma;
    std::locale m_previous;
    bool m_available = false;
};
