#pragma once

// The gallery library's static facade: the process-wide gallery state with
// its recursive lock, the gallery's memory and string allocation, the
// observer list, the current gallery language and the text functions every
// gallery class uses. Never instantiated.
//
// Gallery strings: every text field of a gallery object is a wchar_t*
// allocated with AllocateString and released with FreeString; an empty
// field holds EmptyString, never null. Memory inside a registered block
// (CGalleryMemory) is managed and skipped by every free operation.
//
// A caller that reads or changes gallery objects shared with the gallery's
// threads holds Lock around it and calls NotifyObservers after Unlock.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "IGalleryObserver.h"
#include "WinTypes.h"
#include "eGalleryObjectType.h"

#include <boost/shared_ptr.hpp>
#include <cstdint>

class CGalleryActivity;
class CGalleryFile;
class CGalleryInitializeThread;
class CGalleryKeyedStringCollection;
class CGalleryManifest;
class CGalleryManifestCollection;
class CGalleryObject;
class CGalleryOldScrivletContent;
class CGalleryOrganization;
class CGalleryRepositoryCollection;
class COrvanDirectoryPath;
class COrvanFilePath;
class IGalleryBrowseThread;
class IGalleryDisplayResources;
class IGalleryOnlineEntry;
class IGallerySearchHistory;
class IGallerySearchResults;
class IGalleryThemeFolder;
class TiXmlElement;

class CGallery {
public:
    CGallery() = delete;

    // Constants.
    static const wchar_t* const EmptyString; // ""
    static const wchar_t* const EmptyXmlString; // U+FEFF alone, an empty XML text
    static const wchar_t* const DefaultLanguage; // "en"
    static constexpr uint32_t DefaultLanguageCode = 2057;
    static const wchar_t* const WhitespaceChars; // the default separators of Split
    static const wchar_t* const ImsManifestXml; // "imsmanifest.xml"
    static const wchar_t* const UntitledForFilenames; // "Untitled"
    static constexpr uint64_t MaxIndex = ~uint64_t(0);
    static constexpr int64_t MaxTitleLengthForNewFile = 30;
    static const CAtlString PreferenceFile; // "Gallery"
    static const CAtlString PreferencesPath; // "Software\Orvan Technologies\Gallery"

    // The placeholder host of the gallery's own identifiers, and the host
    // of the maker's addresses.
    static const wchar_t* const PlaceholderHost; // "local.orvan.example"
    static const wchar_t* const MakerHost; // "orvan.example"
    // Identifiers of the My Content manifest, organization and folder.
    static const wchar_t* const MyContentManifestIdentifier;
    static const wchar_t* const MyContentOrganizationIdentifier;
    static const wchar_t* const MyContentActivityIdentifier;
    // Collections the root of the tree shows first: the maker's sample
    // ("http://orvan.example/GalleryTaster") and the first gallery, on a
    // host of its own (the content pack is CGalleryObject's Brightfold).
    static const wchar_t* const SampleCollectionIdentifier;
    static const wchar_t* const GalleryOneIdentifier;

    // Switches, all false at start.
    static bool EnableContentCreatorTools;
    static bool BrowseChunking;
    static bool SafeMode;
    static bool DidUrlDownloadAskForAuthentication;

    // The browse view's strings and thumbnail cache, when it is there.
    static boost::shared_ptr<IGalleryDisplayResources> DisplayResources;
    static CGalleryInitializeThread* InitializeThread;

    // Counted start-up: only the first call works; it loads the gallery in
    // the caller (full false: no manifest is opened, always S_OK) or on a
    // thread of its own (full true: every manifest, then change detection;
    // E_FAIL when no thread can be made). Register the hooks first.
    static HRESULT Initialize(bool full);
    // Counted shut-down: the call that brings the count to 0 cancels, joins
    // and deletes every gallery job and releases every gallery object; a
    // call beyond the count does nothing. Does not take the lock.
    static void Uninitialize();

    // The gallery lock: one recursive mutex for every gallery object that
    // more than one thread can see. Lock gives E_FAIL when the mutex call
    // fails; Unlock returns the mutex call's result.
    static HRESULT Lock();
    static int Unlock();

