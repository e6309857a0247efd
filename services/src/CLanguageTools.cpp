/*
 * Answers questions about languages from "languages.xml" and picks the identifier of the language
 * to use. Single lookups go through findInLanguagesXML, which tries the bare file name first and
 * the master file second. The lists of languages are read from a folder the caller names, but
 * their descriptions come from those same lookups. The system language is taken from a stored
 * setting, else from KDE's language list, else from the system locale, with 0x1009 as the last
 * resort. The override folder is the state shared here: once set, it decides the master file for
 * later lookups.
 */
#include "CLanguageTools.h"

#include "CFileManipulator.h"
#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"
#include "Language.h"
#include "LanguagesFile.h"
#include "PathNameFunctions.h"
#include "Preferences.h"
#include "SystemLocale.h"

#include <QCoreApplication>
#include <QSettings>
#include <cstdio>
#include <tinyxml.h>

namespace {

using LanguagesFile::hasUnsafeCode;
using LanguagesFile::utf8Attribute;

const wchar_t kLanguagesFile[] = L"languages.xml";

struct IcuRow {
    unsigned int langId;
    const wchar_t* locale;
};

// GetLocaleID4ICU searches this table before the language file, so a row here overrides the file's
// code. Several identifiers may share a locale (0x0009, 0x1009 and 0x0409 all give en_US), so it
// cannot be read backwards from locale to identifier.
const IcuRow kIcuLocales[] = {
    { 0x0009, L"en_US" },
    { 0x1009, L"en_US" },
    { 0x0409, L"en_US" },
    { 0x0401, L"ar_SA" },
    { 0x042D, L"eu_ES" },
    { 0x0403, L"ca_ES" },
    { 0x0804, L"zh_Hans_CN" },
    { 0x0404, L"zh_Hant_TW" },
    { 0x0405, L"cs_CZ" },
    { 0x0406, L"da_DK" },
    { 0x0413, L"nl_NL" },
    { 0x0407, L"de_DE" },
    { 0x0809, L"en_GB" },
    { 0x0425, L"et_EE" },
    { 0x040B, L"fi_FI" },
    { 0x040C, L"fr_FR" },
    { 0x040E, L"hu_HU" },
    { 0x0410, L"it_IT" },
    { 0x0411, L"ja_JP" },
    { 0x0412, L"ko_KR" },
    { 0x0427, L"lt_LT" },
    { 0x0414, L"nb_NO" },
    { 0x0416, L"pt_BR" },
    { 0x0816, L"pt_PT" },
    { 0x0418, L"ro_RO" },
    { 0x0C0A, L"es_ES" },
    { 0x041D, L"sv_SE" },
    { 0x041F, L"tr_TR" },
    { 0x0419, L"ru_RU" },
    { 0x0422, L"uk_UA" },
    { 0x0452, L"cy_GB" },
    { 0x0091, L"en_US" },
    { 0x0456, L"gl_ES" },
    { 0x083C, L"ga_IE" },
    { 0x0408, L"el_GR" },
    { 0x0415, L"pl_PL" },
    { 0x000D, L"he_IL" },
    { 0x0439, L"hi_IN" },
    { 0x0429, L"fa_IR" },
    { 0x080A, L"es_MX" },
    { 0x003F, L"kk_KZ" },
    { 0x000F, L"is_IS" },
    { 0x003E, L"ms" },
    { 0x0041, L"sw" },
    { 0x0424, L"sl_SI" },
    { 0x0481, L"en_US" },
    { 0x001C, L"sq_AL" },
    { 0x002F, L"mk_MK" },
    { 0x403A, L"ca_ES" },
    { 0x0426, L"lv_LV" },
    { 0x001B, L"sk_SK" },
    { 0x001A, L"hr_HR" },
};

struct MasterFileSetting {
    const wchar_t* keyPath;
    const wchar_t* valueName;
};

// Tried from top to bottom; the first setting whose folder holds "Languages/languages.xml" wins,
// so the order is the priority.
const MasterFileSetting kMasterFileSettings[] = {
    { L"Software\\Orvan Technologies\\Language Setup", L"Path" },
    { L"Software\\Orvan Technologies\\Scrivlet Software\\Install Information", L"ScrivletExePath" },
    { L"Software\\Orvan Technologies\\Orvan Board Drivers\\Install Information", L"Drivers Directory" },
};

} // namespace

