#pragma once

// A reference to a gallery node that outlives the reloading of manifests:
// it keeps the node's kind, identifier and the folder of its manifest, and
// finds the node living now under them. Nodes outside the manifests (online
// entries, web sites, search) come back as they were recorded.
//
// Resolve under the gallery lock where gallery threads change the tree.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "eGalleryObjectType.h"

class CGalleryObject;

class CGalleryCachedObject {
public:
    explicit CGalleryCachedObject(CGalleryObject* object = nullptr);

    // The recorded node when it is still there, else the first node of the
    // same kind, identifier and content folder; null when none is.
    CGalleryObject* GetObject() const;

    eGalleryObjectType GetType() const { return m_type; }
    const CAtlString& GetIdentifier() const { return m_identifier; }
    const COrvanDirectoryPath& GetLocation() const { return m_location; }

private:
    CGalleryObject* m_object;
    CAtlString m_identifier;
    COrvanDirectoryPath m_location;
    eGalleryObjectType m_type;
    bool m_resolvable;
};
