#pragma once

// Puts the process under a decimal-comma locale the way a German desktop
// does, in one of three ways: the C++ global locale (std::locale::global,
// which also sets the C locale), LC_ALL in the environment taken up by
// setlocale(LC_ALL, ""), or the C locale alone. Numbers in stored files and
// protocols must read and write the same under each. Everything is put back
// on destruction; available() is false when de_DE.UTF-8 is not installed.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <string>

class GermanProcessLocale {
public:
    enum Way { CppGlobal, LcAllVariable, CLocaleOnly };

    explicit GermanProcessLocale(Way way)
        : m_oldGlobal(std::locale())
    {
        const char* oldC = std::setlocale(LC_ALL, nullptr);
        m_oldC = oldC ? oldC : "C";
        const char* oldLcAll = std::getenv("LC_ALL");
        m_hadLcAll = oldLcAll != nullptr;
        m_oldLcAll = oldLcAll ? oldLcAll : "";
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8" }) {
            if (apply(way, name)) {
                m_available = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
                if (m_available)
                    return;
            }
        }
    }
    ~GermanProcessLocale()
    {
        std::locale::global(m_oldGlobal);
        std::setlocale(LC_ALL, m_oldC.c_str());
        if (m_hadLcAll)
            ::setenv("LC_ALL", m_oldLcAll.c_str(), 1);
        else
            ::unsetenv("LC_ALL");
    }
    GermanProcessLocale(const GermanProcessLocale&) = delete;
    GermanProcessLocale& operator=(const GermanProcessLocale&) = delete;

    bool available() const { return m_available; }

    static const char* NameOf(Way way)
    {
        return way == CppGlobal ? "C++ global locale" : way == LcAllVariable ? "LC_ALL" : "C locale";
    }

private:
    static bool apply(Way way, const char* name)
    {
        switch (way) {
        case CppGlobal:
            try {
                std::locale::global(std::locale(name));
            } catch (const std::runtime_error&) {
                return false;
            }
            return true;
        case LcAllVariable:
            ::setenv("LC_ALL", name, 1);
            return std::setlocale(LC_ALL, "") != nullptr;
        case CLocaleOnly:
            return std::setlocale(LC_ALL, name) != nullptr;
        }
        return false;
    }

    std::locale m_oldGlobal;
    std::string m_oldC;
    std::string m_oldLcAll;
    bool m_hadLcAll = false;
    bool m_available = false;
};
