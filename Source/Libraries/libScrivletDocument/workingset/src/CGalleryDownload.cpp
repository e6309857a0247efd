/*
 * Fetches gallery content into a shared download folder, with a worker for each download. A
 * constructor takes a number, works out the target file and enters the object in the registry,
 * where the static methods find it by number or address. Download starts the worker, and
 * ThreadProc fetches metadata and content, posts the report and calls Complete, with the outcome
 * in m_result. Cancel and Terminate only set flags, which the worker reads between steps and in
 * OnProgress. EndWork must run before the members go.
 */
#include "CGalleryDownload.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGalleryInstallation.h"
#include "COrvanDirectoryPath.h"
#include "PathNameFunctions.h"

#include <QUrl>

#include <algorithm>
#include <map>
#include <system_error>

namespace {

// The registry of live downloads and the records that outlive them, all
// under one recursive lock.
struct GalleryDownloadRegistryData {
    // Recursive because locked methods call each other: FindDownloadInProgress holds it while
    // GetExistingDownloads takes it again.
    std::recursive_mutex mutex;
    // EndWork takes a pointer out before its object goes. CleanUp deletes the objects it finds
    // here, so they must then be on the heap.
    CAtlArray<CGalleryDownload*> queue;
    // Gives each download its number and also supplies the tags in file names. It starts at 1, so
    // -1 can stand for no download.
    long nextTag = 1;
    std::map<long, ANNOTATION_ID> completed;
    std::map<long, MarketplaceDownloadSpecifier> cancelled;
    // Empty until the first path is made, and again after CleanUp.
    COrvanDirectoryPath folder;
};

GalleryDownloadRegistryData& GalleryDownloadRegistry()
{
    static GalleryDownloadRegistryData data;
    return data;
}

// A clash of tagged names gives up after this many further names.
constexpr int GalleryDownloadNameAttempts = 10000;
// Counted in UTF-8 bytes, not characters: 200 bytes hold 200 ASCII letters but only 100 two-byte
// ones.
constexpr int GalleryDownloadNameBytes = 200;

CAtlString GalleryDownloadSpaces(CAtlString address)
{
    // Only spaces are escaped, so an address that already holds "%20" is not encoded twice.
    address.Replace(L" ", L"%20");
    return address;
}

// The part after the last "/", and its extension from the last ".".
CAtlString GalleryDownloadLastPart(const CAtlString& address)
{
    // Without a "/" ReverseFind gives -1, and Mid(0) returns the whole address.
    return address.Mid(address.ReverseFind(L'/') + 1);
}

// The dot stays with the extension: "a.tar.gz" gives "a.tar" and ".gz".
void GalleryDownloadSplitName(const CAtlString& name, CAtlString& stem, CAtlString& extension)
{
    const int dot = name.ReverseFind(L'.');
    if (dot < 0) {
        stem = name;
        extension.Empty();
    } else {
        stem = name.Left(dot);
        extension = name.Mid(dot);
    }
}

int GalleryDownloadUtf8Length(const CAtlString& text)
{
    return MakeUTF8StringFromUnicodeString(text).GetLength();
}

// The longest start of text that fits in bytes of UTF-8.
CAtlString GalleryDownloadCutToBytes(const CAtlString& text, int bytes)
{
    CAtlString cut;
    int used = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        // A character is kept or dropped whole: three two-byte letters cut to 5 bytes leave two,
        // as the third would bring the count to 6.
        const int size = GalleryDownloadUtf8Length(CAtlString(text[i], 1));
        if (used + size > bytes)
            break;
        used += size;
        cut += text[i];
    }
    return cut;
}

CAtlString GalleryDownloadCleanName(const CAtlString& text)
{
    CAtlString clean = COrvanFilePath::MakeNameLegal(text);
    CAtlString result;
    for (int i = 0; i < clean.GetLength(); ++i) {
        const wchar_t c = clean[i];
        // Drops the control characters below 0x20, 0x7F and those from 0x80 to 0x9F.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            continue;
        result += c;
    }
    return result;
}

