#include "CGallery.h"
#include "CGalleryHooks.h"

CAtlString CGallery::GetOrvanOnlineResourcesURL()
{
    // The addresses live with the installation library above the store.
    const boost::function<CAtlString()> hook = CGalleryHooks::GetOnline().onlineResourcesUrl;
    return hook ? hook() : CAtlString();
}
