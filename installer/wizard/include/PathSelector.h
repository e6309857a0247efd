#pragma once

// Lets the user pick a destination folder; only a folder that exists (or
// can be created) and can be written is taken.

#include "CAtlString.h"

class QWidget;

class PathSelector {
public:
    PathSelector() = default;
    virtual ~PathSelector() = default;

    void SetPath(const CAtlString& path) { m_path = path; }
    CAtlString GetPath() const { return m_path; }

    // True with a writable folder as the path; false when the user
    // cancelled (the path is then empty). A folder that cannot be written
    // is refused with a warning and the choice starts again there.
    bool SelectNewPath(CAtlString caption, QWidget* parent);

    // Creates a missing folder, then tries to create a file in it. Asking
    // the file system this way is the one answer that holds for root, ACLs
    // and read-only mounts alike.
    static bool CheckWritePermissions(const CAtlString& folder);

private:
    CAtlString m_path;
};
