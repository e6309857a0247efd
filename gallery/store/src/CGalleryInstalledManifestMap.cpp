/*
 * Maps identifiers to the summaries of the manifest files found in one folder.
 */
#include "CGalleryInstalledManifestMap.h"

#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

CGalleryInstalledManifestMap::CGalleryInstalledManifestMap() = default;

HRESULT CGalleryInstalledManifestMap::Open(const COrvanDirectoryPath& folder)
{
    CAtlArray<COrvanFilePath> files;
    folder.FindFilesInDirectory(CAtlString(L"imsmanifest*.xml"), files);
    for (size_t i = 0; i < files.GetCount(); ++i) {
        CGalleryInstalledManifest summary;
        // A file without a complete summary is left out; for a repeated identifier the last file
        // read wins.
        if (SUCCEEDED(summary.Open(files[i])))
            m_map.SetAt(summary.GetIdentifier(), summary);
    }
    return S_OK;
}

// Null when unknown; otherwise the pointer leads into the map's own storage.
const CGalleryInstalledManifest* CGalleryInstalledManifestMap::operator[](const CAtlString& identifier) const
{
    const auto* pair = m_map.Lookup(identifier);
    return pair ? &pair->m_value : nullptr;
}
