/*
 * Decides which recognition language to use and builds the paths of its engine and resource files.
 * InitInstance stores an install path and board languages, and GetInstance creates the single
 * object from them on first use, loading the language list and compatibility rules. Language
 * queries go through m_pCompatible and fall back to 1033. The path methods only join strings under
 * the install path; they do not check that the files exist.
 */
#include "CHWRManager.h"

#include "CHWRCompatible.h"
#include "Preferences.h"

#include <algorithm>
#include <vector>

namespace {

const wchar_t* const kHWRManagerPreferencesDomain = L"orvan.example";

CAtlString HWRManagerPath(const CAtlString& text)
{
    CAtlString path = text;
    CHWRLanguages::StandardPath(path);
    return path;
}

} // namespace

CHWRManager* CHWRManager::m_instance = nullptr;
CAtlString CHWRManager::m_defaultInstallPath;
CAtlArray<unsigned int> CHWRManager::m_defaultBoardLangArray;

CHWRManager::CHWRManager(const CAtlString& path, const CAtlArray<unsigned int>& boardLanguages)
    : m_pCompatible(new CHWRCompatible(path))
{
    // The list must be loaded before CalculateShow2User, which marks entries in it. If loading
    // fails the list is empty, and GetDefaultRecoLanguage then answers 1033.
    m_pCompatible->m_languages.ReadLanguagesXml(path);
    m_pCompatible->CalculateShow2User(boardLanguages, true);
}

CHWRManager::~CHWRManager()
{
    delete m_pCompatible;
    // Lets the next GetInstance build a new object instead of returning a deleted one.
    if (m_instance == this)
        m_instance = nullptr;
}

void CHWRManager::InitInstance(const CAtlString& path, const CAtlArray<unsigned int>& boardLanguages)
{
    // Only the defaults change; an instance that already exists keeps the path and languages it
    // was built with.
    m_defaultInstallPath = path;
    m_defaultBoardLangArray.Copy(boardLanguages);
}

void CHWRManager::InitInstance(const CAtlArray<unsigned int>& boardLanguages)
{
    CAtlString path;
    GetInstallPath(path);
    InitInstance(path, boardLanguages);
}

bool CHWRManager::IsInited()
{
    return !m_defaultInstallPath.IsEmpty() && !m_defaultBoardLangArray.IsEmpty();
}

CHWRManager* CHWRManager::GetInstance()
{
    // InitInstance has to come first: an object built from empty defaults stays in use until it is
    // deleted.
    if (!m_instance)
        m_instance = new CHWRManager(m_defaultInstallPath, m_defaultBoardLangArray);
    return m_instance;
}

bool CHWRManager::GetInstallPath(CAtlString& path)
{
    DWORD status = PREFERENCE_ABSENT;
    path = GetPreferenceString(0, L"Software\\Orvan Technologies\\MyScript", L"MyScriptPath",
        L"/opt/Orvan Technologies/MyScript/", &status, kHWRManagerPreferencesDomain);
    // The result tells whether the preference was present; path is assigned in either case.
    return status == PREFERENCE_PRESENT;
}

const CAtlString& CHWRManager::InstallPath() const
{
    return m_pCompatible->m_languages.m_strInstallPath;
}

unsigned int CHWRManager::GetRecoLanguage(unsigned int fallback, const CAtlString& keyPath) const
{
    DWORD status = PREFERENCE_ABSENT;
    const int value
        = GetPreferenceInt(1, keyPath, L"HandwritingID", 0, &status, kHWRManagerPreferencesDomain);
    // The status decides, not the value, so a stored 0 is told apart from a missing entry. The
    // choice still passes through GetDefaultRecoLanguage, so a stored language that is not
    // installed can be replaced.
    const unsigned int requested = status == PREFERENCE_PRESENT ? static_cast<unsigned int>(value) : fallback;
    return GetDefaultRecoLanguage(requested);
}

// Looks for an installed language in three steps: the id or its rule target, then a relative with
// the same low ten bits, then 1033. If either data set is invalid it goes straight to 1033.
unsigned int CHWRManager::GetDefaultRecoLanguage(unsigned int language) const
{
    const CHWRCompatible& data = *m_pCompatible;
    if (!data.IsValid() || !data.m_languages.IsValid())
        return 1033;
    unsigned int found = 0;
    const CHWRLanguages::ITEM* item = nullptr;
    // Find succeeds for languages that are listed but not installed, hence the extra test; those
    // go on to the search below.
    if (data.Find(language, found) && data.FindItem(found, item) && item->installed)
        return found;
    const CHWRCompatible::CompatibleMap::CPair* rule = data.m_mapCompatible.Lookup(language);
    // For 2057 this gives 9, so an installed 1033, also 9, is accepted. With several matches the
    // first in map order wins.
    const unsigned int primary = (rule ? rule->m_value.compatibleId : language) & 0x3FF;
    const CHWRLanguages::LanguageMap& listed = data.m_languages.m_mapLanguages;
    for (POSITION pos = listed.GetStartPosition(); pos;) {
        const CHWRLanguages::ITEM& candidate = listed.GetNextValue(pos);
        if ((candidate.id & 0x3FF) == primary && candidate.installed)
            return candidate.id;
    }
    // The last resort is returned without checking that it is installed.
    return 1033;
}

