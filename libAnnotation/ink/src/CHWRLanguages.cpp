/*
 * Loads the list of handwriting languages from hwrlanguages.xml into a map keyed by id, then sets
 * the installed flag of each entry from a directory check. The constructor only stores the install
 * path, so ReadLanguagesXml has to run before the map is of use. ReadHexId and StandardPath are
 * shared with the compatibility rules and the manager's path building.
 */
#include "CHWRLanguages.h"

#include "COrvanFilePath.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"

#include <boost/shared_ptr.hpp>
#include <cerrno>
#include <cstdlib>
#include <tinyxml.h>

namespace {

CAtlString HWRLanguagesText(TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? CAtlString(value) : CAtlString();
}

CAtlString HWRLanguagesUtf8Text(TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? MakeWideStringFromUTF8String(CAtlStringA(value)) : CAtlString();
}

} // namespace

CHWRLanguages::CHWRLanguages(const CAtlString& installPath)
    : m_mapLanguages(26)
    , m_strInstallPath(installPath)
{
}

// On failure id keeps its value, which lets callers preset a default.
bool CHWRLanguages::ReadHexId(TiXmlElement* element, const char* name, unsigned int& id)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good value.
    errno = 0;
    // Base 16 applies with or without a prefix: "409" and "0x409" both give 1033.
    const unsigned long long value = std::strtoull(text, &end, 16);
    // What "%x" reads: leading blanks, a sign, an optional "0x", digits;
    // text after them is ignored.
    if (end == text || errno == ERANGE || value > 0xFFFFFFFFull)
        return false;
    id = static_cast<unsigned int>(value);
    return true;
}

bool CHWRLanguages::ReadLanguagesXml(const CAtlString& directory)
{
    // Emptied first, so a failed load ends with an empty map and IsValid returns false rather than
    // serving old entries.
    m_mapLanguages.RemoveAll();
    CAtlString path = directory + L"/" + L"hwrlanguages.xml";
    StandardPath(path);
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, COrvanFilePath(path))))
        return false;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return false;
    m_strXmlVersion = HWRLanguagesText(root, "xmlVersion");
    m_strEngineVersion = HWRLanguagesText(root, "engineVersion");
    m_strCharSetRes = HWRLanguagesText(root, "CharacterSetRes");
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        ITEM item;
        if (!ReadHexId(e, "ID", item.id))
            continue;
        item.code = HWRLanguagesText(e, "Code");
        item.englishName = HWRLanguagesText(e, "EnglishName");
        // The native name is decoded explicitly as UTF-8; the other attributes go through the
        // plain CAtlString conversion.
        item.nativeName = HWRLanguagesUtf8Text(e, "NativeName");
        item.lingo = HWRLanguagesText(e, "Lingo");
        item.alphabetKnowledgeRes = HWRLanguagesText(e, "AlphabetKnowledgeRes");
        item.characterSetResource = HWRLanguagesText(e, "CharacterSetResource");
        item.linguisticKnowledgeRes = HWRLanguagesText(e, "LinguisticKnowledgeRes");
        item.subsetKnowledgeRes = HWRLanguagesText(e, "SubsetKnowledgeRes");
        item.linguisticFreeRes = HWRLanguagesText(e, "LinguisticFreeRes");
        item.installPackage = HWRLanguagesText(e, "InstallPackage");
        item.version = HWRLanguagesText(e, "version");
        m_mapLanguages.SetAt(item.id, item);
    }
    // Done after the loop, so that an entry replaced by a later duplicate is not checked. The
    // check uses the stored install path, not the directory argument the XML came from.
    for (POSITION pos = m_mapLanguages.GetStartPosition(); pos;)
        GetInstallInfo(m_strInstallPath, m_mapLanguages.GetNextValue(pos));
    return true;
}

void CHWRLanguages::GetInstallInfo(const CAtlString& directory, ITEM& item) const
{
    CAtlString path = directory + L"/resources/" + item.folder;
    StandardPath(path);
    // A snapshot: changes on disk show up only when this runs again.
    item.installed = COrvanFilePath(path).IsDirectory();
}

bool CHWRLanguages::IsValid() const
{
    return !m_strXmlVersion.IsEmpty() && !m_strCharSetRes.IsEmpty() && !m_mapLanguages.IsEmpty();
}

void CHWRLanguages::StandardPath(CAtlString& path)
{
    // Joining parts may double a slash, as when the install path already ends in one.
    path.Replace(L"//", L"/");
}

void CHWRLanguages::StandardUrl(CAtlString& url)
{
    const int scheme = url.Find(L"://");
    if (scheme <= 2)
        return;
    CAtlString rest = url.Mid(scheme + 3);
    rest.Replace(L"//", L"/");
    url = url.Left(scheme + 3) + rest;
}