    // Memory. Each function takes the address of the caller's pointer, typed
    // void* so that any pointer's address fits; a null address gives
    // E_INVALIDARG. Blocks are zero-filled; a count times size that does not
    // fit in 64 bits gives E_OUTOFMEMORY.
    // E_INVALIDARG also when the pointer already holds a block; a zero size
    // stores null and gives S_FALSE.
    static HRESULT AllocateMemory(uint64_t count, uint64_t size, void* address);
    static HRESULT ReallocateMemory(uint64_t oldCount, uint64_t newCount, uint64_t size, void* address);
    // Frees the block unless it is null, EmptyString or managed; always
    // stores null. A null address is ignored.
    static void FreeMemory(void* address);
    static bool IsManagedMemory(const void* p);
    // Removes element index of an array of count elements: later elements
    // move down, the freed last slot is zeroed, the block keeps its size;
    // the last element frees the block. S_FALSE, with nothing changed, when
    // index is not below the count.
    static HRESULT RemoveListItem(uint64_t index, uint64_t* count, uint64_t elementSize, void* address);

    // Gallery strings. A null text stores EmptyString.
    static HRESULT AllocateString(const wchar_t* text, wchar_t** address);
    // Frees the string (see FreeMemory) and stores EmptyString.
    static void FreeString(wchar_t** address);
    // True for null, "" and EmptyXmlString.
    static bool IsEmptyString(const wchar_t* text);

    // Observers, called first registered first. The list has a lock of its
    // own and a notification runs over a copy of it, so an observer may
    // register or unregister observers (itself included) while notified, on
    // any thread; one unregistered meanwhile is not called.
    static void RegisterObserver(IGalleryObserver* observer);
    static void UnregisterObserver(IGalleryObserver* observer);
    static void NotifyObservers(eGalleryNotificationType type, CAtlArray<CGalleryObject*>& objects);
    // With an array of the one object, or an empty one for null.
    static void NotifyObservers(eGalleryNotificationType type, CGalleryObject* object);

    // The current gallery language; DefaultLanguage until one is set. The
    // text lives until the next SetCurrentLanguage: read it under the
    // gallery lock where another thread may set it.
    static const wchar_t* GetCurrentLanguage();
    // Renames the online entries after the language's display strings and,
    // with notify, sends eGalleryNotificationLanguageChanged.
    static HRESULT SetCurrentLanguage(const wchar_t* language, bool notify);

    // The gallery-wide objects; null (empty) until the gallery loads them.
    static CGalleryManifest* GetMyContentManifest();
    static CGalleryOrganization* GetMyContentOrganization();
    static CGalleryActivity* GetMyContent();
    static CGalleryManifest* GetStockManifest();
    static CGalleryManifestCollection* GetTeamContentManifests();
    static CGalleryRepositoryCollection* GetRepositories();
    static IGalleryOnlineEntry* GetOnlineResources();
    static IGalleryOnlineEntry* GetOnlineMarketplace();
    // The address of the online-resources page template, from the
    // onlineResourcesUrl hook; empty without one.
    static CAtlString GetOrvanOnlineResourcesURL();
    static IGallerySearchResults* GetSearchResults();
    static boost::shared_ptr<IGallerySearchHistory> GetSearchHistory();
    static CGalleryOldScrivletContent* GetOldScrivletContent();
    static IGalleryBrowseThread* GetBrowseThread();
    static CGalleryActivity* GetLastInstalledObject();
    static CGalleryKeyedStringCollection* GetProgramVersions();
    static IGalleryThemeFolder* GetGalleryThemeVirtualFolder();
    // No path counts as remote on this platform.
    static bool IsRemoteFilesystem(const wchar_t* path);

