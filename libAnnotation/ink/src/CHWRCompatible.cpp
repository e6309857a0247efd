/*
 * Maps a requested language id to one the language list contains, using rules read from
 * hwrcompatibility.xml. The constructor loads only the rules; m_languages stays empty until its
 * ReadLanguagesXml is called, and until then the lookups find nothing. Find and RuleTarget read
 * both maps without changing them, while CalculateShow2User sets flags on the listed items.
 */
#include "CHWRCompatible.h"

#include "COrvanFilePath.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"

#include <boost/shared_ptr.hpp>
#include <tinyxml.h>

namespace {

CAtlString HWRCompatibleText(TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? CAtlString(value) : CAtlString();
}

} // namespace

CHWRCompatible::CHWRCompatible(const CAtlString& installPath)
    : m_languages(installPath)
    , m_mapCompatible(1)
{
    ReadCompatibleXml(installPath);
}

bool CHWRCompatible::ReadCompatibleXml(const CAtlString& directory)
{
    // Cleared before loading, so a failed read leaves no rules behind and IsValid answers false.
    m_mapCompatible.RemoveAll();
    CAtlString path = directory + L"/" + L"hwrcompatibility.xml";
    CHWRLanguages::StandardPath(path);
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, COrvanFilePath(path))))
        return false;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return false;
    m_strXmlVersion = HWRCompatibleText(root, "xmlVersion");
    m_strVersion = HWRCompatibleText(root, "version");
    m_strURL = HWRCompatibleText(root, "URL");
    m_strLinuxCompatibleList = HWRCompatibleText(root, "LinuxCompatibleList");
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ITEM item;
        // Elements without a readable ID are skipped; of two with the same ID, the later one
        // replaces the earlier.
        if (!CHWRLanguages::ReadHexId(e, "ID", item.id))
            continue;
        item.code = HWRCompatibleText(e, "Code");
        item.englishName = HWRCompatibleText(e, "EnglishName");
        const char* native = e->Attribute("NativeName");
        if (native)
            item.nativeName = MakeWideStringFromUTF8String(CAtlStringA(native));
        // Set before the read because ReadHexId leaves its argument alone on failure: a language
        // without a Compatibility attribute maps to itself.
        item.compatibleId = item.id;
        CHWRLanguages::ReadHexId(e, "Compatibility", item.compatibleId);
        m_mapCompatible.SetAt(item.id, item);
    }
    return true;
}

const CHWRLanguages::ITEM* CHWRCompatible::FindItemInner(unsigned int language) const
{
    // The pointer leads into the map itself, so it must not be kept across a reload of the list.
    const CHWRLanguages::LanguageMap::CPair* pair = m_languages.m_mapLanguages.Lookup(language);
    return pair ? &pair->m_value : nullptr;
}

bool CHWRCompatible::FindItem(unsigned int language, const CHWRLanguages::ITEM*& item) const
{
    item = FindItemInner(language);
    return item != nullptr;
}

unsigned int CHWRCompatible::RuleTarget(unsigned int language) const
{
    const CompatibleMap::CPair* rule = m_mapCompatible.Lookup(language);
    return rule ? rule->m_value.compatibleId : language;
}

// Tries the id itself, then the target of its rule. Rules are not chained: the target has to be in
// the list. On failure found is still set, to 1033, so callers must look at the return value to
// tell a match from the fallback.
bool CHWRCompatible::Find(unsigned int language, unsigned int& found) const
{
    if (FindItemInner(language)) {
        found = language;
        return true;
    }
    if (const CompatibleMap::CPair* rule = m_mapCompatible.Lookup(language)) {
        if (const CHWRLanguages::ITEM* item = FindItemInner(rule->m_value.compatibleId)) {
            found = item->id;
            return true;
        }
    }
    found = 1033;
    return false;
}

// Flags are only ever set here, so the results of repeated calls add up.
int CHWRCompatible::CalculateShow2User(const CAtlArray<unsigned int>& languages, bool boardMode)
{
    CHWRLanguages::LanguageMap& listed = m_languages.m_mapLanguages;
    for (size_t i = 0; i < languages.GetCount(); ++i) {
        if (boardMode) {
            // Board mode marks each installed language that shares the low ten bits: 1033 and 2057
            // both give 9, so asking for one shows both.
            const unsigned int primary = RuleTarget(languages[i]) & 0x3FF;
            for (POSITION pos = listed.GetStartPosition(); pos;) {
                CHWRLanguages::ITEM& item = listed.GetNextValue(pos);
                if ((item.id & 0x3FF) == primary && item.installed)
                    item.show2User = true;
            }
        } else {
            unsigned int found = 0;
            if (!Find(languages[i], found))
                continue;
            CHWRLanguages::LanguageMap::CPair* pair = listed.Lookup(found);
            if (pair && pair->m_value.installed)
                pair->m_value.show2User = true;
        }
    }
    return 0;
}

bool CHWRCompatible::IsValid() const
{
    return !m_strVersion.IsEmpty() && !m_strURL.IsEmpty() && !m_mapCompatible.IsEmpty();
}
