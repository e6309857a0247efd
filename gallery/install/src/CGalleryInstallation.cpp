/*
 * Gets the category list of an installation source, matches it with what the destination gallery
 * has installed, and holds the result for the jobs that open and run an installation. Open needs
 * the destination's manifest first, then finds the list through Download, keeps a copy in the
 * uninstall folder and ends in Reopen, which builds the categories through ReadCategories. Files
 * come through a chain of Download overloads: a URL source is fetched into the work folder, a
 * folder source is read in place. List, manifest and work folder belong to one engine until
 * Finalize; the login data is shared by the process.
 */
#include "CGalleryInstallation.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryInstallationItem.h"
#include "CGalleryInstallation_OpenInBackgroundThread.h"
#include "CGalleryInstallation_RunInBackgroundThread.h"
#include "CGalleryInstalledManifestMap.h"
#include "CGalleryManifest.h"
#include "CGalleryManifestCollection.h"
#include "CStreamFactory.h"
#include "GalleryScratchFolder.h"
#include "ORVANSax.h"
#include "ORVANSaxContentHandler.h"
#include "QtGalleryDownload.h"
#include "QtGalleryDownloadHttpPost.h"
#include "TiXmlHelper.h"

#include <boost/make_shared.hpp>
#include <cwchar>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <tinyxml.h>

// One name serves at the source, in the work folder and for the copy kept in the uninstall folder.
const wchar_t* const CGalleryInstallation::GalleryCategoriesXml = L"gallery_categories.xml";

