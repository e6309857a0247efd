#pragma once

// The decorations of a selected page object that do not depend on its kind:
// dashed frame, resize and rotation handles, context-menu buttons and the
// pulse. Sizes meant to look the same at every zoom are n / scale page units.

#include "AnnotationTypes.h"
#include "Color.h"
#include "PointF.h"
#include "RectF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;

class CAnnotationDrawingHelper {
public:
    typedef boost::shared_ptr<GXGraphicsContext> Context;

    // A button at this position is not there.
    static constexpr float NoButton = -9999.9f;

    static void AdjustSelectionRectToResizeHandleRect(RectF& rect, float scale);
    static void AdjustResizeHandleRectToSelectionRect(RectF& rect, float scale);
    static PointF GetRectFCenter(RectF rect);
    static void MakeResizeHandles(
        RectF rect, float scale, PointF& resizeHandle, RectF& frame, PointF& rotateHandle);

    // rect is the unrotated selection rectangle, turned by rotation degrees
    // about its centre; handles is the mask of HITTEST codes to show.
    static void DrawAnnotationSelectionStuff(RectF rect, float rotation, const Context& gc, float scale,
        HITTEST handles, bool active, bool resizable, bool rotatable, bool cloner, bool locked,
        PointF* menuButton, PointF* secondButton);
    // The menu button is centred on position; the second button has its
    // left edge there.
    static void DrawButton(
        const Context& gc, float scale, PointF position, bool second, bool cloner, bool locked);

    // One frame of the pulse started at startTick (GetTickCount); 0.
    static HRESULT DrawAnimation(const Context& gc, Color color, float scale, unsigned startTick, RectF rect);
    // The frame elapsed milliseconds after the start.
    static HRESULT DrawAnimationFrame(
        const Context& gc, Color color, float scale, unsigned elapsed, RectF rect);
};
