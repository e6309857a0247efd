// Running an installation: removals, fetching, installing and uninstalling
// categories, language packs, then saving or repairing the destination.

#include "CGalleryInstallation.h"

#include "CAtomicFile.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryI18N.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "GalleryGzipCopy.h"
#include "GalleryPackageInstall.h"
#include "QtGalleryDownload.h"

#include <QString>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// A fetched copy and the transport's resume files beside it.
void DeleteFetchedCopy(const COrvanFilePath& path)
{
    if (path.IsEmptyPath())
        return;
    CFileManipulator::DeleteFile(path);
    CFileManipulator::DeleteFile(COrvanFilePath(path.GetFilePathString() + L".st"));
    CFileManipulator::DeleteFile(COrvanFilePath(path.GetFilePathString() + L".part"));
}

void DeleteManifest(CGalleryManifest*& manifest)
{
    if (!manifest)
        return;
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
}

// Saves a manifest over its file and writes the file's gzip copy. The old
// copy goes first: the reader prefers a copy that is not older, and a file
// rewritten within the clock's granularity could look no newer than it.
HRESULT SaveWithCopy(CGalleryManifest* manifest, const COrvanFilePath& file)
{
    GalleryGzipCopy::Remove(file);
    const HRESULT hr = manifest->SaveAs(file.GetFilePathString().GetString(), false);
    if (SUCCEEDED(hr))
        GalleryGzipCopy::Write(file);
    return hr;
}

// A plain file, not a link: a copy is rewritten in its own folder only.
bool IsPlainFile(const COrvanFilePath& path)
{
    struct stat info { };
    return ::lstat(path.GetFilePathStringA_UTF8().GetString(), &info) == 0 && S_ISREG(info.st_mode);
}

// Why a collection file that failed to open did: it cannot be read (with
// the system's reason), or it reads and is no collection.
CAtlString UnreadableReason(const COrvanFilePath& path)
{
    const CAtlStringA native = path.GetFilePathStringA_UTF8();
    const CAtlString shown = path.GetFilePathString();
    const int fd = ::open(native.GetString(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const std::string reason = std::generic_category().message(errno);
        return shown + L": cannot be read: " + CAtlString(QString::fromLocal8Bit(reason.c_str()));
    }
    struct stat info { };
    const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!plain)
        return shown + L": is not a file";
    return shown + L": is not a gallery collection, or it is damaged";
}

// Removes below folder the temporary files that a killed run or save left:
// names of the atomic writer's pattern, owned by this user and held by no
// live writer (every writer of the pattern keeps its file locked). Links
// are not followed.
void RemoveKilledRunLeftovers(const std::string& folder, unsigned depth = 0)
{
    CAtomicFile::RemoveStaleTemporaryFilesIn(folder, std::chrono::seconds(0));
    if (depth >= 64)
        return;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        struct stat info { };
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            folders.push_back(path);
    }
    ::closedir(listing);
    for (const std::string& path : folders)
        RemoveKilledRunLeftovers(path, depth + 1);
}

// Left in the records folder while a run owes the gallery a rebuild of its
// manifest from the records (after removing a record, or changing one): a
// run killed before the rebuild leaves it, and the next run rebuilds.
const wchar_t RunRepairPendingName[] = L"repair-pending";

bool IsInstallLike(eGalleryInstallationAction action)
{
    return action == eGalleryInstallationActionInstall || action == eGalleryInstallationActionInstallAlternate
        || action == eGalleryInstallationActionUpdate;
}

} // namespace

// One run over an opened engine.
class CGalleryInstallationRun {
public:
    explicit CGalleryInstallationRun(CGalleryInstallation& engine)
        : m_engine(engine)
    {
    }

    HRESULT Run();

private:
    bool Cancelled() const { return m_engine.m_cancelled.load(); }
    int Overall() const;
    void Notify(
        eGalleryInstallationProgress kind, CGalleryInstallationItem* category, const wchar_t* name, int step)
    {
        m_engine.NotifyObserver(kind, category, name, step, Overall());
    }

    void CountSteps();
    void Removals();
    void FetchFirst();
    void Uninstall(CGalleryInstallationItem* category);
    void Install(CGalleryInstallationItem* category);
    HRESULT InstallFile(CGalleryInstallationItem* category, const wchar_t* name, CAtlString& why);
    void FetchLanguagePacks();
    void ApplyOverlays();
    void SaveDestination();
    void WriteMissingGzipCopy();
    HRESULT CancelPath();
    void DeleteLeftovers();
    void BeforeChange();
    COrvanFilePath RepairPendingFile() const;
    bool OweRepair();

