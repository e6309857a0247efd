/*
 * Drives one gallery engine through reading, selecting and running, and tells the registered
 * observers about the stages. Reads and runs happen on a worker thread while the calling thread
 * goes on processing events, so m_bWorking turns away calls that arrive in between. The folder
 * checks decide what counts as a source or as an installed gallery, and keep two sets from sharing
 * one destination. The install, download and uninstall calls go through a whole cycle with a fresh
 * engine and delete it at the end, whereas Run and RunUpdates work on the engine that
 * ReadGalleryState left behind.
 */
#include "CInstallationController.h"

#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryInstallation.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryInstallationMetaObserver.h"
#include "CGalleryInstalledManifest.h"
#include "CGalleryManifest.h"
#include "ConfigurationWrapper.h"
#include "IInstallationObserver.h"
#include "Output.h"
#include "QThreadWithLoop.h"

#include <QThread>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const wchar_t UninstallFolder[] = L"Uninstall";
const wchar_t InstalledRecord[] = L"updateinfo.xml";
const wchar_t OtherGalleryList[] = L"lists the categories of another gallery";

bool isRegularFileEntry(const COrvanFilePath& file)
{
    // lstat does not follow links, so a symbolic link that carries the name of a record is not
    // taken for the record.
    struct stat st;
    return ::lstat(file.GetFilePathStringA_UTF8(), &st) == 0 && S_ISREG(st.st_mode);
}

COrvanDirectoryPath uninstallFolderIn(const COrvanDirectoryPath& folder)
{
    COrvanDirectoryPath uninstall = folder;
    uninstall.AddDirectoryToPath(UninstallFolder);
    return uninstall;
}

// Runs work on a thread with its own event loop and waits for it while the
// calling thread keeps processing its events; the work's result.
int runOnWorker(bool& working, boost::function<int()> work)
{
    // Raised before the thread starts, because events handled during Join can call back into the
    // controller and must find it busy. The exit code is the work's result only once Join has
    // returned.
    working = true;
    QThreadWithLoop thread(std::move(work));
    thread.start(QThread::InheritPriority);
    thread.Join();
    working = false;
    return thread.GetExitCode();
}

template <typename F> void forEachCategory(CGalleryInstallation* engine, F f)
{
    // No engine means no categories, so callers may use this without a check of their own.
    if (!engine)
        return;
    for (size_t i = 0; i < engine->GetCount(); ++i)
        if (CGalleryInstallationItem* item = engine->GetAt(i))
            f(item);
}

} // namespace

CInstallationController::CInstallationController() = default;

CInstallationController::~CInstallationController()
{
    Dispose();
    m_pConfiguration.reset();
}

void CInstallationController::Dispose()
{
    // The destructor comes through here, so an exception from the engine must not get out; the
    // pointer is then dropped so that nothing uses the engine again.
    try {
        DeleteInstallation();
    } catch (...) {
        m_pInstallation = nullptr;
    }
}

void CInstallationController::DeleteInstallation()
{
    CGalleryInstallation::DeleteInstance(&m_pInstallation);
}

void CInstallationController::AddInstallationObserver(IInstallationObserver* observer)
{
    // Kept as a plain pointer and called on later events, so the observer has to stay alive as
    // long as events can occur. An observer added twice is told twice.
    m_Observers.push_back(observer);
}

void CInstallationController::AllowAuthorizationDialog(bool allow)
{
    // The setting belongs to the engine class, not to one engine, so it can be made before a read
    // and outlasts DeleteInstallation.
    CGalleryInstallation::SetPromptForDownloadAuthenticationInformation(allow);
}

COrvanDirectoryPath CInstallationController::GetDestination() const
{
    // An open engine's manifest takes precedence over the configured folder, so the answer can
    // change once the engine is deleted.
    if (m_pInstallation && m_pInstallation->GetManifest())
        return m_pInstallation->GetManifest()->GetContentDirectoryPath();
    return m_pConfiguration ? m_pConfiguration->GetDestination() : COrvanDirectoryPath();
}

CAtlString CInstallationController::GetGuid() const
{
    return m_pConfiguration ? m_pConfiguration->GetGuid() : CAtlString();
}

CAtlString CInstallationController::GetGalleryName() const
{
    return m_pConfiguration ? m_pConfiguration->GetGalleryName() : CAtlString();
}

CAtlString CInstallationController::GetDefaultSource() const
{
    return m_pConfiguration ? m_pConfiguration->GetDefaultSource() : CAtlString();
}