// stem + tag + extension as a file name: see MakeDownloadFileName. The
// stem is cut, so that the tag and the extension always survive.
CAtlString GalleryDownloadComposeName(
    const CAtlString& stem, const CAtlString& tag, const CAtlString& extension)
{
    CAtlString cleanStem = GalleryDownloadCleanName(stem);
    if (cleanStem.IsEmpty() || cleanStem == L"." || cleanStem == L"..")
        cleanStem = L"download";
    // The cap of 32 bytes keeps room for the stem however long the extension is. With the tag
    // "_12" and ".zip" the stem may take 200 - 3 - 4 = 193 bytes.
    const CAtlString cleanExtension = GalleryDownloadCutToBytes(GalleryDownloadCleanName(extension), 32);
    const int room = GalleryDownloadNameBytes - GalleryDownloadUtf8Length(tag)
        - GalleryDownloadUtf8Length(cleanExtension);
    return GalleryDownloadCutToBytes(cleanStem, room) + tag + cleanExtension;
}

bool GalleryDownloadSameServer(const CAtlString& a, const CAtlString& b)
{
    const QUrl first(QString(a), QUrl::TolerantMode);
    const QUrl second(QString(b), QUrl::TolerantMode);
    // A port left out counts as 443, so an address without one matches the same host with 443
    // written out. The scheme is not compared.
    return first.isValid() && second.isValid() && !first.host().isEmpty()
        && first.host().compare(second.host(), Qt::CaseInsensitive) == 0
        && first.port(443) == second.port(443);
}

void GalleryDownloadRemoveFile(const COrvanFilePath& path)
{
    if (!path.IsEmptyPath() && path.FileExists())
        CFileManipulator::DeleteFile(path);
}

} // namespace

CGalleryDownload::CCriticalSection::CCriticalSection()
{
    GalleryDownloadRegistry().mutex.lock();
    m_held = true;
}

CGalleryDownload::CCriticalSection::~CCriticalSection()
{
    if (m_held)
        GalleryDownloadRegistry().mutex.unlock();
}

// Gives the lock up before the end of the scope. A second call throws, since unlocking a mutex
// that is not held is undefined; clearing m_held keeps the destructor from unlocking again.
void CGalleryDownload::CCriticalSection::Leave()
{
    if (!m_held)
        throw std::system_error(std::make_error_code(std::errc::operation_not_permitted));
    m_held = false;
    GalleryDownloadRegistry().mutex.unlock();
}

CGalleryDownload::CGalleryDownload(const CAtlString& address)
{
    m_spec.contentUrl = SafeAddress(address);
    Register();
    m_target = CreateFilePath(m_spec.contentUrl, false);
    // Comes last, so that other threads find the download only once its address and target are
    // set.
    Enlist();
}

// A positive size in the specifier serves as the total for the percentage; zero or less leaves the
// total to be learned from the transfer.
CGalleryDownload::CGalleryDownload(const MarketplaceDownloadSpecifier& spec)
    : m_spec(spec)
    , m_delayStart(true)
    , m_totalBytes(spec.size > 0 ? uint64_t(spec.size) : 0)
{
    // A specifier built by hand gets the same address rules as a parsed one.
    m_spec.previewUrl = SafeAddress(m_spec.previewUrl);
    m_spec.metadataUrl = SafeAddress(m_spec.metadataUrl);
    m_spec.contentUrl = SafeAddress(m_spec.contentUrl);
    m_spec.reportUrl = SafeAddress(m_spec.reportUrl);
    Register();
    m_target = CreateFilePath(m_spec, false);
    Enlist();
}

void CGalleryDownload::Register()
{
    SetCancelFlag(&m_stopTransfer);
    CCriticalSection lock;
    m_id = GalleryDownloadRegistry().nextTag++;
}

void CGalleryDownload::Enlist()
{
    CCriticalSection lock;
    try {
        GalleryDownloadRegistry().queue.Add(this);
    } catch (const std::bad_alloc&) {
        // Stays unregistered: nobody finds it by its identifier.
    }
}

CGalleryDownload::~CGalleryDownload()
{
    EndWork();
}

// Derived destructors call this first and the base destructor calls it again; the second time
// there is nothing left to take out of the queue. It sets no stop flag, so a caller that wants the
// transfer cut short calls Cancel or Terminate beforehand.
void CGalleryDownload::EndWork()
{
    {
        CCriticalSection lock;
        CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
        for (size_t i = 0; i < queue.GetCount(); ++i) {
            if (queue[i] == this) {
                queue.RemoveAt(i);
                break;
            }
        }
    }
    // Without the lock: the worker takes it at its end.
    Join();
}

