#include "CGalleryManifest.h"

#include "CDirectoryManipulator.h"
#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryCRC.h"
#include "CGalleryFileStamp.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryMemory.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "CGallerySerializationStream.h"
#include "COrvanFilePath.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheImage.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"
#include "GalleryScopedLock.h"
#include "IGalleryDisplayResources.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <sys/stat.h>

namespace {

// Anything at the name, a dangling link included.
bool nameTaken(const COrvanDirectoryPath& directory, const CAtlString& name)
{
    struct stat info;
    return ::lstat(directory.CreateFilePath(name).GetFilePathStringA_UTF8().GetString(), &info) == 0;
}

// The C library's %p of a pointer holding the value.
CAtlString pointerText(uint32_t value)
{
    if (value == 0)
        return CAtlString(L"(nil)");
    CAtlString text;
    text.Format(L"0x%x", value);
    return text;
}

CAtlString notConnectedText()
{
    if (CGallery::DisplayResources)
        return CGallery::DisplayResources->GetString(eGalleryStringNotConnected);
    return CAtlString(L"Not Connected");
}

} // namespace

HRESULT CGalleryManifest::CreateInstance(CGalleryManifest** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryManifest::DeleteInstance(CGalleryManifest** p)
{
    GalleryNodeLife::Delete(p);
}

// Returns null for a null object or one of another type. The cast holds only while the gallery
// object is the first member of the manifest, so nothing may be placed before it.
CGalleryManifest* CGalleryManifest::FromGalleryObject(CGalleryObject* object)
{
    if (!object
        || (object->GetType() != eGalleryObjectTypeManifest
            && object->GetType() != eGalleryObjectTypeDisconnectedManifest))
        return nullptr;
    return reinterpret_cast<CGalleryManifest*>(object);
}

// Constness is dropped only to share the check above; the result is const again.
const CGalleryManifest* CGalleryManifest::FromGalleryObject(const CGalleryObject* object)
{
    return FromGalleryObject(const_cast<CGalleryObject*>(object));
}

// Stops at the first node that cannot be created and returns its error. Nodes made before that
// stay in their fields, so a failed manifest still has to be released.
HRESULT CGalleryManifest::Initialize()
{
    m_object.SetType(eGalleryObjectTypeManifest);
    // Both paths start at the shared empty string, not at null or at memory of their own.
    m_pwszXmlPath = const_cast<wchar_t*>(CGallery::EmptyString);
    m_pwszCachePath = const_cast<wchar_t*>(CGallery::EmptyString);
    m_bUpdated = false;
    m_bTemporary = false;
    m_reserved = 0;
    HRESULT hr = S_OK;
    m_pFileStamp = GalleryNodeLife::Created(m_pFileStamp, hr);
    if (FAILED(hr))
        return hr;
    m_pMemory = GalleryNodeLife::Created(m_pMemory, hr);
    if (FAILED(hr))
        return hr;
    m_pOrganizations = GalleryNodeLife::Created(m_pOrganizations, hr);
    if (FAILED(hr))
        return hr;
    m_object.SetMetadata(GalleryNodeLife::Created(m_object.GetMetadata(), hr));
    if (FAILED(hr))
        return hr;
    m_pStringVersions = GalleryNodeLife::Created(m_pStringVersions, hr);
    return hr;
}

// Releases memory only. Anything on disk is the business of Dispose, which calls this as its last
// step.
void CGalleryManifest::Finalize()
{
    m_pFileStamp = GalleryNodeLife::Deleted(m_pFileStamp);
    m_pwszXmlPath = GalleryNodeLife::Freed(m_pwszXmlPath);
    m_pwszCachePath = GalleryNodeLife::Freed(m_pwszCachePath);
    m_pOrganizations = GalleryNodeLife::Deleted(m_pOrganizations);
    m_object.SetMetadata(GalleryNodeLife::Deleted(m_object.GetMetadata()));
    m_pStringVersions = GalleryNodeLife::Deleted(m_pStringVersions);
    // Last: the nodes above may lie inside it.
    m_pMemory = GalleryNodeLife::Deleted(m_pMemory);
}

// The order matters: the children are disposed while their nodes still exist, and the content
// folder is worked out from the XML path before Finalize frees it.
void CGalleryManifest::Dispose()
{
    if (m_pOrganizations)
        m_pOrganizations->Dispose();
    if (m_bTemporary && !CGallery::IsEmptyString(m_pwszXmlPath)) {
        // Only a folder strictly inside the private temporary folder, as the
        // file system resolves both, is removed: a path that leads out of it
        // through "..", a link or another letter case deletes nothing.
        const COrvanDirectoryPath content = GetContentDirectoryPath();
        const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
        if (!content.IsEmptyPath() && !temporary.IsEmptyPath() && temporary.ContainsRealPath(content)
            && !content.ContainsRealPath(temporary))
            CDirectoryManipulator::RemoveDirectoryAndContents(content);
    }
    if (CGalleryMetadata* metadata = m_object.GetMetadata())
        metadata->Dispose();
    Finalize();
}

// Stores the path in standardized form, with null taken as empty. The copy is made before the old
// string is freed, so a failed allocation leaves the old path in place, and the current path
// itself may be passed in.
HRESULT CGalleryManifest::SetXmlPath(const wchar_t* path)
{
    const CAtlString standard = CGallery::StandardizePath(COrvanFilePath(CAtlString(path ? path : L"")));
    wchar_t* copy = nullptr;
    const HRESULT hr = CGallery::AllocateString(standard.GetString(), &copy);
    if (FAILED(hr))
        return hr;
    wchar_t* old = m_pwszXmlPath;
    CGallery::FreeString(&old);
    m_pwszXmlPath = copy;
    return S_OK;
}

// Replaces the string in the same order as SetXmlPath, but stores the path as given, without
// standardizing it.
HRESULT CGalleryManifest::SetCachePath(const wchar_t* path)
{
    wchar_t* copy = nullptr;
    const HRESULT hr = CGallery::AllocateString(path, &copy);
    if (FAILED(hr))
        return hr;
    wchar_t* old = m_pwszCachePath;
    CGallery::FreeString(&old);
    m_pwszCachePath = copy;
    return S_OK;
}

// The folder that holds the manifest's XML file. It is derived on each call, so it follows any
// change made through SetXmlPath.
COrvanDirectoryPath CGalleryManifest::GetContentDirectoryPath() const
{
    return COrvanFilePath(CAtlString(m_pwszXmlPath ? m_pwszXmlPath : L"")).GetDirectoryPath();
}

// Only builds the path; GetUninstallFilePath is what creates the folder.
COrvanDirectoryPath CGalleryManifest::GetUninstallDirectoryPath() const
{
    COrvanDirectoryPath folder = GetContentDirectoryPath();
    folder.AddDirectoryToPath(L"Uninstall");
    return folder;
}

// Gives the place for a manifest's uninstall copy and creates the folder if needed. An empty path
// means failure, so callers must check for it before writing.
COrvanFilePath CGalleryManifest::GetUninstallFilePath(
    const wchar_t* identifier, const COrvanDirectoryPath& contentDirectory)
{
    // An empty folder path would put the copy under the root.
    if (!identifier || contentDirectory.IsEmptyPath())
        return COrvanFilePath();
    COrvanDirectoryPath folder = contentDirectory;
    folder.AddDirectoryToPath(L"Uninstall");
    struct stat info;
    // lstat does not follow links, so a symbolic link named "Uninstall" is refused like a plain
    // file, even if it leads to a folder.
    if (::lstat(folder.GetDirectoryPathStringA_UTF8().GetString(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return COrvanFilePath();
    } else if (!CDirectoryManipulator::CreateDirectory(folder)) {
        return COrvanFilePath();
    }
    // The name joins the hashes of the identifier and of its reversal, so two identifiers that
    // collide in one hash can still get different names. Hashes 0x1a and 0x2b give
    // "imsmanifest1a2b.xml".
    CAtlString reversed(identifier);
    reversed.MakeReverse();
    CAtlString name;
    name.Format(L"imsmanifest%x%x.xml", static_cast<unsigned>(CGallery::GetHashFromString(identifier)),
        static_cast<unsigned>(CGallery::GetHashFromString(reversed.GetString())));
    return folder.CreateFilePath(name);
}

// One read-only organization is enough to make the whole manifest read-only. A manifest without
// organizations gets the full set of actions.
uint32_t CGalleryManifest::GetActions() const
{
    if (m_pOrganizations) {
        CGalleryOrganizationEnumerator e = m_pOrganizations->GetEnumerator();
        while (e.MoveNext()) {
            const CGalleryOrganization* organization = e.GetCurrent();
            if (organization && organization->GetReadOnly())
                return eGalleryActionsReadOnlyManifest;
        }
    }
    return eGalleryActionsManifest;
}

bool CGalleryManifest::IsUpToDate() const
{
    // Held until the comparison below has finished, so the stamp and the path are read under the
    // lock. A manifest without a stamp is never up to date.
    GalleryScopedLock lock;
    return m_pFileStamp && m_pFileStamp->MatchesFile(m_pwszXmlPath);
}

// Finds the folder here that sits at the same place as one from another manifest, by comparing
// identifiers level by level from the top. Returns null unless the whole path is found.
CGalleryActivity* CGalleryManifest::GetMatchingActivity(const CGalleryActivity* foreign) const
{
    if (!foreign || !m_pOrganizations)
        return nullptr;
    // The folder's own identifier first, the top-level folder's last.
    CAtlArray<const wchar_t*> path;
    // Stores borrowed pointers, so the foreign tree must stay unchanged during the search.
    for (const CGalleryActivity* folder = foreign; folder; folder = folder->GetParent())
        path.Add(folder->GetIdentifier());
    const CGalleryOrganization* foreignOrganization = foreign->GetOrganization();
    // A foreign folder without an organization is looked for in organizations whose identifier is
    // empty.
    const wchar_t* organizationId
        = foreignOrganization ? foreignOrganization->GetIdentifier() : CGallery::EmptyString;

    CGalleryOrganizationEnumerator e = m_pOrganizations->GetEnumerator();
    while (e.MoveNext()) {
        const CGalleryOrganization* organization = e.GetCurrent();
        if (!organization || std::wcscmp(organization->GetIdentifier(), organizationId) != 0)
            continue;
        const CGalleryActivityCollection* list = organization->GetActivities();
        CGalleryActivity* found = nullptr;
        // Walks from the top-level folder down. For C inside B inside A the path holds C, B, A, so
        // index 2 finds A, index 1 finds B among A's children and index 0 finds C. The test comes
        // before the decrement, which keeps the unsigned index from running below zero.
        for (size_t i = path.GetCount(); i-- > 0;) {
            found = list ? list->GetByIdentifier(path[i]) : nullptr;
            if (!found)
                break;
            list = found->GetActivities();
        }
        // After a broken path this is null, and the search goes on with the next organization of
        // the same identifier.
        if (found)
            return found;
    }
    return nullptr;
}

// Builds a name from the title, the source file's checksum and its extension, and returns the
// first one not taken in the target folder. Nothing is created there, so the name is free only as
// of the test.
CAtlString CGalleryManifest::GenerateNewFileName(const CAtlString& title, const CAtlString& fileName,
    const COrvanDirectoryPath& sourceDirectory, const COrvanDirectoryPath& targetDirectory)
{
    const COrvanFilePath source = sourceDirectory.CreateFilePath(fileName);
    uint32_t checksum = source.GetFileChecksum();
    const CAtlString extension = source.GetFileExtension();
    const CAtlString stem = CGallery::GetFileNameFromTitle(title.GetString());

    // The name returned is the one tested, upper case and all: a name that
    // differs from a taken one only in case would be taken on a folder that
    // ignores case.
    CAtlString candidate;
    // Each round tries up to 999 names for one checksum: the plain one, then those with a counter.
    // With stem "Maths" and checksum 31 the first is "MATHS_0X1F" plus the extension.
    for (uint32_t bumps = 0;; ++bumps) {
        const CAtlString number = pointerText(checksum);
        candidate.Format(L"%ls_%ls%ls", stem.GetString(), number.GetString(), extension.GetString());
        candidate.MakeUpper();
        if (!nameTaken(targetDirectory, candidate))
            return candidate;
        for (int n = 1; n <= 998; ++n) {
            // Writes the counter as three digits one by one: 7 becomes "_007" and 45 becomes
            // "_045".
            candidate.Format(L"%ls_%ls_%d%d%d%ls", stem.GetString(), number.GetString(), n / 100, n / 10 % 10,
                n % 10, extension.GetString());
            candidate.MakeUpper();
            if (!nameTaken(targetDirectory, candidate))
                return candidate;
        }
        if (bumps == 0x7FFFFFFF)
            return candidate;
        // The unsigned value wraps from 0xFFFFFFFF to 0, which pointerText writes as "(nil)" and
        // the name carries as "(NIL)".
        ++checksum;
    }
}

// Fills the manifest with one organization holding one folder, both carrying the same made-up
// metadata, so that a gallery that is not reachable can still be shown. The observer and the flag
// are not used.
HRESULT CGalleryManifest::OpenDisconnected(const wchar_t* path, IGalleryManifestOpenObserver*, bool)
{
    m_object.SetType(eGalleryObjectTypeDisconnectedManifest);

    COrvanDirectoryPath base(CGallery::StandardizePath(COrvanDirectoryPath(CAtlString(path ? path : L""))));
    // The path names the manifest file, so dropping its last part leaves the gallery's folder. A
    // folder called "lesson" gets the title "lesson ( Not Connected ) " when there are no display
    // resources to supply another text.
    base.RemoveLastSubdirectoryFromPath();
    CAtlString title = base.GetLastDirectoryName();
    title += L" ( ";
    title += notConnectedText();
    title += L" ) ";

    CGalleryMetadata* metadata = nullptr;
    HRESULT hr = CGalleryMetadata::CreateInstance(&metadata);
    if (FAILED(hr))
        return S_OK;
    metadata->GetTitle()->Add(CGallery::DefaultLanguage, title.GetString());
    // The title is added a second time only if the current language differs from the default one,
    // so one language does not get two entries.
    if (std::wcscmp(CGallery::DefaultLanguage, CGallery::GetCurrentLanguage()) != 0)
        metadata->GetTitle()->Add(CGallery::GetCurrentLanguage(), title.GetString());
    metadata->SetIdentifier(base.GetDirectoryPathString().GetString());

    // The metadata already held is disposed and deleted before the new one takes its place, as the
    // field is the only owner.
    CGalleryMetadata* old = m_object.GetMetadata();
    if (old)
        old->Dispose();
    CGalleryMetadata::DeleteInstance(&old);
    m_object.SetMetadata(metadata);

    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;
    // The folder is attempted only once the organization exists. If it fails, the organization is
    // still released below.
    if (SUCCEEDED(CGalleryOrganization::CreateInstance(&organization))
        && SUCCEEDED(CGalleryActivity::CreateInstance(&folder))) {
        folder->GetGalleryObject()->SetType(eGalleryObjectTypeDisconnectedActivity);
        metadata->CopyTo(organization->GetMetadata());
        metadata->CopyTo(folder->GetMetadata());
        // From here the collection owns the organization. The local pointer is cleared so that the
        // cleanup below does not delete it, and the folder's pointer is cleared likewise once it
        // has been added.
        if (SUCCEEDED(m_pOrganizations->Add(organization))) {
            organization->SetManifest(this);
            folder->SetOrganization(organization);
            if (SUCCEEDED(organization->GetActivities()->Add(folder)))
                folder = nullptr;
            organization = nullptr;
        }
    }
    // Whatever no collection took over is released here; after full success both pointers are
    // null.
    if (folder) {
        folder->Dispose();
        CGalleryActivity::DeleteInstance(&folder);
    }
    if (organization) {
        organization->Dispose();
        CGalleryOrganization::DeleteInstance(&organization);
    }
    SetXmlPath(path);
    return S_OK;
}

// The shallow check looks at the type alone. The deep one also needs the stamp, string versions,
// metadata and organizations to be present and sound, and both paths to pass. A disconnected
// manifest passes either way, without a look at its nodes.
bool CGalleryManifest::PerformSanityChecks(bool deep) const
{
    if (m_object.GetType() == eGalleryObjectTypeDisconnectedManifest)
        return true;
    if (m_object.GetType() != eGalleryObjectTypeManifest)
        return false;
    if (!deep)
        return true;
    CGalleryMetadata* metadata = m_object.GetMetadata();
    return m_pFileStamp && m_pFileStamp->PerformSanityChecks(true) && m_pStringVersions
        && m_pStringVersions->PerformSanityChecks(true) && metadata && metadata->PerformSanityChecks(true)
        && m_pOrganizations && m_pOrganizations->PerformSanityChecks(true)
        && CGallery::CheckStringSanity(m_pwszXmlPath) && CGallery::CheckStringSanity(m_pwszCachePath);
}

// ---- binary cache ----

HRESULT CGalleryManifest::Serialize(CGallerySerializationStream* stream) const
{
    if (!stream)
        return E_INVALIDARG;
    // Memory block and file stamp stay 0: neither means anything in a file.
    GalleryCacheWrite::Record record(sizeof(CGalleryManifest));
    record.Put32(8, m_object.GetType());
    record.Put8(32, m_bUpdated);
    record.Put8(33, m_bTemporary);
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    // The XML path is stored, but the cache path goes out empty, because LoadCache sets it from
    // the file it opens.
    if (FAILED(hr) || FAILED(hr = stream->Serialize(position, 16, m_pwszXmlPath))
        || FAILED(hr = stream->Serialize(position, 24, CGallery::EmptyString)))
        return hr;
    // Each link is written just before its child. The children go out as organizations, metadata,
    // string versions, and Fixup visits them in the same order.
    if (CGalleryOrganizationCollection* organizations = m_pOrganizations) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 56))
            || FAILED(hr = organizations->Serialize(stream, position)))
            return hr;
    }
    if (CGalleryMetadata* metadata = m_object.GetMetadata()) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 0))
            || FAILED(hr = metadata->Serialize(stream)))
            return hr;
    }
    if (CGalleryLanguageStringCollection* versions = m_pStringVersions) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 48))
            || FAILED(hr = versions->Serialize(stream)))
            return hr;
    }
    return S_OK;
}