bool CHWRManager::GetEngine(CAtlString& path) const
{
    path = HWRManagerPath(InstallPath() + L"/engine/");
    return true;
}

bool CHWRManager::GetEngine(int kind, CAtlString& path) const
{
    // Kind 0 selects the engine library; any other value selects the HWR library.
    path = HWRManagerPath(
        InstallPath() + L"/engine/" + (kind == 0 ? L"libMyScriptEngine.so" : L"libMyScriptHWR.so"));
    return true;
}

bool CHWRManager::GetResourcePath(const CAtlString& folder, CAtlString& path) const
{
    // An install path of "/opt/x/" first gives "/opt/x//resources/", which HWRManagerPath reduces
    // to single slashes.
    path = HWRManagerPath(InstallPath() + L"/resources/" + folder + L"/");
    return true;
}

bool CHWRManager::GetResourceName(const CAtlString& folder, const CAtlString& name, CAtlString& path) const
{
    path = HWRManagerPath(InstallPath() + L"/resources/" + folder + L"/" + name);
    return true;
}

bool CHWRManager::GetResourceName(unsigned int language, int kind, CAtlString& path) const
{
    const CHWRLanguages::ITEM* item = nullptr;
    if (!m_pCompatible->FindItem(language, item))
        return false;
    const CAtlString* name = nullptr;
    // Kind 1 has no resource of its own here and fails like an unknown kind. On each failure path
    // is left untouched.
    switch (kind) {
    case 0:
        name = &item->alphabetKnowledgeRes;
        break;
    case 2:
        name = &item->linguisticKnowledgeRes;
        break;
    case 3:
        name = &item->subsetKnowledgeRes;
        break;
    case 4:
        name = &item->linguisticFreeRes;
        break;
    default:
        return false;
    }
    if (name->IsEmpty())
        return false;
    return GetResourceName(item->folder, *name, path);
}

bool CHWRManager::GetCharSetPath(CAtlString& path) const
{
    path = HWRManagerPath(InstallPath() + L"/resources/");
    return true;
}

bool CHWRManager::GetCharSetName(unsigned int language, CAtlString& path) const
{
    const CHWRLanguages::ITEM* item = nullptr;
    if (!m_pCompatible->FindItem(language, item))
        return false;
    // A character set named for the language itself takes precedence over the one given for the
    // whole list.
    const CAtlString& name = item->characterSetResource.IsEmpty() ? m_pCompatible->m_languages.m_strCharSetRes
                                                                  : item->characterSetResource;
    if (name.IsEmpty())
        return false;
    path = HWRManagerPath(InstallPath() + L"/resources/" + name);
    return true;
}

bool CHWRManager::GetPackage(CAtlString& path, const CAtlString& name) const
{
    path = HWRManagerPath(InstallPath() + L"/" + name);
    return true;
}

bool CHWRManager::CreateResourceDir(const CAtlString&) const
{
    return false;
}

// Passing null for languages only counts the matches. CalculateShow2User sets show2User on
// installed entries alone, so the shown list needs no separate installed test.
int CHWRManager::GetRecoLanguageList(CAtlArray<unsigned int>* languages, bool shownOnly) const
{
    if (languages)
        languages->RemoveAll();
    int count = 0;
    const CHWRLanguages::LanguageMap& listed = m_pCompatible->m_languages.m_mapLanguages;
    for (POSITION pos = listed.GetStartPosition(); pos;) {
        const CHWRLanguages::ITEM& item = listed.GetNextValue(pos);
        if (shownOnly ? !item.show2User : !item.installed)
            continue;
        ++count;
        if (languages)
            languages->Add(item.id);
    }
    // Map order is arbitrary, so the ids are sorted to give callers a steady order.
    if (languages)
        SortArray(*languages);
    return count;
}

void CHWRManager::SortArray(CAtlArray<unsigned int>& languages)
{
    std::vector<unsigned int> sorted;
    for (size_t i = 0; i < languages.GetCount(); ++i)
        sorted.push_back(languages[i]);
    // Groups ids by their low ten bits, then orders each group by the low sixteen: 1036, 2057,
    // 1033 becomes 1033, 2057, 1036, as the first has 12 in the low bits and the others 9. Ids
    // equal in the low sixteen bits keep their order.
    std::stable_sort(sorted.begin(), sorted.end(), [](unsigned int a, unsigned int b) {
        if ((a & 0x3FF) != (b & 0x3FF))
            return (a & 0x3FF) < (b & 0x3FF);
        return (a & 0xFFFF) < (b & 0xFFFF);
    });
    for (size_t i = 0; i < sorted.size(); ++i)
        languages[i] = sorted[i];
}

bool CHWRManager::GetBoardInstallLanguage(CAtlArray<unsigned int>& languages, bool)
{
    static const unsigned int kBoard[]
        = { 1033, 1036, 1046, 3082, 1031, 1069, 1027, 1110, 1035, 1040, 1053, 1044, 28, 47, 3, 2052, 1049 };
    // The ids are appended, so entries already in the array stay. The flag has no influence on the
    // list.
    for (unsigned int id : kBoard)
        languages.Add(id);
    return true;
}

bool CHWRManager::GetBoardInstallLanguage(CAtlArray<unsigned int>& languages, CAtlString, CAtlString)
{
    return GetBoardInstallLanguage(languages, false);
}
