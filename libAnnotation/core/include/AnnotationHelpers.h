#pragma once

// Free helpers shared by page objects and the gallery view.

#include "Color.h"
#include "IMathDataSet.h"
#include "PointF.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;

// The sort order of table data sets: by x, then by y; a strict order.
bool MathPointLessThan(IMathDataSet::DataPoint a, IMathDataSet::DataPoint b);

// The bevelled square button of a context menu, size pixels square with
// its top-left corner at corner, optionally with a drop-down arrow.
void DrawContextButton(
    const boost::shared_ptr<GXGraphicsContext>& gc, Color color, PointF corner, int size, bool arrow);
