#pragma once

// What the store reaches of the libraries above it. The store links only
// the foundation and the services; a library above fills its own set of
// hooks with one explicit call that every program (and every test that
// wants the real classes) makes before CGallery::Initialize. Nothing
// registers itself: the linker drops unreferenced objects of static
// libraries, so static registration objects would silently not run.
//
// A hook left empty means the store does without that piece. Registration
// replaces the whole set; the getters hand out copies, so a hook may be
// called on any thread while another thread registers.

#include "CAtlString.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

class CGalleryManifest;
class CGalleryObject;
class IGalleryBrowseDisplay;
class IGalleryBrowseThread;
class IGalleryDisplayResources;
class IGalleryOnlineEntry;
class IGallerySearchHistory;
class IGallerySearchResults;
class IGalleryThemeFolder;
class IGalleryWebSiteCollection;
class QObject;

class CGalleryHooks {
public:
    // The browse view's pieces. Objects returned as plain pointers belong to
    // the caller, which deletes them through their interface.
    struct Browse {
        boost::function<boost::shared_ptr<IGalleryDisplayResources>()> displayResources;
        boost::function<boost::shared_ptr<IGallerySearchHistory>()> searchHistory;
        boost::function<IGallerySearchResults*()> searchResults;
        boost::function<IGalleryThemeFolder*()> themeFolder;
        // The object to list, and whether to tell the observers when done.
        boost::function<IGalleryBrowseThread*(CGalleryObject* object, bool notify)> browseThread;
        // A throw-away layout with that title, on the display resources.
        boost::function<boost::shared_ptr<IGalleryBrowseDisplay>(const CAtlString& title)> browseDisplay;
    };

    // The installation library's pieces.
    struct Online {
        // Fetches the online link list.
        boost::function<void()> loadUrls;
        boost::function<IGalleryOnlineEntry*()> onlineResources;
        boost::function<IGalleryOnlineEntry*()> onlineMarketplace;
        boost::function<bool()> marketplaceEnabled;
        // The address of the online-resources page template.
        boost::function<CAtlString()> onlineResourcesUrl;
        boost::function<boost::shared_ptr<IGalleryWebSiteCollection>()> webSites;
        // The preference scope a saved web site node is stored in (0 the
        // system-wide store, 1 the user's, -1 not stored).
        boost::function<int(const CGalleryObject* site)> webSiteScope;
        // The downloader's signal proxy: a QObject without parent that the
        // caller deletes.
        boost::function<QObject*()> downloaderSignalProxy;
        // The manifest a new item with this identifier goes to by default.
        boost::function<CGalleryManifest*(const wchar_t* identifier)> defaultInstallationManifest;
    };

    static void SetBrowse(const Browse& hooks);
    static Browse GetBrowse();
    static void SetOnline(const Online& hooks);
    static Online GetOnline();

    // The folder of the running program; the installer registers its own.
    static void SetApplicationFolder(const boost::function<CAtlString()>& hook);
    static boost::function<CAtlString()> GetApplicationFolder();

    // Empties every set (for tests).
    static void Clear();
};