CAtlString& CLanguageTools::GetOverridePath()
{
    // Being local to the function, the string is built on first use. The returned reference is
    // writable, and the two functions below change the folder through it.
    static CAtlString _csOverridePath;
    return _csOverridePath;
}

void CLanguageTools::OverrideLanguagesXMLPath(CAtlString folder)
{
    GetOverridePath() = folder;
}

void CLanguageTools::ResetOverrideLanguagesXMLPath()
{
    GetOverridePath().Empty();
}

CAtlString CLanguageTools::GetMasterLanguagesXMLFile()
{
    const CAtlString& overridePath = GetOverridePath();
    // The override is returned without testing that the file exists. With a wrong folder the later
    // load fails; the settings below are not tried.
    if (!overridePath.IsEmpty())
        return overridePath + L"/" + kLanguagesFile;

    for (const MasterFileSetting& setting : kMasterFileSettings) {
        DWORD status = 0;
        const CAtlString folder
            = GetPreferenceString(0, setting.keyPath, setting.valueName, CAtlString(), &status, CAtlString());
        const CAtlString candidate = folder + L"/Languages/" + kLanguagesFile;
        if (COrvanFilePath(candidate).FileExists())
            return candidate;
    }
    return CAtlString();
}

namespace {

// valueAttribute of the last language whose keyAttribute equals key; false
// when no file loads or nothing matches.
bool findInLanguagesXML(
    const CAtlString& key, const char* keyAttribute, const char* valueAttribute, CAtlString& value)
{
    try {
        TiXmlDocument document;
        if (!LanguagesFile::load(document, kLanguagesFile)) {
            // A fresh document keeps anything left by the failed first load out of the second.
            document = TiXmlDocument();
            if (!LanguagesFile::load(document, CLanguageTools::GetMasterLanguagesXMLFile()))
                return false;
        }
        const TiXmlElement* root = document.RootElement();
        if (!root)
            return false;

        // Every match overwrites the result: the last one wins.
        bool found = false;
        for (const TiXmlElement* element = root->FirstChildElement(); element;
             element = element->NextSiblingElement()) {
            if (hasUnsafeCode(element))
                continue;
            // The comparison ignores case but is textual: the key "0409" does not match an
            // attribute written "409".
            if (utf8Attribute(element, keyAttribute).CompareNoCase(key) == 0) {
                value = utf8Attribute(element, valueAttribute);
                found = true;
            }
        }
        return found;
    } catch (...) {
        // An exception counts as no match. The value may have been written by then, so callers use
        // it only when the result is true.
        return false;
    }
}

// The identifier the language file gives a locale code; 0 when it has none.
// A code it lacks is never read as hexadecimal itself ("de" is not 0xDE).
unsigned int langIdOfCode(const CAtlString& code)
{
    CAtlString id;
    return findInLanguagesXML(code, "Code", "ID", id) ? CLanguageTools::AsciiHexToLangID(id) : 0;
}

} // namespace

CAtlString CLanguageTools::GetAttributeFromLanguagesXML(
    const CAtlString& key, const char* keyAttribute, const char* valueAttribute)
{
    CAtlString value;
    // The key comes back when nothing matches, so a caller cannot tell this from a value that
    // equals the key.
    return findInLanguagesXML(key, keyAttribute, valueAttribute, value) ? value : key;
}

