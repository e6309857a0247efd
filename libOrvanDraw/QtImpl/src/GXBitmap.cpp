/*
 * Holds a picture as a QImage and serves pixel access, painting, rotation and saving from it. Each
 * constructor sets m_image, if need be to an image of no size, so the methods use it without a
 * null test. GetRawDevice lends out the image itself, while GetRawImage makes a pixmap copy that
 * later drawing does not reach. Calls on streams, frames, properties, palettes and native handles
 * have no data behind them and return fixed results.
 */
#include "GXBitmap.h"

#include "GXImageFile.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTransform>

namespace {

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised; the fill makes them transparent.
    image.fill(0);
    return image;
}

// A file that cannot be read gives a null image, whose width and height are 0.
QImage readImage(const CAtlString& path)
{
    GXImageFileReader reader(path);
    return reader.canRead() ? reader.read() : QImage();
}

} // namespace

GXBitmap::GXBitmap(int width, int height)
    : m_image(new QImage(transparentImage(width, height)))
{
}

GXBitmap::GXBitmap(int width, int height, const boost::shared_ptr<GXGraphicsContext>&)
    : GXBitmap(width, height)
{
}

// The pixel format is ignored: the image is premultiplied ARGB in any case.
GXBitmap::GXBitmap(int width, int height, int)
    : GXBitmap(width, height)
{
}

GXBitmap::GXBitmap(const CAtlString& path, bool)
    : m_image(new QImage(readImage(path)))
{
}

GXBitmap::GXBitmap(const QPixmap& pixmap)
    : m_image(new QImage(pixmap.toImage()))
{
}

// Asks the icon for its 32 x 32 picture in the "on" state; a null icon gives a picture of no size.
GXBitmap::GXBitmap(QIcon* icon)
    : m_image(new QImage(icon ? icon->pixmap(QSize(32, 32), QIcon::Normal, QIcon::On).toImage() : QImage()))
{
}

GXBitmap::GXBitmap(HINSTANCE, const wchar_t*)
    : m_image(new QImage)
{
}

GXBitmap::GXBitmap(IStream*)
    : m_image(new QImage)
{
}

boost::shared_ptr<GXBitmap> GXBitmap::FromPixmap(const QPixmap& pixmap)
{
    return boost::shared_ptr<GXBitmap>(new GXBitmap(pixmap));
}

GXBitmap::~GXBitmap()
{
    m_image.reset();
    m_rawPixmap.reset();
}

// The encoder is ignored. The extension names the format, and one that gives no format fails
// before any write is tried.
HRESULT GXBitmap::Save(const CAtlString& path, const GUID*)
{
    QByteArray format;
    if (!GXExtensionFormat(path, format))
        return E_FAIL;
    return GXSavePicture(*m_image, path, format);
}

HRESULT GXBitmap::Save(IStream* stream, const GUID*)
{
    return stream ? E_FAIL : E_INVALIDARG;
}

HRESULT GXBitmap::Save(IStream*, const GUID*, const GXEncoderParameters*)
{
    return E_NOTIMPL;
}

HRESULT GXBitmap::SaveAdd(const boost::shared_ptr<GXImage>& other, const GXEncoderParameters*)
{
    return other ? E_FAIL : E_INVALIDARG;
}

HRESULT GXBitmap::SaveAdd(const GXEncoderParameters*)
{
    return E_FAIL;
}

UINT GXBitmap::GetWidth()
{
    return static_cast<UINT>(m_image->width());
}

UINT GXBitmap::GetHeight()
{
    return static_cast<UINT>(m_image->height());
}

float GXBitmap::GetHorizontalResolution()
{
    return 0.0f;
}

HRESULT GXBitmap::GetBounds(RectF* bounds, eGXUnit* unit)
{
    if (!bounds || !unit)
        return E_INVALIDARG;
    *bounds = RectF(0, 0, static_cast<float>(m_image->width()), static_cast<float>(m_image->height()));
    return S_OK;
}