// Source

bool CInstallationController::SetSource(const CAtlString& source)
{
    const COrvanDirectoryPath folder = FindSourcePath(COrvanDirectoryPath(source), GetGalleryName());
    // Nothing found is no source: a bare relative name would make whatever
    // list lies in the working folder decide.
    const bool ok = !folder.IsEmptyPath()
        && CheckSource(folder.CreateFilePath(CGalleryInstallation::GalleryCategoriesXml), GetGuid());
    // Stores the folder that really holds the list, which may lie below the one given. A refused
    // source still changes m_strSource, to the default, so false means "the default is in use" and
    // not "nothing happened".
    m_strSource = ok ? folder.GetDirectoryPathString() : GetDefaultSource();
    return ok;
}

// Tries three places and takes the first that holds a category list: the folder itself, its disc
// folder, and the disc folder below a subfolder named after the gallery. An empty path means none
// of them does. The third place is skipped when the gallery name is empty.
COrvanDirectoryPath CInstallationController::FindSourcePath(
    const COrvanDirectoryPath& dir, CAtlString galleryName)
{
    if (!dir.DirectoryExists())
        return COrvanDirectoryPath();
    const CAtlString list = CGalleryInstallation::GalleryCategoriesXml;
    if (dir.CreateFilePath(list).FileExists())
        return dir;
    const CAtlString discFolder = CGalleryInstallation::GetDefaultBase(3);
    COrvanDirectoryPath disc = dir;
    disc.AddDirectoryToPath(discFolder);
    if (disc.CreateFilePath(list).FileExists())
        return disc;
    if (galleryName.IsEmpty())
        return COrvanDirectoryPath();
    // Folder names cannot carry every character of a gallery name, so the comparison uses the
    // legal form of the name and ignores case.
    const CAtlString legal = COrvanFilePath::MakeNameLegal(galleryName);
    CAtlArray<COrvanDirectoryPath> subs;
    dir.ListSubDirectories(L"*", subs, false);
    for (size_t i = 0; i < subs.GetCount(); ++i) {
        if (subs[i].GetLastDirectoryName().CompareNoCase(legal) != 0)
            continue;
        COrvanDirectoryPath candidate = subs[i];
        candidate.AddDirectoryToPath(discFolder);
        if (candidate.CreateFilePath(list).FileExists())
            return candidate;
    }
    return COrvanDirectoryPath();
}

// True only if the list is readable, within the size limit and names the given gallery. The reason
// is worded to follow a file name, as in "<path> is not readable". ForeignCategoryList and
// UnreadableRecord also compare it with OtherGalleryList to tell a wrong gallery from a damaged
// list, so that text must stay one shared constant.
bool CInstallationController::CheckSource(const COrvanFilePath& file, const CAtlString& guid, CAtlString* why)
{
    const auto fail = [why](const wchar_t* reason) {
        if (why)
            *why = reason;
        return false;
    };
    try {
        // Outside input: the engine reads no list beyond this size either.
        const uint32_t size = file.GetFileSize();
        // A size of 0xFFFFFFFF passes this test and leaves the verdict to the access check and the
        // parsing below.
        if (size != 0xFFFFFFFFu && size > CGalleryInstallation::MaxCategoriesFileSize)
            return fail(L"is too large for a category list");
        if (::access(file.GetFilePathStringA_UTF8(), R_OK) != 0)
            return fail(L"is not readable");
        CAtlString gallery;
        if (!CGalleryInstallation::GetCategoriesGallery(file, gallery, why))
            return false;
        return gallery == guid || fail(OtherGalleryList);
    } catch (...) {
        return fail(L"does not read");
    }
}

// Tells whether the folder really holds an installation, not just a leftover folder name. The
// uninstall folder must be a true directory, not a link, and must resolve to a place inside the
// folder. After that either a category list naming the gallery or an installed record is enough;
// with an empty GUID only the record counts.
bool CInstallationController::HoldsGalleryOf(const COrvanDirectoryPath& folder, const CAtlString& guid)
{
    const COrvanDirectoryPath uninstall = uninstallFolderIn(folder);
    struct stat st;
    if (!folder.DirectoryExists() || ::lstat(uninstall.GetDirectoryPathStringA_UTF8(), &st) != 0
        || !S_ISDIR(st.st_mode) || !folder.ContainsRealPath(uninstall))
        return false;
    const COrvanFilePath list
        = uninstall.CreateFilePath(CAtlString(CGalleryInstallation::GalleryCategoriesXml));
    if (!guid.IsEmpty() && isRegularFileEntry(list) && CheckSource(list, guid))
        return true;
    return isRegularFileEntry(uninstall.CreateFilePath(CAtlString(InstalledRecord)));
}

