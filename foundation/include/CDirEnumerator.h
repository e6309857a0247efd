#pragma once

// The breadth-first directory walk the zip kit uses when it adds files by
// filter, with the filter and file-information types it hands around.

#include "ZipTypes.h"

#include <cstdint>
#include <ctime>

namespace ZipArchiveLib {

struct CFileInfo {
    uint32_t m_uAttributes = 0; // the stat mode
    uint64_t m_uSize = 0;
    time_t m_uCreateTime = 0; // the status-change time here
    time_t m_uModTime = 0;
    time_t m_uAccessTime = 0;

    bool IsDirectory() const;
};

// Decides which files are processed and which directories are entered. A
// filter first says whether it handles a file at all, then whether it
// accepts it.
class CFileFilter {
public:
    virtual ~CFileFilter() = default;
    virtual bool HandlesFile(const CFileInfo& info) { return true; }
    virtual bool Evaluate(const CZipString& path, const CZipString& name, const CFileInfo& info)
    {
        return true;
    }
};

class CDirEnumerator {
public:
    explicit CDirEnumerator(const wchar_t* directory, bool recursive = true);
    virtual ~CDirEnumerator();

    // Walks the directory; false when Process stopped the walk.
    bool Start(CFileFilter& filter);

    static bool IsDots(const wchar_t* name);

    const CZipString& GetDirectory() const { return m_directory; }
    const CZipString& GetCurrentDirectory() const { return m_currentDirectory; }
    bool IsRecursive() const { return m_recursive; }

protected:
    // Called for each accepted file; false stops the walk.
    virtual bool Process(const wchar_t* path, const CFileInfo& info) = 0;
    virtual void OnEnumerationBegin() { }
    virtual void OnEnumerationEnd(bool result) { }
    virtual void EnterDirectory() { }
    virtual void ExitDirectory() { }

private:
    CZipString m_directory;
    CZipString m_currentDirectory;
    bool m_recursive;
};

} // namespace ZipArchiveLib
