#pragma once

// The locale module's view of the system locale and of the master language
// file. OVLocale is a namespace so the rest of the module can add to it.

#include "CAtlString.h"

#include <QString>
#include <functional>

namespace OVLocale {

void SetProjectName(const QString& name);
QString GetProjectName();

// When not empty and it holds "languages.xml", the master file is taken from
// this folder. Distinct from CLanguageTools' override folder.
CAtlString& GetOverridePath();
void OverrideLanguagesXMLPath(const CAtlString& folder);
void ResetOverrideLanguagesXMLPath();

// Shows a parse error of a language file (title, text). Defaults to a modal
// warning box; tests replace it. Returns the previous reporter; an empty one
// restores the box.
using ParseErrorReporter = std::function<void(const QString& title, const QString& text)>;
ParseErrorReporter SetParseErrorReporter(ParseErrorReporter reporter);
void ReportParseError(const QString& title, const QString& text);

} // namespace OVLocale

// The master language file of the locale module, or empty.
CAtlString GetMasterLanguagesXMLFile();

// valueAttribute of the first language whose keyAttribute equals key
// (ignoring case), reading the master file first, then "languages.xml" of the
// current folder; empty when a loaded file has no match, key when none loads.
CAtlString GetAttributeFromLanguagesXML(CAtlString key, const char* keyAttribute, const char* valueAttribute);
// The same keyed by "ID", written as four upper-case hexadecimal digits.
CAtlString GetAttributeFromLanguagesXML(unsigned int languageId, const char* valueAttribute);

// The supported locale the system locale reduces to ("C" gives "en_CA").
// Always true.
bool GetSystemLocale(QString& locale);
// The same for a given system locale name.
QString GetSupportedLocale(const QString& systemLocaleName);
