#pragma once

// The handwriting languages an engine installation offers, read from
// "hwrlanguages.xml" in its root folder: each language's id (a Windows
// language id), names and resource files, the character-set file they
// share, and whether the resources are installed.

#include "CAtlMap.h"
#include "CAtlString.h"

class TiXmlElement;

class CHWRLanguages {
public:
    struct ITEM {
        // Below "resources"; the readers leave it empty.
        CAtlString folder;
        unsigned int id = 0;
        CAtlString code;
        CAtlString englishName;
        CAtlString nativeName;
        CAtlString lingo;
        CAtlString alphabetKnowledgeRes;
        CAtlString characterSetResource;
        CAtlString linguisticKnowledgeRes;
        CAtlString subsetKnowledgeRes;
        CAtlString linguisticFreeRes;
        CAtlString installPackage;
        CAtlString version;
        bool installed = false;
        bool show2User = false;
    };
    typedef CAtlMap<unsigned int, ITEM> LanguageMap;

    explicit CHWRLanguages(const CAtlString& installPath);
    CHWRLanguages(const CHWRLanguages&) = delete;
    CHWRLanguages& operator=(const CHWRLanguages&) = delete;

    // Reads directory/hwrlanguages.xml; false when it cannot be read (the
    // list then stays empty). An element without a hexadecimal "ID" is
    // skipped; a later element with the same id replaces an earlier one.
    bool ReadLanguagesXml(const CAtlString& directory);
    // installed: directory/resources/<folder> is a folder.
    void GetInstallInfo(const CAtlString& directory, ITEM& item) const;
    bool IsValid() const;

    // Every "//" becomes "/" (one pass from the left).
    static void StandardPath(CAtlString& path);
    // The same after the "://" of a scheme; the scheme part stays.
    static void StandardUrl(CAtlString& url);
    // "ID"-style hexadecimal ("409", "0x804"); false when absent, not
    // hexadecimal or beyond 32 bits.
    static bool ReadHexId(TiXmlElement* element, const char* name, unsigned int& id);

    CAtlString m_strXmlVersion;
    CAtlString m_strEngineVersion;
    CAtlString m_strCharSetRes;
    LanguageMap m_mapLanguages;
    CAtlString m_strInstallPath;
};
