/*
 * Represents one web site entry, with its title, address and icon, and keeps it in the preferences
 * under a scope and an identifier. LoadSettings fills the entry from its record, and the setters
 * write changes back through SaveSettings and notify observers. The icon lives in the cache folder
 * under a name made from the identifier; LookForFavicon works out that path and DownloadFavicon
 * replaces the file. The identifier ends up in both a preference key and a file name, so
 * IsSafeIdentifier guards storing, loading and icon access alike.
 */
#include "CGalleryWebSite.h"

#include "CAtlArray.h"
#include "CGallery.h"
#include "CGalleryInstallation.h"
#include "CGalleryMetadata.h"
#include "COrvanDirectoryPath.h"
#include "IGalleryObserver.h"
#include "Preferences.h"
#include "TiXmlHelper.h"
#include "Voxtal/Url.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <new>
#include <tinyxml.h>

namespace {

QString siteQString(const CAtlString& s)
{
    return QString::fromWCharArray(s.GetString());
}

bool fileExists(const COrvanFilePath& path)
{
    return !path.GetFilePathString().IsEmpty() && QFileInfo(siteQString(path.GetFilePathString())).isFile();
}

CAtlString readPreference(int scope, const CAtlString& key, const wchar_t* name, bool& ok)
{
    DWORD status = PREFERENCE_ABSENT;
    const CAtlString value
        = GetPreferenceString(scope, key, name, CAtlString(), &status, CGallery::PreferenceFile);
    // A value that is present but empty still counts as read; only the status tells it from an
    // absent one.
    ok = status == PREFERENCE_PRESENT;
    return value;
}

} // namespace

CGalleryWebSite::CGalleryWebSite()
{
    m_object.SetType(eGalleryObjectTypeWebSite);
}

CGalleryWebSite::~CGalleryWebSite()
{
    // The entry owns its metadata, so it is deleted here and the pointer in m_object is cleared
    // before that member is destroyed.
    CGalleryMetadata* metadata = m_object.GetMetadata();
    CGalleryMetadata::DeleteInstance(&metadata);
    m_object.SetMetadata(nullptr);
}

HRESULT CGalleryWebSite::CreateInstance(CGalleryWebSite** out)
{
    if (!out || *out)
        return E_POINTER;
    *out = new (std::nothrow) CGalleryWebSite;
    return *out ? S_OK : E_OUTOFMEMORY;
}

void CGalleryWebSite::DeleteInstance(CGalleryWebSite** p)
{
    if (!p || !*p)
        return;
    delete *p;
    *p = nullptr;
}

CGalleryWebSite* CGalleryWebSite::FromObject(CGalleryObject* object)
{
    if (!object || object->GetType() != eGalleryObjectTypeWebSite)
        return nullptr;
    // The cast works only while the CGalleryObject lies at the very start of CGalleryWebSite, so
    // m_object has to stay its first member.
    return reinterpret_cast<CGalleryWebSite*>(object);
}

const CGalleryWebSite* CGalleryWebSite::FromObject(const CGalleryObject* object)
{
    return FromObject(const_cast<CGalleryObject*>(object));
}

const wchar_t* CGalleryWebSite::GetTitle() const
{
    // Once metadata is attached its title takes precedence over m_title.
    return m_object.GetMetadata() ? m_object.GetTitle() : m_title.GetString();
}

// Refuses names that could lead out of their folder or key. "a/b" and ".." fail, while "a..b"
// passes because dots matter only when they are the whole name.
bool CGalleryWebSite::IsSafeIdentifier(const CAtlString& identifier)
{
    if (identifier.IsEmpty() || identifier == CAtlString(L".") || identifier == CAtlString(L".."))
        return false;
    // Every character up to the length: a NUL would cut the name short
    // where it becomes a file name, after the rest was judged.
    const wchar_t* text = identifier.GetString();
    for (int i = 0; i < identifier.GetLength(); ++i) {
        if (text[i] == L'/' || text[i] == L'\\' || text[i] == L'\0')
            return false;
    }
    return true;
}

bool CGalleryWebSite::IsStored() const
{
    // A scope of -1 means the entry has no place in the preferences; saving and deleting then do
    // nothing, and the setters change the values in memory only.
    return m_scope != -1 && IsSafeIdentifier(m_identifier);
}

CAtlString CGalleryWebSite::KeyPath() const
{
    CAtlString key = CGallery::PreferencesPath;
    key += L"\\WebSites\\";
    key += m_identifier;
    return key;
}

void CGalleryWebSite::SetUrl(const wchar_t* url)
{
    m_url = url;
    SaveSettings(true);
}

void CGalleryWebSite::SetTitle(const wchar_t* title)
{
    m_title = title;
    SaveSettings(true);
}

void CGalleryWebSite::SetTitleAndUrl(const wchar_t* title, const wchar_t* url)
{
    m_title = title;
    if (m_url != CAtlString(url)) {
        m_url = url;
        // The icon belongs to the old address, so it goes before a new one is fetched. The flag is
        // cleared only once the file is really removed; if removal fails, the old icon stays and
        // no download starts.
        if (m_hasFavicon && fileExists(m_faviconPath)
            && QFile::remove(siteQString(m_faviconPath.GetFilePathString())))
            m_hasFavicon = false;
        if (!m_hasFavicon)
            DownloadFavicon();
    }
    SaveSettings(true);
}

