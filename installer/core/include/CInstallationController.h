#pragma once

// Stands between the installer's operations and the installation engine:
// holds at most one engine, the source, the gallery set's configuration and
// the language-pack choice; reads and runs on a worker thread while the
// calling thread keeps processing Qt events, and tells its observers the
// outcome on the calling thread once the worker has ended.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "InstallationState.h"
#include "Language.h"
#include "eGalleryInstallationAction.h"

#include <boost/shared_ptr.hpp>
#include <vector>

class CGalleryInstallation;
class CGalleryInstallationItem;
class ConfigurationWrapper;
class IGalleryInstallationObserver;
class IInstallationObserver;
class IProxyObserver;

class CInstallationController {
public:
    enum Event {
        EventReadStarted = 0,
        EventReadFinished = 1,
        EventReadFailed = 2,
        EventRunStarted = 3,
        EventRunFinished = 4,
        EventRunCanceled = 5,
        EventRunFailed = 6,
        EventCategoriesWillBeUpdated = 7,
        EventLanguagesWillBeRemoved = 8,
        EventTooManyLanguages = 9,
    };

    CInstallationController();
    virtual ~CInstallationController();
    CInstallationController(const CInstallationController&) = delete;
    CInstallationController& operator=(const CInstallationController&) = delete;

    // Wiring. Observers are not owned and are never removed.
    void AddInstallationObserver(IInstallationObserver* observer);
    void AllowAuthorizationDialog(bool allow);

    // While an engine is held, the folder of its manifest; otherwise the
    // configured destination.
    COrvanDirectoryPath GetDestination() const;
    CAtlString GetGuid() const;
    CAtlString GetGalleryName() const;
    CAtlString GetDefaultSource() const;
    CGalleryInstallation* GetInstallation() const { return m_pInstallation; }

    CAtlString GetSource() const { return m_strSource; }
    // Settles the source from a folder; false (and the configured default
    // source) when no category list of this gallery is found there.
    bool SetSource(const CAtlString& source);
    // Why SetSource(source) fails, as one line naming the folder or file;
    // empty when it would succeed.
    CAtlString SourceProblem(const CAtlString& source);
    // The folder that holds "gallery_categories.xml": dir itself, its "Gallery
    // Data Files", or that folder in a sub-folder named after the gallery.
    static COrvanDirectoryPath FindSourcePath(const COrvanDirectoryPath& dir, CAtlString galleryName);
    // Whether a category list belongs to the gallery guid names; why not
    // in why when given.
    static bool CheckSource(const COrvanFilePath& file, const CAtlString& guid, CAtlString* why = nullptr);
    // Whether folder holds the gallery guid names: its "Uninstall" folder,
    // inside it as the file system sees both, holds that gallery's category
    // list, or an installed-state record.
    static bool HoldsGalleryOf(const COrvanDirectoryPath& folder, const CAtlString& guid);
    // When folder's category list is another gallery's than guid's (one
    // list per folder: a second set's replaced the first one's), "<list>
    // lists the categories of another gallery"; otherwise empty.
    static CAtlString ForeignCategoryList(const COrvanDirectoryPath& folder, const CAtlString& guid);
    // Why what guid's set installed in folder cannot be known, as one line
    // naming the file: its category list is missing or does not read (one
    // of another gallery is ForeignCategoryList's), or a record of an
    // installed collection in "Uninstall" ("imsmanifest*.xml") does not
    // read as one; empty when all read. The engine passes over such a
    // record, so its collection would count as never installed.
    static CAtlString UnreadableRecord(const COrvanDirectoryPath& folder, const CAtlString& guid);
    // Why the set may not keep its gallery in destination, as one line
    // naming the folders: another set's gallery is there, or the set's own
    // is installed in another folder (its one record would move and leave
    // that gallery where nothing removes it). Empty when it may.
    CAtlString DestinationConflict(const COrvanDirectoryPath& destination) const;
    bool IsOnCD();
    bool CanWorkOffline();
    bool IsWorkingOffline();
    bool CheckRemoteGalleryProvider();
    // Fetches the server's category list into a temporary file (removed
    // again); true when that worked.
    bool CheckRemoteGalleryProvider(CAtlString url);

