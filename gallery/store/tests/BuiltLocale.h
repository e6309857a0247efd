#pragma once

// Switches one locale category to a UTF-8 locale of the given source name
// ("tr_TR", "de_DE") for the lifetime of the object: an installed one, or
// one built with localedef into a private folder. When neither works,
// available() is false and the test skips.

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>
#include <string>

class BuiltLocale {
public:
    BuiltLocale(int category, const std::string& source)
        : m_category(category)
    {
        m_old = std::setlocale(category, nullptr);
        for (const std::string& name : { source + ".UTF-8", source + ".utf8" }) {
            if (std::setlocale(category, name.c_str())) {
                m_available = true;
                return;
            }
        }
        if (!m_folder.isValid())
            return;
        const QString name = QString::fromStdString(source) + ".UTF-8";
        if (QProcess::execute("localedef",
                { "-i", QString::fromStdString(source), "-f", "UTF-8", m_folder.path() + "/" + name })
            != 0)
            return;
        const char* oldPath = std::getenv("LOCPATH");
        m_hadLocPath = oldPath != nullptr;
        m_oldLocPath = oldPath ? oldPath : "";
        ::setenv("LOCPATH", m_folder.path().toUtf8().constData(), 1);
        m_setLocPath = true;
        m_available = std::setlocale(category, name.toUtf8().constData()) != nullptr;
    }
    ~BuiltLocale()
    {
        std::setlocale(m_category, m_old.c_str());
        if (m_setLocPath) {
            if (m_hadLocPath)
                ::setenv("LOCPATH", m_oldLocPath.c_str(), 1);
            else
                ::unsetenv("LOCPATH");
        }
    }
    BuiltLocale(const BuiltLocale&) = delete;
    BuiltLocale& operator=(const BuiltLocale&) = delete;
    bool available() const { return m_available; }

private:
    int m_category;
    std::string m_old;
    std::string m_oldLocPath;
    bool m_hadLocPath = false;
    bool m_setLocPath = false;
    bool m_available = false;
    QTemporaryDir m_folder;
};
