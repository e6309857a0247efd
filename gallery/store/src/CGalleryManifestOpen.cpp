// Opening and saving manifests in their forms on disk.

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFileStamp.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGalleryZipArchiveOEMCPHelper.h"
#include "CZipException.h"
#include "CZipHelper.h"
#include "GalleryBackgroundSync.h"
#include "GalleryItemFileSource.h"
#include "GalleryManifestXmlWriter.h"
#include "GalleryScopedLock.h"
#include "GalleryScratchFolder.h"
#include "GalleryStagedCopy.h"
#include "IORVANXMLWriter.h"
#include "ORVANSax.h"
#include "ORVANSaxOpenXmlHandler.h"

#include <cstdio>

namespace {

constexpr CZipHelper::UnpackLimits kGalleryPackageLimits = GalleryItemFileSource::PackageLimits;

CAtlString lowerExtension(const COrvanFilePath& path)
{
    CAtlString extension = path.GetFileExtension();
    extension.MakeLower();
    return extension;
}

// The modification time of a file; false when it cannot be read.
bool stampOf(const COrvanFilePath& path, CGalleryFileStamp** stamp)
{
    if (FAILED(CGalleryFileStamp::CreateInstance(stamp)))
        return false;
    if (SUCCEEDED((*stamp)->GetStampFromFile(path.GetFilePathString().GetString())))
        return true;
    CGalleryFileStamp::DeleteInstance(stamp);
    return false;
}

// Whether the copy is there and not older than the file; false when either
// time cannot be read.
bool notOlder(const COrvanFilePath& copy, const COrvanFilePath& file)
{
    CGalleryFileStamp* copyStamp = nullptr;
    CGalleryFileStamp* fileStamp = nullptr;
    bool result = false;
    if (stampOf(copy, &copyStamp) && stampOf(file, &fileStamp))
        result = copyStamp->Compare(fileStamp) >= 0;
    CGalleryFileStamp::DeleteInstance(&copyStamp);
    CGalleryFileStamp::DeleteInstance(&fileStamp);
    return result;
}

// The reader takes a ".gz" file that is not gzip as plain text, which a
// damaged copy then passes for an empty manifest.
bool isGzip(const COrvanFilePath& path)
{
    unsigned char magic[2] = { 0, 0 };
    FILE* handle = CFileManipulator::OpenFile(path, "rb");
    if (!handle)
        return false;
    const size_t read = std::fread(magic, 1, sizeof magic, handle);
    std::fclose(handle);
    return read == sizeof magic && magic[0] == 0x1f && magic[1] == 0x8b;
}

HRESULT readXml(
    CGalleryManifest* manifest, const COrvanFilePath& path, IGalleryManifestOpenObserver* observer)
{
    ORVANSaxOpenXmlHandler handler(manifest, observer);
    return ORVANSax::ReadXmlFile(path, &handler);
}

// What a failed read left behind goes: the next read starts from nothing.
HRESULT emptyTree(CGalleryManifest* manifest)
{
    if (CGalleryOrganizationCollection* organizations = manifest->GetOrganizations())
        organizations->Dispose();
    if (CGalleryLanguageStringCollection* versions = manifest->GetStringVersions())
        versions->RemoveAll();
    CGalleryMetadata* fresh = nullptr;
    const HRESULT hr = CGalleryMetadata::CreateInstance(&fresh);
    if (FAILED(hr))
        return hr;
    CGalleryMetadata* old = manifest->GetMetadata();
    manifest->GetGalleryObject()->SetMetadata(fresh);
    if (old) {
        old->Dispose();
        CGalleryMetadata::DeleteInstance(&old);
    }
    return S_OK;
}

} // namespace