// Pass false for notify when the caller sends its own notification, as the collection does for an
// added site.
void CGalleryWebSite::SaveSettings(bool notify)
{
    if (!IsStored())
        return;
    WritePreferenceString(m_scope, KeyPath(), L"Title", m_title, CGallery::PreferenceFile);
    WritePreferenceString(m_scope, KeyPath(), L"Url", m_url, CGallery::PreferenceFile);
    if (notify)
        CGallery::NotifyObservers(eGalleryNotificationObjectsChanged, AsObject());
}

void CGalleryWebSite::DeleteSettings()
{
    if (IsStored())
        RecursivePreferenceDelete(m_scope, KeyPath(), CGallery::PreferenceFile);
}

void CGalleryWebSite::LookForFavicon()
{
    if (!IsSafeIdentifier(m_identifier)) {
        m_faviconPath = COrvanFilePath();
        m_hasFavicon = false;
        return;
    }
    // A cache folder "/tmp/c" and the identifier "7" give "/tmp/c/7_favicon.ico"; the slash is
    // added only if the folder does not end in one.
    CAtlString path = CGallery::GetCacheFolderPath().GetDirectoryPathString();
    if (path.IsEmpty() || path[path.GetLength() - 1] != L'/')
        path += L"/";
    path += m_identifier;
    path += L"_favicon.ico";
    m_faviconPath = COrvanFilePath(path);
    m_hasFavicon = fileExists(m_faviconPath);
}

// Succeeds only if both a title and an address were found. The title may come from the Title value
// or from a readable metadata file, which wins over it; the address has no such substitute.
bool CGalleryWebSite::LoadSettings(int scope, const wchar_t* identifier)
{
    m_scope = scope;
    m_identifier = identifier ? identifier : L"";
    if (!IsStored())
        return false;
    LookForFavicon();
    const CAtlString key = KeyPath();

    bool titleRead = false;
    m_title = readPreference(m_scope, key, L"Title", titleRead);

    bool metadataRead = false;
    const CAtlString metadataPath = readPreference(m_scope, key, L"MetadataXml", metadataRead);
    if (metadataRead && !metadataPath.IsEmpty() && QFileInfo(siteQString(metadataPath)).isFile()) {
        CGalleryMetadata* metadata = nullptr;
        boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
        // Tracks who owns the new metadata: m_object once it has loaded completely, otherwise this
        // method, which then deletes it.
        bool kept = false;
        if (SUCCEEDED(CGalleryMetadata::CreateInstance(&metadata))
            && SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, COrvanFilePath(metadataPath)))
            && document->FirstChildElement() && SUCCEEDED(metadata->Load(document->FirstChildElement()))) {
            // A second load on the same entry would leak the earlier metadata without this.
            CGalleryMetadata* old = m_object.GetMetadata();
            CGalleryMetadata::DeleteInstance(&old);
            m_object.SetMetadata(metadata);
            m_title = m_object.GetTitle();
            titleRead = true;
            kept = true;
        }
        if (!kept)
            CGalleryMetadata::DeleteInstance(&metadata);
    }

    bool urlRead = false;
    m_url = readPreference(m_scope, key, L"Url", urlRead);
    return titleRead && urlRead;
}

// Keeps only the host and port of a web link and always asks over http. An https link to host h
// with port 8080 and path /a/b gives h:8080/favicon.ico under http. Other links give an empty
// string, which DownloadFavicon takes as nothing to fetch.
CAtlString CGalleryWebSite::FaviconUrl(const CAtlString& url)
{
    const wchar_t* raw = url.GetString();
    if (wcsncasecmp(raw, L"http://", 7) != 0 && wcsncasecmp(raw, L"https://", 8) != 0)
        return CAtlString();
    const Voxtal::StringBuffer text(url);
    const Voxtal::Url parsed(static_cast<const char16_t*>(text));
    if (!*parsed.HasHost || (*parsed.HostName).CreateCAtlString().IsEmpty())
        return CAtlString();
    CAtlString address(L"http://");
    address += (*parsed.HostName).CreateCAtlString();
    if (*parsed.HasPort) {
        address += L":";
        address += CAtlString(std::to_wstring(*parsed.Port).c_str());
    }
    address += L"/favicon.ico";
    return address;
}

void CGalleryWebSite::DownloadFavicon()
{
    if (!IsSafeIdentifier(m_identifier) || m_url.IsEmpty())
        return;
    // Only a web link has a site to ask for an icon.
    const CAtlString address = FaviconUrl(m_url);
    if (address.IsEmpty())
        return;
    if (m_faviconPath.GetFilePathString().IsEmpty())
        LookForFavicon();
    // The icon is fetched into a temporary file first, so a failed or oversized download leaves
    // the present icon untouched.
    const COrvanFilePath temp = COrvanFilePath::CreateTempFileName(L".ico", CAtlString());
    const QString tempPath = siteQString(temp.GetFilePathString());
    CAtlArray<CAtlString> spare;
    const HRESULT result
        = CGalleryInstallation::Download(address, temp, L"", nullptr, nullptr, 0, spare, MaxFaviconSize);
    const QFileInfo info(tempPath);
    if (result >= 0 && info.isFile() && info.size() <= MaxFaviconSize) {
        const QString target = siteQString(m_faviconPath.GetFilePathString());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::rename does not overwrite, so the old icon must go first. If the rename then
        // fails, the flag correctly says that there is none.
        if (QFileInfo(target).exists() && QFile::remove(target))
            m_hasFavicon = false;
        if (QFile::rename(tempPath, target))
            m_hasFavicon = true;
    }
    // After a successful rename nothing is left at this path; in the other cases this removes the
    // leftover.
    QFile::remove(tempPath);
}
