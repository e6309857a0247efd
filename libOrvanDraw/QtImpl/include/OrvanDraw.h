#pragma once

// The drawing library's common header: its value types, enumerations, result
// codes (S_OK, E_INVALIDARG, E_FAIL, E_NOTIMPL) and the null shared pointers
// used as default arguments and as results that carry no object.

#include "CAtlArray.h"
#include "Color.h"
#include "GXEnums.h"
#include "NullBytePtr.h"
#include "PointF.h"
#include "RectF.h"
#include "SizeF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class GXBitmap;
class GXBrush;
class GXGraphicsContext;
class GXImage;

typedef CAtlArray<boost::shared_ptr<GXBitmap>> GXBitmapArray;

extern const boost::shared_ptr<GXGraphicsContext> NULL_GXGraphicsContextPtr;
extern const boost::shared_ptr<GXBitmap> NULL_GXBitmapPtr;
extern const boost::shared_ptr<GXBitmapArray> NULL_GXBitmapArrayPtr;
extern const boost::shared_ptr<GXImage> NULL_GXImagePtr;
extern const boost::shared_ptr<GXBrush> NULL_GXBRUSH;