HRESULT CGalleryManifest::Open(const wchar_t* path, IGalleryManifestOpenObserver* observer, bool useCache)
{
    if (!path)
        return E_INVALIDARG;
    const CAtlString text(path);
    const COrvanDirectoryPath folder(CGallery::StandardizePath(COrvanDirectoryPath(text)));
    const COrvanFilePath file(CGallery::StandardizePath(COrvanFilePath(text)));

    if (folder.DirectoryExists() && file.IsDirectory()) {
        const COrvanFilePath manifest = folder.CreateFilePath(CAtlString(CGallery::ImsManifestXml));
        if (!manifest.FileExists())
            return S_FALSE;
        return Open(manifest.GetFilePathString().GetString(), observer, useCache);
    }

    const CAtlString extension = lowerExtension(file);
    if (extension == L".zip" || extension == L".gallery") {
        m_bTemporary = true;
        // A folder of this process's own, made for this archive alone.
        GalleryScratchFolder unpacked("gallery");
        if (!unpacked.IsValid())
            return E_FAIL;
        {
            CGalleryZipArchiveOEMCPHelper names(file);
            int cause = 0;
            if (!CZipHelper::UnzipToFolder(file, unpacked.GetPath(), kGalleryPackageLimits, &cause, nullptr,
                    CZipHelper::UnpackFolder::ownPrivate)) {
                // A disc that fills while unpacking says so; other failures
                // are the archive's.
                if (cause == CZipException::writeError)
                    GalleryStagedCopy::NoteFailure(
                        std::string(unpacked.GetPath().GetDirectoryPathStringA_UTF8().GetString()), 0,
                        "write the unpacked files into");
                return E_FAIL;
            }
        }
        const HRESULT hr = Open(unpacked.GetPath().GetDirectoryPathString().GetString(), observer, false);
        // Read: the manifest removes the folder when disposed. Otherwise it
        // goes now.
        if (hr == S_OK && !CGallery::IsEmptyString(m_pwszXmlPath))
            unpacked.Release();
        return hr;
    }
    if (extension == L".zwc") {
        const COrvanFilePath converted
            = COrvanFilePath::CreateTempFileName(CAtlString(L".gallery"), CAtlString(L"converted"));
        if (converted.IsEmptyPath())
            return E_FAIL;
        HRESULT hr = CGallery::ConvertFile(file, converted);
        if (SUCCEEDED(hr) && converted.FileExists())
            hr = Open(converted.GetFilePathString().GetString(), observer, false);
        else if (SUCCEEDED(hr))
            hr = E_FAIL;
        CFileManipulator::DeleteFile(converted);
        return hr;
    }
    if (extension != L".xml")
        return LoadCache(file);

    // The XML file.
    CGalleryFileStamp* stamp = nullptr;
    HRESULT hr = CGalleryFileStamp::CreateInstance(&stamp);
    if (FAILED(hr))
        return hr;
    CGalleryFileStamp* old = m_pFileStamp;
    CGalleryFileStamp::DeleteInstance(&old);
    m_pFileStamp = stamp;
    if (!file.FileExists()) {
        hr = SetXmlPath(file.GetFilePathString().GetString());
        return FAILED(hr) ? hr : S_FALSE;
    }

    COrvanFilePath cachePath;
    bool fromCache = useCache && SUCCEEDED(OpenCachedXml(file, cachePath));
    if (!fromCache) {
        // Taken before the file is read: a change saved while it is read
        // shows as a change afterwards, never the other way round.
        CGalleryFileStamp::FileState before;
        const bool stateKnown
            = CGalleryFileStamp::ReadFileState(file.GetFilePathString().GetString(), &before);
        const COrvanFilePath compressed(file.GetFilePathString() + L".gz");
        hr = E_FAIL;
        if (compressed.FileExists() && notOlder(compressed, file) && isGzip(compressed)) {
            hr = readXml(this, compressed, observer);
            // Text without a manifest in it reads without error, and gives
            // nothing: such a copy is as unreadable as a broken one.
            if (hr == S_OK && CGallery::IsEmptyString(GetIdentifier())
                && (!m_pOrganizations || m_pOrganizations->GetCount() == 0))
                hr = E_FAIL;
            // Read again from the plain file into an empty tree, so that
            // nothing the broken copy gave appears twice.
            if (hr != S_OK) {
                const HRESULT emptied = emptyTree(this);
                if (FAILED(emptied))
                    return emptied;
            }
        }
        if (hr != S_OK)
            hr = readXml(this, file, observer);
        if (hr == S_OK) {
            hr = SetXmlPath(file.GetFilePathString().GetString());
            if (SUCCEEDED(hr) && stateKnown)
                m_pFileStamp->SetFileState(before);
            if (SUCCEEDED(hr) && useCache) {
                // A cache that cannot be written costs speed, not the read.
                // Its own time goes 7 seconds past the file's, so that it
                // counts as fresh even when both fall in the same second;
                // the manifest's stamp stays the file's.
                CGalleryFileStamp* cacheTime = nullptr;
                if (stateKnown && SUCCEEDED(SaveCache(cachePath, file.GetFilePathString(), before))
                    && SUCCEEDED(m_pFileStamp->Clone(&cacheTime))) {
                    cacheTime->Increment(7);
                    cacheTime->SetStampOfFile(cachePath.GetFilePathString().GetString());
                } else {
                    CFileManipulator::DeleteFile(cachePath);
                }
                CGalleryFileStamp::DeleteInstance(&cacheTime);
            }
        }
    }

    if (FILE* handle = CFileManipulator::OpenFile(file, "r+")) {
        std::fclose(handle);
    } else if (m_pOrganizations) {
        for (unsigned long i = 0; i < m_pOrganizations->GetCount(); ++i) {
            if (CGalleryOrganization* organization = m_pOrganizations->GetAt(i))
                organization->SetReadOnly(true);
        }
    }
    return hr;
}

