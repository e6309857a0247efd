#pragma once

// What the eraser needs to rebuild one object: its turn, raw bounds, id and,
// when kept, its whole geometry (rotation point, a group's members, which
// move with it), put back in place of the turn and bounds.

#include "AnnotationTypes.h"
#include "CAnnotationGeometry.h"
#include "RectF.h"

#include <memory>

struct tagErasedAnnotationInfo {
    float rotation = 0;
    RectF position;
    ANNOTATION_ID id = 0xFFFFFFFFu;
    std::shared_ptr<const CAnnotationGeometry> geometry;
};