namespace {

const wchar_t* const DataFolderName = L"Gallery Data Files";
const wchar_t* const DownloadBase = L"http://orvan.example/software/KVT";

// One record for the whole process, read and written under its lock. The strings come from
// CGallery::AllocateString and go back through CGallery::FreeString; null means that nothing is
// set.
struct AuthenticationSettings {
    std::mutex lock;
    bool prompt = false;
    wchar_t* user = nullptr;
    wchar_t* password = nullptr;
};

// A fetched file and the transport's resume files beside it: the work
// folder is fresh per engine, so nothing there is ever resumed.
void DeleteFetchedFile(const COrvanFilePath& path)
{
    CFileManipulator::DeleteFile(path);
    CFileManipulator::DeleteFile(COrvanFilePath(path.GetFilePathString() + L".st"));
    CFileManipulator::DeleteFile(COrvanFilePath(path.GetFilePathString() + L".part"));
}

// Copies through a new file beside the target that replaces it only once
// every byte is written: a copy that fails half way (full disk, size limit)
// leaves the old file whole.
bool CopyFileCommitted(const COrvanFilePath& from, const COrvanFilePath& to)
{
    CComPtr<IStream> in = CStreamFactory::CreateReadableStreamOnFile(from);
    CComPtr<IStream> out = CStreamFactory::CreateWritableFileStream(to);
    if (!in || !out)
        return false;
    // A file of 150000 bytes read in full blocks takes reads of 65536, 65536 and 18928 bytes, then
    // a fourth that yields 0 and ends the loop.
    unsigned char buffer[64 * 1024];
    for (;;) {
        unsigned int read = 0;
        if (FAILED(in->Read(buffer, sizeof buffer, &read)))
            return false;
        if (read == 0)
            break;
        unsigned int written = 0;
        // A short write is a failure even with S_OK. Returning here skips Commit, so the target
        // keeps its old content.
        if (out->Write(buffer, read, &written) != S_OK || written != read)
            return false;
    }
    return out->Commit(0) == S_OK;
}

// Calls found(identifier, href) for every item an uninstall copy of the
// destination claims that the destination lacks; false for a copy that no
// longer reads, with an empty href.
template <typename Found>
void ForEachMissingItem(
    CGalleryManifest& destination, const CGalleryInstalledManifestMap& installed, Found found)
{
    // GetNext moves pos on before the body works on the entry, so a continue goes to the next
    // entry and cannot repeat this one.
    for (POSITION pos = installed.GetMap().GetStartPosition(); pos;) {
        const auto* pair = installed.GetMap().GetNext(pos);
        CGalleryManifest* copy = nullptr;
        if (FAILED(CGalleryManifest::CreateInstance(&copy)))
            continue;
        CAtlArray<CAtlString> missing;
        if (copy->Open(pair->m_value.GetFilePath().GetString(), nullptr, false) != S_OK)
            found(pair->m_key, CAtlString());
        else if (destination.GetMissingHrefs(copy, missing) != S_OK) {
            // Neither S_OK nor a single href means that the comparison gave no answer; it is
            // reported like a copy that does not read.
            if (missing.IsEmpty())
                found(pair->m_key, CAtlString());
            for (size_t i = 0; i < missing.GetCount(); ++i)
                found(pair->m_key, missing[i]);
        }
        copy->Dispose();
        CGalleryManifest::DeleteInstance(&copy);
    }
}

// The installed collection's items are all in the destination's manifest
// and on disc, as ForEachMissingItem sees it: a copy that does not read is
// not whole either.
bool IsWhole(CGalleryManifest* destination, const CGalleryInstalledManifest& summary)
{
    // With no manifest to compare with, or no object to read the copy into, the answer is true:
    // only an actual finding marks a collection as not whole.
    if (!destination)
        return true;
    CGalleryManifest* copy = nullptr;
    if (FAILED(CGalleryManifest::CreateInstance(&copy)))
        return true;
    CAtlArray<CAtlString> missing;
    const bool whole = copy->Open(summary.GetFilePath().GetString(), nullptr, false) == S_OK
        && destination->GetMissingHrefs(copy, missing) == S_OK;
    copy->Dispose();
    CGalleryManifest::DeleteInstance(&copy);
    return whole;
}

// Notes the document's first element; the whole document is still read, so
// that a cut one fails.
class FirstElement : public ORVANSaxContentHandler {
public:
    int32_t startElement(const ORVANSaxString&, const ORVANSaxString&, const ORVANSaxString& qualifiedName,
        const ORVANSaxAttributes&, const ORVANSaxString&, unsigned long, unsigned long) override
    {
        if (!m_seen) {
            m_seen = true;
            // The prefix is cut at the last colon: in "ims:manifest" it is at index 3, so Mid(4)
            // leaves "manifest". A name without a colon is taken as it is.
            const CAtlStringA name = qualifiedName.text();
            const int colon = name.ReverseFind(':');
            m_name = colon >= 0 ? name.Mid(colon + 1) : name;
        }
        return 0;
    }
    bool IsManifest() const { return m_seen && m_name == "manifest"; }

private:
    bool m_seen = false;
    CAtlStringA m_name;
};

// The manifest reader passes over text without elements and reads it as an
// empty gallery: a gallery's file must be a whole "manifest" document.
bool ReadsAsManifest(const COrvanFilePath& file)
{
    FirstElement first;
    return ORVANSax::ReadXmlFile(file, &first) == S_OK && first.IsManifest();
}

// Whether two category lists name two different galleries: the kept list
// of one is never replaced by another's.
bool NameOtherGalleries(const COrvanFilePath& kept, const COrvanFilePath& fetched)
{
    // True only when both lists name a gallery and the names differ. A kept list that is missing
    // or names none gives false, which lets Open replace it.
    CAtlString keptGallery;
    CAtlString fetchedGallery;
    return kept.FileExists() && CGalleryInstallation::GetCategoriesGallery(kept, keptGallery)
        && CGalleryInstallation::GetCategoriesGallery(fetched, fetchedGallery)
        && keptGallery != fetchedGallery;
}

// C++ makes the first-use set-up of the static thread-safe, but not later access to its fields:
// callers take the lock before they touch them.
AuthenticationSettings& Authentication()
{
    static AuthenticationSettings settings;
    return settings;
}

} // namespace

// The pointer must be null on entry, so that a live engine is not overwritten, and it is set only
// once Initialize has succeeded. On failure Finalize runs before delete to undo what Initialize
// had already made.
HRESULT CGalleryInstallation::CreateInstance(CGalleryInstallation** out)
{
    if (!out || *out)
        return E_INVALIDARG;
    CGalleryInstallation* engine = new (std::nothrow) CGalleryInstallation();
    if (!engine)
        return E_OUTOFMEMORY;
    const HRESULT hr = engine->Initialize();
    if (FAILED(hr)) {
        engine->Finalize();
        delete engine;
        return hr;
    }
    *out = engine;
    return S_OK;
}

