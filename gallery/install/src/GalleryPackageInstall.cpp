/*
 * Opens a collection archive in place when it can and otherwise falls back to the usual opening.
 * Open tries OpenInPlace, which maps the path of each file entry to its index in m_files, extracts
 * only the manifest into a scratch folder and reads the collection from there. SourceFor then
 * hands out a Source whose Write comes back to GalleryPackageInstall::Write, which looks the path
 * up in m_files and extracts that entry from the still open archive. Open therefore has to come
 * first, and the object must outlive its sources, which hold a reference to it.
 */
#include "GalleryPackageInstall.h"

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CZipException.h"
#include "CZipFileHeader.h"
#include "CZipHelper.h"

#include <unordered_set>
#include <vector>

namespace {

// Goes depth first: a folder's own files, then its subfolders; a null collection ends the
// recursion. The list takes the bare pointers GetHref returns, not copies of the text.
void packageHrefs(const CGalleryActivityCollection* folders, std::vector<const wchar_t*>& hrefs)
{
    for (unsigned long i = 0; folders && i < folders->GetCount(); ++i) {
        const CGalleryActivity* folder = folders->GetAt(i);
        if (!folder)
            continue;
        const CGalleryFileCollection* items = folder->GetFiles();
        for (unsigned long j = 0; items && j < items->GetCount(); ++j) {
            if (const CGalleryFile* item = items->GetAt(j))
                hrefs.push_back(item->GetHref());
        }
        packageHrefs(folder->GetActivities(), hrefs);
    }
}

} // namespace

class GalleryPackageInstall::Source : public GalleryItemFileSource {
public:
    Source(const CGalleryManifest* collection, GalleryPackageInstall& package)
        : GalleryItemFileSource(collection)
        , m_package(package)
    {
    }
    bool Write(
        const std::string& path, const std::string& target, std::string* temporary, int& error) override
    {
        return m_package.Write(path, target, temporary, error);
    }

private:
    GalleryPackageInstall& m_package;
};

HRESULT GalleryPackageInstall::Open(
    const COrvanFilePath& file, CGalleryManifest*& collection, const COrvanDirectoryPath& gallery)
{
    m_inPlace = OpenInPlace(file, collection, gallery);
    if (m_inPlace)
        return S_OK;
    m_files.clear();
    m_zip.reset();
    m_names.reset();
    m_scratch.reset();
    // What the first read left in the tree goes with its instance.
    CGalleryManifest* fresh = nullptr;
    // The new instance is made before the old one is deleted, so a failure here leaves the
    // caller's pointer valid. After that the pointer is changed through the reference, and other
    // pointers to the old collection must not be used.
    HRESULT hr = CGalleryManifest::CreateInstance(&fresh);
    if (FAILED(hr))
        return hr;
    collection->Dispose();
    CGalleryManifest::DeleteInstance(&collection);
    collection = fresh;
    CGalleryManifest::TakeLastWriteFailure();
    return collection->Open(file.GetFilePathString().GetString(), nullptr, false);
}