// Reports a list only when it reads well and names a different gallery. A missing, oversized or
// damaged list gives an empty string here, because it proves nothing about another set;
// UnreadableRecord is the one that reports those.
CAtlString CInstallationController::ForeignCategoryList(
    const COrvanDirectoryPath& folder, const CAtlString& guid)
{
    const COrvanDirectoryPath uninstall = uninstallFolderIn(folder);
    const COrvanFilePath list
        = uninstall.CreateFilePath(CAtlString(CGalleryInstallation::GalleryCategoriesXml));
    CAtlString why;
    if (guid.IsEmpty() || folder.IsEmptyPath() || !isRegularFileEntry(list)
        || !folder.ContainsRealPath(uninstall) || CheckSource(list, guid, &why) || why != OtherGalleryList)
        return CAtlString();
    return list.GetFilePathString() + L" " + why;
}

// Gives the first reason why the installed content cannot be known, or an empty string if there is
// none. The category list is checked before the collection records because they are judged by it.
// An empty folder path, or an uninstall folder that resolves outside the folder, also gives an
// empty string.
CAtlString CInstallationController::UnreadableRecord(
    const COrvanDirectoryPath& folder, const CAtlString& guid)
{
    const COrvanDirectoryPath uninstall = uninstallFolderIn(folder);
    if (folder.IsEmptyPath() || !folder.ContainsRealPath(uninstall))
        return CAtlString();
    // The list names the set's categories: without it no record can be
    // told to be the set's.
    const COrvanFilePath list
        = uninstall.CreateFilePath(CAtlString(CGalleryInstallation::GalleryCategoriesXml));
    if (!isRegularFileEntry(list))
        return list.GetFilePathString() + L" is missing: what the set installed is not known";
    CAtlString why;
    // A list of another gallery does read, so it is not reported here; ForeignCategoryList covers
    // that case.
    if (!guid.IsEmpty() && !CheckSource(list, guid, &why) && why != OtherGalleryList)
        return list.GetFilePathString() + L" " + (why.IsEmpty() ? CAtlString(L"does not read") : why)
            + L": what the set installed is not known";
    CAtlArray<COrvanFilePath> records;
    uninstall.FindFilesInDirectory(CAtlString(L"imsmanifest*.xml"), records);
    // Each must name its collection and read whole, as the uninstall reads
    // it: a record cut short may still name its collection, and text that
    // is no XML reads as an empty manifest.
    for (size_t i = 0; i < records.GetCount(); ++i) {
        CGalleryInstalledManifest installed;
        HRESULT hr = installed.Open(records[i]);
        CGalleryManifest* record = nullptr;
        // The manifest is created only after the first open succeeded, so record can still be null
        // at the cleanup below. The cleanup comes before the failure return so that a bad record
        // does not leak its manifest.
        if (SUCCEEDED(hr))
            hr = CGalleryManifest::CreateInstance(&record);
        if (SUCCEEDED(hr))
            hr = record->Open(records[i].GetFilePathString().GetString(), nullptr, false);
        if (record) {
            record->Dispose();
            CGalleryManifest::DeleteInstance(&record);
        }
        if (FAILED(hr))
            return records[i].GetFilePathString()
                + L" does not read as the record of an installed collection: the items it names are not "
                  L"known";
    }
    return CAtlString();
}

