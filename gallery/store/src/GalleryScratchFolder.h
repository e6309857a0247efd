#pragma once

// A fresh folder of this process's own, made with mkdtemp inside the
// private temporary folder, for unpacking archives and building files that
// are then moved into place. No other process can have prepared it, so
// nothing in it is a link laid by someone else. The folder and everything
// in it go when the object does.

#include "COrvanDirectoryPath.h"

class GalleryScratchFolder {
public:
    // stem names the folder ("<stem>-XXXXXX"); it must be a plain name.
    explicit GalleryScratchFolder(const char* stem);
    ~GalleryScratchFolder();
    GalleryScratchFolder(const GalleryScratchFolder&) = delete;
    GalleryScratchFolder& operator=(const GalleryScratchFolder&) = delete;

    // False when no folder could be made; the path is then empty.
    bool IsValid() const { return !m_path.IsEmptyPath(); }
    const COrvanDirectoryPath& GetPath() const { return m_path; }
    // Keeps the folder when the object goes: its new owner removes it.
    COrvanDirectoryPath Release();

private:
    COrvanDirectoryPath m_path;
};
