// An earlier version's content index ("galleryindex.xml") imported into a
// folder: the input up to its first NUL is the old folder's index, the rest
// the index of its one sub-folder. The import only reads the old folder,
// never touches a file outside it and builds one sub-folder per folder.

#include "CGallery.h"
#include "CGalleryActivity.h"
#include "CGalleryActivityCollection.h"
#include "CGalleryManifest.h"
#include "CGalleryMetadata.h"
#include "CGalleryOrganization.h"
#include "CGalleryOrganizationCollection.h"
#include "COrvanDirectoryPath.h"
#include "FuzzSupport.h"
#include "IGalleryManifestOpenObserver.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Reads the whole file as raw bytes. A file that can't be opened reads as an empty string, so a
// deleted "picture.png" fails its check below, as "" differs from "picture".
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces what the file held and writes the bytes unchanged. The stream is a temporary, closed at
// the end of the statement, so the text is on disk before the import reads it.
void put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

CAtlString wide(const std::string& path)
{
    return CGallery::ConvertUTF8(path.c_str());
}

class Progress : public IGalleryManifestOpenObserver {
public:
    HRESULT NotifyOpenProgress(float) override
    {
        ++calls;
        return S_OK;
    }
    int calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both parts are indexed below without a size check, so the split has to return two even when
    // the input holds no NUL.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    const std::string old = mosaiq::fuzz::FreshDir("old");
    const std::string content = mosaiq::fuzz::FreshDir("content");
    const std::string outside = mosaiq::fuzz::RunDir() + "/outside.png";
    put(outside, "outside");
    // Files records may name: one inside the old folder, one outside.
    put(old + "/picture.png", "picture");
    put(old + "/galleryindex.xml", parts[0]);
    // An empty second part creates no sub-folder at all; the count check after the import tests
    // the same condition.
    if (!parts[1].empty()) {
        std::filesystem::create_directories(old + "/sub");
        put(old + "/sub/galleryindex.xml", parts[1]);
    }

    CGalleryManifest* manifest = nullptr;
    CGalleryOrganization* organization = nullptr;
    CGalleryActivity* folder = nullptr;
    FUZZ_CHECK(CGalleryManifest::CreateInstance(&manifest) == S_OK);
    manifest->SetXmlPath(wide(content + "/imsmanifest.xml"));
    FUZZ_CHECK(CGalleryOrganization::CreateInstance(&organization) == S_OK);
    // Manifest, organization and folder are linked before the import, and the checks below compare
    // each new sub-folder's parent and organization with these same pointers.
    organization->SetManifest(manifest);
    FUZZ_CHECK(manifest->GetOrganizations()->Add(organization) == S_OK);
    FUZZ_CHECK(CGalleryActivity::CreateInstance(&folder) == S_OK);
    folder->GetMetadata()->SetIdentifier(L"http://local.orvan.example/old");
    folder->SetOrganization(organization);
    FUZZ_CHECK(organization->GetActivities()->Add(folder) == S_OK);

    Progress progress;
    const COrvanDirectoryPath oldRoot(wide(old));
    const int hr
        = OpenOldStyleManifest(folder, oldRoot.CreateFilePath(L"galleryindex.xml"), oldRoot, &progress);
    // A success code other than S_OK, such as S_FALSE, fails here.
    FUZZ_CHECK(hr == S_OK || FAILED(hr));

    // The shape of the tree is checked only after a full success, while the file checks further
    // down hold for a failed import too.
    if (hr == S_OK) {
        CGalleryActivityCollection* subs = folder->GetActivities();
        FUZZ_CHECK(subs->GetCount() == (parts[1].empty() ? 0u : 1u));
        for (unsigned long i = 0; i < subs->GetCount(); ++i) {
            FUZZ_CHECK(subs->GetAt(i)->GetParent() == folder);
            FUZZ_CHECK(subs->GetAt(i)->GetOrganization() == organization);
        }
    }
    FUZZ_CHECK(contents(outside) == "outside");
    FUZZ_CHECK(contents(old + "/picture.png") == "picture");
    FUZZ_CHECK(contents(old + "/galleryindex.xml") == parts[0]);

    // Organization and folder were added to the manifest's tree, so only the manifest is disposed
    // and deleted here, in that order.
    manifest->Dispose();
    CGalleryManifest::DeleteInstance(&manifest);
    return 0;
}
