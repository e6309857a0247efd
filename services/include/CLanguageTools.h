#pragma once

// Look-ups in the master language file ("languages.xml"): language
// identifiers (Windows LANGIDs, hexadecimal in files and settings), locale
// codes, ICU locales and names, the installed language packs and the user's
// language. Every look-up reads the file again.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

struct LANG_INFO {
    unsigned int langId = 0;
    bool installed = false;
    CAtlString description; // native name
    CAtlString code; // locale code such as "de_DE"
};

class CLanguageTools {
public:
    // When not empty, the master file is this folder + "/languages.xml".
    static CAtlString& GetOverridePath();
    static void OverrideLanguagesXMLPath(CAtlString folder);
    static void ResetOverrideLanguagesXMLPath();

    // The master file's path, or empty when none is found.
    static CAtlString GetMasterLanguagesXMLFile();

    // valueAttribute of the last language whose keyAttribute equals key
    // (ignoring case), reading "languages.xml" of the current folder first,
    // then the master file; key itself when no file loads or nothing matches.
    static CAtlString GetAttributeFromLanguagesXML(
        const CAtlString& key, const char* keyAttribute, const char* valueAttribute);
    // The same keyed by "ID", written as four upper-case hexadecimal digits.
    static CAtlString GetAttributeFromLanguagesXML(unsigned int langId, const char* valueAttribute);

    static CAtlString GetLocaleName(unsigned int langId);
    static CAtlString GetLocaleID4ICU(unsigned int langId);
    static CAtlString GetLangDescription(unsigned int langId, bool native);
    // The "ID" text of the language with this code, or code itself.
    static CAtlString GetLangCode(CAtlString code);
    // The identifier of the language with this code; 0 when the file has none.
    static unsigned int GetLangId(CAtlString code);

    // Hexadecimal text to a number; 0 for empty text or any non-hex digit.
    static unsigned int AsciiHexToLangID(const wchar_t* text);

    // Appends every language of folder + "/Languages/languages.xml".
    static void GetORVANLanguageList(const wchar_t* folder, CAtlArray<LANG_INFO>* list);
    // Replaces list with English (US) and the languages whose pack exists;
    // returns the count, 0xFFFFFFFF for a null list.
    static unsigned int GetInstalledLanguages(const wchar_t* folder, CAtlArray<LANG_INFO>* list);

    // The user's interface language from the language setup, else the
    // desktop's or the system's locale through the language file; 0x1009
    // when nothing gives one.
    static unsigned int GetSystemLanguageID();
};

// One value of the product's group in the "Language Setup" settings.
CAtlString GetPreferenceStringFromLanguageSetup(int scope, const CAtlString& product,
    const CAtlString& valueName, const CAtlString& defaultValue, unsigned int* status);