int GXBitmap::GetPixelFormat()
{
    return 0;
}

UINT GXBitmap::GetFrameDimensionsCount()
{
    return 0;
}

HRESULT GXBitmap::GetFrameDimensionsList(GUID*, unsigned int)
{
    return E_FAIL;
}

UINT GXBitmap::GetFrameCount(const GUID*)
{
    return 0;
}

HRESULT GXBitmap::SelectActiveFrame(const GUID*, unsigned int)
{
    return E_FAIL;
}

UINT GXBitmap::GetPropertyItemSize(unsigned int)
{
    return 0;
}

HRESULT GXBitmap::GetPropertyItem(unsigned int, unsigned int, GXPropertyItem*)
{
    return E_FAIL;
}

// A quarter turn swaps width and height. The QImage object stays the same, so a pointer from
// GetRawDevice still points to it, but its pixel memory is replaced and a Scan0 from LockBits no
// longer holds.
HRESULT GXBitmap::RotateFlip(eGXRotateFlipType type)
{
    *m_image = m_image->transformed(GXRotateFlipTransform(type, m_image->width()), Qt::FastTransformation);
    return S_OK;
}

HRESULT GXBitmap::GetRawFormat(GUID* format)
{
    return format ? E_FAIL : E_INVALIDARG;
}

int GXBitmap::GetPaletteSize()
{
    return 0;
}

HRESULT GXBitmap::GetPalette(GXColorPalette* palette, int)
{
    return palette ? E_FAIL : E_INVALIDARG;
}

boost::shared_ptr<GXImage> GXBitmap::Clone() const
{
    return boost::shared_ptr<GXImage>();
}

// The pixmap belongs to this bitmap and is valid only until the next call, which replaces it with
// a fresh copy, or until the bitmap is destroyed.
QPixmap* GXBitmap::GetRawImage() const
{
    m_rawPixmap.reset(new QPixmap(QPixmap::fromImage(*m_image)));
    return m_rawPixmap.get();
}

QPaintDevice* GXBitmap::GetRawDevice() const
{
    return m_image.get();
}

HRESULT GXBitmap::GetPixel(int x, int y, Color* color) const
{
    // Valid positions run from 0 to width - 1 and height - 1; a picture of no size has none.
    if (!color || !m_image->valid(x, y))
        return E_INVALIDARG;
    *color = Color(m_image->pixel(x, y));
    return S_OK;
}

HRESULT GXBitmap::SetPixel(int x, int y, const Color& color)
{
    if (!m_image->valid(x, y))
        return E_INVALIDARG;
    m_image->setPixel(x, y, color.GetValue());
    return S_OK;
}

HRESULT GXBitmap::GetHBITMAP(const Color&, void**)
{
    return E_FAIL;
}

HRESULT GXBitmap::GetHICON(QIcon**)
{
    return E_FAIL;
}

HRESULT GXBitmap::LockBits(const RectF* rect, unsigned int, int, GXBitmapData* data)
{
    if (!rect || !data)
        return E_INVALIDARG;
    // Only the size is compared, and only the whole picture can be locked: on a 100 x 50 picture a
    // 100 x 20 rectangle gives E_NOTIMPL.
    if (rect->Width != static_cast<float>(m_image->width())
        || rect->Height != static_cast<float>(m_image->height()))
        return E_NOTIMPL;
    data->Width = static_cast<uint32_t>(m_image->width());
    data->Height = static_cast<uint32_t>(m_image->height());
    data->Stride = m_image->bytesPerLine();
    // Points straight into the image, detached from any QImage sharing its pixels, so writes take
    // effect at once and UnlockBits has nothing to copy back. Rows lie Stride bytes apart.
    data->Scan0 = m_image->bits();
    return S_OK;
}

HRESULT GXBitmap::UnlockBits(GXBitmapData* data)
{
    return data ? S_OK : E_INVALIDARG;
}

HRESULT GXBitmap::SetPalette(const GXColorPalette* palette)
{
    return palette ? E_FAIL : E_INVALIDARG;
}