    CGalleryInstallation& m_engine;
    bool m_url = false;
    uint64_t m_total = 0;
    uint64_t m_done = 0;
    CAtlMap<CAtlString, COrvanFilePath> m_fetched;
    CAtlArray<boost::shared_ptr<CGalleryI18N>> m_overlays;
    bool m_anyFailed = false;
    bool m_lastOk = false;
    bool m_fetchedFirst = false;
    bool m_changing = false;
    CAtlArray<CAtlString> m_spare;
};

int CGalleryInstallationRun::Overall() const
{
    if (m_total == 0)
        return m_done ? 100 : 0;
    // Steps count once they have ended: 100 only when the last is done.
    const double percent = double(m_done) * 100.0 / double(m_total);
    return percent >= 100.0 ? 100 : int(percent);
}

// Before the first change to the destination: its gzip copy goes, since
// every install and uninstall now saves the manifest and a copy not older
// than it would be read in its place.
void CGalleryInstallationRun::BeforeChange()
{
    if (m_changing)
        return;
    m_changing = true;
    GalleryGzipCopy::Remove(COrvanFilePath(CAtlString(m_engine.m_manifest->GetXmlPath())));
}

COrvanFilePath CGalleryInstallationRun::RepairPendingFile() const
{
    const COrvanDirectoryPath records = m_engine.m_manifest->GetUninstallDirectoryPath();
    return records.IsEmptyPath() ? COrvanFilePath() : records.CreateFilePath(RunRepairPendingName);
}

// Before a change that only the rebuild at the end completes: the debt is
// on disk first. False when it cannot be written; the change must wait.
bool CGalleryInstallationRun::OweRepair()
{
    m_engine.m_repair = true;
    const COrvanFilePath marker = RepairPendingFile();
    if (marker.IsEmptyPath())
        return false;
    if (marker.FileExists())
        return true;
    CDirectoryManipulator::CreateDirectory(m_engine.m_manifest->GetUninstallDirectoryPath());
    static const char text[] = "A run changed the records here and has not yet rebuilt the gallery's "
                               "manifest from them; the next run does.\n";
    CAtomicFile file;
    return file.Open(std::string(marker.GetFilePathStringA_UTF8().GetString()))
        && file.Write(text, sizeof text - 1) && file.Commit();
}

void CGalleryInstallationRun::CountSteps()
{
    for (size_t i = 0; i < m_engine.m_categories.GetCount(); ++i) {
        const CGalleryInstallationItem* category = m_engine.m_categories[i];
        const eGalleryInstallationAction action = category->GetAction();
        if (action == eGalleryInstallationActionNone)
            continue;
        if (action == eGalleryInstallationActionUninstall)
            m_total += category->GetFileCount();
        else if (action == eGalleryInstallationActionUpdate && !category->GetIsUpdateAvailable())
            m_total += 1;
        else
            m_total += category->GetFileCount() * (m_url ? 2 : 1);
    }
}

void CGalleryInstallationRun::Removals()
{
    CGalleryManifest* destination = m_engine.m_manifest;
    for (size_t i = 0; i < m_engine.m_removals.GetCount(); ++i) {
        const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(
            m_engine.m_removals[i].GetString(), destination->GetContentDirectoryPath());
        if (copy.IsEmptyPath() || !copy.FileExists())
            continue;
        // Without the rebuild the record's items would stay named; the
        // rebuild takes out what the superseded record names.
        if (!OweRepair()
            || destination->SupersedeUninstallCopy(m_engine.m_removals[i].GetString(), false) != S_OK)
            continue;
        GalleryGzipCopy::Remove(copy);
    }
}

void CGalleryInstallationRun::FetchFirst()
{
    for (size_t i = 0; i < m_engine.m_categories.GetCount() && !Cancelled(); ++i) {
        CGalleryInstallationItem* category = m_engine.m_categories[i];
        const eGalleryInstallationAction action = category->GetAction();
        if (!IsInstallLike(action))
            continue;
        const bool updatesOnly = action == eGalleryInstallationActionUpdate;
        CAtlArray<const wchar_t*> names;
        category->GetFileNames(names, updatesOnly);
        // Only the files' downloads are steps of the total; the packs' are not.
        const size_t files = names.GetCount();
        category->GetLanguagePacks(names, updatesOnly);
        for (size_t n = 0; n < names.GetCount() && !Cancelled(); ++n) {
            Notify(eGalleryInstallationProgressDownloading, category, names[n], 0);
            COrvanFilePath local;
            bool fetched = false;
            const HRESULT hr = m_engine.Download(names[n], local, fetched, category, Overall(), m_spare);
            // The bar counts work done: a step counts once it has ended.
            if (n < files)
                ++m_done;
            if (SUCCEEDED(hr)) {
                Notify(eGalleryInstallationProgressDownloading, category, names[n], 100);
                m_fetched.SetAt(CAtlString(names[n]), local);
            }
        }
    }
    if (!Cancelled())
        m_fetchedFirst = true;
}