// Runs on the record inside a loaded block, not on a live manifest. It checks that this object
// lies exactly at the object area and turns the stored links into pointers, working through the
// child nodes as it goes.
HRESULT CGalleryManifest::Fixup(unsigned char* base, unsigned long length)
{
    GalleryCacheFixup fixup(base, length);
    const uint64_t at = fixup.Image().ObjectAreaOffset();
    if (!base || at > length || reinterpret_cast<unsigned char*>(this) != base + at
        || !fixup.Claim<CGalleryManifest>(at))
        return E_FAIL;
    const eGalleryObjectType type = m_object.GetType();
    // The paths written are not read back: the caller sets them.
    wchar_t* ignored = nullptr;
    CGalleryOrganizationCollection* organizations = nullptr;
    CGalleryMetadata* metadata = nullptr;
    CGalleryLanguageStringCollection* versions = nullptr;
    HRESULT hr = E_POINTER;
    if ((type == eGalleryObjectTypeManifest || type == eGalleryObjectTypeDisconnectedManifest)
        && fixup.String(m_pwszXmlPath, &ignored) && fixup.String(m_pwszCachePath, &ignored)
        && fixup.Forward(m_pOrganizations, &organizations, false)
        && SUCCEEDED(hr = organizations->Fixup(fixup))) {
        // Forward reports failure only as false, and hr still holds the success of the previous
        // step, so it is set back to an error before each link is followed.
        hr = E_POINTER;
        if (fixup.Forward(m_object.GetMetadata(), &metadata, false)
            && SUCCEEDED(hr = metadata->Fixup(fixup))) {
            hr = E_POINTER;
            if (fixup.Forward(m_pStringVersions, &versions, false))
                hr = versions->Fixup(fixup);
        }
    }
    // After any failure all three children become null, so no stored link is left in a field where
    // it could be taken for a pointer.
    if (FAILED(hr)) {
        organizations = nullptr;
        metadata = nullptr;
        versions = nullptr;
    }
    m_pOrganizations = organizations;
    m_object.SetMetadata(metadata);
    m_pStringVersions = versions;
    m_pwszXmlPath = const_cast<wchar_t*>(CGallery::EmptyString);
    m_pwszCachePath = const_cast<wchar_t*>(CGallery::EmptyString);
    m_bUpdated = false;
    m_bTemporary = false;
    // Values from the file are dropped here. LoadCache puts in the real block and stamp after it
    // has copied the record.
    m_pMemory = nullptr;
    m_pFileStamp = nullptr;
    m_reserved = 0;
    return FAILED(hr) ? hr : S_OK;
}

