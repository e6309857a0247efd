#include "Language.h"

#include <QStringList>
#include <tinyxml.h>

namespace LanguageXml {

namespace {

QString utf8Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

Language Language::CreateStubLanguage(const QString& code)
{
    Language language;
    language.Code = code;
    language.EnglishName = code;
    language.NativeName = code;
    language.m_bStub = true;
    return language;
}

QString Language::NormalizeCode(const QString& code)
{
    QChar separator;
    if (code.contains(QLatin1Char('-')))
        separator = QLatin1Char('-');
    else if (code.contains(QLatin1Char('_')))
        separator = QLatin1Char('_');
    else
        return code;

    const QStringList parts = code.split(separator, Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return code;
    return parts.at(0).toLower() + QLatin1Char('_') + parts.at(1).toUpper();
}

bool Language::IsSafeCode(const QString& code)
{
    if (code.isEmpty())
        return false;
    for (const QChar ch : code) {
        const ushort u = ch.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
            || u == '-';
        if (!ok)
            return false;
    }
    return true;
}

bool Language::ReadXmlElement(const TiXmlElement* element)
{
    if (!element)
        return false;

    Code = NormalizeCode(utf8Attribute(element, "Code"));
    FileName = utf8Attribute(element, "FileName");
    EnglishName = utf8Attribute(element, "EnglishName");
    SupportPage = utf8Attribute(element, "SupportPage");
    RightToLeft = utf8Attribute(element, "RightToLeft") == QLatin1String("1");
    NativeName = utf8Attribute(element, "NativeName");

    bool ok = false;
    const int id = utf8Attribute(element, "ID").toInt(&ok, 16);
    ID = ok ? id : 0;
    return IsValid();
}

} // namespace LanguageXml
