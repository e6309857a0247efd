#pragma once

// One touch contact handed to objects that take touch input themselves.

#include "PointF.h"

#include <vector>

struct AnnotationContact {
    unsigned int id = 0;
    PointF point;
    unsigned int flags = 0;
};

typedef std::vector<AnnotationContact> AnnotationContactList;