// Finalizes in either case but frees only memory that CGallery does not manage. The caller's
// pointer becomes null both ways, so a second call does nothing.
void CGalleryInstallation::DeleteInstance(CGalleryInstallation** p)
{
    if (!p || !*p)
        return;
    (*p)->Finalize();
    if (!CGallery::IsManagedMemory(*p))
        delete *p;
    *p = nullptr;
}

HRESULT CGalleryInstallation::Initialize()
{
    m_cancelled.store(false);
    m_metaObserver.SetCancelFlag(&m_cancelled);
    m_downloadOnly = false;
    m_repair = false;
    m_sequencing = eGalleryInstallationSequencingInterleaved;
    const COrvanDirectoryPath temp = COrvanDirectoryPath::GetTempDirectoryPath();
    if (temp.IsEmptyPath())
        return E_FAIL;
    // The folder is named after this process. A run killed mid-download left
    // its folder with the ".part" and ".st" files of the cut downloads, which
    // no later engine resumes: every new engine removes such folders of
    // ended processes, not only the first of a process.
    GalleryScratchFolder::RemoveLeftovers(temp.GetDirectoryPathStringA_UTF8().GetString(), "gallery");
    GalleryScratchFolder work("gallery");
    if (!work.IsValid())
        return E_FAIL;
    // The two paths start equal but have different jobs: m_workFolder is where fetched files land
    // and may later be the caller's folder, m_ownWorkFolder is the one the engine may delete.
    m_workFolder = work.Release();
    m_ownWorkFolder = m_workFolder;
    return S_OK;
}

void CGalleryInstallation::DeleteCategories()
{
    for (size_t i = 0; i < m_categories.GetCount(); ++i)
        CGalleryInstallationItem::DeleteInstance(&m_categories[i]);
    m_categories.RemoveAll();
}

void CGalleryInstallation::Finalize()
{
    DeleteCategories();
    RemoveOwnWorkFolder();
    if (m_manifest) {
        m_manifest->Dispose();
        CGalleryManifest::DeleteInstance(&m_manifest);
    }
}

void CGalleryInstallation::RemoveOwnWorkFolder()
{
    // Fetched copies are deleted after use, but a cut or cancelled download
    // leaves its resume files, which no later engine picks up: the folder is
    // ours alone, so it goes whole. A download folder the caller named never
    // does.
    if (!m_ownWorkFolder.IsEmptyPath())
        CDirectoryManipulator::RemoveDirectoryAndContents(m_ownWorkFolder);
    m_ownWorkFolder = COrvanDirectoryPath();
}

CGalleryInstallationItem* CGalleryInstallation::GetAt(size_t index) const
{
    return index < m_categories.GetCount() ? m_categories[index] : nullptr;
}

// The match is exact and case-sensitive; of several items with the same identifier the first wins.
CGalleryInstallationItem* CGalleryInstallation::GetByIdentifier(const wchar_t* identifier) const
{
    if (!identifier)
        return nullptr;
    for (size_t i = 0; i < m_categories.GetCount(); ++i)
        if (m_categories[i] && wcscmp(m_categories[i]->GetIdentifier().GetString(), identifier) == 0)
            return m_categories[i];
    return nullptr;
}

void CGalleryInstallation::SetDownloadOnly(const COrvanDirectoryPath& folder)
{
    RemoveOwnWorkFolder();
    m_downloadOnly = true;
    m_workFolder = folder;
}

void CGalleryInstallation::ClearDownloadOnly(const CAtlString& base)
{
    m_downloadOnly = false;
    m_base = base;
}

void CGalleryInstallation::NotifyObserver(eGalleryInstallationProgress kind,
    CGalleryInstallationItem* category, const wchar_t* name, int stepPercent, int overallPercent)
{
    m_metaObserver.InstallationProgress(kind, category, name, stepPercent, overallPercent);
}

