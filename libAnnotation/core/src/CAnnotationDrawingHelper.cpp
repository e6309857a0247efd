/*
 * Draws selection frames with their handles and buttons, and a pulsing highlight rectangle; a null
 * graphics context draws nothing. Line widths and handle sizes are divided by the scale, so they
 * keep their size on screen when the context magnifies by that scale. The selection drawing
 * derives its handle positions from the rectangle, turns the context about the centre and then
 * passes the button positions on to the button drawing, which works in pixels.
 */
#include "CAnnotationDrawingHelper.h"

#include "AnnotationHelpers.h"
#include "CMatrixRestore.h"
#include "GXGraphicsContext.h"
#include "GXMatrix.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "IAnnotationResource.h"
#include "SelectionGeometry.h"
#include "Win32Gui.h"
#include "Win32Time.h"

using selectiongeometry::kButtonFace;
using selectiongeometry::kButtonSize;

// At scale 2 each side moves out by 1.75, so X 10 and width 100 become 8.25 and 103.5. The scale
// must not be zero.
void CAnnotationDrawingHelper::AdjustSelectionRectToResizeHandleRect(RectF& rect, float scale)
{
    rect.X -= 3.5f / scale;
    rect.Y -= 3.5f / scale;
    rect.Width += 7.0f / scale;
    rect.Height += 7.0f / scale;
}

// Undoes AdjustSelectionRectToResizeHandleRect when given the same scale, up to float rounding.
void CAnnotationDrawingHelper::AdjustResizeHandleRectToSelectionRect(RectF& rect, float scale)
{
    rect.X += 3.5f / scale;
    rect.Y += 3.5f / scale;
    rect.Width -= 7.0f / scale;
    rect.Height -= 7.0f / scale;
}

PointF CAnnotationDrawingHelper::GetRectFCenter(RectF rect)
{
    return PointF(rect.X + rect.Width / 2, rect.Y + rect.Height / 2);
}

void CAnnotationDrawingHelper::MakeResizeHandles(
    RectF rect, float scale, PointF& resizeHandle, RectF& frame, PointF& rotateHandle)
{
    // Only the handles use the grown rectangle. At scale 1, a rectangle at 0,0 sized 100 by 50
    // puts the resize handle at 103.5,53.5 and the rotate handle at 50,-19.5.
    RectF handles = rect;
    AdjustSelectionRectToResizeHandleRect(handles, scale);
    resizeHandle = PointF(handles.GetRight(), handles.GetBottom());
    frame = rect;
    rotateHandle = PointF(handles.X + handles.Width / 2, handles.Y - 16.0f / scale);
}

void CAnnotationDrawingHelper::DrawAnnotationSelectionStuff(RectF rect, float rotation, const Context& gc,
    float scale, HITTEST handles, bool active, bool resizable, bool rotatable, bool cloner, bool locked,
    PointF* menuButton, PointF* secondButton)
{
    if (!gc)
        return;
    CMatrixRestore restore(gc);

    boost::shared_ptr<GXMatrix> turn(new GXMatrix);
    turn->RotateAt(rotation, GetRectFCenter(rect));
    // Whatever follows, buttons included, turns with the object, so button positions are expected
    // in its unrotated coordinates.
    gc->MultiplyTransform(turn);

    PointF resizeHandle;
    RectF frame;
    PointF rotateHandle;
    MakeResizeHandles(rect, scale, resizeHandle, frame, rotateHandle);

    GXPen dashed(Color(active ? 0xFF0000FF : 0xFF000000), 1.0f / scale, false);
    dashed.SetDashStyle(GXDashStyleDash);
    gc->DrawRectangle(&dashed, frame);

    GXPen outline(Color(0xFF000000), 1.0f / scale, false);
    if (resizable && (handles & HITTEST_RESIZE)) {
        const float r = 7.0f / scale;
        const RectF circle(resizeHandle.X - r, resizeHandle.Y - r, 2 * r, 2 * r);
        GXSolidBrush white(Color(0xFFFFFFFF));
        gc->FillEllipse(&white, circle);
        gc->DrawEllipse(&outline, circle);
    }
    if (rotatable && (handles & HITTEST_ROTATE)) {
        gc->DrawLine(&dashed, rotateHandle, PointF(frame.X + frame.Width / 2, frame.Y));
        const float r = 8.0f / scale;
        const RectF circle(rotateHandle.X - r, rotateHandle.Y - r, 2 * r, 2 * r);
        GXSolidBrush fill(Color(active ? 0xFF008000 : 0xFFD3D3D3));
        gc->FillEllipse(&fill, circle);
        gc->DrawEllipse(&outline, circle);
    }
    if (menuButton && (handles & HITTEST_CONTEXTMENU))
        DrawButton(gc, scale, *menuButton, false, cloner, locked);
    if (secondButton)
        DrawButton(gc, scale, *secondButton, true, cloner, locked);
}

