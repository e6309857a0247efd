#pragma once

// The installation engine: compares an installation source (a base URL of
// a download server, or a folder) with the gallery installed in a
// destination folder. The source describes itself in
// "gallery_categories.xml"; its file names are relative to the base and
// must stay inside it.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryInstallationMetaObserver.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"
#include "eGalleryInstallationSequencing.h"

#include <atomic>
#include <cstdint>

class CGalleryInstallationItem;
class CGalleryManifest;
class CQtGalleryThreadBase;
class IProxyObserver;

class CGalleryInstallation {
public:
    static const wchar_t* const GalleryCategoriesXml; // "gallery_categories.xml"
    // A downloaded categories file larger than this is not read.
    static const uint64_t MaxCategoriesFileSize = 16u << 20;

    static HRESULT CreateInstance(CGalleryInstallation** out);
    static void DeleteInstance(CGalleryInstallation** p);

    // Opens the destination's "imsmanifest.xml", fetches the source's
    // categories file unless a copy is kept (or forceDownload), then Reopen.
    // E_FAIL when already open.
    HRESULT Open(const COrvanDirectoryPath& destination, const CAtlString& source, bool forceDownload);
    // Reads the categories file again against the installed collections.
    // A collection whose uninstall copy claims items that the destination
    // manifest does not name or whose files are missing (a run killed half
    // way, files removed by hand) counts as installed with an update
    // available, so that the next installation redoes it and an uninstall
    // still finds it.
    HRESULT Reopen();
    // What the uninstall copies of the gallery at destination claim and the
    // gallery lacks, one "<identifier>: <href>" per missing item. S_OK when
    // the gallery is whole, S_FALSE when something is missing, a failure
    // when its manifest cannot be read or is no whole manifest document.
    static HRESULT GetMissingItems(const COrvanDirectoryPath& destination, CAtlArray<CAtlString>& missing);
    // The gallery a category list names: the "id" of its "categories"
    // element, else the host of its first category's "id". False, with why
    // (when given) saying so, for a file that does not read, is beyond
    // MaxCategoriesFileSize or names none.
    static bool GetCategoriesGallery(
        const COrvanFilePath& file, CAtlString& gallery, CAtlString* why = nullptr);
    // Reads a local categories file as Reopen does, against the given
    // installed collections in place of the destination's.
    HRESULT ReadCategoriesFile(
        const COrvanFilePath& path, const CGalleryInstallationItem::InstalledLookup& installed);

    size_t GetCount() const { return m_categories.GetCount(); }
    CGalleryInstallationItem* GetAt(size_t index) const;
    CGalleryInstallationItem* GetByIdentifier(const wchar_t* identifier) const;
    const CAtlArray<CAtlString>& GetRemovals() const { return m_removals; }
    CGalleryManifest* GetManifest() const { return m_manifest; }
    const CAtlString& GetBase() const { return m_base; }
    const COrvanDirectoryPath& GetTempDir() const { return m_workFolder; }
    const COrvanFilePath& GetCategoriesFilePath() const { return m_categoriesFile; }
    bool GetIsDownloadOnly() const { return m_downloadOnly; }
    void SetDownloadOnly(const COrvanDirectoryPath& folder);
    void ClearDownloadOnly(const CAtlString& base);
    void Cancel() { m_cancelled.store(true); }
    bool IsCancelled() const { return m_cancelled.load(); }

    void SetObserver(IGalleryInstallationObserver* observer) { m_metaObserver.SetObserver(observer); }
    void SetProxyObserver(IProxyObserver* observer) { m_metaObserver.SetProxyObserver(observer); }
    void NotifyObserver(eGalleryInstallationProgress kind, CGalleryInstallationItem* category,
        const wchar_t* name, int stepPercent, int overallPercent);
    eGalleryInstallationSequencing GetSequencing() const { return m_sequencing; }
    void SetSequencing(eGalleryInstallationSequencing sequencing) { m_sequencing = sequencing; }