// Success means that the worker was started or is running, not that the file is here; the outcome
// arrives through Complete. A failure or cancellation already stored is returned without a new
// start. After a success the worker may run again, and PerformDownload then finds the file in
// place.
HRESULT CGalleryDownload::Download()
{
    if (m_spec.contentUrl.IsEmpty() || m_target.IsEmptyPath())
        return E_FAIL;
    const HRESULT stored = m_result.load();
    if (stored != 0)
        return stored;
    if (IsTerminated())
        return TerminatedResult;
    if (IsRunning())
        return S_OK;
    if (FAILED(Start(false)))
        return E_FAIL;
    return m_result.load();
}

void CGalleryDownload::Cancel()
{
    // The reason is set before the stop flag, so a worker that sees the stop can already tell why.
    m_cancelledFlag.store(true);
    m_stopTransfer.store(true);
}

// Differs from Cancel in how the worker ends: a cancelled download still calls Complete, a
// terminated one does not.
void CGalleryDownload::Terminate()
{
    m_terminatedFlag.store(true);
    m_stopTransfer.store(true);
}

COrvanFilePath CGalleryDownload::GetMetadataFile() const
{
    std::lock_guard<std::mutex> lock(m_memberMutex);
    return m_metadataFile;
}

// Taken from the content address, so it differs from the name of the target file when the
// specifier has a title.
CAtlString CGalleryDownload::GetFileName() const
{
    return GalleryDownloadLastPart(m_spec.contentUrl);
}

// This record is what makes IsDownloadCompleted true for the number, and it outlives the download.
void CGalleryDownload::SetAnnotation(ANNOTATION_ID object)
{
    CCriticalSection lock;
    GalleryDownloadRegistry().completed[m_id] = object;
}

void CGalleryDownload::SetHeaders(CAtlArray<CAtlString>& headers)
{
    std::lock_guard<std::mutex> lock(m_memberMutex);
    m_headers.Copy(headers);
}

void CGalleryDownload::GetHeaders(CAtlArray<CAtlString>& headers)
{
    std::lock_guard<std::mutex> lock(m_memberMutex);
    headers.Copy(m_headers);
}

// Works under the registry lock, so the flag cannot change in the middle of a search by
// GetExistingDownloads.
void CGalleryDownload::NoLongerACandidateForRedirection()
{
    CCriticalSection lock;
    const CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
    for (size_t i = 0; i < queue.GetCount(); ++i) {
        if (queue[i] == this)
            m_candidate.store(false);
    }
}

CAtlString CGalleryDownload::MakeDownloadFileName(const CAtlString& stem, const CAtlString& extension)
{
    return GalleryDownloadComposeName(stem, CAtlString(), extension);
}

// Finds a name that no other enlisted download has as the last part of its address. With nextTag
// at 8, an untagged "a.zip" is tried first, then "a_8.zip" and "a_9.zip". Files on disk do not
// count as a clash. The path is empty when the folder cannot be made or the attempts run out.
COrvanFilePath CGalleryDownload::CreateFilePathFromName(
    const CAtlString& stem, const CAtlString& extension, bool tagged)
{
    GalleryDownloadRegistryData& registry = GalleryDownloadRegistry();
    COrvanDirectoryPath folder;
    {
        CCriticalSection lock;
        if (registry.folder.IsEmptyPath()) {
            COrvanDirectoryPath made = COrvanDirectoryPath::GetScrivletTempDirectoryPath();
            if (made.IsEmptyPath())
                return COrvanFilePath();
            made.AddDirectoryToPath(L"Download");
            if (!CDirectoryManipulator::CreateDirectory(made))
                return COrvanFilePath();
            // Stored only once the folder exists, so a failed creation is tried again by the next
            // call.
            registry.folder = made;
        }
        folder = registry.folder;
    }
    for (int attempt = 0; attempt <= GalleryDownloadNameAttempts; ++attempt) {
        // Taken afresh for each attempt, so a long search does not shut other threads out of the
        // registry.
        CCriticalSection lock;
        CAtlString tag;
        if (tagged || attempt > 0)
            tag.Format(L"_%li", registry.nextTag + (attempt > 0 ? attempt - 1 : 0));
        const CAtlString name = GalleryDownloadComposeName(stem, tag, extension);
        bool clash = false;
        for (size_t i = 0; i < registry.queue.GetCount() && !clash; ++i)
            clash = registry.queue[i] != this && registry.queue[i]->GetFileName() == name;
        if (!clash)
            return folder.CreateFilePath(name);
    }
    return COrvanFilePath();
}

