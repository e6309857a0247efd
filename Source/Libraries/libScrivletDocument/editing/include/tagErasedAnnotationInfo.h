#pragma once

// What the eraser needs to rebuild one object: its turn, raw bounds and id.

#include "AnnotationTypes.h"
#include "RectF.h"

struct tagErasedAnnotationInfo {
    float rotation = 0;
    RectF position;
    ANNOTATION_ID id = 0xFFFFFFFFu;
};
