#pragma once

// A folder added to the gallery as a source of collections: the collections
// found in it and the folders below it that hold none (sub-repositories).
// Never written to the binary cache, so it is an ordinary object; it begins
// with the CGalleryObject prefix (type 8, no metadata) so that a pointer to
// it serves as a gallery node.
//
// So far only the node: nothing scans the folder yet and both lists stay
// empty (null).
//
// No lock of its own: the gallery lock guards it.

#include "CGalleryObject.h"
#include "COrvanDirectoryPath.h"

class CGalleryManifestCollection;
class CGalleryRepositoryCollection;

class CGalleryRepository {
public:
    // A top-level repository of the folder (its path standardized).
    explicit CGalleryRepository(const COrvanDirectoryPath& folder);
    CGalleryRepository(const CGalleryRepository&) = delete;
    CGalleryRepository& operator=(const CGalleryRepository&) = delete;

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