// Saves under the manifest's own XML path and the state held by its stamp. If that state cannot be
// had, a default one is recorded, so nothing half-filled gets into the file.
HRESULT CGalleryManifest::SaveCache(const COrvanFilePath& path) const
{
    CGalleryFileStamp::FileState state;
    if (!m_pFileStamp || !m_pFileStamp->GetFileState(&state))
        state = CGalleryFileStamp::FileState();
    return SaveCache(path, CAtlString(m_pwszXmlPath ? m_pwszXmlPath : L""), state);
}

// Writes the header text, room for the checksum, the source block naming the XML file and its
// state, and then the tree. Each step runs only if the one before succeeded, and hr keeps the
// first error.
HRESULT CGalleryManifest::SaveCache(
    const COrvanFilePath& path, const CAtlString& xmlPath, const CGalleryFileStamp::FileState& xmlState) const
{
    const std::string source = xmlPath.IsEmpty()
        ? std::string()
        : std::string(COrvanFilePath(xmlPath).GetFilePathStringA_UTF8().GetString());
    const std::string sourceBlock = GalleryCacheImage::SourceBlock(source, xmlState);
    CGallerySerializationStream* stream = nullptr;
    HRESULT hr = CGallerySerializationStream::CreateInstance(&stream);
    if (FAILED(hr))
        return hr;
    if (SUCCEEDED(hr = stream->Open(path, true)))
        hr = stream->Write(GalleryCacheImage::HeaderText(), GalleryCacheImage::HeaderLength);
    // A zero holds the place of the checksum, which can be worked out only when the bytes it
    // covers are complete.
    if (SUCCEEDED(hr))
        hr = stream->Write(0ul);
    if (SUCCEEDED(hr))
        hr = stream->Write(sourceBlock.data(), static_cast<unsigned long>(sourceBlock.size()));
    if (SUCCEEDED(hr))
        hr = Serialize(stream);
    if (SUCCEEDED(hr)) {
        // The end is remembered because computing and storing the checksum moves the stream
        // position; it is restored before the stream is closed.
        const unsigned long end = stream->GetPosition();
        CGalleryCRC* crc = nullptr;
        if (SUCCEEDED(hr = CGalleryCRC::CreateInstance(&crc))) {
            if (SUCCEEDED(hr = stream->Seek(GalleryCacheImage::CrcStart)) && SUCCEEDED(hr = crc->Add(stream))
                && SUCCEEDED(hr = stream->Seek(GalleryCacheImage::CrcOffset)))
                hr = stream->Write(static_cast<unsigned long>(crc->GetChecksum()));
            CGalleryCRC::DeleteInstance(&crc);
        }
        if (SUCCEEDED(hr))
            hr = stream->Seek(end);
    }
    // A half-written cache must never replace a good one.
    if (SUCCEEDED(hr))
        hr = stream->Close();
    else
        stream->Discard();
    CGallerySerializationStream::DeleteInstance(&stream);
    return hr;
}

