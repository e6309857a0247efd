#pragma once

// A write lock on an open lesson file, held while the lesson is open.

#include "LessonDeclarations.h"

class IFileLock {
public:
    virtual ~IFileLock() = default;
    virtual bool Open(const COrvanFilePath& file, int mode) = 0;
    virtual void Close() = 0;
};
