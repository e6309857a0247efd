#include "GalleryBrowseHooks.h"

#include "CGalleryBrowseThread.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryHooks.h"
#include "CGallerySearchHistory.h"
#include "CGallerySearchResults.h"

#include <boost/make_shared.hpp>

namespace {

IGalleryBrowseThread* newBrowseThread(CGalleryObject* object, bool notify)
{
    return new CGalleryBrowseThread(object, notify);
}

IGallerySearchResults* newSearchResults()
{
    CGallerySearchResults* search = nullptr;
    CGallerySearchResults::CreateInstance(&search);
    return search;
}

boost::shared_ptr<IGallerySearchHistory> newSearchHistory()
{
    return boost::make_shared<CGallerySearchHistory>();
}

boost::shared_ptr<IGalleryDisplayResources> newDisplayResources()
{
    return boost::make_shared<CGalleryDisplayResources>();
}

} // namespace

void RegisterGalleryBrowseHooks()
{
    CGalleryHooks::Browse browse = CGalleryHooks::GetBrowse();
    browse.browseThread = &newBrowseThread;
    browse.searchResults = &newSearchResults;
    browse.searchHistory = &newSearchHistory;
    browse.displayResources = &newDisplayResources;
    CGalleryHooks::SetBrowse(browse);
}