// Finds two kinds of conflict: another set's gallery in the destination, and this set already
// installed in a different folder. An empty string means the destination can be used. Run asks
// this before it saves preferences or starts the engine.
CAtlString CInstallationController::DestinationConflict(const COrvanDirectoryPath& destination) const
{
    const CAtlString guid = GetGuid();
    if (guid.IsEmpty() || destination.IsEmptyPath())
        return CAtlString();
    const CAtlString place = destination.GetDirectoryPathString();
    // One category list per folder: a second set's would replace the first
    // one's, whose uninstall would then take the second set's content.
    const CAtlString foreign = ForeignCategoryList(destination, guid);
    if (!foreign.IsEmpty())
        return place + L": holds the gallery of another set (" + foreign + L"); choose another -destination";
    CAtlArray<CGalleryExtensionInfo> records;
    CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, records);
    for (size_t i = 0; i < records.GetCount(); ++i) {
        if (records[i].m_name != guid)
            continue;
        const COrvanDirectoryPath installed = COrvanFilePath(records[i].m_manifestPath).GetDirectoryPath();
        // Two paths that contain each other are the same real folder, so a different spelling or a
        // link does not count as a second place. With /a as destination and /a/b as installed
        // folder only the first test holds, and the folders count as different.
        const bool same = destination.ContainsRealPath(installed) && installed.ContainsRealPath(destination);
        // A record whose folder no longer holds the gallery is passed over; otherwise a folder
        // deleted by hand would block each new install.
        if (!installed.IsEmptyPath() && !same && HoldsGalleryOf(installed, guid))
            return place + L": the gallery is installed in " + installed.GetDirectoryPathString()
                + L"; uninstall it there first (--uninstall -guid " + guid + L") or install into that folder";
    }
    return CAtlString();
}

// Explains in words what SetSource only answers with false, without touching m_strSource. The
// tests go from the general to the particular, so the message names the first obstacle. An empty
// string means the source is usable.
CAtlString CInstallationController::SourceProblem(const CAtlString& source)
{
    if (source.IsEmpty())
        return CAtlString(L"no -source folder was given and the configuration names none");
    // Taken for a folder, an address would be "a folder that does not exist".
    if (CGalleryInstallation::IsBaseUrl(source))
        return source
            + L": is a server address, and -source names a folder here (the set's own server is used "
              L"without -source, or with -allowdownload)";
    const COrvanDirectoryPath given(source);
    const CAtlString name = given.GetDirectoryPathString();
    if (!given.DirectoryExists())
        return name + L": the folder does not exist";
    // Listing subfolders needs read permission on a folder, and reaching the files in it needs
    // search permission, so both are asked for.
    if (::access(given.GetDirectoryPathStringA_UTF8(), R_OK | X_OK) != 0)
        return name + L": the folder is not readable";
    const COrvanDirectoryPath folder = FindSourcePath(given, GetGalleryName());
    if (folder.IsEmptyPath())
        return name + L": holds no \"" + CAtlString(CGalleryInstallation::GalleryCategoriesXml) + L"\"";
    const COrvanFilePath list = folder.CreateFilePath(CGalleryInstallation::GalleryCategoriesXml);
    CAtlString why;
    if (CheckSource(list, GetGuid(), &why))
        return CAtlString();
    return list.GetFilePathString() + L": " + why;
}

bool CInstallationController::IsOnCD()
{
    // Looks for the disc layout below the application's own folder, independent of the chosen
    // source.
    COrvanDirectoryPath disc = CGallery::GetApplicationDirectoryPath();
    disc.AddDirectoryToPath(CGalleryInstallation::GetDefaultBase(3));
    return disc.CreateFilePath(CGalleryInstallation::GalleryCategoriesXml).FileExists();
}

bool CInstallationController::CanWorkOffline()
{
    // The copy of the category list in the uninstall folder is what makes this possible. Only its
    // presence is tested here, not whether it reads.
    COrvanDirectoryPath uninstall = GetDestination();
    if (uninstall.IsEmptyPath())
        return false;
    uninstall.AddDirectoryToPath(UninstallFolder);
    return uninstall.CreateFilePath(CGalleryInstallation::GalleryCategoriesXml).FileExists();
}

bool CInstallationController::IsWorkingOffline()
{
    return !CGalleryInstallation::IsBaseUrl(m_strSource.GetString());
}

bool CInstallationController::CheckRemoteGalleryProvider()
{
    return CheckRemoteGalleryProvider(CAtlString(m_strSource));
}

