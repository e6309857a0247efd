#pragma once

// The save errors of the running save, collected instead of thrown.

#include "LessonDeclarations.h"

class CGlobalFileSaveErrorInfo {
public:
    CGlobalFileSaveErrorInfo() = delete;

    static void noteErrorOccurred(const char* sourceFile, int line, int result, CAtlString text);
};
