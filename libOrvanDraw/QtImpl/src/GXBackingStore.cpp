/*
 * Keeps an off-screen bitmap with a painter and a graphics context open on it, to be drawn into
 * and then copied to another context or saved. The painter stays open on the bitmap from
 * construction to destruction, so drawing lands in the pixels that Render and Save read.
 */
#include "GXBackingStore.h"

#include "COrvanFilePath.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXSolidBrush.h"
#include "GXTruncate.h"
#include "OrvanDrawImageHelper.h"

#include <QPainter>
#include <climits>

namespace {

// The pixel-format value callers pass; the bitmap is premultiplied ARGB
// whatever it says.
constexpr int kPixelFormat = 8202;

// Expects the leading dot and ignores case; an unknown or missing extension counts as PNG.
const wchar_t* mimeTypeOfExtension(CAtlString extension)
{
    extension.MakeLower();
    if (extension == L".jpg" || extension == L".jpeg")
        return L"image/jpeg";
    if (extension == L".bmp")
        return L"image/bmp";
    if (extension == L".gif")
        return L"image/gif";
    if (extension == L".tif" || extension == L".tiff")
        return L"image/tiff";
    return L"image/png";
}

} // namespace

GXBackingStore::GXBackingStore(int width, int height, bool transparent)
    : m_bitmap(new GXBitmap(width, height, kPixelFormat))
    , m_width(width)
    , m_height(height)
    , m_transparent(transparent)
{
    // A picture of no size cannot be painted: a painter that never began
    // makes every drawing a quiet failure instead of a Qt warning.
    const bool paintable = width > 0 && height > 0;
    m_painter.reset(paintable ? new QPainter(m_bitmap->GetRawDevice()) : new QPainter);
    m_graphics.reset(new GXGraphicsContext(m_painter));
    const RectF all(0, 0, static_cast<float>(width) + 1, static_cast<float>(height) + 1);
    m_graphics->SetClip(all);
    // A transparent store keeps the zeroed pixels of its new bitmap.
    if (!transparent) {
        const GXSolidBrush pink(Color(0xFFFF1493u));
        m_graphics->FillRectangle(&pink, all);
    }
}

GXBackingStore::~GXBackingStore()
{
    // The context holds the painter, and a QPainter has to be gone before the device it paints on,
    // hence this order.
    m_graphics.reset();
    m_painter.reset();
    m_bitmap.reset();
}

// Compares sizes only; the position plays no part.
bool GXBackingStore::CanPaint(int, int, int w, int h) const
{
    return w <= m_width && h <= m_height;
}

bool GXBackingStore::CanPaint(float x, float y, float w, float h) const
{
    // Tests the far corner: in a store 100 wide, x = 60 fits with w = 40 but not with 41.
    return x + w <= static_cast<float>(m_width) && y + h <= static_cast<float>(m_height);
}

void GXBackingStore::Clear(const Color& color)
{
    const GXSolidBrush brush(color);
    // Blending a fully transparent colour over the pixels would leave them as they are, so the
    // value 0 erases them through the Clear mode instead.
    if (color.GetValue() != 0) {
        m_graphics->FillRectangle(&brush, 0, 0, m_width, m_height);
        return;
    }
    if (!m_painter->isActive())
        return;
    const QPainter::CompositionMode mode = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_Clear);
    m_graphics->FillRectangle(&brush, 0, 0, m_width, m_height);
    // Later drawing must blend again, not erase.
    m_painter->setCompositionMode(mode);
}

void GXBackingStore::Render(const boost::shared_ptr<GXGraphicsContext>& target, float x, float y, float w,
    float h, float sx, float sy, bool wholeStore) const
{
    if (!target)
        return;
    // With wholeStore, w and h are ignored.
    const int sw = wholeStore ? m_width : GXTruncateToInt(w);
    const int sh = wholeStore ? m_height : GXTruncateToInt(h);
    target->DrawImage(m_bitmap, GXTruncateToInt(x), GXTruncateToInt(y), GXTruncateToInt(sx),
        GXTruncateToInt(sy), sw, sh, GXUnitPixel);
}

void GXBackingStore::Save(const wchar_t* path, const wchar_t* mimeType) const
{
    if (!path || m_width <= 0 || m_height <= 0)
        return;
    if (!mimeType)
        mimeType = mimeTypeOfExtension(COrvanFilePath(CAtlString(path)).GetFileExtension());
    GUID encoder;
    // The MIME type only decides whether anything is written; GXBitmap::Save takes the format from
    // the path's extension.
    if (OrvanDrawImageHelper::GetEncoderClsid(mimeType, &encoder) != 1)
        return;
    m_bitmap->Save(CAtlString(path), &encoder);
}