    // Fetches a whole URL into localPath, reporting downloading for the
    // category and name at 0 % and 100 % with byte progress in between.
    // A body beyond maxBytes is cut off as it arrives and leaves nothing
    // (0: the cap QtGalleryDownload keeps for the address).
    static HRESULT Download(const CAtlString& url, const COrvanFilePath& localPath, const wchar_t* name,
        CGalleryInstallationMetaObserver* observer, CGalleryInstallationItem* category, int overallPercent,
        CAtlArray<CAtlString>& spare, long long maxBytes = 0);
    // A file of a source: from a URL base it is downloaded into folder
    // (fetched true on success); from a folder base localPath names it
    // there, unchecked and uncopied. A name that is empty, absolute or climbs
    // with ".." ("\" read as "/") is refused with E_INVALIDARG.
    static HRESULT Download(const wchar_t* base, const wchar_t* fileName, const wchar_t* folder,
        COrvanFilePath& localPath, bool& fetched, CGalleryInstallationMetaObserver* observer,
        CGalleryInstallationItem* category, int overallPercent, CAtlArray<CAtlString>& spare);
    // The same with this engine's base, work folder and observer.
    HRESULT Download(const wchar_t* fileName, COrvanFilePath& localPath, bool& fetched,
        CGalleryInstallationItem* category, int overallPercent, CAtlArray<CAtlString>& spare);
    static HRESULT Download(const wchar_t* base, const wchar_t* fileName, const wchar_t* folder,
        COrvanFilePath& localPath, bool& fetched, IGalleryInstallationObserver* observer,
        CGalleryInstallationItem* category, int overallPercent, CAtlArray<CAtlString>& spare);
    // Whether a source file name may become a path under the base.
    static bool IsSafeRelativeName(const CAtlString& name);

    // An empty form with r and l in its content type.
    static HRESULT GalleryDownloadHttpPost(const CAtlString& url, uint32_t r, uint32_t l);
    // "1023 bytes", "9.9 KB", "10 KB", "1.0 MB", "1023 MB", "1.0 GB".
    static CAtlString GetSizeString(uint64_t bytes);

    // Process-wide, in memory only.
    static void SetPromptForDownloadAuthenticationInformation(bool prompt);
    static bool GetPromptForDownloadAuthenticationInformation();
    static HRESULT SetDownloadAuthenticationInformation(const wchar_t* user, const wchar_t* password);
    static void ClearDownloadAuthenticationInformation();
    static void GetDownloadAuthenticationInformation(CAtlString& user, CAtlString& password);

    // Jobs bound to this engine, not started; the caller starts, joins and
    // deletes them.
    HRESULT CreateOpenInBackgroundThread(const COrvanDirectoryPath& destination, const CAtlString& source,
        bool forceDownload, CQtGalleryThreadBase** out);
    HRESULT CreateRunInBackgroundThread(CQtGalleryThreadBase** out);
    // Carries out the categories' actions: removals, fetching, install,
    // update and uninstall, the language packs of the categories touched,
    // then a save or a repair of the destination. E_ABORT when cancelled;
    // otherwise S_OK or S_FALSE by the last step's outcome, E_FAIL when
    // install steps failed and none succeeded, or the engine was never
    // opened. Overall percentages never pass 100: the language-pack steps
    // come after the file steps the total counts.
    HRESULT Run();

    // Replacing files at the next start is not offered here: E_NOTIMPL.
    HRESULT RemoveOnReboot(const CAtlString& path);
    HRESULT RemoveOnReboot(const COrvanFilePath& path);
    HRESULT RemoveOnReboot(const COrvanDirectoryPath& path);
    HRESULT UndoRemoveOnReboot(const CAtlString& path);
    HRESULT UndoRemoveOnReboot(const COrvanFilePath& path);
    HRESULT UndoRemoveOnReboot(const COrvanDirectoryPath& path);

    // A scheme of letters, digits, '+', '-', '.' followed by "://". True for
    // null, false for the empty string.
    static bool IsBaseUrl(const wchar_t* text);
    // 3: "Gallery Data Files"; 1: that folder in the application folder;
    // 2: the download base; other: kind 1 when it holds the categories file,
    // else kind 2.
    static CAtlString GetDefaultBase(int kind);
    // "http://orvan.example/software/KVT".
    static CAtlString GetDefaultDownloadBase();
    // wcscmp, null as empty: negative when a is older.
    static int CompareVersions(const wchar_t* a, const wchar_t* b);
    // The manifest content with this identifier belongs in: a registered
    // team-content manifest of the identifier's host, else my content.
    static CGalleryManifest* GetDefaultInstallationManifest(const wchar_t* identifier);

private:
    friend class CGalleryInstallationRun;
    CGalleryInstallation() = default;
    ~CGalleryInstallation() = default;
    HRESULT Initialize();
    void RemoveOwnWorkFolder();
    void Finalize();
    void DeleteCategories();
    HRESULT ReadCategories(const CGalleryInstallationItem::InstalledLookup& installed);

    CAtlString m_base;
    std::atomic<bool> m_cancelled { false };
    bool m_downloadOnly = false;
    CGalleryManifest* m_manifest = nullptr;
    CAtlArray<CGalleryInstallationItem*> m_categories;
    CAtlArray<CAtlString> m_removals;
    COrvanDirectoryPath m_workFolder;
    // The engine's own folder in the private temporary folder, while it has one.
    COrvanDirectoryPath m_ownWorkFolder;
    COrvanFilePath m_categoriesFile;
    CGalleryInstallationMetaObserver m_metaObserver;
    eGalleryInstallationSequencing m_sequencing = eGalleryInstallationSequencingInterleaved;
    bool m_repair = false;
};