// Probes a server by fetching its category list into a temporary file that is then deleted. The
// content is not examined, so true says only that the list could be downloaded.
bool CInstallationController::CheckRemoteGalleryProvider(CAtlString url)
{
    if (!CGalleryInstallation::IsBaseUrl(url.GetString()))
        return false;
    const COrvanFilePath temporary = COrvanFilePath::CreateTempFileName(L".xml", L"gallery_categories");
    if (temporary.IsEmptyPath())
        return false;
    // Leaves exactly one slash between address and file name: a base ending in "set//" becomes
    // "set" and then "set/" plus the name.
    while (!url.IsEmpty() && url[url.GetLength() - 1] == L'/')
        url.Truncate(url.GetLength() - 1);
    const CAtlString address = url + L"/" + CGalleryInstallation::GalleryCategoriesXml;
    CGalleryInstallationMetaObserver observer;
    observer.SetProxyObserver(m_pProxyObserver);
    CAtlArray<CAtlString> spare;
    const HRESULT hr = CGalleryInstallation::Download(
        address, temporary, CGalleryInstallation::GalleryCategoriesXml, &observer, nullptr, 0, spare);
    // A failed transfer may leave its resume files beside the target.
    for (const wchar_t* suffix : { L"", L".part", L".st" }) {
        const COrvanFilePath leftover(temporary.GetFilePathString() + suffix);
        if (leftover.FileExists())
            CFileManipulator::DeleteFile(leftover);
    }
    // Only S_OK counts, so another success code such as S_FALSE is taken as no provider.
    return hr == S_OK;
}

// Reading

bool CInstallationController::ReadGalleryState(const COrvanDirectoryPath& destination,
    const CAtlString& source, IGalleryInstallationObserver* observer, bool downloadOnly, bool forceDownload)
{
    // Must come before the deletion below, which would otherwise take the engine away from a
    // worker still using it.
    if (m_bWorking)
        return false;
    // An engine opens once; a second read needs a fresh one.
    DeleteInstallation();
    if (FAILED(CGalleryInstallation::CreateInstance(&m_pInstallation))) {
        NotifyObservers(EventReadFailed);
        return false;
    }
    // Observers and download mode are set before Open so that they already apply during the read.
    m_pInstallation->SetProxyObserver(m_pProxyObserver);
    m_pInstallation->SetObserver(observer);
    if (downloadOnly)
        m_pInstallation->SetDownloadOnly(destination);

    // The worker gets copies. The source argument can be m_strSource itself, and an event handled
    // during the wait could change that through SetSource.
    CGalleryInstallation* engine = m_pInstallation;
    const COrvanDirectoryPath folder = destination;
    const CAtlString base = source;
    const int hr = runOnWorker(m_bWorking, [engine, folder, base, forceDownload] {
        return static_cast<int>(engine->Open(folder, base, forceDownload));
    });
    // Only negative codes are failures, so S_FALSE still counts as a finished read. The engine is
    // kept either way.
    if (hr < 0) {
        NotifyObservers(EventReadFailed);
        return false;
    }
    NotifyObservers(EventReadFinished);
    return true;
}

bool CInstallationController::ReadGalleryState(IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return false;
    NotifyObservers(EventReadStarted);
    // Deleted before GetDestination is called below, so that the configured folder is read and not
    // the content path of the old engine's manifest.
    DeleteInstallation();
    // A download is forced only when a source is set.
    return ReadGalleryState(GetDestination(), m_strSource, observer, false, !m_strSource.IsEmpty());
}

// Reuses the open engine where ReadGalleryState would build a new one, and reopens it on the
// calling thread. Without an engine nothing happens and no observer is told.
void CInstallationController::RefreshGalleryState(IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return;
    if (!m_pInstallation)
        return;
    NotifyObservers(EventReadStarted);
    m_pInstallation->SetObserver(observer);
    m_pInstallation->Reopen();
    NotifyObservers(EventReadFinished);
}

bool CInstallationController::IsGalleryEmpty()
{
    // Stays true without an engine, so "empty" can also mean that nothing has been read yet.
    bool empty = true;
    forEachCategory(m_pInstallation, [&](CGalleryInstallationItem* item) {
        if (item->GetIsInstalled())
            empty = false;
    });
    return empty;
}

bool CInstallationController::UpdatesAvailable()
{
    bool available = false;
    forEachCategory(m_pInstallation, [&](CGalleryInstallationItem* item) {
        if (item->GetIsInstalled() && item->GetIsUpdateAvailable())
            available = true;
    });
    return available;
}

// Recomputed from the engine on each call. The reference is to one shared member, so a later call
// also changes what an earlier caller still holds.
InstallationState& CInstallationController::GetInstallationState()
{
    m_State.Refresh(m_pInstallation);
    return m_State;
}

// Selection

