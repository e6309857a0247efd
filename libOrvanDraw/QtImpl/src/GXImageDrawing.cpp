/*
 * Draws a picture at reduced opacity by fading a copy of it off screen, then passing that copy to
 * the context as a new GXImage. The source image stays unchanged.
 */
#include "GXImageDrawing.h"

#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

void DrawTransparentImage(const boost::shared_ptr<GXGraphicsContext>& context,
    const boost::shared_ptr<GXImage>& image, long level, const RectF& dest)
{
    if (!context || !image)
        return;
    const QPixmap* pixmap = image->GetRawImage();
    if (!pixmap || pixmap->isNull())
        return;
    // The level counts transparency, not opacity: 0 gives alpha 255, 100 gives 155, and 255 or
    // more gives 0.
    const long alpha = 255 - std::clamp(level, 0L, 255L);

    // Source-in keeps the picture's colours and multiplies its alpha by the
    // fill's.
    QImage faded(pixmap->width(), pixmap->height(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(QColor(0, 0, 0, static_cast<int>(alpha)));
    {
        // The inner block ends the painter before faded is converted to a pixmap.
        QPainter painter(&faded);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.drawPixmap(0, 0, *pixmap);
    }
    const boost::shared_ptr<GXImage> result(new GXImage(QPixmap::fromImage(faded)));
    // The context keeps this smoothing mode after the call.
    context->SetSmoothingMode(GXSmoothingModeAntiAlias);
    context->DrawImage(result, dest);
}

void DrawImageWithColorMask(
    const boost::shared_ptr<GXGraphicsContext>&, const boost::shared_ptr<GXBitmap>&, long, const RectF&)
{
}