COrvanFilePath CGalleryDownload::CreateFilePath(const CAtlString& address, bool tagged)
{
    CAtlString stem;
    CAtlString extension;
    GalleryDownloadSplitName(GalleryDownloadLastPart(address), stem, extension);
    return CreateFilePathFromName(stem, extension, tagged);
}

COrvanFilePath CGalleryDownload::CreateFilePath(const MarketplaceDownloadSpecifier& spec, bool tagged)
{
    // Without a title the name comes from the address and gets a tag at once.
    if (spec.title.IsEmpty())
        return CreateFilePath(spec.contentUrl, true);
    CAtlString stem;
    CAtlString extension;
    GalleryDownloadSplitName(GalleryDownloadLastPart(spec.contentUrl), stem, extension);
    // A title of 120 characters keeps its first 90; the byte limit of GalleryDownloadComposeName
    // still applies after that.
    return CreateFilePathFromName(spec.title.Left(90), extension, tagged);
}

// Runs the whole download on the worker. Each path that is not terminated ends in Complete, also
// after a cancellation or failure; a terminated download leaves early, without report or callback.
HRESULT CGalleryDownload::ThreadProc()
{
    if (m_delayStart)
        CGalleryThreadBase::Sleep(5);
    if (IsTerminated()) {
        m_result.store(TerminatedResult);
        return TerminatedResult;
    }
    bool report = true;
    // Cancelled before anything was fetched: the report is left out, but Complete still hears of
    // it.
    if (IsCancelledDownload()) {
        m_result.store(CancelledResult);
        report = false;
    } else if (m_result.load() != 0) {
        report = false;
    } else {
        if (!m_spec.metadataUrl.IsEmpty())
            HandleMetadata();
        SetProxyObserver(nullptr);
        PerformDownload();
        if (IsCancelledDownload() || IsTerminated() || m_result.load() != 0) {
            // A partly written file must not stay, because PerformDownload takes an existing
            // target for finished content.
            DeleteFiles();
            // Replaces the transfer's own code, even a success when the cancellation came after
            // the last byte.
            if (IsCancelledDownload())
                m_result.store(CancelledResult);
        }
        if (IsTerminated()) {
            m_result.store(TerminatedResult);
            return TerminatedResult;
        }
    }
    if (report)
        PostReport();
    // Done before Complete, so that a search by address no longer offers this download once its
    // end is announced.
    NoLongerACandidateForRedirection();
    if (!IsTerminated())
        Complete(int(m_result.load()));
    return m_result.load();
}

void CGalleryDownload::DeleteFiles()
{
    GalleryDownloadRemoveFile(m_target);
    std::lock_guard<std::mutex> lock(m_memberMutex);
    GalleryDownloadRemoveFile(m_metadataFile);
}

void CGalleryDownload::PostReport()
{
    if (m_spec.reportUrl.IsEmpty())
        return;
    // The report tells a server how the download went: only the server the
    // content came from hears it.
    if (!GalleryDownloadSameServer(m_spec.reportUrl, m_spec.contentUrl))
        return;
    // The report sends 2 for cancelled, 1 for success and 0 for failure.
    const uint32_t r = IsCancelledDownload() ? 2 : (m_result.load() == 0 ? 1 : 0);
    const uint64_t received = m_receivedBytes.load();
    // The byte count goes out in 32 bits, so 5,000,000,000 bytes are reported as 4,294,967,295
    // instead of wrapping.
    const uint32_t l = received > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(received);
    CGalleryInstallation::GalleryDownloadHttpPost(m_spec.reportUrl, r, l);
}