// Rebuilds the categories from m_categoriesFile and asks the manifest afresh for the installed
// collections, so it can be called again after Open.
HRESULT CGalleryInstallation::Reopen()
{
    // Reported before anything can fail, as the observers expect.
    NotifyObserver(eGalleryInstallationProgressReading, nullptr, GalleryCategoriesXml, 0, 0);
    auto installed = boost::make_shared<CGalleryInstalledManifestMap>();
    if (m_manifest)
        m_manifest->GetInstalledManifests(*installed);
    // Whether an installed collection is whole is asked only for those the
    // source lists: reading every other uninstall copy in full, and looking
    // for each of its items, would cost as much as the installation itself.
    // The lookups all come during the reading below, before anything changes.
    auto whole = boost::make_shared<std::map<std::wstring, bool>>();
    CGalleryManifest* manifest = m_manifest;
    // The lookup shares ownership of the two maps but holds the manifest as a plain pointer, so it
    // must not be used once Finalize has deleted the manifest.
    return ReadCategories(
        [installed, whole, manifest](const CAtlString& id, CGalleryInstallationItem::Installed& out) {
            const CGalleryInstalledManifest* summary = (*installed)[id];
            if (!summary)
                return false;
            const auto known = whole->find(id.GetString());
            out.whole = known != whole->end()
                ? known->second
                : whole->emplace(id.GetString(), IsWhole(manifest, *summary)).first->second;
            out.filePath = COrvanFilePath(summary->GetFilePath());
            out.version = summary->GetVersion();
            CGalleryInstallationItemFile::CopyMap(summary->GetStringVersions(), out.stringVersions);
            return true;
        });
}

// Clears an earlier cancel and frees the old items before the file is looked at. A failure
// therefore leaves an empty or partly filled list, not the former one, and item pointers from
// GetAt or GetByIdentifier do not survive the call.
HRESULT CGalleryInstallation::ReadCategories(const CGalleryInstallationItem::InstalledLookup& installed)
{
    m_cancelled.store(false);
    DeleteCategories();

    // Outside input: a file far beyond any real category list is not read.
    const uint32_t size = m_categoriesFile.GetFileSize();
    // A size of 0xFFFFFFFF skips this test and leaves the verdict to the parser, whose error code
    // the caller then gets.
    if (size != 0xFFFFFFFFu && size > MaxCategoriesFileSize)
        return E_FAIL;
    auto document = boost::make_shared<TiXmlDocument>();
    HRESULT hr = TiXmlHelper::InitializeTiXmlDocumentFromFile(document, m_categoriesFile);
    if (FAILED(hr))
        return hr;
    const TiXmlElement* root = document->RootElement();
    const TiXmlElement* categories = root ? root->FirstChildElement("categories") : nullptr;
    if (!categories)
        return E_FAIL;
    for (const TiXmlElement* node = categories->FirstChildElement(); node;
         node = node->NextSiblingElement()) {
        CGalleryInstallationItem* category = nullptr;
        if (FAILED(hr = CGalleryInstallationItem::CreateInstance(&category)))
            return hr;
        // Added before Load, so that the list already owns the item and DeleteCategories frees it
        // when Load fails.
        m_categories.Add(category);
        if (FAILED(hr = category->Load(node, installed)))
            return hr;
    }
    const TiXmlElement* mandatory = root->FirstChildElement("mandatory");
    const TiXmlElement* removals = mandatory ? mandatory->FirstChildElement("removals") : nullptr;
    for (const TiXmlElement* node = removals ? removals->FirstChildElement() : nullptr; node;
         node = node->NextSiblingElement()) {
        const char* id = node->Attribute("id");
        m_removals.Add(id ? CGallery::ConvertUTF8(id) : CAtlString());
    }
    NotifyObserver(eGalleryInstallationProgressReading, nullptr, GalleryCategoriesXml, 100, 0);
    return S_OK;
}

HRESULT CGalleryInstallation::ReadCategoriesFile(
    const COrvanFilePath& path, const CGalleryInstallationItem::InstalledLookup& installed)
{
    m_categoriesFile = path;
    NotifyObserver(eGalleryInstallationProgressReading, nullptr, GalleryCategoriesXml, 0, 0);
    return ReadCategories(installed);
}

