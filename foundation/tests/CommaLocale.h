#pragma once

// Switches LC_NUMERIC to a locale whose decimal mark is ",", for checking
// that numbers in files do not follow the process locale. Uses an installed
// German-style locale, or builds one with localedef into a private folder;
// when neither works, available() is false and the test skips.

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        m_old = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8" }) {
            if (trySet(name))
                return;
        }
        if (!m_folder.isValid())
            return;
        const QString target = m_folder.path() + "/de_DE.UTF-8";
        if (QProcess::execute("localedef", { "-i", "de_DE", "-f", "UTF-8", target }) < 0)
            return;
        const char* oldPath = std::getenv("LOCPATH");
        m_oldLocPath = oldPath ? oldPath : "";
        m_hadLocPath = oldPath != nullptr;
        ::setenv("LOCPATH", m_folder.path().toUtf8().constData(), 1);
        m_setLocPath = true;
        trySet("de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_old.c_str());
        if (m_setLocPath) {
            if (m_hadLocPath)
                ::setenv("LOCPATH", m_oldLocPath.c_str(), 1);
            else
                ::unsetenv("LOCPATH");
        }
    }
    bool available() const { return m_available; }

private:
    bool trySet(const char* name)
    {
        if (std::setlocale(LC_NUMERIC, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            m_available = true;
            return true;
        }
        std::setlocale(LC_NUMERIC, m_old.c_str());
        return false;
    }

    std::string m_old;
    std::string m_oldLocPath;
    bool m_hadLocPath = false;
    bool m_setLocPath = false;
    bool m_available = false;
    QTemporaryDir m_folder;
};
