#pragma once

// Owns a working folder: destroying the holder removes the folder with
// everything in it.

#include "COrvanDirectoryPath.h"

class CAutoDirectoryDestructor {
public:
    explicit CAutoDirectoryDestructor(const COrvanDirectoryPath& folder)
        : m_folder(folder)
    {
    }
    ~CAutoDirectoryDestructor();
    CAutoDirectoryDestructor(const CAutoDirectoryDestructor&) = delete;
    CAutoDirectoryDestructor& operator=(const CAutoDirectoryDestructor&) = delete;

    const COrvanDirectoryPath& GetFolder() const { return m_folder; }

private:
    COrvanDirectoryPath m_folder;
};