// The manifest is opened first because it names the uninstall folder where the list is kept. The
// list then comes from there or from the source, and Reopen builds the categories. An engine opens
// once: m_manifest stays set until Finalize, so a second call fails, even after a first one that
// failed later on.
HRESULT CGalleryInstallation::Open(
    const COrvanDirectoryPath& destination, const CAtlString& source, bool forceDownload)
{
    if (m_manifest)
        return E_FAIL;
    HRESULT hr = CGalleryManifest::CreateInstance(&m_manifest);
    if (FAILED(hr))
        return hr;
    const CAtlString manifestPath = destination.CreateFilePath(CGallery::ImsManifestXml).GetFilePathString();
    hr = m_manifest->Open(manifestPath.GetString(), nullptr, false);
    if (FAILED(hr))
        return hr;

    m_base = source;
    const COrvanDirectoryPath uninstall = m_manifest->GetUninstallDirectoryPath();
    m_categoriesFile = uninstall.CreateFilePath(GalleryCategoriesXml);
    if (forceDownload || !m_categoriesFile.FileExists()) {
        CAtlArray<CAtlString> spare;
        COrvanFilePath fetchedPath;
        bool fetched = false;
        hr = Download(GalleryCategoriesXml, fetchedPath, fetched, nullptr, 0, spare);
        // Outside input: a file far beyond any real category list is a
        // failed download, and is neither kept nor read.
        if (SUCCEEDED(hr) && fetched) {
            const uint32_t size = fetchedPath.GetFileSize();
            // Here 0xFFFFFFFF does count as a failure. Setting E_FAIL sends the case down the same
            // branch as a failed transfer. A folder source has fetched false and skips this block;
            // ReadCategories applies the limit to its list.
            if (size == 0xFFFFFFFFu || size > MaxCategoriesFileSize) {
                DeleteFetchedFile(fetchedPath);
                hr = E_FAIL;
                fetched = false;
            }
        }
        if (SUCCEEDED(hr)) {
            CDirectoryManipulator::CreateDirectory(uninstall);
            // Stays true when both paths are the same file, as when the source is the uninstall
            // folder itself: nothing is copied then.
            bool copied = true;
            // Another set's list stays: that set's uninstall reads it.
            if (CGallery::StandardizePath(fetchedPath) != CGallery::StandardizePath(m_categoriesFile))
                copied = !NameOtherGalleries(m_categoriesFile, fetchedPath)
                    && CopyFileCommitted(fetchedPath, m_categoriesFile);
            // A failed copy keeps the old one on disk, but the fetched list
            // is the current one and is read in its place.
            if (!copied || !m_categoriesFile.FileExists())
                m_categoriesFile = fetchedPath;
            else if (fetched)
                DeleteFetchedFile(fetchedPath);
        } else {
            // Only a URL source leaves pieces to clear away. With a folder source fetchedPath is
            // the source's own file, and in download-only mode the folder is the caller's, so
            // neither is touched.
            if (IsBaseUrl(m_base) && !m_downloadOnly && !fetchedPath.IsEmptyPath())
                DeleteFetchedFile(fetchedPath);
            // With an older list on disc the failure is not passed on and that list is read; hr is
            // returned only when there is none.
            if (!m_categoriesFile.FileExists())
                return hr;
        }
    }
    return Reopen();
}

// S_OK means nothing is missing, S_FALSE that something is, and a failure code that the manifest
// could not be read. SUCCEEDED is true for the first two, so callers must compare the exact code.
HRESULT CGalleryInstallation::GetMissingItems(
    const COrvanDirectoryPath& destination, CAtlArray<CAtlString>& missing)
{
    missing.RemoveAll();
    CGalleryManifest* manifest = nullptr;
    HRESULT hr = CGalleryManifest::CreateInstance(&manifest);
    if (FAILED(hr))
        return hr;
    const COrvanFilePath file = destination.CreateFilePath(CGallery::ImsManifestXml);
    const CAtlString path = file.GetFilePathString();
    // A file that exists must first pass as a whole manifest, otherwise a foreign document would
    // open as an empty gallery with nothing missing. An absent file is left to Open to judge.
    hr = file.FileExists() && !ReadsAsManifest(file) ? E_FAIL
                                                     : manifest->Open(path.GetString(), nullptr, false);
    if (SUCCEEDED(hr)) {
        CGalleryInstalledManifestMap installed;
        manifest->GetInstalledManifests(installed);
        ForEachMissingItem(*manifest, installed, [&](const CAtlString& id, const CAtlString& href) {
            missing.Add(id + L": " + (href.IsEmpty() ? CAtlString(L"(its record does not read)") : href));
        });
        hr = missing.IsEmpty() ? S_OK : S_FALSE;
    }
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return hr;
}

