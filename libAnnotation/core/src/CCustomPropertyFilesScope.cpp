#include "CCustomPropertyFilesScope.h"

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"

#include <cerrno>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace {

struct MetadataListing {
    // False when the folder could not be listed: every file may be there.
    bool known = false;
    std::set<std::string> names;
};

using MetadataListings = std::map<ITempFileManager*, MetadataListing>;

thread_local MetadataListings* t_listings = nullptr;

// The side file's name for an id of printable ASCII, the only ids whose
// name on disk is the same bytes; false for any other.
bool SideFileName(const CAtlString& id, std::string& name)
{
    name.clear();
    for (int i = 0; i < id.GetLength(); ++i) {
        const wchar_t c = id[i];
        if (c < 0x20 || c > 0x7E)
            return false;
        name += char(c);
    }
    name += ".xml";
    return true;
}

MetadataListing& ListingOf(ITempFileManager* workingSet)
{
    const auto made = t_listings->try_emplace(workingSet);
    MetadataListing& listing = made.first->second;
    if (!made.second)
        return listing;
    // The one check of the operation: the folder must lie inside the
    // working set as the file system sees it.
    const COrvanFilePath folder
        = workingSet->CreateAbsoluteFilePathFromToken(CAtlString(L"annotationmetadata"));
    if (folder.GetFilePathString().IsEmpty())
        return listing;
    const CAtlStringA native = MakeFileSystemStringFromPath(folder.GetFilePathString());
    DIR* list = ::opendir(native.GetString());
    if (!list) {
        // No folder, no files; any other failure leaves it unknown.
        listing.known = errno == ENOENT;
        return listing;
    }
    // Every entry, links and folders included: a name that is there at all
    // goes through the checked path.
    while (const dirent* entry = ::readdir(list))
        listing.names.insert(entry->d_name);
    ::closedir(list);
    listing.known = true;
    return listing;
}

} // namespace

CCustomPropertyFilesScope::CCustomPropertyFilesScope()
    : m_outermost(t_listings == nullptr)
{
    if (m_outermost)
        t_listings = new MetadataListings;
}

CCustomPropertyFilesScope::~CCustomPropertyFilesScope()
{
    if (!m_outermost)
        return;
    delete t_listings;
    t_listings = nullptr;
}

bool CCustomPropertyFilesScope::MayExist(ITempFileManager* workingSet, const CAtlString& id)
{
    std::string name;
    if (!t_listings || !workingSet || !SideFileName(id, name))
        return true;
    const MetadataListing& listing = ListingOf(workingSet);
    return !listing.known || listing.names.count(name) != 0;
}

void CCustomPropertyFilesScope::Made(ITempFileManager* workingSet, const CAtlString& id)
{
    std::string name;
    if (!t_listings || !workingSet)
        return;
    const auto found = t_listings->find(workingSet);
    if (found == t_listings->end())
        return;
    // A name that cannot be listed makes the whole listing unknown.
    if (SideFileName(id, name))
        found->second.names.insert(name);
    else
        found->second.known = false;
}
