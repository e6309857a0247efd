#pragma once

// Which installed handwriting language serves a language that is not
// installed itself, read from "hwrcompatibility.xml" in the engine
// installation's root folder; holds the installation's language list too.

#include "CAtlArray.h"
#include "CHWRLanguages.h"

class CHWRCompatible {
public:
    struct ITEM {
        CAtlString folder;
        unsigned int id = 0;
        CAtlString code;
        CAtlString englishName;
        CAtlString nativeName;
        // The listed language used for id; id itself without a readable
        // "Compatibility".
        unsigned int compatibleId = 0;
    };
    typedef CAtlMap<unsigned int, ITEM> CompatibleMap;

    // Reads the compatibility list of the folder; the language list is
    // made for the same folder but not read.
    explicit CHWRCompatible(const CAtlString& installPath);
    CHWRCompatible(const CHWRCompatible&) = delete;
    CHWRCompatible& operator=(const CHWRCompatible&) = delete;

    // False when directory/hwrcompatibility.xml cannot be read. An element
    // without a hexadecimal "ID" is skipped.
    bool ReadCompatibleXml(const CAtlString& directory);
    // The listed language itself, or the one its rule names when that is
    // listed; else found = 1033 and false.
    bool Find(unsigned int language, unsigned int& found) const;
    // The listed language, without the rules; null when not listed.
    bool FindItem(unsigned int language, const CHWRLanguages::ITEM*& item) const;
    // Marks the installed languages to offer for the given ones: in board
    // mode every installed variant of their primary languages. Returns 0.
    int CalculateShow2User(const CAtlArray<unsigned int>& languages, bool boardMode);
    bool IsValid() const;

    CHWRLanguages m_languages;
    CAtlString m_strXmlVersion;
    CAtlString m_strVersion;
    CAtlString m_strLinuxCompatibleList;
    CAtlString m_strURL;
    CompatibleMap m_mapCompatible;

private:
    const CHWRLanguages::ITEM* FindItemInner(unsigned int language) const;
    // The language its rule names, or itself.
    unsigned int RuleTarget(unsigned int language) const;
};
