/*
 * Stores gallery extensions as preference records and turns their argument templates into text for
 * a chosen gallery node. A record is addressed by type and name: the type selects the preference
 * scope and both form the key, so they must be set before anything is read, written or deleted.
 * GetExtensions loads the records of one type through GetPreferences and keeps the usable ones.
 * ReplaceArguments and GetArgumentList then expand a record's arguments through Fill. Static
 * helpers find records in a list, match a node to its menu type and take the host out of an
 * identifier.
 */
#include "CGalleryExtensionInfo.h"

#include "CGallery.h"
#include "CGalleryFile.h"
#include "CGalleryManifest.h"
#include "CGalleryObject.h"
#include "CGalleryRepository.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "Preferences.h"

#include <cwctype>

// The type strings are also key names in the preferences, so changing one cuts off the records
// already stored under it. They are built at run time, so static initializers in other source
// files must not depend on them.
const CAtlString CGalleryExtensionInfo::TeamContentExtensionType(L"TeamContent");
const CAtlString CGalleryExtensionInfo::PersonalTeamContentExtensionType(L"PersonalTeamContent");
const CAtlString CGalleryExtensionInfo::ToolsMenuExtensionType(L"ToolsMenu");
const CAtlString CGalleryExtensionInfo::RepositoryShortcutMenuExtensionType(L"RepositoryShortcutMenu");
const CAtlString CGalleryExtensionInfo::ManifestShortcutMenuExtensionType(L"ManifestShortcutMenu");
const CAtlString CGalleryExtensionInfo::OrganizationShortcutMenuExtensionType(L"OrganizationShortcutMenu");
const CAtlString CGalleryExtensionInfo::ActivityShortcutMenuExtensionType(L"ActivityShortcutMenu");
const CAtlString CGalleryExtensionInfo::FileShortcutMenuExtensionType(L"FileShortcutMenu");
const CAtlString CGalleryExtensionInfo::SignOnProviderExtensionType(L"SignOnProviders");

const CAtlString CGalleryExtensionInfo::ImsManifestXmlPreference(L"ImsManifestXml");
const CAtlString CGalleryExtensionInfo::MetadataXmlPreference(L"MetadataXml");
const CAtlString CGalleryExtensionInfo::AppPathPreference(L"AppPath");
const CAtlString CGalleryExtensionInfo::ArgsPreference(L"Args");
const CAtlString CGalleryExtensionInfo::EnabledPreference(L"Enabled");
const CAtlString CGalleryExtensionInfo::LocalePreference(L"Locale");
const CAtlString CGalleryExtensionInfo::UpdateCheckIntervalPreference(L"UpdateCheckIntervalSeconds");

// GetPreferences uses the element at index 2 as the lower limit and the one at index 3 as the
// upper limit of a stored interval: 7 to 126000 for local manifests, 60 to 126000 for remote ones.
const int32_t CGalleryExtensionInfo::UpdateCheckInterval_LocalFilesystem[4] = { 35, 60, 7, 126000 };
const int32_t CGalleryExtensionInfo::UpdateCheckInterval_RemoteFilesystem[4] = { 180, 2100, 60, 126000 };

namespace {

const int kSystemScope = 0;
const int kUserScope = 1;

} // namespace

// Members are default-constructed first and then assigned, which keeps the list of copied fields
// in operator= alone. GetExtensions depends on this when it adds a record to an array.
CGalleryExtensionInfo::CGalleryExtensionInfo(const CGalleryExtensionInfo& other)
{
    *this = other;
}

// Written out because CAtlArray cannot be assigned and m_locales needs Copy. A field added to the
// class must be added here too, or copies lose it.
CGalleryExtensionInfo& CGalleryExtensionInfo::operator=(const CGalleryExtensionInfo& other)
{
    if (this == &other)
        return *this;
    m_type = other.m_type;
    m_name = other.m_name;
    m_manifestPath = other.m_manifestPath;
    m_metadataPath = other.m_metadataPath;
    m_appPath = other.m_appPath;
    m_arguments = other.m_arguments;
    m_locales.Copy(other.m_locales);
    m_enabled = other.m_enabled;
    m_updateCheckInterval = other.m_updateCheckInterval;
    return *this;
}

// The comparison is exact, including case. Only this one type is kept in the user scope.
bool CGalleryExtensionInfo::IsPersonal(const CAtlString& type)
{
    return type == PersonalTeamContentExtensionType;
}

// Follows m_type, so it gives the right scope only once the type is set.
int CGalleryExtensionInfo::Scope() const
{
    return IsPersonal() ? kUserScope : kSystemScope;
}