    // While a read or run is in progress (called from the caller's event
    // processing), a new read or run is refused with false and no event.
    bool ReadGalleryState(const COrvanDirectoryPath& destination, const CAtlString& source,
        IGalleryInstallationObserver* observer, bool downloadOnly, bool forceDownload);
    bool ReadGalleryState(IGalleryInstallationObserver* observer);
    void RefreshGalleryState(IGalleryInstallationObserver* observer);
    bool IsGalleryEmpty();
    bool UpdatesAvailable();
    InstallationState& GetInstallationState();

    void SelectEverything();
    void ClearSelection();
    bool SetNewAction(CGalleryInstallationItem* item, eGalleryInstallationAction action);

    // A cancelled run counts as done (true); the observers tell it apart.
    // An installation into a folder of DestinationConflict fails before
    // anything is done, its reason reported to observer as a failure.
    bool Run(IGalleryInstallationObserver* observer);
    bool RunEverything(IGalleryInstallationObserver* observer);
    // The unattended recipes: each reads, selects, runs and lets the engine go.
    bool RunInstallAll(IGalleryInstallationObserver* observer);
    bool RunInstallSome(const std::vector<CAtlString>& identifiers, IGalleryInstallationObserver* observer);
    bool RunDownloadAll(IGalleryInstallationObserver* observer);
    bool RunDownloadSome(const std::vector<CAtlString>& identifiers, IGalleryInstallationObserver* observer);
    COrvanDirectoryPath RunUninstall(IGalleryInstallationObserver* observer);
    // succeeded: the gallery was read and the run ended without failing.
    COrvanDirectoryPath RunUninstall(IGalleryInstallationObserver* observer, bool& succeeded);
    void RunUpdates(IGalleryInstallationObserver* observer);
    // Safe from the calling thread's event processing while a worker runs.
    void Cancel();

    void NotifyObservers(Event event);
    bool AskObservers(Event event);

    // Language packs.
    std::vector<LanguageXml::Language> GetInstalledLanguages() const { return m_InstalledLanguages; }
    std::vector<LanguageXml::Language> GetAvailableLanguages() const { return m_AvailableLanguages; }
    std::vector<LanguageXml::Language> GetAddedLanguages() const { return m_AddedLanguages; }
    std::vector<LanguageXml::Language> GetUpdatedLanguages() const { return m_UpdatedLanguages; }
    bool IsLanguageSelected(const LanguageXml::Language& language) const;
    bool IsLanguageBeingUpdated();
    // The bytes the run fetches of language packs for the installed and
    // added languages: each pack's stated size, else its file's in a source
    // folder; packs of unknown size count 0.
    uint64_t GetLanguagePackDownloadSize() const;
    void ExtractLanguages(
        std::vector<LanguageXml::Language>& all, std::vector<LanguageXml::Language>& updated) const;
    void SyncLanguages();
    void SelectDefaults();
    bool SaveKnownLanguages();
    bool AddLanguageToUserList(const LanguageXml::Language& language);
    bool RemoveLanguageFromUserList(const LanguageXml::Language& language);
    bool SetAddedLanguages(const std::vector<LanguageXml::Language>& languages);
    bool SetUpdateLanguages();
    bool SetDontUpdateLanguages();
    void RemoveAllLanguagesFromUserList();
    void ForceAllLanguages();
    void ForceAddedLanguages(const std::vector<CAtlString>& codes);
    void SetLanguageAdded();
    bool SetLanguagesRemoved();

    // "knownlanguages.xml" in the "Uninstall" folder of the configured
    // destination.
    COrvanFilePath GetKnownLanguagesFilePath() const;

    void Dispose();

    IProxyObserver* m_pProxyObserver = nullptr;
    CAtlString m_strSource;
    boost::shared_ptr<ConfigurationWrapper> m_pConfiguration;

private:
    void DeleteInstallation();
    LanguageXml::Language LookUpLanguage(const CAtlString& code) const;

    InstallationState m_State;
    CGalleryInstallation* m_pInstallation = nullptr;
    std::vector<IInstallationObserver*> m_Observers;
    std::vector<LanguageXml::Language> m_KnownLanguages;
    std::vector<LanguageXml::Language> m_InstalledLanguages;
    std::vector<LanguageXml::Language> m_AvailableLanguages;
    std::vector<LanguageXml::Language> m_AddedLanguages;
    std::vector<LanguageXml::Language> m_UpdatedLanguages;
    bool m_bUpdateLanguages = false;
    // A worker uses the engine: the caller's event processing must not
    // replace or run it meanwhile.
    bool m_bWorking = false;
};
