// Pictures of single objects: an image framed by the redraw rectangle, and
// a PNG thumbnail centred on the window colour.

#include "CAnnotationManipulator.h"
#include "COrvanFilePath.h"
#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4Parent.h"
#include "IFlashAnnotation.h"
#include "OrvanDrawImageHelper.h"
#include "Win32Gui.h"

#include <algorithm>
#include <cmath>

namespace {

// Renders one object off screen, either as an image handed back to the caller or as a PNG written
// to disk. Both routes measure the object, work out one uniform scale, set it on the graphics
// context together with a shift, and let the object draw itself. CreateImageForAnnotation takes
// its frame from the redraw rectangle and may enlarge. CreateAnnotationThumbnail takes the raw
// position, widened for rotation, and only shrinks. In both, the transforms must be in place
// before anything is drawn, and the store is detached last.
constexpr int kWindowColour = 5;
// Handed to every DrawAnnotation call here, wherever the object lies on its page.
const RectF kWholePage(0, 0, 10000, 10000);

// Whole sides only, never below 1.
int Side(double value)
{
    // The lower bound is tested before the cast, so 0.4 gives 1 and 2.9 gives 2.
    return value < 1 ? 1 : int(std::trunc(value));
}

} // namespace

// Turns the point in place. With y growing downwards a positive angle is clockwise: (10, 0) about
// (0, 0) by 90 degrees lands on (0, 10).
void TransformAroundPoint(PointF& point, const PointF& centre, float degrees)
{
    const float a = degrees * 3.1415927f / 180.0f;
    // Both offsets are taken before point is written, since each new coordinate needs both old
    // ones.
    const float dx = point.X - centre.X;
    const float dy = point.Y - centre.Y;
    const float c = std::cos(a);
    const float s = std::sin(a);
    point.X = centre.X + dx * c - dy * s;
    point.Y = centre.Y + dy * c + dx * s;
}

boost::shared_ptr<GXImage> CAnnotationManipulator::CreateImageForAnnotation(
    IAnnotation4Base* object, int width, int height, bool keepAspect)
{
    if (!object)
        return {};
    const tagRECT frame = object->get_RedrawRect(false, 1.0f);
    const double w0 = double(frame.right) - double(frame.left);
    const double h0 = double(frame.bottom) - double(frame.top);
    // Falls back to a square when the rectangle has no width or no height, so the divisions by
    // ratio below have a positive divisor.
    const double ratio = h0 > 0 && w0 / h0 > 0 ? w0 / h0 : 1.0;

    // Settled in double: a rectangle from a page may be far larger than an
    // int picture side.
    double w = width;
    double h = height;
    // A side of zero or less means "derive it". With neither given, the object's own size is used;
    // with one given, the other follows the proportions: a 200 by 100 object asked for at width
    // 300 becomes 300 by 150.
    if (width <= 0 && height <= 0) {
        w = w0;
        h = h0;
    } else if (width <= 0) {
        w = h0 > 0 ? std::trunc(w0 / h0 * height) : 1;
    } else if (height <= 0 && w0 > 0) {
        h = std::trunc(h0 / w0 * width);
    } else if (keepAspect) {
        // Fits the picture inside the requested box by cutting the side that is too long. For
        // ratio 2 in a 300 by 300 box, b is 600, so the width stays and the height drops to 150.
        const double b = h * ratio;
        if (w >= b)
            w = std::trunc(b);
        else
            h = std::min(h, std::trunc(w / ratio));
    }
    w = std::max(1.0, std::trunc(w));
    h = std::max(1.0, std::trunc(h));
    // The redraw rectangle comes from the page: a huge object must not make
    // a store of gigabytes.
    if (w >= h && w > MaxImageSide) {
        h = h * MaxImageSide / w;
        w = MaxImageSide;
    } else if (h > w && h > MaxImageSide) {
        w = w * MaxImageSide / h;
        h = MaxImageSide;
    }
    // Clamped again because the limit above shrinks the shorter side in proportion, which for a
    // very thin object can bring it below 1.
    const int pictureWidth = Side(w);
    const int pictureHeight = Side(h);

    GXBackingStore store(pictureWidth, pictureHeight, true);
    if (object->GetAnnotationType() == ANNOTATION_TEXT)
        store.Clear(Color(0xFFFFFFFFu));
    const boost::shared_ptr<GXGraphicsContext> context = store.GetGraphics();
    context->SetSmoothingMode(GXSmoothingModeHighQuality);
    // A rectangle without width or height scales as if it were 1 wide.
    const float sx = float(pictureWidth) / float(w0 > 0 ? w0 : 1.0);
    const float sy = float(pictureHeight) / float(h0 > 0 ? h0 : 1.0);
    // The larger factor is used for both axes, so the object keeps its shape and covers the
    // picture. When the proportions differ, the longer part runs past the edge.
    float scale = std::max(sx, sy);
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    context->ScaleTransform(scale, scale);
    // Brings the frame's top left corner to the picture's origin. The shift is in page units, so
    // it belongs after the scale call.
    context->TranslateTransform(-float(frame.left), -float(frame.top));

    object->DrawAnnotation(context, kWholePage, false, 1.0f);
    // A 2-D graph's children are drawn with it.
    if (CComPtr<IAnnotation4Parent> parent = MakeParent(object)) {
        const unsigned int count = parent->GetCount();
        for (unsigned int i = 0; i < count; ++i) {
            // An index may give no child; it is skipped and the rest are still drawn.
            CComPtr<IAnnotation4Base> child = parent->GetSubAnnotationByIndex(i);
            if (child)
                child->DrawAnnotation(context, kWholePage, false, 1.0f);
        }
    }
    return store.Detach();
}

