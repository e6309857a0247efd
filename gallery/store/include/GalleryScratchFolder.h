#pragma once

// A fresh folder of this process's own, made with mkdtemp inside the
// private temporary folder, for unpacking archives and building files that
// are then moved into place. No other process can have prepared it, so
// nothing in it is a link laid by someone else. The folder and everything
// in it go when the object does.
//
// The name carries the process id ("<stem>-<pid>-XXXXXX"): folders a killed
// process left behind are removed by the next one that makes a folder of
// the same stem, and folders of live processes are never touched.

#include "COrvanDirectoryPath.h"

#include <string>

class GalleryScratchFolder {
public:
    // stem names the folder; it must be a plain name without "-".
    explicit GalleryScratchFolder(const char* stem);
    ~GalleryScratchFolder();
    GalleryScratchFolder(const GalleryScratchFolder&) = delete;
    GalleryScratchFolder& operator=(const GalleryScratchFolder&) = delete;

    // False when no folder could be made; the path is then empty.
    bool IsValid() const { return !m_path.IsEmptyPath(); }
    const COrvanDirectoryPath& GetPath() const { return m_path; }
    // Keeps the folder when the object goes: its new owner removes it.
    COrvanDirectoryPath Release();

    // Removes this user's folders of stem in temporary whose process has
    // ended. Done once per process and stem by the constructor.
    static void RemoveLeftovers(const std::string& temporary, const std::string& stem);

private:
    COrvanDirectoryPath m_path;
};
