#pragma once

// The checks of change detection, each called with the gallery lock held.
// They release the lock around manifest opens and notifications; after
// taking it again they find their objects anew (by address or path in the
// lists as they are then), so an object another thread removed meanwhile
// is left alone.
//
// A manifest handed back is for comparing only: another thread may release
// it once the caller lets go of the lock.

#include "CAtlArray.h"

class CGalleryManifest;
class CGalleryManifestCollection;
class CGalleryMultiproc;
class CGalleryObject;
class CGalleryRepository;
class CGalleryRepositoryCollection;

class CGalleryMultiprocHelper {
public:
    CGalleryMultiprocHelper() = delete;

    // Reloads a manifest whose XML file changed: the same manifest when it
    // is up to date or the new one does not open or fails its deep check,
    // null when the file is gone, else the new one. With a list the new one
    // takes the old one's place there (appended when the old one was not in
    // it), observers hear "manifest reloaded" and the old one is released;
    // without, the caller puts it in place. Null gives null.
    static CGalleryManifest* Check(CGalleryManifest* manifest, CGalleryManifestCollection* list);
    // My Content or the stock collection: a reloaded manifest replaces the
    // gallery's (for My Content also its organization and folder), the
    // search is reset and the old one released; true. Any other manifest:
    // the check above against the team content; true when that did not
    // hand back the same manifest. Null gives false.
    static bool Check(CGalleryManifest* manifest);
    // Brings a repository in line with its folder: a vanished folder takes
    // the repository out of its list; new collection folders and folders
    // below come in, vanished ones go (each resetting the search), and each
    // manifest gets its reload check. True when something changed or the
    // repository holds a manifest.
    static bool Check(CGalleryRepository* repository);
    // A manifest (type 4) or a repository; false for anything else.
    static bool Check(CGalleryObject* object);

    // Puts the manifest into the team content in place of the one with the
    // same XML path, which is released.
    static void LoadManifest(CGalleryManifest* manifest);
    // A team-content manifest is released and a disconnected placeholder of
    // its XML path appended instead; nothing for one not in the list.
    static void UnloadManifest(CGalleryManifest* manifest);
    // Reconnects a placeholder whose file is back, or disconnects a loaded
    // team-content manifest whose file is gone (changed is then true); a
    // loaded one whose file changed is reloaded without setting changed.
    static void RefreshManifest(CGalleryManifest* manifest, bool& changed);
    // A host's explicit refresh of one team-content manifest; takes the
    // gallery lock itself.
    static void RefreshTeamContentFolderFromGUI(CGalleryManifest* manifest);
    // Loads the team content registered since the last pass and refreshes
    // the loaded ones that are due; true when a loaded one changed.
    static bool TeamContentExtensionCheck(CGalleryMultiproc* job);
};

// Appends every repository of the list, each followed by its own
// sub-repositories, depth first.
void GetObjectListHelper(CGalleryRepositoryCollection* repositories, CAtlArray<CGalleryObject*>& objects);