void CInstallationController::SelectEverything()
{
    // Replaces any earlier selection. Categories that are installed and current get no action, so
    // a run afterwards touches just what is missing or outdated.
    forEachCategory(m_pInstallation, [](CGalleryInstallationItem* item) {
        if (!item->GetIsInstalled())
            item->SetAction(eGalleryInstallationActionInstall);
        else if (item->GetIsUpdateAvailable())
            item->SetAction(eGalleryInstallationActionUpdate);
        else
            item->SetAction(eGalleryInstallationActionNone);
    });
}

void CInstallationController::ClearSelection()
{
    forEachCategory(m_pInstallation,
        [](CGalleryInstallationItem* item) { item->SetAction(eGalleryInstallationActionNone); });
}

// Stores the action, adjusted first if language changes are pending and the category is installed.
// Deselecting an uninstall then gives an update instead of none. Deselecting an update would leave
// the languages without their update, so the observers are asked: a refusal returns false and
// changes nothing, consent drops the added languages and lets the action become none.
bool CInstallationController::SetNewAction(CGalleryInstallationItem* item, eGalleryInstallationAction action)
{
    if (!item)
        return false;
    const bool languagesPending = !m_AddedLanguages.empty() || m_bUpdateLanguages;
    if (languagesPending && item->GetIsInstalled()) {
        if (action == eGalleryInstallationActionNone) {
            // Language packs need every installed category updated.
            if (item->GetAction() == eGalleryInstallationActionUninstall) {
                action = eGalleryInstallationActionUpdate;
            } else if (item->GetAction() == eGalleryInstallationActionUpdate) {
                if (!AskObservers(EventLanguagesWillBeRemoved))
                    return false;
                RemoveAllLanguagesFromUserList();
            }
        } else if (action == eGalleryInstallationActionInstall && item->GetIsUpdateAvailable()) {
            action = eGalleryInstallationActionUpdate;
        }
    }
    item->SetAction(action);
    // The state is refreshed after the action is stored, so that it takes in the new choice. If no
    // category would remain, there is nothing left for the languages to belong to.
    if (GetInstallationState().m_bWillBeEmpty)
        RemoveAllLanguagesFromUserList();
    return true;
}

// Running

bool CInstallationController::Run(IGalleryInstallationObserver* observer)
{
    // Past this guard each path ends with one finished, canceled or failed notification. A
    // canceled run also returns true, so callers that must tell the two apart need the
    // notification.
    if (m_bWorking)
        return false;
    if (!m_pInstallation) {
        NotifyObservers(EventRunFailed);
        return false;
    }
    m_pInstallation->SetObserver(observer);
    // Refused before the preferences are saved, so a conflict leaves the record as it was. A
    // download-only run skips the check.
    if (!m_pInstallation->GetIsDownloadOnly()) {
        const CAtlString conflict = DestinationConflict(GetDestination());
        if (!conflict.IsEmpty()) {
            if (observer)
                observer->InstallationProgress(eGalleryInstallationProgressFailed, nullptr, conflict, 100, 0);
            NotifyObservers(EventRunFailed);
            return false;
        }
    }

    // Installed languages come first and added ones after them: installed en with added de and fr
    // gives en, de, fr. The same list goes to the preferences and to the engine's items.
    CAtlArray<CAtlString> codes;
    for (const LanguageXml::Language& language : m_InstalledLanguages)
        codes.Add(CAtlString(language.Code));
    for (const LanguageXml::Language& language : m_AddedLanguages)
        codes.Add(CAtlString(language.Code));
    // A download-only run leaves the preferences alone. The locale list has to be set before the
    // save that writes it, and a failed save stops the run only if the configuration has a record.
    if (!m_pInstallation->GetIsDownloadOnly() && m_pConfiguration) {
        m_pConfiguration->SetLocaleList(codes);
        // The record names the languages the run installs: a run whose
        // record stays behind would leave packs nothing knows of.
        if (!m_pConfiguration->SaveGalleryPreferences(
                m_pConfiguration->IsRemote(), m_pConfiguration->IsForcedUser())
            && m_pConfiguration->HasRecord()) {
            if (observer) {
                const CAtlString line = Output::GetString(Output::PreferencesNotSaved) + CAtlString(L" ")
                    + m_pConfiguration->SaveFailure();
                observer->InstallationProgress(eGalleryInstallationProgressFailed, nullptr, line, 100, 0);
            }
            NotifyObservers(EventRunFailed);
            return false;
        }
    }
    // The list is shared by all items of the class, so it is set before the worker starts and
    // reads it.
    CGalleryInstallationItem::SetTargetLanguageList(codes);

    CGalleryInstallation* engine = m_pInstallation;
    const int hr = runOnWorker(m_bWorking, [engine] { return static_cast<int>(engine->Run()); });
    // The engine's code tells of the last category only (S_FALSE when an
    // earlier one failed): any category that failed fails the run, so the
    // wizard offers the failure log as the console lists it.
    bool categoryFailed = false;
    // Counts only categories that had an action, finished and hold a failing status; ones never
    // selected or never reached do not fail the run.
    forEachCategory(engine, [&](CGalleryInstallationItem* item) {
        categoryFailed = categoryFailed
            || (item->GetAction() != eGalleryInstallationActionNone && item->GetFinished()
                && FAILED(item->GetStatus()));
    });
    // If the second of three categories fails and the third succeeds, the engine can return
    // S_FALSE, which passes the first test; categoryFailed then keeps the run from being reported
    // as finished.
    if (hr >= 0 && !categoryFailed) {
        NotifyObservers(EventRunFinished);
        return true;
    }
    if (hr == static_cast<int>(E_ABORT)) {
        NotifyObservers(EventRunCanceled);
        return true;
    }
    NotifyObservers(EventRunFailed);
    return false;
}

