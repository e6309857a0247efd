#pragma once

// What the eraser needs to rebuild one object: its turn, raw bounds, id and,
// when kept, its rotation point (a group's members move theirs with it).

#include "AnnotationTypes.h"
#include "PointF.h"
#include "RectF.h"

struct tagErasedAnnotationInfo {
    float rotation = 0;
    RectF position;
    ANNOTATION_ID id = 0xFFFFFFFFu;
    bool hasRotationPoint = false;
    PointF rotationPoint;
};
