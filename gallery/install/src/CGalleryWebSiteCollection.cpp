/*
 * Owns the list of web site entries and keeps it in step with the preferences and the icon files.
 * LoadSites fills it from the stored records, push_back adds and stores a new entry, and erase
 * removes an entry together with its record and icon. Additions and removals are announced to
 * observers, while loading is silent. Sites handed to push_back belong to the collection, which
 * deletes them on erase or in its destructor.
 */
#include "CGalleryWebSiteCollection.h"

#include "CGallery.h"
#include "CGalleryWebSite.h"
#include "IGalleryObserver.h"
#include "Preferences.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A favicon younger than this is not fetched again at load.
constexpr qint64 FaviconLifetimeSeconds = 86400;

bool faviconIsFresh(const CGalleryWebSite* site)
{
    if (!site->HasFavicon())
        return false;
    const QFileInfo info(QString::fromWCharArray(site->GetFavicon().GetString()));
    if (!info.exists())
        return false;
    const qint64 modified = info.lastModified().toSecsSinceEpoch();
    // An icon modified at second 1000 is fresh up to second 87399 and is fetched again from 87400
    // on.
    return modified + FaviconLifetimeSeconds > QDateTime::currentSecsSinceEpoch();
}

} // namespace

CGalleryWebSiteCollection::~CGalleryWebSiteCollection()
{
    for (CGalleryWebSite* site : m_sites)
        CGalleryWebSite::DeleteInstance(&site);
}

boost::shared_ptr<CGalleryWebSiteCollection> CGalleryWebSiteCollection::instance()
{
    static const boost::shared_ptr<CGalleryWebSiteCollection> s_instance(new CGalleryWebSiteCollection);
    return s_instance;
}

void CGalleryWebSiteCollection::push_back(CGalleryWebSite* site)
{
    if (!site)
        return;
    m_sites.push_back(site);
    // The icon path has to be known before the download. Saving stays silent because the added
    // notification follows once the entry is complete.
    site->LookForFavicon();
    site->SaveSettings(false);
    site->DownloadFavicon();
    CGallery::NotifyObservers(eGalleryNotificationObjectsAdded, site->AsObject());
}

void CGalleryWebSiteCollection::erase(CGalleryWebSite* site)
{
    const auto it = std::find(m_sites.begin(), m_sites.end(), site);
    if (it == m_sites.end())
        return;
    m_sites.erase(it);
    site->DeleteSettings();
    const QString favicon = QString::fromWCharArray(site->GetFavicon().GetString());
    if (site->HasFavicon() && !favicon.isEmpty() && QFileInfo(favicon).isFile())
        QFile::remove(favicon);
    // Observers are told after the entry has left the list but before it is deleted, so they can
    // still read it; the pointer must not be kept beyond this call.
    CGallery::NotifyObservers(eGalleryNotificationObjectsRemoved, site->AsObject());
    CGalleryWebSite::DeleteInstance(&site);
}

void CGalleryWebSiteCollection::LoadSites()
{
    CAtlString key = CGallery::PreferencesPath;
    key += L"\\WebSites";
    // A name found in both scopes gives two entries, each tied to its own scope for later saving
    // and deleting.
    for (int scope : { 0, 1 }) {
        CAtlArray<CAtlString> names;
        ListPreferences(scope, key, names, CGallery::PreferenceFile);
        for (size_t i = 0; i < names.GetCount(); ++i) {
            // Judged whole: handed on as a C string, a name with a NUL would
            // load another name's record.
            if (!CGalleryWebSite::IsSafeIdentifier(names[i]))
                continue;
            CGalleryWebSite* site = nullptr;
            if (FAILED(CGalleryWebSite::CreateInstance(&site)))
                continue;
            if (!site->LoadSettings(scope, names[i].GetString())) {
                CGalleryWebSite::DeleteInstance(&site);
                continue;
            }
            // Added to the vector directly, since push_back would write the record back and notify
            // observers.
            m_sites.push_back(site);
            if (!faviconIsFresh(site))
                site->DownloadFavicon();
        }
    }
}

void CGalleryWebSiteCollection::GetSites(CAtlArray<CGalleryObject*>& out)
{
    for (CGalleryWebSite* site : m_sites)
        out.Add(site->AsObject());
}

bool CGalleryWebSiteCollection::Erase(CGalleryObject* object)
{
    CGalleryWebSite* site = CGalleryWebSite::FromObject(object);
    // An entry that is not in this list is refused, so the caller learns from the result whether
    // anything was deleted.
    if (!site || std::find(m_sites.begin(), m_sites.end(), site) == m_sites.end())
        return false;
    erase(site);
    return true;
}
