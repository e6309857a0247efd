#pragma once

// The working set's operations beyond those page objects use; every
// operation belongs to ITempFileManager, so this adds none.

#include "LessonDeclarations.h"
#include "ITempFileManager.h"

class ITempFileManagerEx : public ITempFileManager {
public:
    virtual ~ITempFileManagerEx() = default;
};