HRESULT CGalleryManifest::OpenCachedXml(const COrvanFilePath& xmlPath, COrvanFilePath& cachePath)
{
    cachePath = CGallery::GetCachePath(xmlPath);
    if (cachePath.IsEmptyPath() || !cachePath.FileExists())
        return E_FAIL;
    const CAtlString xml = CGallery::StandardizePath(xmlPath);
    CGalleryFileStamp::FileState xmlState;
    CGalleryFileStamp::FileState cacheState;
    if (!CGalleryFileStamp::ReadFileState(xml.GetString(), &xmlState)
        || !CGalleryFileStamp::ReadFileState(cachePath.GetFilePathString().GetString(), &cacheState))
        return E_FAIL;
    if (cacheState.seconds < xmlState.seconds)
        return E_FAIL;
    // The header must name this file in the state it has now: the cache of
    // another manifest, or of this one before another writer changed it,
    // is never taken.
    HRESULT hr = LoadCache(cachePath, &xml, &xmlState);
    if (hr != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    hr = SetXmlPath(xml.GetString());
    if (SUCCEEDED(hr))
        m_pFileStamp->SetFileState(xmlState);
    return hr;
}

HRESULT CGalleryManifest::SaveAs(const wchar_t* path, bool writeCache)
{
    return SaveAfter(path, writeCache, nullptr);
}

HRESULT CGalleryManifest::SaveAfter(const wchar_t* path, bool writeCache, GalleryBackgroundSync* before)
{
    // An empty path would name the root.
    if (!path || !path[0])
        return E_INVALIDARG;
    const CAtlString text(path);
    const COrvanDirectoryPath folder(CGallery::StandardizePath(COrvanDirectoryPath(text)));
    const COrvanFilePath file(CGallery::StandardizePath(COrvanFilePath(text)));
    const CAtlString extension = file.GetFileExtension();
    CAtlString lower = extension;
    lower.MakeLower();

    const bool existingFolder = file.IsDirectory();
    // Only the XML document is written before the wait.
    if (before && (existingFolder || lower != L".xml"))
        before->Wait();
    if (existingFolder || (!file.FileExists() && extension.IsEmpty() && !file.IsEmptyPath())) {
        if (!CDirectoryManipulator::CreateDirectory(folder))
            return E_FAIL;
        HRESULT hr = SaveAs(
            folder.CreateFilePath(CAtlString(CGallery::ImsManifestXml)).GetFilePathString().GetString(),
            writeCache);
        if (SUCCEEDED(hr))
            hr = CopyFiles(folder);
        return FAILED(hr) ? hr : S_OK;
    }
    if (lower == L".gallery") {
        GalleryScratchFolder packed("gallery");
        if (!packed.IsValid())
            return E_FAIL;
        const HRESULT hr = SaveAs(packed.GetPath().GetDirectoryPathString().GetString(), false);
        if (FAILED(hr))
            return hr;
        // The zip utility writes beside the target and renames only a
        // complete archive.
        return CZipHelper::ZipFolderToFile(packed.GetPath(), file) ? S_OK : E_FAIL;
    }
    if (extension == L".zwc") {
        const COrvanFilePath staged
            = COrvanFilePath::CreateTempFileName(CAtlString(L".gallery"), CAtlString(L"collection"));
        if (staged.IsEmptyPath())
            return E_FAIL;
        HRESULT hr = SaveAs(staged.GetFilePathString().GetString(), false);
        if (SUCCEEDED(hr))
            hr = CGallery::ConvertFile(staged, file);
        CFileManipulator::DeleteFile(staged);
        return hr;
    }
    if (lower != L".xml")
        return SaveCache(file);

    GalleryScopedLock lock;
    IORVANXMLWriter* writer = nullptr;
    HRESULT hr = IORVANXMLWriter::CreateORVANXMLWriter(&writer, file);
    if (FAILED(hr))
        return hr;
    if (!writer)
        return E_FAIL;
    // The writer stages the document beside the target; only Commit puts
    // it in place, so a document that fails midway costs the old file
    // nothing.
    hr = GalleryManifestXmlWriter::Write(*this, writer);
    if (SUCCEEDED(hr) && before)
        before->Wait();
    if (SUCCEEDED(hr))
        hr = writer->Commit();
    else
        writer->Discard();
    writer->Release();
    if (FAILED(hr))
        return hr;

    // The state of the file just written, before anything else can change
    // it: the stamp a later up-to-date test compares with.
    CGalleryFileStamp::FileState written;
    const bool stateKnown = CGalleryFileStamp::ReadFileState(file.GetFilePathString().GetString(), &written);
    const COrvanFilePath cachePath = CGallery::GetCachePath(file);
    // A cache left from before could look newer than the file just written.
    if (m_bTemporary || !writeCache || !stateKnown
        || FAILED(SaveCache(cachePath, file.GetFilePathString(), written)))
        CFileManipulator::DeleteFile(cachePath);

    // Only the manifest's own file is what its stamp describes.
    if (m_pFileStamp && file.GetFilePathString() == CAtlString(m_pwszXmlPath ? m_pwszXmlPath : L"")) {
        if (stateKnown) {
            m_pFileStamp->SetFileState(written);
        } else {
            CGalleryFileStamp* stamp = nullptr;
            if (SUCCEEDED(CGalleryFileStamp::CreateInstance(&stamp))) {
                CGalleryFileStamp* old = m_pFileStamp;
                CGalleryFileStamp::DeleteInstance(&old);
                m_pFileStamp = stamp;
            }
        }
    }
    return S_OK;
}

HRESULT CGalleryManifest::SaveChanges()
{
    GalleryScopedLock lock;
    m_bUpdated = true;
    // SaveAs takes the stamp of the file it wrote.
    const HRESULT hr = SaveAs(m_pwszXmlPath, !CGallery::SafeMode);
    // A save that failed leaves the changes marked as unsaved.
    if (SUCCEEDED(hr))
        m_bUpdated = false;
    return hr;
}
