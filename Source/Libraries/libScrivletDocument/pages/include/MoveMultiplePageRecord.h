#pragma once

// One page of a multi-page move, as the page list controller and the undo
// manager keep it.

#include "LessonDeclarations.h"

struct MoveMultiplePageRecord {
    tagGROUPID sourceGroup;
    tagGROUPID targetGroup;
    PAGE_ID page;
    // The page's position before the move, written by the move.
    uint32_t sourceIndex = 0;
};
