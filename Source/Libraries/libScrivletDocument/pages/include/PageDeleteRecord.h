#pragma once

// One page of a multi-page delete: where it stood, for the restore.

#include "LessonDeclarations.h"

struct PageDeleteRecord {
    tagGROUPID group;
    PAGE_ID page;
    uint32_t index = 0;
};
