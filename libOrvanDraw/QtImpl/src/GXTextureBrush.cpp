/*
 * Builds a pattern brush whose tile is already mirrored as the wrap mode asks, so GXBrush receives
 * a finished QBrush. The picture is read once, in the constructor; the transform methods do not
 * touch the brush.
 */
#include "GXTextureBrush.h"

#include "GXImage.h"

#include <QBrush>
#include <QPixmap>
#include <QTransform>

namespace {

QBrush textureBrush(const boost::shared_ptr<GXImage>& image, eGXWrapMode mode)
{
    const QPixmap* picture = image ? image->GetRawImage() : nullptr;
    // Without a picture the default QBrush has no style and paints nothing.
    if (!picture || picture->isNull())
        return QBrush();
    QTransform transform;
    switch (mode) {
    case GXWrapModeTileFlipX:
        transform.scale(-1, 1);
        transform.translate(picture->width(), 0);
        break;
    case GXWrapModeTileFlipY:
        transform.scale(1, -1);
        transform.translate(0, picture->height());
        break;
    case GXWrapModeTileFlipXY:
        // A half turn equals mirroring on both axes: in a 4 x 3 picture the pixel (0, 0) moves to
        // (3, 2).
        transform.rotate(180);
        break;
    default:
        return QBrush(*picture);
    }
    return QBrush(picture->transformed(transform, Qt::FastTransformation));
}

} // namespace

GXTextureBrush::GXTextureBrush(const boost::shared_ptr<GXImage>& image, eGXWrapMode mode)
    : GXBrush(textureBrush(image, mode))
{
}

GXTextureBrush::GXTextureBrush(const QBrush& brush)
    : GXBrush(brush)
{
}

HRESULT GXTextureBrush::SetColor(const Color&)
{
    return E_FAIL;
}

HRESULT GXTextureBrush::TranslateTransform(float, float)
{
    return S_OK;
}

eGXBrushType GXTextureBrush::GetBrushType() const
{
    return GXBrushTypeTextureFill;
}

HRESULT GXTextureBrush::ResetTransform()
{
    return E_NOTIMPL;
}