// Takes the cache whichever XML file it was made from.
HRESULT CGalleryManifest::LoadCache(const COrvanFilePath& path)
{
    return LoadCache(path, nullptr, nullptr);
}

// Replaces this manifest with the cached one. Until the block has been read, checked and fixed up
// the manifest is not touched, so a failed load leaves it as it was.
HRESULT CGalleryManifest::LoadCache(
    const COrvanFilePath& path, const CAtlString* xmlPath, const CGalleryFileStamp::FileState* xmlState)
{
    CGallerySerializationStream* stream = nullptr;
    HRESULT hr = CGallerySerializationStream::CreateInstance(&stream);
    if (FAILED(hr))
        return hr;
    CGalleryMemory* block = nullptr;
    hr = stream->Open(path, false);
    // Only S_OK goes on. Any other success code from Open is returned unchanged with nothing
    // loaded, so callers should compare with S_OK and not merely test for success.
    if (hr == S_OK) {
        unsigned char header[GalleryCacheImage::HeaderLength];
        unsigned long read = 0;
        const unsigned long length = stream->GetLength();
        // The header is compared first, so a file of another kind is turned away before a block of
        // its full size is allocated.
        if (FAILED(stream->Read(header, sizeof header, &read, true))
            || std::memcmp(header, GalleryCacheImage::HeaderText(), GalleryCacheImage::HeaderLength) != 0)
            hr = E_FAIL;
        else if (FAILED(hr = stream->Seek(0)) || FAILED(hr = CGalleryMemory::CreateInstance(length, &block)))
            hr = E_FAIL;
        else if (FAILED(stream->Read(block->GetBase(), length, &read, true)) || read != length)
            hr = E_FAIL;
    }
    // The block now holds its own copy of the bytes, so the stream can go before they are
    // interpreted.
    stream->Close();
    CGallerySerializationStream::DeleteInstance(&stream);
    if (hr != S_OK) {
        CGalleryMemory::DeleteInstance(&block);
        return hr;
    }

    unsigned char* base = reinterpret_cast<unsigned char*>(block->GetBase());
    const unsigned long length = block->GetLength();
    const GalleryCacheImage image(base, length);
    bool usable = SUCCEEDED(image.CheckHeader());
    // Taken for one XML file only, as it was when the tree was read from it.
    if (usable && xmlPath) {
        const std::string wanted = COrvanFilePath(*xmlPath).GetFilePathStringA_UTF8().GetString();
        // A caller that names an XML file must also pass its state; a null state or an empty path
        // makes the cache unusable.
        usable
            = !wanted.empty() && image.SourcePath() == wanted && xmlState && image.SourceState() == *xmlState;
    }
    CGalleryManifest* record
        = usable ? reinterpret_cast<CGalleryManifest*>(base + image.ObjectAreaOffset()) : nullptr;
    CGalleryFileStamp* stamp = nullptr;
    wchar_t* cachePath = nullptr;
    // Everything that can fail happens in this chain. The path string is allocated last, so on
    // failure there is only the stamp and the block to release.
    if (!usable || FAILED(record->Fixup(base, length)) || FAILED(CGalleryFileStamp::CreateInstance(&stamp))
        || FAILED(stamp->GetStampFromFile(path.GetFilePathString().GetString()))
        || FAILED(CGallery::AllocateString(path.GetFilePathString().GetString(), &cachePath))) {
        CGalleryFileStamp::DeleteInstance(&stamp);
        CGalleryMemory::DeleteInstance(&block);
        return E_FAIL;
    }

    // The old contents go only now that the replacement is complete. If the old manifest was
    // temporary, this can remove its content folder too.
    Dispose();
    // A flat copy: the child pointers still lead into the block, so the block must be kept in
    // m_pMemory, which Finalize deletes after the nodes.
    std::memcpy(static_cast<void*>(this), record, sizeof(CGalleryManifest));
    m_pMemory = block;
    m_pFileStamp = stamp;
    m_pwszCachePath = cachePath;
    CGalleryOrganizationEnumerator organizations = m_pOrganizations->GetEnumerator();
    // Points each organization back at this manifest, not at the record left in the block.
    while (organizations.MoveNext())
        organizations.GetCurrent()->SetManifest(this);
    return S_OK;
}