void CAnnotationDrawingHelper::DrawButton(
    const Context& gc, float scale, PointF position, bool second, bool cloner, bool locked)
{
    if (!gc || (position.X == NoButton && position.Y == NoButton))
        return;
    CMatrixRestore restore(gc);
    // Cancels the magnification, so the button is laid out in pixels; its position is multiplied
    // by the scale to stay on the same spot.
    gc->ScaleTransform(1.0f / scale, 1.0f / scale);

    const float half = kButtonSize / 2;
    // The second button begins at its X position, while the first is centred on it. Both are
    // centred vertically.
    const PointF corner = second ? PointF(position.X * scale, position.Y * scale - half)
                                 : PointF(position.X * scale - half, position.Y * scale - half);
    const bool arrow = !second && !cloner && !locked;

    // The system colour is 0x00BBGGRR.
    const DWORD face = GetSysColor(kButtonFace);
    const Color colour(0xFF, uint8_t(face), uint8_t(face >> 8), uint8_t(face >> 16));
    DrawContextButton(gc, colour, corner, kButtonSize, arrow);

    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (!second && provider) {
        const RectF icon(corner.X, corner.Y, kButtonSize, kButtonSize);
        if (cloner)
            provider->DrawClonerIcon(gc, icon);
        else if (locked)
            provider->DrawLockIcon(gc, icon);
    }
}

HRESULT CAnnotationDrawingHelper::DrawAnimation(
    const Context& gc, Color color, float scale, unsigned startTick, RectF rect)
{
    // Unsigned: a start in the future gives a huge difference, so the plain
    // rectangle.
    const unsigned elapsed = unsigned(GetTickCount()) - startTick;
    return DrawAnimationFrame(gc, color, scale, elapsed, rect);
}

HRESULT CAnnotationDrawingHelper::DrawAnimationFrame(
    const Context& gc, Color color, float scale, unsigned elapsed, RectF rect)
{
    if (!gc)
        return 0;
    int grow = 0;
    // Two swells of 1250 ms each: grow climbs one step every 50 ms up to 12, then falls back. At
    // 600 ms it is 12, at 700 ms it is 550 / 50 = 11, and from 2500 ms on it stays 0.
    if (elapsed < 625)
        grow = int(elapsed / 50);
    else if (elapsed < 1250)
        grow = int((1250 - elapsed) / 50);
    else if (elapsed < 1875)
        grow = int((elapsed - 1250) / 50);
    else if (elapsed < 2500)
        grow = int((2500 - elapsed) / 50);
    const float g = float(grow);
    rect = RectF(rect.X - g, rect.Y - g, rect.Width + 2 * g, rect.Height + 2 * g);

    // Keeps the colour's RGB but replaces its alpha with 0x19, 25 of 255, for a faint fill.
    GXSolidBrush fill(Color((color.GetValue() & 0x00FFFFFFu) | 0x19000000u));
    gc->FillRectangle(&fill, rect);
    GXPen pen(color, 1.0f / scale, false);
    const float px = 1.0f / scale;
    gc->DrawRectangle(&pen, rect.X - px, rect.Y - px, rect.Width + px, rect.Height + px);
    return 0;
}