// A non-empty "id" on "categories" wins; otherwise the domain of the first category's "id" is
// taken. The gallery is emptied first and stays empty on failure. The reason is written only on
// failure, and why may be null.
bool CGalleryInstallation::GetCategoriesGallery(
    const COrvanFilePath& file, CAtlString& gallery, CAtlString* why)
{
    const auto fail = [why](const wchar_t* reason) {
        if (why)
            *why = reason;
        return false;
    };
    gallery.Empty();
    // Outside input: no list beyond this size is read.
    const uint32_t size = file.GetFileSize();
    if (size != 0xFFFFFFFFu && size > MaxCategoriesFileSize)
        return fail(L"is too large for a category list");
    auto document = boost::make_shared<TiXmlDocument>();
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, file)))
        return fail(L"does not parse");
    const TiXmlElement* root = document->RootElement();
    const TiXmlElement* categories = root ? root->FirstChildElement("categories") : nullptr;
    if (!categories)
        return fail(L"has no \"categories\" element");
    const char* id = categories->Attribute("id");
    if (id && *id) {
        gallery = CAtlString(id);
        return true;
    }
    const TiXmlElement* category = categories->FirstChildElement("category");
    const char* categoryId = category ? category->Attribute("id") : nullptr;
    if (!categoryId)
        return fail(L"names no gallery: no \"id\" on \"categories\" or its first \"category\"");
    if (FAILED(CGalleryExtensionInfo::GetDomainFromIdentifier(CAtlString(categoryId).GetString(), gallery))) {
        gallery.Empty();
        return fail(L"names no gallery: the first category's \"id\" is not an address");
    }
    return true;
}

// Works on the text alone, with a backslash counted as a slash. "a/../b" splits into "a", ".." and
// "b" and is refused; "a/..b" passes, since only a whole segment of two dots counts. An empty name
// and a leading slash are refused too.
bool CGalleryInstallation::IsSafeRelativeName(const CAtlString& name)
{
    if (name.IsEmpty())
        return false;
    CAtlString path = name;
    path.Replace(L'\\', L'/');
    if (path[0] == L'/')
        return false;
    int start = 0;
    while (start <= path.GetLength()) {
        int end = path.Find(L'/', start);
        if (end < 0)
            end = path.GetLength();
        if (path.Mid(start, end - start) == L"..")
            return false;
        start = end + 1;
    }
    return true;
}

// The 100 percent report follows a failed transfer too, so only the returned code tells how it
// went.
HRESULT CGalleryInstallation::Download(const CAtlString& url, const COrvanFilePath& localPath,
    const wchar_t* name, CGalleryInstallationMetaObserver* observer, CGalleryInstallationItem* category,
    int overallPercent, CAtlArray<CAtlString>&, long long maxBytes)
{
    if (observer)
        observer->InstallationProgress(
            eGalleryInstallationProgressDownloading, category, name, 0, overallPercent);
    const HRESULT hr = QtGalleryDownload(url, localPath.GetFilePathString(), observer, maxBytes);
    if (observer)
        observer->InstallationProgress(
            eGalleryInstallationProgressDownloading, category, name, 100, overallPercent);
    return hr;
}

// Gives the local path of one file of the source. From a URL the file is fetched into folder, and
// fetched tells the caller that the copy is its own to delete. From a folder nothing is copied:
// localPath points into the source and fetched stays false, so the file must be left alone.
HRESULT CGalleryInstallation::Download(const wchar_t* base, const wchar_t* fileName, const wchar_t* folder,
    COrvanFilePath& localPath, bool& fetched, CGalleryInstallationMetaObserver* observer,
    CGalleryInstallationItem* category, int overallPercent, CAtlArray<CAtlString>& spare)
{
    fetched = false;
    if (!base || !fileName || !folder)
        return E_INVALIDARG;
    // The name comes from a server or a disc: it must stay under the folder.
    if (!IsSafeRelativeName(fileName))
        return E_INVALIDARG;
    CAtlString relative(fileName);
    relative.Replace(L'\\', L'/');
    if (IsBaseUrl(base)) {
        const COrvanDirectoryPath target(folder);
        localPath = target.CreateFilePath(relative);
        // The name test saw only the text; this one checks the joined path and must pass before
        // anything is written there.
        if (!target.ContainsRealPath(localPath))
            return E_INVALIDARG;
        CAtlString url(base);
        url += L"/";
        url += CGallery::EncodeFileURI(fileName, L"", L'%');
        const HRESULT hr = Download(url, localPath, fileName, observer, category, overallPercent, spare);
        // False after a failed transfer although pieces may lie beside localPath, which is why
        // Open's failure branch clears them by path and not by this flag.
        fetched = SUCCEEDED(hr);
        return hr;
    }
    const COrvanDirectoryPath source(base);
    localPath = source.CreateFilePath(relative);
    if (!source.ContainsRealPath(localPath))
        return E_INVALIDARG;
    // S_OK says that the path is acceptable, not that the file exists; a missing one shows up when
    // the caller reads it.
    return S_OK;
}

