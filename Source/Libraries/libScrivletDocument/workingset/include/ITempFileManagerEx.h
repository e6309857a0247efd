#pragma once

// The working set's operations beyond those page objects use; every
// operation belongs to ITempFileManager, so this adds none.

#include "ITempFileManager.h"
#include "LessonDeclarations.h"

class ITempFileManagerEx : public ITempFileManager {
public:
    virtual ~ITempFileManagerEx() = default;
};