void CGalleryInstallationRun::Uninstall(CGalleryInstallationItem* category)
{
    CAtlArray<COrvanFilePath> paths;
    category->GetFilePaths(paths);
    if (Cancelled())
        return;
    m_lastOk = true;
    for (size_t i = 0; i < paths.GetCount() && !Cancelled(); ++i) {
        const COrvanFilePath& path = paths[i];
        const CAtlString pathText = path.GetFilePathString();
        CAtlString display;
        category->SetFailure(CAtlString());
        CGalleryManifest* copy = nullptr;
        HRESULT hr = E_ABORT;
        if (!Cancelled()) {
            Notify(eGalleryInstallationProgressUninstalling, category, pathText.GetString(), 0);
            if (!Cancelled()) {
                hr = CGalleryManifest::CreateInstance(&copy);
                if (SUCCEEDED(hr))
                    hr = copy->Open(pathText.GetString(), nullptr, false);
                if (FAILED(hr) && hr != E_ABORT)
                    category->SetFailure(UnreadableReason(path));
                if (SUCCEEDED(hr)) {
                    if (copy->GetMetadata() && copy->GetMetadata()->GetIdentifier())
                        display = copy->GetMetadata()->GetIdentifier();
                    Notify(eGalleryInstallationProgressUninstalling, category, display.GetString(), 0);
                    if (Cancelled()) {
                        hr = E_ABORT;
                    } else {
                        BeforeChange();
                        hr = m_engine.m_manifest->Uninstall(&copy);
                        // A success saved the manifest; a failure may have
                        // changed it in memory only.
                        if (FAILED(hr)) {
                            m_engine.m_manifest->SetUpdated(true);
                            const CAtlString why = CGalleryManifest::TakeLastWriteFailure();
                            if (!why.IsEmpty())
                                display += L": " + why;
                            category->SetFailure(pathText + L": "
                                + (why.IsEmpty()
                                        ? CAtlString(L"its items could not be removed from the gallery, or "
                                                     L"the record itself")
                                        : why));
                        }
                        // Its gzip copy must not outlive it.
                        if (SUCCEEDED(hr))
                            GalleryGzipCopy::Remove(path);
                    }
                }
            }
        }
        if (FAILED(hr))
            m_lastOk = false;
        category->SetFinished(true);
        category->SetStatus(hr);
        DeleteManifest(copy);
        ++m_done;
        Notify(FAILED(hr) ? eGalleryInstallationProgressFailed : eGalleryInstallationProgressUninstalling,
            category, display.GetString(), 100);
    }
}

