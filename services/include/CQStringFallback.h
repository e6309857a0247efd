#pragma once

// Reduces a locale name ("de_AT") to one of a list of supported locales by
// cutting parts off its end ("de" matches "de_DE").

#include <QChar>
#include <QString>
#include <QStringList>

class CQStringFallback {
public:
    CQStringFallback(const QStringList& supported, QChar separator, const QString& defaultText)
        : m_supported(supported)
        , m_separator(separator)
        , m_default(defaultText)
    {
    }

    // Appends the "Code" of every child of a "LanguagePacks" file; false for a
    // missing or malformed file or another root (a parse error is reported).
    bool SetSupportedStringList(const QString& languageFile);

    QString QStringFallback(const QString& locale) const;

    const QStringList& SupportedStringList() const { return m_supported; }

private:
    QStringList m_supported;
    QChar m_separator;
    QString m_default;
};