    // Locations. Paths are computed, not created, unless a function says so.
    // The binary caches live in "<home>/.Orvan Technologies Inc/Orvan Board
    // Software/Gallery".
    static COrvanDirectoryPath GetCacheFolderPath();
    // "<last folder name>_<128-bit hash of the whole path>.cache" in the
    // cache folder, lower-cased, the folder name cut to 48 characters:
    // same-named folders under different parents differ.
    static COrvanFilePath GetCachePath(const COrvanFilePath& xmlPath);
    static COrvanFilePath GetDefaultMyContentManifestXmlPath();
    // The preference DefaultManifest (user, then machine scope) with "${NAME}"
    // environment references expanded; the default in safe mode or unset.
    static CAtlString GetMyContentManifestXmlPath();
    // The preference GalleryTasterManifest, else the application folder's
    // "Gallery/imsmanifest.xml" when it exists, else the installed default.
    static CAtlString GetStockManifestXmlPath();
    // Where an earlier product version kept its content; on this platform
    // there is never earlier My Content ("/dev/null").
    static COrvanDirectoryPath GetOldPhysicalContentPath();
    static COrvanDirectoryPath GetOldScrivletContentPath();
    static COrvanDirectoryPath GetOldMyContentFolderPath();
    static COrvanDirectoryPath GetOldMyContentCachePath();
    // The path's text, unchanged on this platform; the flag has no effect.
    static CAtlString StandardizePath(const COrvanFilePath& path, bool trailingSeparator = false);
    static CAtlString StandardizePath(const COrvanDirectoryPath& path, bool trailingSeparator = false);
    // The folder the application hook names, else the running program's.
    static COrvanDirectoryPath GetApplicationDirectoryPath();
    static COrvanDirectoryPath GetDefaultApplicationDirectoryPath();
    // Empty on this platform.
    static CAtlString GetExecutingProgramVersion();
    // No legacy conversion exists here: S_OK, and no target is made.
    static HRESULT ConvertFile(const COrvanFilePath& source, const COrvanFilePath& target);
    // Whether this user can write the file: an existing one is opened for
    // writing (never through a symbolic link, never truncated); for a missing
    // one the folder is created (and kept) and a file is created in it.
    static bool CurrentUserCanWriteFile(const COrvanFilePath& path);

    // Identifiers. A new random GUID, upper case, without braces.
    static CAtlString NewGuid();
    // "http://<PlaceholderHost>/uniqueid?type=<type>&id=<GUID>"; an empty
    // type is "unknown".
    static CAtlString NewIdentifier(const wchar_t* type);
    // "<prefix>/<id>"; an empty prefix is NewIdentifier("activity"), an
    // empty id a new GUID.
    static CAtlString NewIdentifier(const wchar_t* prefix, const wchar_t* id);

    // UTF-8. The gallery's codec: text is normalised (NFC) on the way in
    // both directions; bad bytes are dropped, never an error. A null text
    // gives "".
    static CAtlStringA ConvertUTF8(const wchar_t* text);
    static CAtlStringA ConvertUTF8(const CAtlString& text);
    static CAtlString ConvertUTF8(const char* text);
    static CAtlString ConvertUTF8(const CAtlStringA& text);
    // UTF-8 with & < > " ' written as entities, not normalised; an empty
    // gallery string gives "".
    static CAtlStringA UTF8XML(const wchar_t* text);
    static CAtlStringA UTF8XML(const CAtlString& text);
    // The five entities replaced, then ConvertUTF8.
    static CAtlString UTF8XML(const char* text);
    // prefix (null: "file://") and the path's UTF-8 bytes, "\" as "/" and
    // every byte outside the URI-safe set as %XX. A space is written as the
    // space mode when that is ' ' or '+', else as %20.
    static CAtlString EncodeFileURI(const wchar_t* path, const wchar_t* prefix, wchar_t spaceMode);

    // Comparing and matching. Empty texts sort after all others; texts equal
    // under the locale's collation without case are ordered by wcscmp.
    static int CompareStrings(const wchar_t* a, const wchar_t* b);
    // Both empty, or the shorter is a case-insensitive prefix of the longer.
    static bool MatchStrings(const wchar_t* a, const wchar_t* b);
    // 0: different languages, 1: same primary language with different
    // regions, 2: one has a region and the other none, 3: the same.
    static int MatchLanguages(const wchar_t* a, const wchar_t* b);
    // The version against a requirement such as "1.2.*" or
    // "win:2.0;unix:1.4": negative when older, 0 when met or not stated.
    static int CompareProgramVersion(const wchar_t* version, const wchar_t* requirement);

    // Appends the tokens of text to out: runs of separators (null:
    // WhitespaceChars) split, no empty tokens. With a positive limit, the
    // token after limit tokens runs to the end of the text, trailing
    // separators removed.
    static void Split(
        const wchar_t* text, CAtlArray<CAtlString>& out, const wchar_t* separators = nullptr, int limit = 0);
    static CAtlString Join(const CAtlArray<CAtlString>& array, const wchar_t* separator);
    // Leading white space removed (trailing kept) into a new gallery string;
    // nothing left gives S_FALSE and EmptyString.
    static HRESULT Trim(const wchar_t* text, wchar_t** out);
    static CAtlString Trim(const wchar_t* text);
    // The first ch in text, or its terminating zero.
    static const wchar_t* FindFirstChar(const wchar_t* text, wchar_t ch);
    // False for null; otherwise reads up to the terminating zero.
    static bool CheckStringSanity(const wchar_t* text);

