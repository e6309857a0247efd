#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace mosaiq::test {

// Makes German (decimal comma) the process locale and the C++ global
// locale for its life, and puts both back afterwards. ok() is false when
// the locale is not installed; nothing is changed then.
class ScopedGermanLocale {
public:
    ScopedGermanLocale()
        : m_saved(setlocale(LC_ALL, nullptr))
    {
        m_ok = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        if (m_ok)
            m_cpp = std::locale::global(std::locale("de_DE.UTF-8"));
    }
    ~ScopedGermanLocale()
    {
        if (m_ok)
            std::locale::global(m_cpp);
        setlocale(LC_ALL, m_saved.c_str());
    }
    ScopedGermanLocale(const ScopedGermanLocale&) = delete;
    ScopedGermanLocale& operator=(const ScopedGermanLocale&) = delete;
    bool ok() const { return m_ok; }

private:
    std::string m_saved;
    std::locale m_cpp;
    bool m_ok = false;
};

} // namespace mosaiq::test