// Runs the selection as it stands and selects nothing itself. Without an engine the start is still
// announced, and Run then reports the failure.
bool CInstallationController::RunEverything(IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return false;
    NotifyObservers(EventRunStarted);
    if (m_pInstallation)
        m_pInstallation->SetSequencing(eGalleryInstallationSequencingInterleaved);
    return Run(observer);
}

bool CInstallationController::RunInstallAll(IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return false;
    // The read's outcome is not consulted: the run reports its own.
    ReadGalleryState(GetDestination(), m_strSource, observer, false, true);
    SyncLanguages();
    SelectEverything();
    // The result is kept in a local because the engine is deleted before returning; callers cannot
    // inspect its categories afterwards.
    const bool result = Run(observer);
    SaveKnownLanguages();
    DeleteInstallation();
    return result;
}

bool CInstallationController::RunInstallSome(
    const std::vector<CAtlString>& identifiers, IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return false;
    ReadGalleryState(GetDestination(), m_strSource, observer, false, true);
    SyncLanguages();
    // An empty list does not mean "nothing": it selects an update for each installed category,
    // even where no newer content is available.
    if (identifiers.empty()) {
        // How language packs reach every installed category.
        forEachCategory(m_pInstallation, [](CGalleryInstallationItem* item) {
            if (item->GetIsInstalled())
                item->SetAction(eGalleryInstallationActionUpdate);
        });
    } else if (m_pInstallation) {
        for (const CAtlString& identifier : identifiers) {
            // An identifier the gallery does not know is skipped. A named category that is
            // installed and current gets no action, and categories not named keep the action they
            // had after the read.
            CGalleryInstallationItem* item = m_pInstallation->GetByIdentifier(identifier.GetString());
            if (!item)
                continue;
            if (!item->GetIsInstalled())
                item->SetAction(eGalleryInstallationActionInstall);
            else if (item->GetIsUpdateAvailable())
                item->SetAction(eGalleryInstallationActionUpdate);
            else
                item->SetAction(eGalleryInstallationActionNone);
        }
    }
    const bool result = Run(observer);
    SaveKnownLanguages();
    DeleteInstallation();
    return result;
}

bool CInstallationController::RunDownloadAll(IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return false;
    // The first true marks the engine as download-only, which makes Run skip the conflict check
    // and the saving of preferences; the second forces the download.
    ReadGalleryState(GetDestination(), m_strSource, observer, true, true);
    SelectEverything();
    const bool result = Run(observer);
    DeleteInstallation();
    return result;
}

bool CInstallationController::RunDownloadSome(
    const std::vector<CAtlString>& identifiers, IGalleryInstallationObserver* observer)
{
    if (m_bWorking)
        return false;
    ReadGalleryState(GetDestination(), m_strSource, observer, true, true);
    if (m_pInstallation) {
        // Here install is chosen whether or not the category is already installed, since the files
        // are wanted in any case. Unlike in RunInstallSome, an empty list selects nothing.
        for (const CAtlString& identifier : identifiers)
            if (CGalleryInstallationItem* item = m_pInstallation->GetByIdentifier(identifier.GetString()))
                item->SetAction(eGalleryInstallationActionInstall);
    }
    const bool result = Run(observer);
    DeleteInstallation();
    return result;
}