// Type and name become nested keys below PreferencesPath. GetExtensions relies on this layout when
// it lists the keys under a type to find the record names.
CAtlString CGalleryExtensionInfo::KeyPath() const
{
    return CGallery::PreferencesPath + L"\\" + m_type + L"\\" + m_name;
}

// Loads the record and returns true when it is not usable, the reverse of what a caller may
// expect. Type and name are assigned first because KeyPath and Scope read them. A missing Enabled
// value counts as disabled.
bool CGalleryExtensionInfo::GetPreferences(const CAtlString& type, const CAtlString& name)
{
    m_type = type;
    m_name = name;
    const CAtlString key = KeyPath();
    const int scope = Scope();
    const CAtlString& domain = CGallery::PreferenceFile;

    m_locales.RemoveAll();
    ListPreferences(scope, key + L"\\" + LocalePreference, m_locales, domain);

    m_manifestPath = GetPreferenceString(scope, key, ImsManifestXmlPreference, CAtlString(), nullptr, domain);
    m_metadataPath = GetPreferenceString(scope, key, MetadataXmlPreference, CAtlString(), nullptr, domain);
    m_appPath = GetPreferenceString(scope, key, AppPathPreference, CAtlString(), nullptr, domain);
    m_arguments = GetPreferenceString(scope, key, ArgsPreference, CAtlString(), nullptr, domain);
    m_enabled = GetPreferenceInt(scope, key, EnabledPreference, 0, nullptr, domain) != 0;

    // Needs m_manifestPath, which is why the paths are read first: the location of the manifest
    // decides which limits apply.
    const int32_t* limits = CGallery::IsRemoteFilesystem(m_manifestPath)
        ? UpdateCheckInterval_RemoteFilesystem
        : UpdateCheckInterval_LocalFilesystem;
    int32_t interval = GetPreferenceInt(scope, key, UpdateCheckIntervalPreference, 0, nullptr, domain);
    // Zero means that no interval is set and passes unchanged; negative values become zero. Others
    // are brought into range: a stored 5 becomes 7 for a local manifest and 60 for a remote one,
    // and 200000 becomes 126000 for both.
    if (interval < 0)
        interval = 0;
    else if (interval > 0 && interval < limits[2])
        interval = limits[2];
    else if (interval > limits[3])
        interval = limits[3];
    m_updateCheckInterval = interval;

    // A record is usable with a manifest path alone, or with both a metadata path and an
    // application path. With only an application path the result is true, and GetExtensions drops
    // the record.
    return m_manifestPath.IsEmpty() && (m_metadataPath.IsEmpty() || m_appPath.IsEmpty());
}

HRESULT CGalleryExtensionInfo::SetPreferences()
{
    const CAtlString key = KeyPath();
    const int scope = Scope();
    const CAtlString& domain = CGallery::PreferenceFile;

    // Every write runs; one that could not be saved (a full disc) fails the
    // record, so that the caller can say so.
    LONG failed = 0;
    // The whole locale key is cleared before the current list is written; otherwise locales taken
    // out of m_locales would come back on the next read. Each locale is a key of its own, named
    // after it.
    const CAtlString localeKey = key + L"\\" + LocalePreference;
    failed |= RecursivePreferenceDelete(scope, localeKey, domain);
    for (size_t i = 0; i < m_locales.GetCount(); ++i)
        failed |= WritePreferenceString(
            scope, localeKey + L"\\" + m_locales[i], CAtlString(), CAtlString(), domain);

    failed |= WritePreferenceString(scope, key, ImsManifestXmlPreference, m_manifestPath, domain);
    failed |= WritePreferenceString(scope, key, MetadataXmlPreference, m_metadataPath, domain);
    failed |= WritePreferenceString(scope, key, AppPathPreference, m_appPath, domain);
    failed |= WritePreferenceString(scope, key, ArgsPreference, m_arguments, domain);
    failed |= WritePreferenceInt(scope, key, EnabledPreference, m_enabled ? 1 : 0, domain);
    if (m_updateCheckInterval > 0)
        failed
            |= WritePreferenceInt(scope, key, UpdateCheckIntervalPreference, m_updateCheckInterval, domain);
    // The results were combined bit by bit, so a nonzero value shows that some write failed but is
    // no longer a meaningful error code.
    return failed ? E_FAIL : S_OK;
}

// Clears the key in the record's own scope and also in the user scope, where a system-wide type
// may have values too. The results of the deletes are not passed on.
HRESULT CGalleryExtensionInfo::DeletePreferences()
{
    const CAtlString key = KeyPath();
    RecursivePreferenceDelete(Scope(), key, CGallery::PreferenceFile);
    RecursivePreferenceDelete(kUserScope, key, CGallery::PreferenceFile);
    return S_OK;
}

