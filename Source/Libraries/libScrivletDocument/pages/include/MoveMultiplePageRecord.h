#pragma once

// One page of a multi-page move, as the page list controller and the undo
// manager keep it.

#include "LessonDeclarations.h"

struct MoveMultiplePageRecord {
    tagGROUPID sourceGroup;
    tagGROUPID targetGroup;
    PAGE_ID page;
    // The page's position in the source group before the move, written by
    // the move; -1 when the move passed the record over.
    int32_t sourceIndex = 0;
    // The page's position in the target group; negative appends it to the
    // group and to the end of the lesson.
    int32_t targetIndex = -1;
};