COrvanDirectoryPath CInstallationController::RunUninstall(IGalleryInstallationObserver* observer)
{
    bool ignored = false;
    return RunUninstall(observer, ignored);
}

COrvanDirectoryPath CInstallationController::RunUninstall(
    IGalleryInstallationObserver* observer, bool& succeeded)
{
    // Set first so that the early return for a busy controller also leaves a defined value.
    succeeded = false;
    if (m_bWorking)
        return GetDestination();
    // Passes no source and forces no download, so the chosen m_strSource plays no part in removing
    // what is installed.
    const bool read = ReadGalleryState(GetDestination(), CAtlString(), observer, false, false);
    forEachCategory(m_pInstallation, [](CGalleryInstallationItem* item) {
        item->SetAction(
            item->GetIsInstalled() ? eGalleryInstallationActionUninstall : eGalleryInstallationActionNone);
    });
    // Run stands first on purpose: with the operands swapped, a failed read would skip the
    // uninstall altogether. This way the run is attempted, but success needs both.
    succeeded = Run(observer) && read;
    DeleteInstallation();
    // The engine is gone by now, so this is the configured folder.
    return GetDestination();
}

void CInstallationController::RunUpdates(IGalleryInstallationObserver* observer)
{
    if (m_bWorking || !m_pInstallation || !UpdatesAvailable())
        return;
    NotifyObservers(EventRunStarted);
    m_pInstallation->SetObserver(observer);
    m_pInstallation->SetSequencing(eGalleryInstallationSequencingInterleaved);
    // The user's choices are set aside by identifier and put back after the run. A category marked
    // for install but not yet installed gets no action during the update and is marked for install
    // again afterwards.
    std::map<CAtlString, eGalleryInstallationAction> remembered;
    forEachCategory(m_pInstallation, [&](CGalleryInstallationItem* item) {
        remembered[item->GetIdentifier()] = item->GetAction();
        item->SetAction(item->GetIsInstalled() && item->GetIsUpdateAvailable()
                ? eGalleryInstallationActionUpdate
                : eGalleryInstallationActionNone);
    });
    Run(observer);
    for (const auto& entry : remembered)
        if (CGalleryInstallationItem* item = m_pInstallation->GetByIdentifier(entry.first.GetString()))
            item->SetAction(entry.second);
}

// Has no m_bWorking guard, because a running worker is just when it is needed. The outcome comes
// later, when the engine ends with E_ABORT and Run reports the cancellation.
void CInstallationController::Cancel()
{
    // Only the engine's atomic flag is touched: the worker reads it
    // between steps.
    if (m_pInstallation)
        m_pInstallation->Cancel();
}

// Notification

void CInstallationController::NotifyObservers(Event event)
{
    typedef void (IInstallationObserver::*Notification)(CGalleryInstallation*);
    // Indexed by the event's value, so the order must match the Event enumeration from
    // EventReadStarted, which has to be 0, to EventRunFailed. A new notification needs its place
    // in both.
    static const Notification notifications[] = {
        &IInstallationObserver::OnReadStarted,
        &IInstallationObserver::OnReadFinished,
        &IInstallationObserver::OnReadFailed,
        &IInstallationObserver::OnRunStarted,
        &IInstallationObserver::OnRunFinished,
        &IInstallationObserver::OnRunCanceled,
        &IInstallationObserver::OnRunFailed,
    };
    if (event < EventReadStarted || event > EventRunFailed)
        return;
    // The engine passed on can be null, for example when a run fails because nothing was read, so
    // observers must check it.
    for (IInstallationObserver* observer : m_Observers)
        if (observer)
            (observer->*notifications[event])(m_pInstallation);
}

// Asks the observers in the order they were added, and the first refusal decides; later ones are
// then not asked. With no observers the answer is yes.
bool CInstallationController::AskObservers(Event event)
{
    for (IInstallationObserver* observer : m_Observers) {
        if (!observer)
            continue;
        bool answer = true;
        switch (event) {
        case EventCategoriesWillBeUpdated:
            answer = observer->CategoriesWillBeUpdated();
            break;
        case EventLanguagesWillBeRemoved:
            answer = observer->LanguagesWillBeRemoved();
            break;
        case EventTooManyLanguages:
            answer = observer->TooManyLanguages();
            break;
        // An event that is not a question counts as agreed.
        default:
            return true;
        }
        if (!answer)
            return false;
    }
    return true;
}
