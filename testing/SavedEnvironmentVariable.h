#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace mosaiq::test {

// Keeps an environment variable as it was and puts it back when the scope
// ends, so a test may change it freely.
class SavedEnvironmentVariable {
public:
    explicit SavedEnvironmentVariable(const char* name)
        : m_name(name)
        , m_set(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
    }
    ~SavedEnvironmentVariable()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    SavedEnvironmentVariable(const SavedEnvironmentVariable&) = delete;
    SavedEnvironmentVariable& operator=(const SavedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

} // namespace mosaiq::test