// A failure here does not fail the download: m_result stays untouched and only the metadata path
// is left empty. No observer is passed, so progress counts the content alone.
void CGalleryDownload::HandleMetadata()
{
    const COrvanFilePath file = CreateFilePath(m_spec.metadataUrl, true);
    CAtlArray<CAtlString> headers;
    GetHeaders(headers);
    const CAtlString address = SafeAddress(GalleryDownloadSpaces(m_spec.metadataUrl));
    HRESULT hr = E_FAIL;
    if (!file.IsEmptyPath() && !address.IsEmpty())
        hr = CGalleryInstallation::Download(address, file, nullptr, nullptr, nullptr, 0, headers);
    // Locked only after the transfer, so GetMetadataFile does not wait for the network.
    std::lock_guard<std::mutex> lock(m_memberMutex);
    if (hr != S_OK) {
        GalleryDownloadRemoveFile(file);
        m_metadataFile.Empty();
    } else {
        m_metadataFile = file;
    }
}

void CGalleryDownload::PerformDownload()
{
    // An existing target counts as success without a transfer, so no progress is sent and the
    // report names 0 bytes.
    if (m_target.FileExists()) {
        m_result.store(0);
        return;
    }
    CAtlArray<CAtlString> headers;
    GetHeaders(headers);
    const CAtlString address = SafeAddress(GalleryDownloadSpaces(m_spec.contentUrl));
    if (address.IsEmpty() || m_target.IsEmptyPath()) {
        m_result.store(E_FAIL);
        return;
    }
    m_result.store(CGalleryInstallation::Download(address, m_target, nullptr, this, nullptr, 0, headers));
}

// Called during the content transfer; a stop is answered with its result code in place of 0.
int CGalleryDownload::OnProgress(qint64 received, qint64 total, unsigned long, const char*)
{
    if (IsCancelledDownload())
        return int(CancelledResult);
    if (IsTerminated())
        return int(TerminatedResult);
    const uint64_t got = received > 0 ? uint64_t(received) : 0;
    // A size from the specifier takes precedence; otherwise the first positive total from the
    // transfer is kept.
    if (m_totalBytes == 0 && total > 0)
        m_totalBytes = uint64_t(total);
    // With no total there is no percentage, so only the byte count is kept.
    if (m_totalBytes == 0) {
        m_receivedBytes.store(got);
        return 0;
    }
    // 64-bit counts: a 32-bit product wraps after about 43 MB.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(got) * 100u / m_totalBytes;
    // Rounded down, so 999 of 1000 bytes is 99. More data than declared stays at 100: 1200 of 1000
    // bytes would give 120.
    const int percent = scaled > 100 ? 100 : int(scaled);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        Progress(percent);
    }
    // Details go out after more than 32,768 new bytes. The first test guards the unsigned
    // subtraction, which would wrap if the count ever went back.
    if (got > m_lastDetailBytes && got - m_lastDetailBytes > 0x8000) {
        DetailProgress(got, m_totalBytes);
        m_lastDetailBytes = got;
    }
    m_receivedBytes.store(got);
    return 0;
}

// The registry lock is held throughout the call, so EndWork on another thread cannot get past the
// queue and let the object go. The other lookups by number rely on the same rule.
HRESULT CGalleryDownload::Download(long id)
{
    CCriticalSection lock;
    const CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
    for (size_t i = 0; i < queue.GetCount(); ++i) {
        if (queue[i]->m_id == id)
            return queue[i]->Download();
    }
    return E_FAIL;
}

CAtlString CGalleryDownload::GetFileName(long id)
{
    if (id == -1)
        return CAtlString();
    CCriticalSection lock;
    const CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
    for (size_t i = 0; i < queue.GetCount(); ++i) {
        if (queue[i]->m_id == id)
            return queue[i]->GetFileName();
    }
    return CAtlString();
}

CAtlString CGalleryDownload::GetUrl(long id)
{
    if (id == -1)
        return CAtlString();
    CCriticalSection lock;
    const CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
    for (size_t i = 0; i < queue.GetCount(); ++i) {
        if (queue[i]->m_id == id)
            return queue[i]->m_spec.contentUrl;
    }
    return CAtlString();
}

