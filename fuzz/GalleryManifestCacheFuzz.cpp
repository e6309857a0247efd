// Loading a binary manifest cache. The input becomes everything behind a
// correct header and CRC (source block, then object area), so mutations of
// valid caches get past the checksum and reach the fix-up. A refused file must leave the manifest as
// it was; an accepted one must be a sound tree that can be walked, written
// out and disposed (the sanitizers see any stray read).

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanFilePath.h"
#include "FuzzSupport.h"
#include "GalleryCacheImage.h"
#include "GalleryManifestXmlWriter.h"
#include "IORVANXMLWriter.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

void CheckFolders(
    const CGalleryActivityCollection* folders, CGalleryActivity* parent, CGalleryOrganization* organization)
{
    FUZZ_CHECK(folders != nullptr);
    for (unsigned long i = 0; i < folders->GetCount(); ++i) {
        CGalleryActivity* folder = folders->GetAt(i);
        FUZZ_CHECK(folder && folder->GetParent() == parent && folder->GetOrganization() == organization);
        const CGalleryFileCollection* files = folder->GetFiles();
        FUZZ_CHECK(files != nullptr);
        for (unsigned long j = 0; j < files->GetCount(); ++j)
            FUZZ_CHECK(files->GetAt(j) && files->GetAt(j)->GetParent() == folder);
        CheckFolders(folder->GetActivities(), folder, organization);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(GalleryCacheImage::CrcStart + size);
    std::memcpy(bytes.data(), GalleryCacheImage::HeaderText(), GalleryCacheImage::HeaderLength);
    if (size)
        std::memcpy(bytes.data() + GalleryCacheImage::CrcStart, data, size);
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data() + GalleryCacheImage::CrcStart, static_cast<uInt>(size)));
    for (int i = 0; i < 4; ++i)
        bytes[GalleryCacheImage::CrcOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
    const std::string path = mosaiq::fuzz::WriteFile("manifest.cache", bytes.data(), bytes.size());

    CGalleryManifest* manifest = nullptr;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&manifest) == S_OK);
    const HRESULT hr = manifest->LoadCache(COrvanFilePath(CAtlString(path.c_str())));
    FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
    if (hr != S_OK) {
        FUZZ_CHECK(manifest->GetOrganizations() && manifest->GetOrganizations()->GetCount() == 0);
    } else {
        CGalleryOrganizationCollection* organizations = manifest->GetOrganizations();
        FUZZ_CHECK(organizations && manifest->GetMetadata() && manifest->GetStringVersions());
        for (unsigned long i = 0; i < organizations->GetCount(); ++i) {
            CGalleryOrganization* organization = organizations->GetAt(i);
            FUZZ_CHECK(organization && organization->GetManifest() == manifest);
            CheckFolders(organization->GetActivities(), nullptr, organization);
        }
        manifest->PerformSanityChecks(true);
        IORVANXMLWriter* writer = nullptr;
        FUZZ_CHECK(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer) == S_OK);
        GalleryManifestXmlWriter::Write(*manifest, writer);
        writer->Release();
    }
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);

    // Loaded for a named XML file, the cache must name exactly that file in
    // exactly that state; whatever it names, a refusal changes nothing.
    const GalleryCacheImage image(bytes.data(), bytes.size());
    const CAtlString named(L"/fuzz/gallery/imsmanifest.xml");
    const CGalleryFileStamp::FileState none;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&manifest) == S_OK);
    const HRESULT namedResult = manifest->LoadCache(COrvanFilePath(CAtlString(path.c_str())), &named, &none);
    FUZZ_CHECK(namedResult == S_OK || namedResult == E_FAIL);
    if (namedResult == S_OK)
        FUZZ_CHECK(hr == S_OK && image.SourcePath() == "/fuzz/gallery/imsmanifest.xml"
            && image.SourceState() == none);
    else
        FUZZ_CHECK(manifest->GetOrganizations() && manifest->GetOrganizations()->GetCount() == 0);
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return 0;
}
