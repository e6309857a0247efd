// Drawing of the browser object: the preview refresh, frame, bar, error
// screen and page picture.

#include "BrowserColors.h"
#include "BrowserRendering.h"
#include "BrowserWidgetPreview.h"
#include "CMatrixRestore.h"
#include "CStringProp.h"
#include "CoAnnotationBrowser.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXImageDrawing.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"

#include <QPixmap>
#include <cmath>
#include <cstdio>

// The order matters: a new page picture is taken first and may resize the object, then the frame
// and bar go down, and the picture or error screen comes last. A null context returns 0 like a
// finished drawing.
HRESULT CoAnnotationBrowser::DrawAnnotation(const Context& ctx, RectF rect, bool flag, float scale)
{
    if (!ctx)
        return 0;
    CMatrixRestore restore(ctx);
    ApplyInteriorDrawingMatrix(ctx, &rect);
    RectF B = BrowserRect();

    // While the page loads, the object is being resized, or the caller passes flag, no new picture
    // is asked for and the last previewImage is drawn again.
    if (browserDelegate && !browserDelegate->HasFailed() && !loading && !flag && !resizing) {
        const boost::shared_ptr<QPixmap> pixmap = browserDelegate->GetViewImage(B, scale, false, true);
        if (!pixmap || pixmap->isNull()) {
#ifndef NDEBUG
            std::fprintf(stderr, "I have no image yet and I think my rect should be %f, %f, %f, %f\n",
                double(m_rcBounds.X), double(m_rcBounds.Y), double(m_rcBounds.Width),
                double(m_rcBounds.Height));
#endif
        } else {
            const int oldWidth = previewImage ? int(previewImage->GetWidth()) : 0;
            const int oldHeight = previewImage ? int(previewImage->GetHeight()) : 0;
            previewImage.reset(new GXBitmap(*pixmap));
            const int width = int(previewImage->GetWidth());
            const int height = int(previewImage->GetHeight());
            // A difference of one pixel is taken as rounding. The first picture is compared with 0
            // by 0, so it normally counts as changed.
            const bool changed = std::abs(width - oldWidth) > 1 || std::abs(height - oldHeight) > 1;
            // Room for the border, plus the bar with chrome: an 800 by 600 picture wants 836 by
            // 667 with chrome and 818 by 618 without.
            const float wantedWidth = float(width) + (chrome ? 36 : 18);
            const float wantedHeight = float(height) + (chrome ? 67 : 18);
            if (changed
                && (std::fabs(m_rcBounds.Width - wantedWidth) > 1.0f
                    || std::fabs(m_rcBounds.Height - wantedHeight) > 1.0f)) {
                float factor = 1.0f;
                RectF N = PositionMoveHandle(
                    scale, PointF(m_rcBounds.X + wantedWidth, m_rcBounds.Y + wantedHeight), false, &factor);
                // The turned top-left corner stays where it is.
                PointF p1(m_rcBounds.X, m_rcBounds.Y);
                TransformAroundPoint(p1, GetCenter());
                PointF p2(N.X, N.Y);
                TransformAroundPoint(p2, PointF(N.X + N.Width * 0.5f, N.Y + N.Height * 0.5f));
                N.X += p1.X - p2.X;
                N.Y += p1.Y - p2.Y;
                put_RawPosition(N.X, N.Y, N.X + N.Width, N.Y + N.Height, false);
                // The picture's new size is taken over here so that this same pass draws at it.
                B = RectF(B.X, B.Y, float(width), float(height));
            }
        }
    }
    const RectF A = AnnotationRect();

    if (chrome && barVisible && !ctx->IsPDF() && !ctx->IsPrint()) {
        // The fill reaches 8 beyond the page on each side. The outline further down is 32 taller
        // to take in the bar: with F from 100 to 500 it runs from 68 to 500 with the bar on top,
        // else from 100 to 532.
        const RectF F(B.X - 8, B.Y - 8, B.Width + 16, B.Height + 16);
        GXRoundRect frame(F, 6, 6);
        GXSolidBrush fill { Color(
            barOnTop ? BrowserColors::ChromeFillWhenOnTop : BrowserColors::ChromeFill) };
        ctx->FillPath(&fill, &frame);
        GXPen pen(Color(BrowserColors::ChromeStroke), 1.0f, false);
        ctx->DrawRectangle(&pen, B);
        ReCalculateButtonBar(B);
        drawButtonBar(ctx, A, B);
        GXRoundRect outline(RectF(F.X, barOnTop ? F.Y - 32 : F.Y, F.Width, F.Height + 32), 6, 6);
        ctx->DrawPath(&pen, &outline);
    }

    if (browserDelegate && browserDelegate->HasFailed())
        RenderOopsScreen(ctx, B, CAtlString(L"Oops, something went wrong."),
            CAtlString(L"To continue, press"), refreshRect);
    else
        drawBrowserImage(ctx, A, B, previewImage, rect);
    return 0;
}

void CoAnnotationBrowser::drawBrowserImage(const Context& ctx, const RectF& A, const RectF& B,
    const boost::shared_ptr<GXBitmap>& image, const RectF& rect)
{
    if (image) {
        // The colour mask path takes no opacity. The other path passes it inverted, so m_nOpacity
        // 55 becomes 200.
        if (applyMask)
            DrawImageWithColorMask(ctx, image, long(transparentColor), B);
        else
            DrawTransparentImage(ctx, image, 255 - m_nOpacity, B);
    }
    if (!loading)
        return;
    // The stored preview only fills in until a first picture exists. If the property fails or is
    // empty, or nothing loads, the progress indicator stands alone.
    if (GetAnnotationType() == ANNOTATION_HTML && !image) {
        CStringProp folder(PROPERTYID(170));
        if (SUCCEEDED(GetProperty(&folder)) && !folder.m_Value.IsEmpty()) {
            if (const boost::shared_ptr<GXImage> stored = BrowserWidgetPreview::Load(folder.m_Value))
                ctx->DrawImage(stored, int(A.X - 11.5f), int(A.Y - 11.5f));
        }
    }
    // A 60 by 60 square in the middle of A: with X 10 and width 300 it starts at 130.
    DrawProgressIndicator(
        ctx, RectF(A.X + (A.Width - 60) * 0.5f, A.Y + (A.Height - 60) * 0.5f, 60, 60), 0.0f, Color(0));
}
