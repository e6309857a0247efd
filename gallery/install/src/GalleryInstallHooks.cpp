#include "GalleryInstallHooks.h"

#include "CGalleryHooks.h"
#include "CGalleryInstallation.h"
#include "QtDownloaderSignalProxy.h"

namespace {

QObject* createSignalProxy()
{
    return new QtDownloader::QtDownloaderSignalProxy(nullptr);
}

} // namespace

void RegisterGalleryInstallHooks()
{
    CGalleryHooks::Online online = CGalleryHooks::GetOnline();
    online.downloaderSignalProxy = &createSignalProxy;
    online.defaultInstallationManifest = &CGalleryInstallation::GetDefaultInstallationManifest;
    CGalleryHooks::SetOnline(online);
}