HRESULT CAnnotationManipulator::CreateAnnotationThumbnail(
    IAnnotation4Base* object, const COrvanFilePath& file, int width, int height)
{
    if (!object || width < 1 || height < 1)
        return E_INVALIDARG;

    GXBackingStore store(width, height, false);
    const boost::shared_ptr<GXGraphicsContext> context = store.GetGraphics();
    const DWORD window = GetSysColor(kWindowColour);
    // GetSysColor keeps red in the lowest byte while Color wants it in the third, so red and blue
    // change places and full alpha is added: 0x00112233 becomes 0xFF332211.
    const GXSolidBrush background(
        Color(0xFF000000u | (window & 0xFFu) << 16 | (window & 0xFF00u) | (window >> 16 & 0xFFu)));
    context->FillRectangle(&background, 0, 0, width, height);

    float left = 0, top = 0, right = 0, bottom = 0;
    object->get_RawPosition(&left, &top, &right, &bottom);
    const float rotation = object->get_Rotation();
    if (rotation != 0) {
        // Centre and corners are copied before the bounds are reset, because the loop rebuilds the
        // bounds from them. A 100 by 50 box at the origin turned by 90 degrees ends up spanning 25
        // to 75 across and -25 to 75 down.
        const PointF centre((left + right) / 2, (top + bottom) / 2);
        PointF corners[4]
            = { PointF(left, top), PointF(right, top), PointF(left, bottom), PointF(right, bottom) };
        left = top = INFINITY;
        right = bottom = -INFINITY;
        for (PointF& corner : corners) {
            TransformAroundPoint(corner, centre, rotation);
            left = std::min(left, corner.X);
            right = std::max(right, corner.X);
            top = std::min(top, corner.Y);
            bottom = std::max(bottom, corner.Y);
        }
    }

    float boxWidth = right - left + 2;
    float boxHeight = bottom - top + 2;
    // Two pixels stay free on each side. In a 100 by 100 thumbnail a 198 by 98 object has a 200 by
    // 100 box, so the scale is min(0.48, 0.96) = 0.48.
    float scale = std::min(float(width - 4) / boxWidth, float(height - 4) / boxHeight);
    if (!std::isfinite(scale))
        scale = 1;
    if (scale > 1) {
        scale = 1; // never enlarged
    } else {
        boxWidth *= scale;
        boxHeight *= scale;
    }
    // Centres the scaled box between the margins. In the same example the box is 96 by 48, giving
    // offsets of 2 and 26.
    const float offsetX = (float(width - 4) - boxWidth) * 0.5f + 2;
    const float offsetY = (float(height - 4) - boxHeight) * 0.5f + 2;
    // Chosen so that scale * left + dx equals offsetX, which is where the left edge must land.
    const float dx = offsetX - scale * left;
    const float dy = offsetY - scale * top;
    // A position that is not finite skips the drawing only; the plain background is still saved.
    if (std::isfinite(dx) && std::isfinite(dy)) {
        context->TranslateTransform(dx, dy);
        context->ScaleTransform(scale, scale);
        context->SetSmoothingMode(GXSmoothingModeHighQuality);

        if (IsFlashOrVideoAnnotation(object)) {
            // Flash and video draw their own picture; without one the
            // thumbnail stays plain.
            if (CComPtr<IFlashAnnotation> flash = MakeFlash(object))
                flash->DrawGalleryThumbnail(context);
        } else {
            object->DrawAnnotation(context, kWholePage, true, 1.0f);
        }
    }

    const HRESULT saved
        = OrvanDrawImageHelper::OrvanDrawImageSave(store.Detach(), file.GetFilePathString(), L"image/png");
    // Success needs both a good result from the save and a file that is really there.
    if (FAILED(saved) || !file.FileExists())
        return E_FAIL;
    return S_OK;
}