HRESULT CGalleryInstallationRun::InstallFile(
    CGalleryInstallationItem* category, const wchar_t* name, CAtlString& why)
{
    category->SetFailure(CAtlString());
    COrvanFilePath local;
    bool deleteCopy = false;
    HRESULT hr;
    if (!m_fetchedFirst) {
        bool fetched = false;
        hr = m_engine.Download(name, local, fetched, category, Overall(), m_spare);
        deleteCopy = fetched;
        if (m_url)
            ++m_done;
        if (FAILED(hr) && m_url)
            category->SetFailure(QtGalleryDownloadFailure());
    } else {
        if (const auto* pair = m_fetched.Lookup(CAtlString(name))) {
            local = pair->m_value;
            m_fetched.RemoveKey(CAtlString(name));
        }
        deleteCopy = !local.IsEmptyPath();
        hr = local.FileExists() ? S_OK : E_FAIL;
        if (FAILED(hr))
            category->SetFailure(CAtlString(name) + L": the download failed");
    }

    CGalleryManifest* collection = nullptr;
    // Outlives the collection: it may hold the folder its manifest was read
    // from.
    GalleryPackageInstall package;
    if (SUCCEEDED(hr)) {
        Notify(eGalleryInstallationProgressDownloading, category, name, 100);
        if (m_engine.m_downloadOnly) {
            deleteCopy = false;
        } else if (Cancelled()) {
            hr = E_ABORT;
        } else {
            Notify(eGalleryInstallationProgressInstalling, category, name, 0);
            hr = CGalleryManifest::CreateInstance(&collection);
            // What an earlier step noted is not this file's failure.
            CGalleryManifest::TakeLastWriteFailure();
            if (SUCCEEDED(hr))
                hr = Cancelled()
                    ? E_ABORT
                    : package.Open(local, collection, m_engine.m_manifest->GetContentDirectoryPath());
            if (FAILED(hr)) {
                // A write that failed while unpacking, else a file that
                // does not read.
                why = CGalleryManifest::TakeLastWriteFailure();
                if (hr != E_ABORT)
                    category->SetFailure(why.IsEmpty() ? UnreadableReason(local) : why);
            }
            // S_FALSE: no manifest in it, which Install refuses.
            if (SUCCEEDED(hr) && Cancelled())
                hr = E_ABORT;
            else if (SUCCEEDED(hr)) {
                BeforeChange();
                // An update: what the copy it replaces named, and the new one
                // does not, leaves the gallery with the rebuild at the end.
                const wchar_t* identifier = collection->GetIdentifier();
                const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(
                    identifier, m_engine.m_manifest->GetContentDirectoryPath());
                if (!copy.IsEmptyPath() && copy.FileExists() && OweRepair())
                    m_engine.m_manifest->SupersedeUninstallCopy(identifier, true);
                {
                    const std::unique_ptr<GalleryItemFileSource> source = package.SourceFor(collection);
                    hr = m_engine.m_manifest->Install(&collection, nullptr, nullptr);
                }
                if (hr == 4)
                    OweRepair();
                // A failure that left the gallery as it was leaves it
                // unsaved too: an empty one gets no manifest.
                if (FAILED(hr) && !CGalleryManifest::TakeUntouchedFailure())
                    m_engine.m_manifest->SetUpdated(true);
                if (FAILED(hr)) {
                    why = CGalleryManifest::TakeLastWriteFailure();
                    if (!why.IsEmpty())
                        category->SetFailure(why);
                    // Data of the archive that proved damaged on the way
                    // is reported as when the archive is opened.
                    else if (package.Damaged())
                        category->SetFailure(UnreadableReason(local));
                }
            }
        }
    }
    category->SetStatus(hr);
    category->SetFinished(true);
    if (deleteCopy)
        DeleteFetchedCopy(local);
    DeleteManifest(collection);
    return hr;
}

void CGalleryInstallationRun::Install(CGalleryInstallationItem* category)
{
    CAtlArray<const wchar_t*> names;
    category->GetFileNames(names, category->GetAction() == eGalleryInstallationActionUpdate);
    for (size_t i = 0; i < names.GetCount() && !Cancelled(); ++i) {
        Notify(eGalleryInstallationProgressDownloading, category, names[i], 0);
        CAtlString why;
        const HRESULT hr = InstallFile(category, names[i], why);
        ++m_done;
        if (FAILED(hr)) {
            // The failure names its file, and why when that is known.
            const CAtlString failedName
                = why.IsEmpty() ? CAtlString(names[i]) : CAtlString(names[i]) + L": " + why;
            Notify(eGalleryInstallationProgressFailed, category, failedName.GetString(), 100);
            m_anyFailed = true;
        } else {
            Notify(eGalleryInstallationProgressInstalling, category, names[i], 100);
            m_lastOk = true;
        }
    }
}