// Adds to out without emptying it. The address must equal the stored one, which has been through
// SafeAddress. The pointers stay good only while the caller holds the registry lock.
void CGalleryDownload::GetExistingDownloads(
    const CAtlString& address, const CGalleryDownload* exclude, CAtlArray<CGalleryDownload*>& out)
{
    if (address.IsEmpty())
        return;
    CCriticalSection lock;
    const CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
    for (size_t i = 0; i < queue.GetCount(); ++i) {
        CGalleryDownload* download = queue[i];
        if (download != exclude && download->m_spec.contentUrl == address && !download->IsCancelledDownload()
            && download->IsCandidate())
            out.Add(download);
    }
}

long CGalleryDownload::FindDownloadInProgress(const CAtlString& address, const CGalleryDownload* exclude)
{
    CAtlArray<CGalleryDownload*> found;
    // Held from before the search until the number is read, so the download found cannot go in
    // between.
    CCriticalSection lock;
    GetExistingDownloads(address, exclude, found);
    return found.IsEmpty() ? -1 : found[0]->m_id;
}

bool CGalleryDownload::IsDownloadInProgress(const CAtlString& address)
{
    return FindDownloadInProgress(address, nullptr) != -1;
}

bool CGalleryDownload::IsDownloadInProgress(long id)
{
    if (id == -1)
        return false;
    CCriticalSection lock;
    const CAtlArray<CGalleryDownload*>& queue = GalleryDownloadRegistry().queue;
    for (size_t i = 0; i < queue.GetCount(); ++i) {
        if (queue[i]->m_id == id)
            return !queue[i]->IsCancelledDownload() && queue[i]->IsCandidate();
    }
    return false;
}

bool CGalleryDownload::IsDownloadCompleted(long id)
{
    if (id == -1)
        return false;
    CCriticalSection lock;
    return GalleryDownloadRegistry().completed.count(id) != 0;
}

ANNOTATION_ID CGalleryDownload::GetAnnotation(long id)
{
    CCriticalSection lock;
    const std::map<long, ANNOTATION_ID>& completed = GalleryDownloadRegistry().completed;
    const auto found = completed.find(id);
    return found == completed.end() ? NoAnnotation : found->second;
}

bool CGalleryDownload::GetCancelledDownloadSpec(long id, MarketplaceDownloadSpecifier& out)
{
    CCriticalSection lock;
    const std::map<long, MarketplaceDownloadSpecifier>& cancelled = GalleryDownloadRegistry().cancelled;
    const auto found = cancelled.find(id);
    if (found == cancelled.end())
        return false;
    out = found->second;
    return true;
}

bool CGalleryDownload::Cancel(long id)
{
    CCriticalSection lock;
    GalleryDownloadRegistryData& registry = GalleryDownloadRegistry();
    for (size_t i = 0; i < registry.queue.GetCount(); ++i) {
        if (registry.queue[i]->m_id == id) {
            registry.queue[i]->Cancel();
            // A copy of the specifier is kept, so GetCancelledDownloadSpec can still give it after
            // the download has gone.
            registry.cancelled[id] = registry.queue[i]->m_spec;
            return true;
        }
    }
    return false;
}

void CGalleryDownload::GetAllDownloads(CAtlArray<CGalleryDownload*>& out)
{
    CCriticalSection lock;
    out.Copy(GalleryDownloadRegistry().queue);
}

void CGalleryDownload::CleanUp()
{
    GalleryDownloadRegistryData& registry = GalleryDownloadRegistry();
    {
        CCriticalSection lock;
        // All are told to stop before the first is waited for, so they wind down together and not
        // one after another.
        for (size_t i = 0; i < registry.queue.GetCount(); ++i)
            registry.queue[i]->Terminate();
    }
    for (;;) {
        CGalleryDownload* first = nullptr;
        {
            // Taken out here, so that two clean-ups never destroy one download.
            CCriticalSection lock;
            if (registry.queue.IsEmpty())
                break;
            first = registry.queue[0];
            registry.queue.RemoveAt(0);
        }
        // Waits without the registry lock, which the worker needs in
        // NoLongerACandidateForRedirection; holding it here would block both for good.
        first->Join();
        delete first;
    }
    COrvanDirectoryPath folder;
    {
        CCriticalSection lock;
        folder = registry.folder;
        // Forgotten before its files are removed, so the next download creates the folder again.
        registry.folder.Empty();
    }
    if (!folder.IsEmptyPath())
        CDirectoryManipulator::RemoveAllFilesAndSubDirectories(folder);
}
