/*
 * Finds the languages.xml file, reads single attributes from it and maps the system's locale to a
 * supported one. The search goes from the override folder to the folders named in the system-wide
 * settings, and both the attribute lookup and the locale mapping start from its result. The
 * override folder, the project name and the parse error reporter live in function-local statics,
 * so a change to one of them holds for the whole process.
 */
#include "SystemLocale.h"

#include "COrvanFilePath.h"
#include "CQStringFallback.h"
#include "CTiXmlParseGuard.h"
#include "Language.h"
#include "LanguagesFile.h"
#include "PathNameFunctions.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <tinyxml.h>

namespace {

using LanguagesFile::utf8Attribute;

QString& projectName()
{
    static QString _ProjectName;
    return _ProjectName;
}

void showParseErrorBox(const QString& title, const QString& text)
{
    // A widget needs a QApplication; without one there is nobody to tell.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QMessageBox::warning(nullptr, title, text);
}

OVLocale::ParseErrorReporter& parseErrorReporter()
{
    static OVLocale::ParseErrorReporter reporter = showParseErrorBox;
    return reporter;
}

bool fileExists(const QString& path)
{
    return COrvanFilePath(CAtlString(path)).FileExists();
}

} // namespace

void OVLocale::SetProjectName(const QString& name)
{
    projectName() = name;
}

QString OVLocale::GetProjectName()
{
    return projectName();
}

CAtlString& OVLocale::GetOverridePath()
{
    static CAtlString _csOverridePath;
    return _csOverridePath;
}

void OVLocale::OverrideLanguagesXMLPath(const CAtlString& folder)
{
    GetOverridePath() = folder;
}

void OVLocale::ResetOverrideLanguagesXMLPath()
{
    GetOverridePath().Empty();
}

OVLocale::ParseErrorReporter OVLocale::SetParseErrorReporter(ParseErrorReporter reporter)
{
    ParseErrorReporter previous = parseErrorReporter();
    // An empty reporter brings back the message box, so the stored function can be called without
    // a test.
    parseErrorReporter() = reporter ? std::move(reporter) : ParseErrorReporter(showParseErrorBox);
    return previous;
}

void OVLocale::ReportParseError(const QString& title, const QString& text)
{
    // Calls a copy, so that a reporter which installs another one while it runs does not destroy
    // itself.
    const ParseErrorReporter reporter = parseErrorReporter();
    reporter(title, text);
}

CAtlString GetMasterLanguagesXMLFile()
{
    const CAtlString& overridePath = OVLocale::GetOverridePath();
    // An override folder without a languages.xml does not end the search: the system settings are
    // tried next.
    if (!overridePath.IsEmpty()) {
        const CAtlString candidate = overridePath + L"/languages.xml";
        if (COrvanFilePath(candidate).FileExists())
            return candidate;
    }

    QSettings settings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Orvan Technologies"),
        QStringLiteral("Language Setup"));
    const QString candidates[] = {
        settings.value(QStringLiteral("Path")).toString() + QLatin1String("/Languages/languages.xml"),
        settings.value(QStringLiteral("Scrivlet/LanguagesFolder")).toString()
            + QLatin1String("/languages.xml"),
        settings.value(QStringLiteral("Orvan Board/LanguagesFolder")).toString()
            + QLatin1String("/languages.xml"),
    };
    for (const QString& candidate : candidates) {
        if (fileExists(candidate))
            return CAtlString(candidate);
    }
    return CAtlString();
}

// The result tells two failures apart: the key itself comes back when no file could be read, while
// an empty string means that the file was read but no element matched.
CAtlString GetAttributeFromLanguagesXML(CAtlString key, const char* keyAttribute, const char* valueAttribute)
{
    try {
        TiXmlDocument document;
        if (!LanguagesFile::load(document, GetMasterLanguagesXMLFile())) {
            // Starts the second try from an empty document, so nothing of a failed first load
            // stays in it.
            document = TiXmlDocument();
            if (!LanguagesFile::load(document, CAtlString(L"languages.xml")))
                return key;
        }
        const TiXmlElement* root = document.RootElement();
        if (!root)
            return key;

        // Looks only at the root's direct children; the first match wins, and case does not
        // matter.
        for (const TiXmlElement* element = root->FirstChildElement(); element;
             element = element->NextSiblingElement()) {
            if (LanguagesFile::hasUnsafeCode(element))
                continue;
            if (utf8Attribute(element, keyAttribute).CompareNoCase(key) == 0)
                return utf8Attribute(element, valueAttribute);
        }
        return CAtlString();
    } catch (...) {
        return key;
    }
}

CAtlString GetAttributeFromLanguagesXML(unsigned int languageId, const char* valueAttribute)
{
    CAtlString key;
    // Four upper-case hex digits, zero-filled: 1033 becomes "0409". This text is also what the
    // caller gets back when no file can be read.
    key.Format(L"%04X", languageId);
    return GetAttributeFromLanguagesXML(key, "ID", valueAttribute);
}

QString GetSupportedLocale(const QString& systemLocaleName)
{
    // The "C" locale names no language, so it is answered before the languages file is looked at.
    if (systemLocaleName == QLatin1String("C"))
        return QStringLiteral("en_CA");
    const QString name
        = systemLocaleName == QLatin1String("no_NO") ? QStringLiteral("nb_NO") : systemLocaleName;

    CQStringFallback fallback(QStringList(), QLatin1Char('_'), QStringLiteral("en_US"));
    fallback.SetSupportedStringList(GetMasterLanguagesXMLFile());
    return fallback.QStringFallback(name);
}

bool GetSystemLocale(QString& locale)
{
    locale = GetSupportedLocale(QLocale::system().name());
    return true;
}