    // A file-name stem of at most 30 characters: letters upper-cased, digits
    // kept, a run of white space as one "_", the rest dropped.
    static CAtlString GetFileNameFromTitle(const wchar_t* title);
    // h = h * 33 + c from 5381, over signed 32-bit characters.
    static uint64_t GetHashFromString(const wchar_t* text);

    // Follow FirstChildElement for each name of a null-ended list; null when
    // the start is null or a step finds nothing. The Create form appends a
    // missing child instead.
    static TiXmlElement* GetTiXmlChildElement(TiXmlElement* element, ...) __attribute__((sentinel));
    static TiXmlElement* GetTiXmlChildElementCreate(TiXmlElement* element, ...) __attribute__((sentinel));

    // The user's interface language of the lesson product.
    static CAtlString GetBoardLanguage();
    // Always DefaultLanguage on this platform.
    static CAtlString GetGalleryLanguageId(unsigned long code);
    // The Windows-style code of a language tag; DefaultLanguageCode when
    // the tag is empty or not known.
    static uint32_t DecodeGalleryLanguageId(const wchar_t* tag);

    // The tree. None of these takes the lock: a caller sharing the tree with
    // gallery threads holds it around them.
    //
    // My Content, the stock manifest, then every team-content manifest.
    static void GetTopLevelManifests(CAtlArray<CGalleryManifest*>& manifests);
    // Every folder of every organization of those manifests.
    static void GetTopLevelActivities(CAtlArray<CGalleryActivity*>& folders);
    // Appends the children of a level (null: the root) and returns the one
    // to select.
    static CGalleryObject* Tree(CGalleryObject* object, CAtlArray<CGalleryObject*>& list);
    // By exact identifier in the top-level manifests; type 0 is any kind.
    static CGalleryObject* GetExistingObject(const wchar_t* identifier, eGalleryObjectType type);
    static CGalleryFile* GetExistingFileByHrefFilePath(const COrvanFilePath& path);
    // What to select once the object may have been deleted, moved or
    // reloaded: the object, a neighbour or an ancestor; null when none.
    static CGalleryObject* GetNearestLivingRelative(CGalleryObject* object);
    // With a list: lists the object's contents on this thread into it.
    // Without: starts the one asynchronous browse, which tells the
    // observers when its list is ready.
    static HRESULT Browse(CGalleryObject* object, CAtlArray<CGalleryObject*>* list = nullptr);
    static void ResetBrowseThread();

    // Editing. Each takes the lock, refuses with E_ABORT a manifest whose
    // file changed since it was read, saves and notifies after unlocking.
    // Every file an edit copies or deletes must lie inside the manifest's
    // content folder as the file system sees it; copies never write through
    // a link at their target name.
    static HRESULT AddNewActivityToGallery(CGalleryObject* parent, CGalleryActivity** created = nullptr);
    // ".galleryitem" and ".scrivlet" files are copied in as items, ".gallery"
    // collections installed, "galleryindex.xml" imports earlier content;
    // anything else lands in failed (E_FAIL). S_FALSE when nothing was added.
    static HRESULT AddFilePathsToGallery(CGalleryActivity* folder, const CAtlArray<COrvanFilePath>& paths,
        CAtlArray<COrvanFilePath>& failed, bool notify);
    // Within an organization moved, across organizations copied.
    static HRESULT CopyOrMoveObjectsWithinGallery(
        const CAtlArray<CGalleryObject*>& objects, CGalleryActivity* destination);
    static bool WillCopyOrMoveObjectWithinGallery(CGalleryObject* object, CGalleryActivity* destination);
    // The objects are deleted when this returns S_OK: the array then holds
    // dangling pointers.
    static HRESULT DeleteObjectsFromGallery(CAtlArray<CGalleryObject*>& objects);
    static HRESULT ExportObjectsAsCollection(
        const CAtlArray<CGalleryObject*>& objects, const COrvanFilePath& path);
    static HRESULT ExportFilePathsAsCollection(const COrvanDirectoryPath& folder,
        const CAtlArray<COrvanFilePath>& items, const COrvanFilePath& path);
    static HRESULT SetMyContentLocation(const COrvanDirectoryPath& folder);
};