CAtlString CLanguageTools::GetAttributeFromLanguagesXML(unsigned int langId, const char* valueAttribute)
{
    CAtlString key;
    // Pads to four digits to match the file's spelling: 0x409 becomes "0409" and 0x42D becomes
    // "042D".
    key.Format(L"%04X", langId);
    return GetAttributeFromLanguagesXML(key, "ID", valueAttribute);
}

CAtlString CLanguageTools::GetLocaleName(unsigned int langId)
{
    // An identifier the file lacks gives its own four digits, such as "0409", not an empty text.
    return GetAttributeFromLanguagesXML(langId, "Code");
}

CAtlString CLanguageTools::GetLocaleID4ICU(unsigned int langId)
{
    for (const IcuRow& row : kIcuLocales) {
        if (row.langId == langId)
            return CAtlString(row.locale);
    }
    return GetLocaleName(langId);
}

CAtlString CLanguageTools::GetLangDescription(unsigned int langId, bool native)
{
    return GetAttributeFromLanguagesXML(langId, native ? "NativeName" : "EnglishName");
}

CAtlString CLanguageTools::GetLangCode(CAtlString code)
{
    // An unknown code comes back unchanged here, whereas GetLangId gives 0 for it.
    return GetAttributeFromLanguagesXML(code, "Code", "ID");
}

unsigned int CLanguageTools::GetLangId(CAtlString code)
{
    return langIdOfCode(code);
}

// Reads the whole text as hexadecimal: "0409" runs through 0, 4, 64 and 1033, which is 0x409. Any
// other character, even the x of a "0x" prefix or a space, makes the result 0, as do null and
// empty text. Beyond eight digits the 32-bit value wraps and keeps the last eight.
unsigned int CLanguageTools::AsciiHexToLangID(const wchar_t* text)
{
    if (!text)
        return 0;
    unsigned int value = 0;
    for (const wchar_t* p = text; *p; ++p) {
        unsigned int digit;
        if (*p >= L'0' && *p <= L'9')
            digit = *p - L'0';
        else if (*p >= L'A' && *p <= L'F')
            digit = *p - L'A' + 10;
        else if (*p >= L'a' && *p <= L'f')
            digit = *p - L'a' + 10;
        else
            return 0;
        value = value * 16 + digit;
    }
    return value;
}

// Appends to the list without emptying it. A missing, unreadable or rootless file adds nothing.
void CLanguageTools::GetORVANLanguageList(const wchar_t* folder, CAtlArray<LANG_INFO>* list)
{
    const CAtlString base = folder ? CAtlString(folder) : CAtlString();
    const COrvanFilePath file(base + L"\\Languages\\" + kLanguagesFile);
    if (!file.FileExists())
        return;

    try {
        CAtlStringA text;
        if (FAILED(CFileManipulator::ReadAsciiFileIntoAsciiString(file, text, nullptr)))
            return;
        TiXmlDocument document;
        {
            CTiXmlParseGuard guard(true);
            guard.Parse(document, text, CTiXmlParseGuard::Encoding::FromDeclaration);
        }
        const TiXmlElement* root = document.RootElement();
        if (!root)
            return;

        for (const TiXmlElement* element = root->FirstChildElement(); element;
             element = element->NextSiblingElement()) {
            unsigned int langId = 0;
            if (const char* id = element->Attribute("ID")) {
                // Unlike AsciiHexToLangID, sscanf accepts a "0x" prefix and stops at the first
                // character that is not a digit. A text without leading digits counts as 0, and
                // the element is then skipped.
                if (std::sscanf(id, "%x", &langId) != 1)
                    langId = 0;
            }
            if (langId == 0 || !list || hasUnsafeCode(element))
                continue;

            LANG_INFO info;
            info.langId = langId;
            info.code = utf8Attribute(element, "Code");
            // A language counts as installed when a file named after its code lies beside the
            // language file, such as fr_FR.xml for fr_FR. The code becomes part of a path here,
            // which is why elements with an unsafe code are skipped first.
            info.installed = COrvanFilePath(base + L"\\Languages\\" + info.code + L".xml").FileExists();
            // The native name is looked up by identifier and not taken from this element, so it
            // comes from the file findInLanguagesXML loads, or is the four digits when that has no
            // match.
            info.description = GetLangDescription(langId, true);
            list->Add(info);
        }
    } catch (...) {
        // What was appended stays.
    }
}

