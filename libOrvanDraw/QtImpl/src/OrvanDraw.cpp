#include "OrvanDraw.h"

// Empty shared pointers are constant-initialised, so they are ready before
// any other file's static initialisation can use them.
const boost::shared_ptr<GXGraphicsContext> NULL_GXGraphicsContextPtr;
const boost::shared_ptr<GXBitmap> NULL_GXBitmapPtr;
const boost::shared_ptr<GXBitmapArray> NULL_GXBitmapArrayPtr;
const boost::shared_ptr<GXImage> NULL_GXImagePtr;
const boost::shared_ptr<GXBrush> NULL_GXBRUSH;
