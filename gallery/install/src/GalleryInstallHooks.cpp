#include "GalleryInstallHooks.h"

#include "CGalleryHooks.h"
#include "CGalleryInstallation.h"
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

int webSiteScope(const CGalleryObject* object)
{
    const CGalleryWebSite* site = CGalleryWebSite::FromObject(object);
    return site ? site->GetScope() : -1;
}

} // namespace

void RegisterGalleryInstallHooks()
{
    CGalleryHooks::Online online = CGalleryHooks::GetOnline();
    online.downloaderSignalProxy = &createSignalProxy;
    online.defaultInstallationManifest = &CGalleryInstallation::GetDefaultInstallationManifest;
    online.webSites = &webSites;
    online.webSiteScope = &webSiteScope;
    CGalleryHooks::SetOnline(online);
}