// Appends to the caller's array without clearing it. S_FALSE means that the array is empty at the
// end, not that reading failed.
HRESULT CGalleryExtensionInfo::GetExtensions(
    const CAtlString& type, CAtlArray<CGalleryExtensionInfo>& records)
{
    CAtlArray<CAtlString> names;
    ListPreferences(IsPersonal(type) ? kUserScope : kSystemScope, CGallery::PreferencesPath + L"\\" + type,
        names, CGallery::PreferenceFile);
    for (size_t i = 0; i < names.GetCount(); ++i) {
        CGalleryExtensionInfo record;
        // A true result marks an unusable record, hence the negation.
        if (!record.GetPreferences(type, names[i]))
            records.Add(record);
    }
    return records.GetCount() == 0 ? S_FALSE : S_OK;
}

// Finds the first record with this manifest path, or -1. The comparison is exact, so a path
// spelled with different case does not match.
int CGalleryExtensionInfo::IndexOf(CAtlArray<CGalleryExtensionInfo>& records, const COrvanFilePath& manifest)
{
    const CAtlString path = manifest.GetFilePathString();
    for (size_t i = 0; i < records.GetCount(); ++i) {
        if (records[i].m_manifestPath == path)
            return static_cast<int>(i);
    }
    return -1;
}