void CGalleryInstallationRun::FetchLanguagePacks()
{
    const bool downloadOnly = m_engine.m_downloadOnly;
    for (size_t i = 0; i < m_engine.m_categories.GetCount() && !Cancelled(); ++i) {
        CGalleryInstallationItem* category = m_engine.m_categories[i];
        if (!IsInstallLike(category->GetAction()))
            continue;
        Notify(eGalleryInstallationProgressRetrievingLanguagePacks, category, L"", 100);
        CAtlArray<const wchar_t*> packs;
        category->GetLanguagePacks(packs, false);
        // The packs change the records; the rebuild carries them over.
        if (packs.GetCount() > 0 && !downloadOnly)
            OweRepair();
        for (size_t p = 0; p < packs.GetCount() && !Cancelled(); ++p) {
            COrvanFilePath local;
            bool deleteCopy = false;
            bool read = false;
            if (!m_fetchedFirst) {
                bool fetched = false;
                const HRESULT hr = m_engine.Download(packs[p], local, fetched, category, Overall(), m_spare);
                deleteCopy = fetched;
                read = SUCCEEDED(hr) && !downloadOnly;
            } else {
                if (const auto* pair = m_fetched.Lookup(CAtlString(packs[p]))) {
                    local = pair->m_value;
                    // Read once; what is never read goes with the leftovers.
                    if (!downloadOnly)
                        m_fetched.RemoveKey(CAtlString(packs[p]));
                }
                deleteCopy = !local.IsEmptyPath();
                read = !local.IsEmptyPath() && local.FileExists() && !downloadOnly;
            }
            if (!read)
                continue;
            // A pack that cannot be read is skipped.
            auto overlay = boost::make_shared<CGalleryI18N>();
            if (SUCCEEDED(overlay->Read(local)))
                m_overlays.Add(overlay);
            if (deleteCopy)
                DeleteFetchedCopy(local);
        }
        // An update with nothing of its own to fetch has this phase as its
        // one step of the total.
        if (category->GetAction() == eGalleryInstallationActionUpdate && !category->GetIsUpdateAvailable())
            ++m_done;
    }
}

void CGalleryInstallationRun::ApplyOverlays()
{
    CAtlArray<COrvanFilePath> files;
    m_engine.m_manifest->GetUninstallDirectoryPath().FindFilesInDirectory(L"imsmanifest*.xml", files);
    const uint64_t steps = uint64_t(m_overlays.GetCount()) * files.GetCount();
    uint64_t counter = 0;
    for (size_t f = 0; f < files.GetCount() && !Cancelled(); ++f) {
        CGalleryManifest* manifest = nullptr;
        if (FAILED(CGalleryManifest::CreateInstance(&manifest)))
            continue;
        // A copy that did not read whole is never saved over itself, and a
        // link is never written through.
        const bool whole = manifest->Open(files[f].GetFilePathString().GetString(), nullptr, false) == S_OK
            && IsPlainFile(files[f]);
        bool changed = false;
        bool failed = false;
        for (size_t o = 0; o < m_overlays.GetCount() && !Cancelled(); ++o) {
            const HRESULT hr = m_overlays[o]->Update(manifest);
            if (FAILED(hr)) {
                failed = true;
                break;
            }
            changed = changed || hr == S_OK;
            ++counter;
            const int percent = steps ? int(double(counter) * 100.0 / double(steps)) : 100;
            m_engine.NotifyObserver(eGalleryInstallationProgressApplyingLanguagePacks, nullptr,
                manifest->GetIdentifier() ? manifest->GetIdentifier() : L"", 100, percent);
        }
        if (changed && !failed && whole)
            SaveWithCopy(manifest, files[f]);
        DeleteManifest(manifest);
    }
}

void CGalleryInstallationRun::SaveDestination()
{
    CGalleryManifest* destination = m_engine.m_manifest;
    const COrvanFilePath xml(CAtlString(destination->GetXmlPath()));
    if (SUCCEEDED(SaveWithCopy(destination, xml)))
        destination->SetUpdated(false);
}

// The manifest was saved by every install and uninstall, rebuilt, or (a
// save that failed) left as it was: once the run changed anything, the copy
// of what the file now holds goes beside it.
void CGalleryInstallationRun::WriteMissingGzipCopy()
{
    if (!m_engine.m_manifest || !m_changing)
        return;
    const COrvanFilePath xml(CAtlString(m_engine.m_manifest->GetXmlPath()));
    if (!GalleryGzipCopy::PathOf(xml).FileExists())
        GalleryGzipCopy::Write(xml);
}

void CGalleryInstallationRun::DeleteLeftovers()
{
    // What was fetched first and never used; in download-only mode it is
    // what the caller asked for.
    if (m_engine.m_downloadOnly)
        return;
    for (POSITION pos = m_fetched.GetStartPosition(); pos;)
        DeleteFetchedCopy(m_fetched.GetNext(pos)->m_value);
    m_fetched.RemoveAll();
}

HRESULT CGalleryInstallationRun::CancelPath()
{
    if (m_engine.m_manifest && m_engine.m_manifest->GetUpdated())
        SaveDestination();
    WriteMissingGzipCopy();
    for (size_t i = 0; i < m_engine.m_categories.GetCount(); ++i) {
        CGalleryInstallationItem* category = m_engine.m_categories[i];
        if (category->GetAction() != eGalleryInstallationActionNone && !category->GetFinished()) {
            category->SetStatus(E_ABORT);
            category->SetFinished(true);
        }
    }
    DeleteLeftovers();
    return E_ABORT;
}

