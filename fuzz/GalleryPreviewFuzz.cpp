// A gallery item package from outside, through the store's preview reader
// and the browse view's thumbnail cache: "preview.png" is read into memory
// (capped), decoded (only up to 4096 pixels a side, and only at the
// thumbnail's size) and drawn into a 68 x 68 thumbnail. A file is extracted
// only when its path is asked for, and lives exactly as long as its cache
// entry; nothing is left in the temporary folder.

#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryDisplayResources.h"
#include "CGalleryFile.h"
#include "CGalleryFileCollection.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"
#include "CThumbnailCacheItem.h"
#include "FuzzSupport.h"
#include "GXBitmap.h"

#include <filesystem>

namespace {

bool exists(const COrvanFilePath& path)
{
    std::error_code error;
    return std::filesystem::exists(path.GetFilePathStringA_UTF8().GetString(), error);
}

// One item of one manifest whose folder is the run's own.
struct Item {
    CGalleryManifest* manifest = nullptr;
    CGalleryFile* file = nullptr;

    Item()
    {
        CGalleryManifest::CreateInstance(&manifest);
        manifest->SetXmlPath(CAtlString((mosaiq::fuzz::RunDir() + "/imsmanifest.xml").c_str()).GetString());
        CGalleryOrganization* organization = nullptr;
        CGalleryOrganization::CreateInstance(&organization);
        organization->SetManifest(manifest);
        manifest->GetOrganizations()->Add(organization);
        CGalleryActivity* folder = nullptr;
        CGalleryActivity::CreateInstance(&folder);
        folder->SetOrganization(organization);
        organization->GetActivities()->Add(folder);
        CGalleryFile::CreateInstance(&file);
        file->GetMetadata()->SetIdentifier(L"fuzzed-item");
        file->SetHref(L"input.galleryitem");
        file->SetParent(folder);
        folder->GetFiles()->Add(file);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mosaiq::fuzz::EnsureGuiApplication();
    static Item item;
    const std::string package = mosaiq::fuzz::WriteFile("input.galleryitem", data, size);
    const std::string temporary
        = COrvanDirectoryPath::GetTempFileDirectoryPath().GetDirectoryPathStringA_UTF8().GetString();
    const int before = mosaiq::fuzz::EntriesIn(temporary);

    const COrvanFilePath preview = CGalleryItemFileHelper::GetPreviewFileFromGalleryItemFile(
        COrvanFilePath(CAtlString(package.c_str())));
    const bool extracted = !preview.GetFilePathString().IsEmpty();
    FUZZ_CHECK(!extracted || exists(preview));
    FUZZ_CHECK(mosaiq::fuzz::EntriesIn(temporary) == before + (extracted ? 1 : 0));
    if (extracted) {
        FUZZ_CHECK(std::filesystem::file_size(preview.GetFilePathStringA_UTF8().GetString())
            <= CGalleryItemFileHelper::MaxPreviewSize);
        std::filesystem::remove(preview.GetFilePathStringA_UTF8().GetString());
    }
    std::string bytes;
    FUZZ_CHECK(CGalleryItemFileHelper::GetPreviewDataFromGalleryItemFile(
                   COrvanFilePath(CAtlString(package.c_str())), bytes)
        == extracted);
    FUZZ_CHECK(bytes.size() <= CGalleryItemFileHelper::MaxPreviewSize);

    {
        CGalleryDisplayResources resources;
        const boost::shared_ptr<CThumbnailCacheItem> entry = resources.GetThumbnailCacheItem(item.file);
        FUZZ_CHECK(bool(entry) == extracted);
        if (entry) {
            FUZZ_CHECK(entry->m_thumbnail);
            FUZZ_CHECK(entry->m_thumbnail->GetWidth() == 68 && entry->m_thumbnail->GetHeight() == 68);
            FUZZ_CHECK(mosaiq::fuzz::EntriesIn(temporary) == before);
            FUZZ_CHECK(resources.GetThumbnailCacheItem(item.file) == entry);
            const COrvanFilePath path = resources.GetFileThumbnailPath(item.file);
            FUZZ_CHECK(exists(path) && path.GetFilePathString() == entry->m_previewPath.GetFilePathString());
        }
    }
    FUZZ_CHECK(mosaiq::fuzz::EntriesIn(temporary) == before);
    return 0;
}