// Unlike the path overload, this one ignores case in the name.
int CGalleryExtensionInfo::IndexOf(CAtlArray<CGalleryExtensionInfo>& records, const CAtlString& name)
{
    for (size_t i = 0; i < records.GetCount(); ++i) {
        if (records[i].m_name.CompareNoCase(name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Works on its own copy of the text. With an object, the values come from that node and its
// ancestors; without one, from the record's own manifest path. A placeholder that no visited node
// supplies stays in the text as written, such as %FILEID% when the object is an activity.
CAtlString CGalleryExtensionInfo::Fill(CAtlString text, CGalleryObject* object) const
{
    if (object) {
        // The object, then its ancestors nearest first: each placeholder
        // takes the nearest node of its kind.
        CAtlArray<CGalleryObject*> chain;
        chain.Add(object);
        CGalleryObject::GetAncestry(object, chain);
        // Replace changes every occurrence at once, so the first node of a kind uses the
        // placeholder up. For a file in a nested activity, %ACTIVITYID% takes the inner activity's
        // identifier and the outer one finds nothing left to replace.
        for (size_t i = 0; i < chain.GetCount(); ++i) {
            CGalleryObject* node = chain[i];
            switch (node->GetType()) {
            case eGalleryObjectTypeFile: {
                auto* file = CGalleryFile::FromGalleryObject(node);
                text.Replace(L"%FILEID%", node->GetIdentifier());
                // The closing percent sign keeps this from matching inside %HREFFILEPATH%, so the
                // order of the two calls does not matter. A null href is written as empty text.
                text.Replace(L"%HREF%", file->GetHref() ? file->GetHref() : L"");
                text.Replace(L"%HREFFILEPATH%", file->GetHrefFilePath().GetFilePathString());
                break;
            }
            case eGalleryObjectTypeActivity:
                text.Replace(L"%ACTIVITYID%", node->GetIdentifier());
                break;
            case eGalleryObjectTypeOrganization:
                text.Replace(L"%ORGANIZATIONID%", node->GetIdentifier());
                break;
            case eGalleryObjectTypeManifest: {
                auto* manifest = CGalleryManifest::FromGalleryObject(node);
                text.Replace(L"%MANIFESTID%", node->GetIdentifier());
                text.Replace(L"%IMSMANIFESTXML%", manifest->GetXmlPath() ? manifest->GetXmlPath() : L"");
                text.Replace(L"%CONTENTDIR%", manifest->GetContentDirectoryPath().GetDirectoryPathString());
                break;
            }
            case eGalleryObjectTypeRepository:
                // Takes effect only if no manifest came earlier in the chain, since a manifest
                // fills the same placeholder.
                text.Replace(L"%CONTENTDIR%",
                    CGalleryRepository::FromGalleryObject(node)->GetDirectoryPath().GetDirectoryPathString());
                break;
            default:
                break;
            }
        }
    } else {
        text.Replace(L"%IMSMANIFESTXML%", m_manifestPath);
        text.Replace(
            L"%CONTENTDIR%", COrvanFilePath(m_manifestPath).GetDirectoryPath().GetDirectoryPathString());
    }
    text.Replace(L"%LANG%", CGallery::GetCurrentLanguage());
    text.Replace(L"%METADATAXML%", m_metadataPath);
    text.Replace(L"%VER%", CGallery::GetExecutingProgramVersion());
    return text;
}

// Expands the arguments as one string, with quotes and backslashes left as stored. GetArgumentList
// is the one that yields separate arguments.
CAtlString CGalleryExtensionInfo::ReplaceArguments(CGalleryObject* object) const
{
    return Fill(m_arguments, object);
}

// Splits before filling, so that spaces, quotes and backslashes in the inserted values are not
// taken as syntax. A template of -f %IMSMANIFESTXML% gives two arguments even if the path contains
// spaces. The results are appended to the caller's array.
void CGalleryExtensionInfo::GetArgumentList(CGalleryObject* object, CAtlArray<CAtlString>& arguments) const
{
    CAtlArray<CAtlString> split;
    SplitArguments(m_arguments, split);
    for (size_t i = 0; i < split.GetCount(); ++i)
        arguments.Add(Fill(split[i], object));
}

// Splits at white space outside quotes. Single and double quotes both group text and are removed,
// and each is plain text inside the other. Quotes may begin inside a word: a"b c"d gives the one
// argument ab cd. An unclosed quote runs to the end of the text, and null text adds nothing.
void CGalleryExtensionInfo::SplitArguments(const wchar_t* text, CAtlArray<CAtlString>& arguments)
{
    if (!text)
        return;
    wchar_t quote = 0;
    bool escape = false;
    // Tells an empty argument from no argument: a pair of quotes with nothing between them sets it
    // and yields an empty string, while repeated spaces yield nothing.
    bool started = false;
    CAtlString current;
    for (const wchar_t* p = text; *p; ++p) {
        const wchar_t c = *p;
        if (escape) {
            // The backslash is dropped only before another backslash or before the quote that is
            // currently open. Elsewhere it stays, so C:\tmp survives unchanged, while a doubled
            // backslash becomes one. Outside quotes, an escaped quote keeps its backslash and
            // opens no group.
            const bool dropBackslash
                = c == L'\\' || (c == L'"' && quote == L'"') || (c == L'\'' && quote == L'\'');
            if (!dropBackslash)
                current += L'\\';
            current += c;
            escape = false;
            started = true;
        } else if (!quote && iswspace(static_cast<wint_t>(c))) {
            if (started) {
                arguments.Add(current);
                current.Empty();
                started = false;
            }
        } else if (quote && c == quote) {
            quote = 0;
            started = true;
        } else if (c == L'"' || c == L'\'') {
            quote = c;
            started = true;
        } else if (c == L'\\') {
            escape = true;
            started = true;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument usually has no white space after it to end it, so it is added here.
    if (started)
        arguments.Add(current);
}

// Returns a reference, so the empty result has to be a static object that outlives the call. Null
// and node kinds without a shortcut menu type both receive it.
const CAtlString& CGalleryExtensionInfo::GetExtensionType(CGalleryObject* object)
{
    static const CAtlString none;
    if (!object)
        return none;
    switch (object->GetType()) {
    case eGalleryObjectTypeFile:
        return FileShortcutMenuExtensionType;
    case eGalleryObjectTypeActivity:
        return ActivityShortcutMenuExtensionType;
    case eGalleryObjectTypeOrganization:
        return OrganizationShortcutMenuExtensionType;
    case eGalleryObjectTypeManifest:
        return ManifestShortcutMenuExtensionType;
    case eGalleryObjectTypeRepository:
        return RepositoryShortcutMenuExtensionType;
    default:
        return none;
    }
}

// Extracts the text between the prefix and the next slash, including a port if there is one. The
// prefix must match in case, the slash is required and the host must not be empty. On failure the
// output string is left untouched.
HRESULT CGalleryExtensionInfo::GetDomainFromIdentifier(const wchar_t* identifier, CAtlString& domain)
{
    if (CGallery::IsEmptyString(identifier))
        return E_FAIL;
    static const wchar_t prefix[] = L"http://";
    const size_t prefixLength = wcslen(prefix);
    if (wcsncmp(identifier, prefix, prefixLength) != 0)
        return E_FAIL;
    const wchar_t* host = identifier + prefixLength;
    const wchar_t* slash = wcschr(host, L'/');
    if (!slash || slash == host)
        return E_FAIL;
    const size_t hostLength = static_cast<size_t>(slash - host);
    // The host of locally made identifiers, or a leading part of it, names
    // no real domain.
    if (wcsncmp(host, CGallery::PlaceholderHost, hostLength) == 0)
        return E_FAIL;
    domain = CAtlString(host, static_cast<int>(hostLength));
    return S_OK;
}
