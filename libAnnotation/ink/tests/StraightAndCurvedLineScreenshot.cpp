// Pictures of straight and curved lines drawn offscreen into
// build/screenshots/: widths, dashes, line ends, the start marker, the
// highlight and the selection handles of straight lines; the four halves
// of curved lines, with their vertices, dashed, with arrows and turned.

#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CoAnnotationCurveline.h"
#include "CoAnnotationStraightLine.h"
#include "GXTestCanvas.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Builds line annotations in memory from end points, a width and a colour, draws them onto an
// offscreen canvas and saves the result as a PNG. The test calls DrawPage once per scale;
// coordinates stay in page units of 480 by 360 and the scale goes to both the canvas and the draw
// calls, so both pictures show the same page. Only the saving is checked: a change in how a line
// looks fails no test and has to be seen in the pictures.
CComPtr<IAnnotation4Base> LineShot(PointF a, PointF b, int64_t width, uint32_t colour)
{
    CComPtr<IAnnotation4Base> line = CoAnnotationStraightLine::CreateInstance(nullptr);
    CAtlArray<PointF> points;
    points.Add(a);
    points.Add(b);
    line->InitializeAnnotationFromVectorList(points);
    line->PutProperty(CLongProp(PROPERTYID(3), width));
    line->PutProperty(CColorProp(PROPERTYID(1), colour));
    return line;
}

// A curve drawn from (x, y) to (x + dx, y + dy), as by the pointer.
CComPtr<IAnnotation4Base> CurveShot(float x, float y, float dx, float dy, int64_t width, uint32_t colour)
{
    CComPtr<IAnnotation4Base> curve = CoAnnotationCurveline::CreateInstance(nullptr);
    const IAnnotation4Base::Context none;
    curve->PutProperty(CLongProp(PROPERTYID(3), width));
    curve->PutProperty(CColorProp(PROPERTYID(1), colour));
    // One press and one move make the curve; no button release is sent. With (250, 80) and (90,
    // -50) the press is at (250, 80) and the move ends at (340, 30).
    curve->OnCreateButtonDown(none, x, y, 0, 1);
    tagRECT redraw;
    curve->OnCreateMouseMove(none, x + dx, y + dy, 0, 1, &redraw);
    return curve;
}

void SaveShot(const QImage& image, const char* name)
{
    // Makes missing parent folders too and succeeds when the folder is already there.
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    // EXPECT rather than ASSERT, so the second scale is still drawn when saving the first one
    // fails.
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

void DrawPage(const boost::shared_ptr<GXGraphicsContext>& gc, float scale)
{
    const RectF page(0, 0, 480, 360);
    CComPtr<IAnnotation4Base> plain = LineShot(PointF(20, 20), PointF(200, 60), 3, 0x00000000u);
    CComPtr<IAnnotation4Base> wide = LineShot(PointF(20, 90), PointF(200, 90), 16, 0x00CC6600u);
    CComPtr<IAnnotation4Base> dashed = LineShot(PointF(20, 130), PointF(200, 170), 4, 0x000000CCu);
    dashed->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash));
    CComPtr<IAnnotation4Base> arrows = LineShot(PointF(40, 220), PointF(200, 200), 4, 0x00008800u);
    arrows->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapRoundAnchor));
    arrows->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor));
    CComPtr<IAnnotation4Base> marked = LineShot(PointF(30, 330), PointF(200, 260), 3, 0x00444444u);
    marked->PutProperty(CBoolProp(PROPERTYID(146), true));
    for (IAnnotation4Base* line : { plain.p, wide.p, dashed.p, arrows.p, marked.p })
        line->DrawAnnotation(gc, page, false, scale);
    // Drawn after the loop, so that the highlight and the handles lie over the finished lines.
    plain->DrawAnnotationHighlight(gc, scale);
    marked->DrawAnnotationSelectionStuff(gc, scale, HITTEST_RESIZE | HITTEST_CONTEXTMENU, false, Color());

    // The signs of dx and dy set the direction of the drag: this one runs right with falling y,
    // the next from (460, 90) left to (370, 130).
    CComPtr<IAnnotation4Base> top = CurveShot(250, 80, 90, -50, 3, 0x00000000u);
    CComPtr<IAnnotation4Base> bottom = CurveShot(460, 90, -90, 40, 6, 0x00CC0000u);
    bottom->ToggleVertexDisplay();
    CComPtr<IAnnotation4Base> dashedCurve = CurveShot(250, 200, 100, -60, 4, 0x000066CCu);
    dashedCurve->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash));
    CComPtr<IAnnotation4Base> arrowCurve = CurveShot(380, 200, 80, 30, 4, 0x00008800u);
    arrowCurve->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor));
    CComPtr<IAnnotation4Base> turned = CurveShot(270, 300, 80, -40, 3, 0x00880088u);
    turned->put_Rotation(30, nullptr);
    turned->ToggleVertexDisplay();
    for (IAnnotation4Base* curve : { top.p, bottom.p, dashedCurve.p, arrowCurve.p, turned.p })
        curve->DrawAnnotation(gc, page, false, scale);
}

TEST(StraightAndCurvedLineScreenshot, Page)
{
    for (float scale : { 1.0f, 2.0f }) {
        mosaiq::test::GXTestCanvas canvas(int(480 * scale), int(360 * scale), scale);
        canvas.painter->setRenderHint(QPainter::Antialiasing);
        DrawPage(canvas.gc, scale);
        // The exact comparison holds because 1.0f and 2.0f have no rounding error.
        SaveShot(canvas.finish(), scale == 1 ? "ink-lines.png" : "ink-lines-x2.png");
    }
}

} // namespace
