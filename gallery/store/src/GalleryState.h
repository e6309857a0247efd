#pragma once

// The facade's process-wide state, shared by the facade's source files.
// Every object behind these pointers belongs to the facade; the start-up
// fills them and the shut-down releases them. Not locked by itself: the
// gallery lock guards what the gallery's threads share.

#include <boost/shared_ptr.hpp>

class CGalleryActivity;
class CGalleryKeyedStringCollection;
class CGalleryManifest;
class CGalleryManifestCollection;
class CGalleryMultiproc;
class CGalleryOldScrivletContent;
class CGalleryOrganization;
class CGalleryRepositoryCollection;
class IGalleryBrowseThread;
class IGalleryOnlineEntry;
class IGallerySearchHistory;
class IGallerySearchResults;
class IGalleryThemeFolder;

extern int g_iInitCount;
// Null means CGallery::DefaultLanguage.
extern wchar_t* g_pwszCurrentLanguage;
extern CGalleryKeyedStringCollection* g_pProgramVersions;
extern boost::shared_ptr<IGallerySearchHistory> g_pgshSearchHistory;
extern CGalleryManifestCollection* g_pgmcCollections;
extern CGalleryRepositoryCollection* g_pgrcRepositories;
extern IGalleryOnlineEntry* g_pgoOnlineResources;
extern IGalleryOnlineEntry* g_pgoOnlineMarketplace;
extern IGallerySearchResults* g_pgsrSearchResults;
extern IGalleryThemeFolder* g_pGalleryThemeVirtualFolder;
extern CGalleryManifest* g_pgmStockManifest;
extern CGalleryManifest* g_pgmPersonalManifest;
extern CGalleryOrganization* g_pgoMyContentOrganization;
extern CGalleryActivity* g_pgaMyContentActivity;
extern CGalleryMultiproc* g_pMultiproc;
extern IGalleryBrowseThread* g_pBrowseThread;
extern CGalleryActivity* g_pLastInstalledObject;
extern CGalleryOldScrivletContent* g_pgoncOldScrivletContent;
