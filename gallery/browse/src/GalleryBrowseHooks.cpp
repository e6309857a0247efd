/*
 * Connects the browse classes to CGalleryHooks, so that code holding just the hook table can
 * create them through their interfaces. Each factory makes a new object per call and keeps no
 * reference to it. RegisterGalleryBrowseHooks puts the factories' addresses in the table, and has
 * to run before anything calls these hooks.
 */
#include "GalleryBrowseHooks.h"

#include "CGalleryBrowseDisplay.h"
#include "CGalleryBrowseThread.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryHooks.h"
#include "CGallerySearchHistory.h"
#include "CGallerySearchResults.h"
#include "CGalleryThemeVirtualFolder.h"
#include "IGalleryBrowseDisplay.h"

#include <boost/make_shared.hpp>

namespace {

// The store's face of a browse view: it fills one and walks its items in
// the order the view shows them.
class BrowseLayout : public IGalleryBrowseDisplay {
public:
    // The view starts with a null bitmap pointer; only the title comes from the caller.
    explicit BrowseLayout(const CAtlString& title)
        : m_display(title, boost::shared_ptr<GXBitmap>())
    {
    }
    void SetDisplayInfo(CGalleryActivityCollection* folders, CGalleryFileCollection* items) override
    {
        m_display.SetDisplayInfo(folders, items);
    }
    void EnumItems(unsigned long context, int (*callback)(unsigned long, CGalleryObject*)) override
    {
        m_display.EnumItems(context, callback);
    }

private:
    CGalleryBrowseDisplay m_display;
};

boost::shared_ptr<IGalleryBrowseDisplay> newBrowseDisplay(const CAtlString& title)
{
    return boost::make_shared<BrowseLayout>(title);
}

IGalleryBrowseThread* newBrowseThread(CGalleryObject* object, bool notify)
{
    return new CGalleryBrowseThread(object, notify);
}

IGallerySearchResults* newSearchResults()
{
    // CreateInstance reports through the pointer; starting from null means a call that leaves it
    // untouched gives null, not garbage.
    CGallerySearchResults* search = nullptr;
    CGallerySearchResults::CreateInstance(&search);
    return search;
}

boost::shared_ptr<IGallerySearchHistory> newSearchHistory()
{
    return boost::make_shared<CGallerySearchHistory>();
}

IGalleryThemeFolder* newThemeFolder()
{
    return new CGalleryThemeVirtualFolder;
}

boost::shared_ptr<IGalleryDisplayResources> newDisplayResources()
{
    return boost::make_shared<CGalleryDisplayResources>();
}

} // namespace

void RegisterGalleryBrowseHooks()
{
    // The table is read, changed and written back as a whole, so an entry not assigned here keeps
    // the value it had. The changes are made to a local copy and take effect with SetBrowse.
    CGalleryHooks::Browse browse = CGalleryHooks::GetBrowse();
    browse.browseThread = &newBrowseThread;
    browse.searchResults = &newSearchResults;
    browse.searchHistory = &newSearchHistory;
    browse.displayResources = &newDisplayResources;
    browse.browseDisplay = &newBrowseDisplay;
    browse.themeFolder = &newThemeFolder;
    CGalleryHooks::SetBrowse(browse);
}
