/*
 * Plugs the concrete online classes into the hook table of CGalleryHooks, so that code holding
 * only the table can reach them through function pointers. RegisterGalleryInstallHooks copies the
 * current table, fills in nine entries and stores it back; the small wrappers before it fit class
 * calls to the entries' signatures.
 */
#include "GalleryInstallHooks.h"

#include "CGalleryHooks.h"
#include "CGalleryInstallation.h"
#include "CGalleryOnlineMarketplace.h"
#include "CGalleryOnlineResources.h"
#include "CGalleryWebSite.h"
#include "CGalleryWebSiteCollection.h"
#include "QtDownloaderSignalProxy.h"

namespace {

QObject* createSignalProxy()
{
    return new QtDownloader::QtDownloaderSignalProxy(nullptr);
}

boost::shared_ptr<IGalleryWebSiteCollection> webSites()
{
    return CGalleryWebSiteCollection::instance();
}

// Gives -1 when FromObject finds no web site for the object.
int webSiteScope(const CGalleryObject* object)
{
    const CGalleryWebSite* site = CGalleryWebSite::FromObject(object);
    return site ? site->GetScope() : -1;
}

void loadUrls()
{
    CGalleryOnlinePortal::LoadUrls();
}

IGalleryOnlineEntry* createOnlineResources()
{
    // The result of CreateInstance is dropped, so a caller can only look at the pointer, which
    // stays null if nothing sets it.
    CGalleryOnlineResources* entry = nullptr;
    CGalleryOnlineResources::CreateInstance(&entry);
    return entry;
}

IGalleryOnlineEntry* createOnlineMarketplace()
{
    CGalleryOnlineMarketplace* entry = nullptr;
    CGalleryOnlineMarketplace::CreateInstance(&entry);
    return entry;
}

} // namespace

void RegisterGalleryInstallHooks()
{
    // Entries not assigned below keep the values they had.
    CGalleryHooks::Online online = CGalleryHooks::GetOnline();
    online.downloaderSignalProxy = &createSignalProxy;
    online.defaultInstallationManifest = &CGalleryInstallation::GetDefaultInstallationManifest;
    online.webSites = &webSites;
    online.webSiteScope = &webSiteScope;
    online.loadUrls = &loadUrls;
    online.onlineResources = &createOnlineResources;
    online.onlineMarketplace = &createOnlineMarketplace;
    online.marketplaceEnabled = &CGalleryOnlineMarketplace::IsEnabled;
    online.onlineResourcesUrl = &CGalleryOnlineResources::GetTemplateUrl;
    CGalleryHooks::SetOnline(online);
}
