#include "GalleryBrowseHooks.h"

#include "CGalleryBrowseThread.h"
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

} // namespace

void RegisterGalleryBrowseHooks()
{
    CGalleryHooks::Browse browse = CGalleryHooks::GetBrowse();
    browse.browseThread = &newBrowseThread;
    browse.searchResults = &newSearchResults;
    browse.searchHistory = &newSearchHistory;
    CGalleryHooks::SetBrowse(browse);
}