// The engine's own form: m_base is the source, m_workFolder the target, and m_metaObserver brings
// the engine's cancel flag to the transfer.
HRESULT CGalleryInstallation::Download(const wchar_t* fileName, COrvanFilePath& localPath, bool& fetched,
    CGalleryInstallationItem* category, int overallPercent, CAtlArray<CAtlString>& spare)
{
    const CAtlString folder = m_workFolder.GetDirectoryPathString();
    return Download(m_base.GetString(), fileName, folder.GetString(), localPath, fetched, &m_metaObserver,
        category, overallPercent, spare);
}

HRESULT CGalleryInstallation::Download(const wchar_t* base, const wchar_t* fileName, const wchar_t* folder,
    COrvanFilePath& localPath, bool& fetched, IGalleryInstallationObserver* observer,
    CGalleryInstallationItem* category, int overallPercent, CAtlArray<CAtlString>& spare)
{
    CGalleryInstallationMetaObserver meta(observer);
    return Download(base, fileName, folder, localPath, fetched, &meta, category, overallPercent, spare);
}

HRESULT CGalleryInstallation::GalleryDownloadHttpPost(const CAtlString& url, uint32_t r, uint32_t l)
{
    return QtGalleryDownloadHttpPost(url, r, l);
}

// Below ten units one decimal is shown, from ten on whole units rounded down: 1536 gives "1.5 KB",
// while 20000 gives 20000 >> 10, so "19 KB". Gigabytes keep the decimal at any size. The shifted
// values stay below 1024 and fit an int.
CAtlString CGalleryInstallation::GetSizeString(uint64_t n)
{
    CAtlString text;
    if (n < 1024)
        text.Format(L"%d bytes", int(n));
    else if (n < 10240)
        text.Format(L"%0.1lf KB", double(n) / 1024.0);
    else if (n < 1048576)
        text.Format(L"%d KB", int(n >> 10));
    else if (n < 10485760)
        text.Format(L"%0.1lf MB", double(n) / 1048576.0);
    else if (n < 1073741824)
        text.Format(L"%d MB", int(n >> 20));
    else
        text.Format(L"%0.1f GB", double(n) / 1073741824.0);
    return text;
}

void CGalleryInstallation::SetPromptForDownloadAuthenticationInformation(bool prompt)
{
    std::lock_guard<std::mutex> guard(Authentication().lock);
    Authentication().prompt = prompt;
}

bool CGalleryInstallation::GetPromptForDownloadAuthenticationInformation()
{
    std::lock_guard<std::mutex> guard(Authentication().lock);
    return Authentication().prompt;
}

HRESULT CGalleryInstallation::SetDownloadAuthenticationInformation(
    const wchar_t* user, const wchar_t* password)
{
    wchar_t* newUser = nullptr;
    wchar_t* newPassword = nullptr;
    HRESULT hr = CGallery::AllocateString(user, &newUser);
    if (SUCCEEDED(hr))
        hr = CGallery::AllocateString(password, &newPassword);
    if (FAILED(hr)) {
        CGallery::FreeString(&newUser);
        CGallery::FreeString(&newPassword);
        return hr;
    }
    // Both copies exist before the lock is taken, so a failed allocation leaves the old pair in
    // force and no reader sees a new user with an old password.
    std::lock_guard<std::mutex> guard(Authentication().lock);
    CGallery::FreeString(&Authentication().user);
    CGallery::FreeString(&Authentication().password);
    Authentication().user = newUser;
    Authentication().password = newPassword;
    return S_OK;
}