unsigned int CLanguageTools::GetInstalledLanguages(const wchar_t* folder, CAtlArray<LANG_INFO>* list)
{
    if (!list)
        return 0xFFFFFFFF;

    // GetORVANLanguageList only appends and also reports languages that are not installed, so it
    // fills a separate array that is filtered below.
    CAtlArray<LANG_INFO> all;
    GetORVANLanguageList(folder, &all);

    list->RemoveAll();
    LANG_INFO english;
    // English always comes first, whatever the folder holds, so the returned count is at least 1.
    // The value 0xFFFFFFFF is kept for a null list.
    english.langId = 0x1009;
    english.installed = true;
    english.description = L"English(US)";
    english.code = L"en_US";
    list->Add(english);
    for (size_t i = 0; i < all.GetCount(); ++i) {
        if (all[i].installed)
            list->Add(all[i]);
    }
    return static_cast<unsigned int>(list->GetCount());
}

unsigned int CLanguageTools::GetSystemLanguageID()
{
    const QString applicationName = QCoreApplication::applicationName();
    CAtlString product = L"Orvan Board";
    // Either the project name or the application name is enough to select the Scrivlet key;
    // otherwise the board's key is read.
    if (OVLocale::GetProjectName() == QLatin1String("Scrivlet")
        || applicationName == QLatin1String("Orvan Scrivlet") || applicationName == QLatin1String("scrivlet"))
        product = L"Scrivlet";

    unsigned int status = 0;
    const CAtlString text
        = GetPreferenceStringFromLanguageSetup(1, product, L"LanguageId", CAtlString(), &status);
    unsigned int langId = 0;
    if (!text.IsEmpty()) {
        // A stored text decides even when it is malformed: it then gives 0, which ends as 0x1009
        // below without asking the desktop.
        langId = AsciiHexToLangID(text);
    } else {
        QString languages;
        if (qEnvironmentVariableIsSet("KDE_FULL_SESSION")) {
            QSettings kdeGlobals(
                qEnvironmentVariable("HOME") + QLatin1String("/.kde/share/config/kdeglobals"),
                QSettings::NativeFormat);
            languages = kdeGlobals.value(QStringLiteral("Locale/Language")).toString();
        }
        // The desktop's language list decides whenever it names one, even
        // when the language file gives that language no identifier.
        if (!languages.isEmpty()) {
            // KDE separates its languages with colons, in order of preference, and only the first
            // is used: "fr:de" gives "fr".
            langId = langIdOfCode(CAtlString(languages.section(QLatin1Char(':'), 0, 0)));
        } else {
            QString locale;
            GetSystemLocale(locale);
            langId = langIdOfCode(CAtlString(locale));
        }
    }
    // The identifier is unsigned, so this catches exactly 0, the result of each route above that
    // found nothing. The fallback matches the English entry of GetInstalledLanguages.
    return langId < 1 ? 0x1009 : langId;
}

CAtlString GetPreferenceStringFromLanguageSetup(int scope, const CAtlString& product,
    const CAtlString& valueName, const CAtlString& defaultValue, unsigned int* status)
{
    const QString applicationName = QCoreApplication::applicationName();
    const QString organisationName = QCoreApplication::organizationName();
    // The application and organisation names select which settings store is opened, so they are
    // switched for this one read and put back afterwards. They belong to the whole process:
    // settings objects created elsewhere in between with default names would open the "Language
    // Setup" store too.
    QCoreApplication::setApplicationName(QStringLiteral("Language Setup"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvan Technologies"));

    const CAtlString result
        = GetPreferenceString(scope, product, valueName, defaultValue, status, CAtlString());

    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setOrganizationName(organisationName);
    return result;
}
