#pragma once

// The summaries of every uninstall copy in a gallery's "Uninstall" folder,
// by manifest identifier.

#include "CAtlMap.h"
#include "CAtlString.h"
#include "CGalleryInstalledManifest.h"
#include "WinTypes.h"

class COrvanDirectoryPath;

class CGalleryInstalledManifestMap {
public:
    CGalleryInstalledManifestMap();
    CGalleryInstalledManifestMap(const CGalleryInstalledManifestMap&) = delete;
    CGalleryInstalledManifestMap& operator=(const CGalleryInstalledManifestMap&) = delete;

    // Adds the summary of every "imsmanifest*.xml" in the folder that reads
    // (one listed later replaces an earlier one of the same identifier);
    // copies that do not read are left out. Always S_OK.
    HRESULT Open(const COrvanDirectoryPath& folder);

    // The summary stored under the identifier, or null.
    const CGalleryInstalledManifest* operator[](const CAtlString& identifier) const;
    size_t GetCount() const { return m_map.GetCount(); }
    const CAtlMap<CAtlString, CGalleryInstalledManifest>& GetMap() const { return m_map; }

private:
    CAtlMap<CAtlString, CGalleryInstalledManifest> m_map;
};