void CGalleryInstallation::ClearDownloadAuthenticationInformation()
{
    std::lock_guard<std::mutex> guard(Authentication().lock);
    CGallery::FreeString(&Authentication().user);
    CGallery::FreeString(&Authentication().password);
}

// Copies are made under the lock because another thread's set or clear frees the stored strings.
// An unset value comes back as an empty string.
void CGalleryInstallation::GetDownloadAuthenticationInformation(CAtlString& user, CAtlString& password)
{
    std::lock_guard<std::mutex> guard(Authentication().lock);
    user = Authentication().user ? CAtlString(Authentication().user) : CAtlString();
    password = Authentication().password ? CAtlString(Authentication().password) : CAtlString();
}

// The job is handed this engine, not a copy, so the engine must stay alive until the job has
// ended.
HRESULT CGalleryInstallation::CreateOpenInBackgroundThread(const COrvanDirectoryPath& destination,
    const CAtlString& source, bool forceDownload, CQtGalleryThreadBase** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow)
        CGalleryInstallation_OpenInBackgroundThread(this, destination, source, forceDownload);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CGalleryInstallation::CreateRunInBackgroundThread(CQtGalleryThreadBase** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) CGalleryInstallation_RunInBackgroundThread(this);
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool CGalleryInstallation::IsBaseUrl(const wchar_t* text)
{
    if (!text)
        return true;
    static const wchar_t* const schemeChars
        = L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-.";
    const size_t scheme = wcsspn(text, schemeChars);
    return wcsncmp(text + scheme, L"://", 3) == 0;
}

CAtlString CGalleryInstallation::GetDefaultDownloadBase()
{
    return CAtlString(DownloadBase);
}

// Kind 3 gives the bare folder name, 2 the download address, and 1 the data folder under the
// application, whether or not it holds a list. Any other kind takes that folder only if the list
// is in it, else the download address.
CAtlString CGalleryInstallation::GetDefaultBase(int kind)
{
    if (kind == 3)
        return CAtlString(DataFolderName);
    if (kind == 2)
        return GetDefaultDownloadBase();
    COrvanDirectoryPath folder = CGallery::GetApplicationDirectoryPath();
    folder.AddDirectoryToPath(DataFolderName);
    if (kind == 1 || folder.CreateFilePath(GalleryCategoriesXml).FileExists())
        return folder.GetDirectoryPathString();
    return GetDefaultDownloadBase();
}

// Compares by character code, not by numeric value. Null counts as an empty version, which sorts
// before any other.
int CGalleryInstallation::CompareVersions(const wchar_t* a, const wchar_t* b)
{
    return wcscmp(a ? a : L"", b ? b : L"");
}

// Goes from the identifier's domain to the team-content extension of that name, then to the loaded
// team manifest with the extension's path. If any step finds nothing, the answer is the My Content
// manifest.
CGalleryManifest* CGalleryInstallation::GetDefaultInstallationManifest(const wchar_t* identifier)
{
    CAtlString domain;
    if (identifier && *identifier
        && SUCCEEDED(CGalleryExtensionInfo::GetDomainFromIdentifier(identifier, domain))
        && !domain.IsEmpty()) {
        CAtlArray<CGalleryExtensionInfo> extensions;
        CGalleryExtensionInfo::GetExtensions(CGalleryExtensionInfo::TeamContentExtensionType, extensions);
        const int index = CGalleryExtensionInfo::IndexOf(extensions, domain);
        if (index >= 0) {
            // Brought into standard form because it is compared with GetXmlPath character by
            // character.
            const CAtlString wanted
                = CGallery::StandardizePath(COrvanFilePath(extensions[size_t(index)].m_manifestPath), true);
            if (CGalleryManifestCollection* team = CGallery::GetTeamContentManifests()) {
                for (unsigned long i = 0; i < team->GetCount(); ++i) {
                    CGalleryManifest* manifest = team->GetAt(i);
                    if (manifest && manifest->GetXmlPath() && wanted == manifest->GetXmlPath())
                        return manifest;
                }
            }
        }
    }
    return CGallery::GetMyContentManifest();
}