HRESULT CGalleryInstallationRun::Run()
{
    CGalleryManifest* destination = m_engine.m_manifest;
    if (!destination)
        return E_FAIL;
    // A flag left by an earlier run would rebuild the gallery for nothing.
    m_engine.m_repair = false;
    m_url = CGalleryInstallation::IsBaseUrl(m_engine.m_base.GetString());
    if (!m_engine.m_downloadOnly) {
        const CAtlStringA content = destination->GetContentDirectoryPath().GetDirectoryPathStringA_UTF8();
        if (!content.IsEmpty())
            RemoveKilledRunLeftovers(std::string(content.GetString()));
        // An install a killed run left half done is undone before anything
        // else: an uninstall then finds nothing it cannot see, and an
        // install does the collection again whole.
        if (destination->HasInterruptedInstall()) {
            BeforeChange();
            destination->RollBackInterruptedInstall();
        }
        // A rebuild that a killed run owed.
        const COrvanFilePath marker = RepairPendingFile();
        if (!marker.IsEmptyPath() && marker.FileExists())
            m_engine.m_repair = true;
    }
    CountSteps();
    Removals();

    if (m_url && m_engine.m_sequencing == eGalleryInstallationSequencingFetchFirst && !Cancelled())
        FetchFirst();

    for (size_t i = 0; i < m_engine.m_categories.GetCount(); ++i) {
        CGalleryInstallationItem* category = m_engine.m_categories[i];
        const eGalleryInstallationAction action = category->GetAction();
        if (action == eGalleryInstallationActionNone) {
            category->SetStatus(S_FALSE);
            category->SetFinished(true);
        } else if (action == eGalleryInstallationActionUninstall) {
            Uninstall(category);
        } else if (IsInstallLike(action)) {
            Install(category);
        }
        if (Cancelled())
            break;
    }
    m_overlays.RemoveAll();
    if (Cancelled())
        return CancelPath();

    FetchLanguagePacks();
    if (m_overlays.GetCount() > 0 && !m_engine.m_downloadOnly)
        ApplyOverlays();
    m_overlays.RemoveAll();
    if (Cancelled())
        return CancelPath();

    if (m_engine.m_repair) {
        m_engine.NotifyObserver(eGalleryInstallationProgressProcessing, nullptr, L"", 0, 0);
        const COrvanFilePath xml(CAtlString(destination->GetXmlPath()));
        // Repair rebuilds only a gallery that has its file: a first
        // installation is saved before it is rebuilt.
        if (destination->GetUpdated() && !xml.IsEmptyPath() && !xml.FileExists())
            destination->SaveAs(xml.GetFilePathString().GetString(), false);
        GalleryGzipCopy::Remove(xml);
        if (SUCCEEDED(destination->RepairKeepingUnrecorded())) {
            destination->SetUpdated(false);
            CFileManipulator::DeleteFile(RepairPendingFile());
        } else if (destination->GetUpdated()) {
            SaveDestination();
        }
    } else if (destination->GetUpdated()) {
        SaveDestination();
    }
    WriteMissingGzipCopy();
    DeleteLeftovers();

    if (m_anyFailed)
        return m_lastOk ? S_FALSE : E_FAIL;
    return m_lastOk ? S_OK : S_FALSE;
}

HRESULT CGalleryInstallation::Run()
{
    CGalleryInstallationRun run(*this);
    return run.Run();
}

HRESULT CGalleryInstallation::RemoveOnReboot(const CAtlString&)
{
    return E_NOTIMPL;
}

HRESULT CGalleryInstallation::RemoveOnReboot(const COrvanFilePath& path)
{
    return RemoveOnReboot(CGallery::StandardizePath(path, true));
}

HRESULT CGalleryInstallation::RemoveOnReboot(const COrvanDirectoryPath& path)
{
    return RemoveOnReboot(CGallery::StandardizePath(path, true));
}

HRESULT CGalleryInstallation::UndoRemoveOnReboot(const CAtlString&)
{
    return E_NOTIMPL;
}

HRESULT CGalleryInstallation::UndoRemoveOnReboot(const COrvanFilePath& path)
{
    return UndoRemoveOnReboot(CGallery::StandardizePath(path, true));
}

HRESULT CGalleryInstallation::UndoRemoveOnReboot(const COrvanDirectoryPath& path)
{
    return UndoRemoveOnReboot(CGallery::StandardizePath(path, true));
}
