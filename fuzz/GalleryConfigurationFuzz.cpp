// A gallery-set configuration from outside: "configuration.xml", then
// "metadata.xml", then a ".gallerycollection" archive, cut at NUL bytes.
// Whatever the bytes, every file the configuration lists lies inside its
// folder, its names are single folder names, its local copy lands in the
// configuration store and stays there, and no unpack folder outlives it.

#include "CConfiguration.h"
#include "CGalleryData.h"
#include "COrganizationData.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "Defaults.h"
#include "FileList.h"
#include "FuzzSupport.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Such a name stays a single level when joined to a path: "a..b" passes, "a/b" does not. An empty
// name passes too.
bool isSafeName(const CAtlString& name)
{
    return name != L"." && name != L".." && name.Find(L'/') < 0 && name.Find(L'\\') < 0;
}

bool isInside(const COrvanDirectoryPath& folder, const CAtlString& place)
{
    return !place.IsEmpty() && folder.ContainsRealPath(COrvanDirectoryPath(place));
}

// Runs the same checks for a configuration read from a folder and one read from an archive. The
// listed paths are checked even when loading failed; the names and the local copy only after a
// successful load.
void CheckConfiguration(CConfiguration& configuration, bool loaded)
{
    const COrvanDirectoryPath folder = configuration.m_files->GetRoot();
    for (const auto& entry : configuration.m_files->GetFiles())
        FUZZ_CHECK(isInside(folder, configuration.m_files->MakeAbsolutePath(entry).GetFilePathString()));
    for (const auto& entry : configuration.m_files->GetDirectories())
        FUZZ_CHECK(isInside(folder, configuration.m_files->MakeAbsolutePath(entry).GetDirectoryPathString()));
    // A refusal has to show twice: the load reported failure, and a local copy cannot be made
    // either.
    if (configuration.IsRefused())
        FUZZ_CHECK(!loaded && !configuration.MakeLocalCopy());
    if (!loaded)
        return;

    FUZZ_CHECK(isSafeName(configuration.m_gallery->m_guid) && isSafeName(configuration.m_gallery->m_name)
        && isSafeName(configuration.m_organization->m_name));
    const COrvanDirectoryPath store(Defaults::GetConfigurationPath());
    // Not getting a copy is an accepted outcome; only a copy that was made is checked further.
    if (!configuration.MakeLocalCopy())
        return;
    // The root is asked for again because it must now be the copy's folder, below the store and
    // not the store itself.
    const COrvanDirectoryPath copy = configuration.m_files->GetRoot();
    FUZZ_CHECK(store.ContainsRealPath(copy) && !store.IsEqualPath(copy));
    FUZZ_CHECK(configuration.m_files->Verify());
    configuration.RemoveLocalCopy();
    std::error_code ignored;
    // Empties the store so that the next check does not meet leftovers of this one.
    fs::remove_all(store.GetDirectoryPathStringA_UTF8().GetString(), ignored);
}

size_t countUnpackFolders()
{
    size_t count = 0;
    const std::string temp
        = COrvanDirectoryPath::GetTempDirectoryPath().GetDirectoryPathStringA_UTF8().GetString();
    std::error_code ignored;
    // rfind from position 0 can match only at the start, so this counts names with that prefix and
    // ignores other temporary files. An unreadable folder counts as 0.
    for (const auto& entry : fs::directory_iterator(temp, ignored))
        count += entry.path().filename().string().rfind("MosaiqConfiguration", 0) == 0 ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The third part keeps its NUL bytes, which a binary archive needs.
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 3);
    // Also makes the parent folder that the writes below rely on, and clears the previous input's
    // metadata.xml, so an empty second part really means no such file.
    const std::string folder = mosaiq::fuzz::FreshDir("configuration/set");
    mosaiq::fuzz::WriteFile("configuration/set/configuration.xml",
        reinterpret_cast<const uint8_t*>(parts[0].data()), parts[0].size());
    if (!parts[1].empty())
        mosaiq::fuzz::WriteFile("configuration/set/metadata.xml",
            reinterpret_cast<const uint8_t*>(parts[1].data()), parts[1].size());
    // Something a path that climbs out could find.
    mosaiq::fuzz::WriteFile("configuration/x", reinterpret_cast<const uint8_t*>("x"), 1);
    {
        CConfiguration configuration;
        const bool loaded = configuration.ReadFromDir(COrvanDirectoryPath(CAtlString(folder.c_str())));
        CheckConfiguration(configuration, loaded);
    }

    const size_t before = countUnpackFolders();
    const std::string package = mosaiq::fuzz::WriteFile("configuration/set.gallerycollection",
        reinterpret_cast<const uint8_t*>(parts[2].data()), parts[2].size());
    {
        // The block destroys the configuration before the folders are counted again; its unpack
        // folder may exist until then.
        CConfiguration configuration;
        const bool loaded = configuration.ReadFromFile(COrvanFilePath(CAtlString(package.c_str())));
        CheckConfiguration(configuration, loaded);
    }
    FUZZ_CHECK(countUnpackFolders() == before);
    return 0;
}