// A false return can leave the members and the collection partly filled; Open does the clearing
// up.
bool GalleryPackageInstall::OpenInPlace(
    const COrvanFilePath& file, CGalleryManifest* collection, const COrvanDirectoryPath& gallery)
{
    const COrvanFilePath archive(CGallery::StandardizePath(file));
    CAtlString extension = archive.GetFileExtension();
    extension.MakeLower();
    if ((extension != L".gallery" && extension != L".zip") || archive.IsDirectory())
        return false;
    m_names = std::make_unique<CGalleryZipArchiveOEMCPHelper>(archive);
    m_zip = std::make_unique<CZipArchive>();
    ZIP_INDEX_TYPE manifest = ZIP_FILE_INDEX_NOT_FOUND;
    try {
        m_zip->Open(archive.GetFilePathString(), CZipArchive::zipOpenReadOnly, 0);
        m_zip->SetPrivateExtraction(true);
        if (CZipHelper::CheckUnpackLimits(*m_zip, GalleryItemFileSource::PackageLimits)
            != CZipException::noError)
            return false;
        // Each file entry has a path of its own, and no file stands where
        // another entry needs a folder: the unpacked folder would hold
        // exactly these files.
        std::unordered_set<std::string> folders;
        for (ZIP_INDEX_TYPE i = 0; i < m_zip->GetCount(); ++i) {
            CZipFileHeader header;
            m_zip->GetFileInfo(header, i);
            std::string path;
            if (!m_zip->GetExtractionPath(i, path))
                return false;
            if (!header.IsDirectory()) {
                // emplace refuses a second file entry with the same path, which ends the attempt.
                if (header.GetSize() > ZIP_MAX_ENTRY_SIZE_TO_FILE || !m_files.emplace(path, i).second)
                    return false;
                const size_t slash = path.rfind('/');
                path = slash == std::string::npos ? std::string() : path.substr(0, slash);
            }
            // Adds the folder and its parents. "a/b/c.txt" adds "a/b" and then "a"; a later
            // "a/b/d.txt" stops at once, because a known folder had its parents added with it. A
            // file at the top has an empty folder path and adds nothing.
            for (; !path.empty() && folders.insert(path).second;) {
                const size_t slash = path.rfind('/');
                path = slash == std::string::npos ? std::string() : path.substr(0, slash);
            }
        }
        // Waits until all entries are listed, since a file "a" may come before or after "a/b" in
        // the archive.
        for (const std::string& folder : folders) {
            if (m_files.count(folder))
                return false;
        }
        // The key is the full path, so a manifest in a subfolder or spelled in other case does not
        // count.
        const auto found = m_files.find("imsmanifest.xml");
        if (found == m_files.end())
            return false;
        manifest = found->second;
        m_scratch = std::make_unique<GalleryScratchFolder>("gallery");
        if (!m_scratch->IsValid()
            || !m_zip->ExtractFile(manifest, m_scratch->GetPath().GetDirectoryPathString(), true, nullptr))
            return false;
    } catch (...) {
        // The exception is dropped because Open reads the file again the usual way and returns
        // that result.
        return false;
    }
    const HRESULT hr
        = collection->Open(m_scratch->GetPath().GetDirectoryPathString().GetString(), nullptr, false);
    // Success codes other than S_OK are turned down too.
    if (hr != S_OK || CGallery::IsEmptyString(collection->GetXmlPath()))
        return false;
    // An update replaces a collection's files and its copy: it goes the
    // usual way, where a damaged archive changes nothing.
    const COrvanFilePath copy = CGalleryManifest::GetUninstallFilePath(collection->GetIdentifier(), gallery);
    if (copy.IsEmptyPath() || copy.FileExists())
        return false;
    std::vector<const wchar_t*> hrefs;
    const CGalleryOrganizationCollection* organizations = collection->GetOrganizations();
    for (unsigned long o = 0; organizations && o < organizations->GetCount(); ++o) {
        if (const CGalleryOrganization* organization = organizations->GetAt(o))
            packageHrefs(organization->GetActivities(), hrefs);
    }
    // Items may share an entry; the set holds its index once.
    std::unordered_set<ZIP_INDEX_TYPE> named;
    for (const wchar_t* href : hrefs) {
        const auto entry = m_files.find(GalleryItemFileSource::PathOf(href));
        if (entry == m_files.end())
            return false;
        named.insert(entry->second);
    }
    // The unpacking read every entry; one that is damaged fails the
    // collection before anything changes.
    try {
        for (const auto& entry : m_files) {
            // The manifest was already read by its extraction, and named entries are read when
            // Write extracts them. With 10 files, one of them the manifest and 7 named, the other
            // 2 are checked here.
            if (entry.second != manifest && !named.count(entry.second))
                m_zip->CheckFileData(entry.second);
        }
    } catch (...) {
        return false;
    }
    return true;
}

std::unique_ptr<GalleryItemFileSource> GalleryPackageInstall::SourceFor(const CGalleryManifest* collection)
{
    if (!m_inPlace)
        return nullptr;
    return std::make_unique<Source>(collection, *this);
}

// False with error 0 means an unknown path or a failure that carried no system error number.
bool GalleryPackageInstall::Write(
    const std::string& path, const std::string& target, std::string* temporary, int& error)
{
    error = 0;
    const auto entry = m_files.find(path);
    if (entry == m_files.end() || !m_zip)
        return false;
    try {
        m_zip->ExtractFileAsNew(entry->second, target, temporary);
        return true;
    } catch (const CZipException& e) {
        // A system error number, say 28, goes out through error and does not count as damage. With
        // 0, causes other than cannotOpen and writeError are put down to the archive's data. Once
        // set, m_damaged stays set.
        error = e.m_iSystemError;
        if (error == 0 && e.m_iCause != CZipException::cannotOpen && e.m_iCause != CZipException::writeError)
            m_damaged = true;
    } catch (...) {
    }
    return false;
}
