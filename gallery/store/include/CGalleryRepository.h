#pragma once

// A folder added to the gallery as a source of collections: the collections
// found in it and the folders below it that hold none (sub-repositories).
// Never written to the binary cache, so it is an ordinary object; it begins
// with the CGalleryObject prefix (type 8, no metadata) so that a pointer to
// it serves as a gallery node.
//
// CreateInstance scans the folder: one holding "imsmanifest.xml" is a
// collection; any other is a sub-repository scanned in turn ("CVS" folders
// skipped, links to folders never followed, so a link cycle cannot trap the
// scan). The registered folders are the user preference "Repositories", a
// "|"-separated list.
//
// No lock of its own: the gallery lock guards it.

#include "CGalleryObject.h"
#include "COrvanDirectoryPath.h"
#include "WinTypes.h"

#include "CAtlArray.h"

class CGalleryManifestCollection;
class CGalleryRepositoryCollection;

class CGalleryRepository {
public:
    // A top-level repository of the folder (its path standardized).
    explicit CGalleryRepository(const COrvanDirectoryPath& folder);
    CGalleryRepository(const CGalleryRepository&) = delete;
    CGalleryRepository& operator=(const CGalleryRepository&) = delete;

    // E_INVALIDARG when out is null or already set. A failed scan (a
    // manifest that does not open) releases what it built and is returned.
    static HRESULT CreateInstance(const COrvanDirectoryPath& folder, CGalleryRepository** out);
    // Finalize, then frees the repository unless it lies in gallery memory.
    static void DeleteInstance(CGalleryRepository** p);

    // The scan. The first failure stops it and is returned.
    HRESULT Initialize(const COrvanDirectoryPath& folder);
    // Deletes both list objects without releasing what they hold.
    void Finalize();
    // Releases the sub-repositories and manifests, then Finalize.
    void Dispose();
    bool PerformSanityChecks(bool deep) const;

    // Appends the registered folders that exist, in order; the others stay
    // registered. Returns 0.
    static HRESULT GetRegisteredRepositories(CAtlArray<COrvanDirectoryPath>& folders);
    // Appends the folder to the registered list (twice if asked twice),
    // adds a repository of it to the gallery's list and notifies "added".
    // A folder that cannot be scanned stays registered but is not added.
    // The caller holds the gallery lock. Returns 0.
    static HRESULT RegisterRepository(const COrvanDirectoryPath& folder);
    // Removes the first registered entry equal to the folder and the first
    // such repository from the gallery's list, which is notified "removed"
    // and released. The caller holds the gallery lock. Returns 0.
    static HRESULT UnregisterRepository(const COrvanDirectoryPath& folder);

    // The repository a node is, or null for another kind of node.
    static CGalleryRepository* FromGalleryObject(CGalleryObject* object);
    static const CGalleryRepository* FromGalleryObject(const CGalleryObject* object);

    CGalleryObject* GetGalleryObject() { return &m_object; }
    const CGalleryObject* GetGalleryObject() const { return &m_object; }

    const COrvanDirectoryPath& GetDirectoryPath() const { return m_directoryPath; }
    // The repository this one was found in; null at the top. Not owned.
    CGalleryRepository* GetContainer() const { return m_pContainer; }
    void SetContainer(CGalleryRepository* container) { m_pContainer = container; }
    CGalleryManifestCollection* GetManifests() const { return m_pManifests; }
    CGalleryRepositoryCollection* GetRepositories() const { return m_pRepositories; }

private:
    CGalleryObject m_object;
    CGalleryManifestCollection* m_pManifests = nullptr;
    CGalleryRepositoryCollection* m_pRepositories = nullptr;
    CGalleryRepository* m_pContainer = nullptr;
    COrvanDirectoryPath m_directoryPath;
};
