#pragma once

// A write lock on an open lesson file, held while the lesson is open.

#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class IFileLock {
public:
    virtual ~IFileLock() = default;
    // The file's size; 0 before a name was given.
    virtual long long GetLength() = 0;
    // Opens an existing file and locks it whole for writing; false when it
    // cannot be opened or someone else holds a lock on it. The mode is
    // not used.
    virtual bool Open(const COrvanFilePath& file, int mode) = 0;
    virtual void Close() = 0;
    virtual long long Read(char* buffer, long long maxLength) = 0;
};

boost::shared_ptr<IFileLock> CreateFileLock();

// S_OK when path could be locked for writing (a missing file when its
// folder may be written), else E_FAIL. Never creates the file.
HRESULT IsFileWriteable(const CAtlString& path);
