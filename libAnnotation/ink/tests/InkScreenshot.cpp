// Pictures of ink drawn offscreen into build/screenshots/: calligraphic
// strokes written live (a wave, a loop, a zigzag, dots) at zoom 1 and 2,
// moved and stretched copies, the thumbnail form; highlighter strokes over
// pen ink (highlighter pen, preview, transparent-style pen); a pen stroke
// after a circle eraser, with the pieces restoring it gives; fancy pens
// with a solid, a tiled and a stamp ink, after a resize and a point eraser;
// shapes with their measurements and a divided circle and rectangle.

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationCalligraphic.h"
#include "CoAnnotationFancyPen.h"
#include "CoAnnotationHilighter.h"
#include "CoAnnotationPen.h"
#include "CoAnnotationShape.h"
#include "GXTestCanvas.h"
#include "RegisterInkAnnotations.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

const QRgb kWhite = 0xFFFFFFFF;

// A failed ASSERT leaves only this helper, so the calling test is marked failed but carries on
// with its other pictures.
void SaveShot(const QImage& image, const char* name)
{
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    ASSERT_TRUE(image.save(QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// Makes a stroke through the same calls as a live gesture: button down at the first point, a move
// for each point between, button up at the last. The path must not be empty. With one point, press
// and release fall on the same spot; with one or two points there are no moves.
CComPtr<IAnnotation4Base> Written(
    ANNOTATION_TYPE type, const std::vector<PointF>& path, int64_t width, uint32_t colour)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    // This is a static member, so the value stays set for later strokes as well. It is assigned
    // after the call above so that 1 is the value in force, whatever that call leaves there.
    CAnnotationInkbased::m_iAvgPoint = 1;
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(type, nullptr);
    // Colour and width are set before the button goes down, so the whole stroke is written with
    // them.
    made->PutProperty(CColorProp(PROPERTYID(1), colour));
    made->PutProperty(CLongProp(PROPERTYID(3), width));
    const IAnnotation4Base::Context none;
    made->OnCreateButtonDown(none, path.front().X, path.front().Y, 0, 1);
    // Comparing i + 1 with the size, rather than i with size() - 1, keeps the last point for the
    // button-up without subtracting from an unsigned count.
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        tagRECT invalid;
        made->OnCreateMouseMove(none, path[i].X, path[i].Y, 0, 1, &invalid);
    }
    made->OnCreateButtonUp(none, path.back().X, path.back().Y, 1);
    return made;
}

// Gives 61 points, 5 apart, so the wave runs 300 to the right and swings up to 30 above and below
// y0. The last angle is 9 radians, a little under one and a half periods.
std::vector<PointF> Wave(float x0, float y0)
{
    std::vector<PointF> points;
    for (int i = 0; i <= 60; ++i)
        points.push_back(PointF(x0 + i * 5.0f, y0 + 30 * std::sin(i * 0.15f)));
    return points;
}

// Gives 81 points round an ellipse whose centre drifts right by 1.5 a step, 120 in all. The angle
// ends at 8 radians, about one and a quarter turns, so the path doubles back on itself in x.
std::vector<PointF> Loop(float cx, float cy)
{
    std::vector<PointF> points;
    for (int i = 0; i <= 80; ++i) {
        const float a = i * 0.1f;
        points.push_back(PointF(cx + 50 * std::cos(a) + i * 1.5f, cy + 35 * std::sin(a)));
    }
    return points;
}

const std::vector<PointF> kZigzag { { 30, 320 }, { 80, 250 }, { 130, 320 }, { 180, 250 }, { 230, 320 } };

// The order matters to the caller, which later stretches entry 0, the wave, and moves entry 1, the
// loop.
std::vector<CComPtr<IAnnotation4Base>> CalligraphicPage()
{
    RegisterInkAnnotations();
    std::vector<CComPtr<IAnnotation4Base>> page;
    page.push_back(Written(ANNOTATION_CALLIGRAPHIC, Wave(30, 60), 8, 0x00800000u));
    page.push_back(Written(ANNOTATION_CALLIGRAPHIC, Loop(120, 170), 6, 0x00000080u));
    page.push_back(Written(ANNOTATION_CALLIGRAPHIC, kZigzag, 12, 0x00006000u));
    // The last two strokes are dots: a press and release on the same spot, and one that shifts by
    // a single unit. Neither sends a move.
    page.push_back(Written(ANNOTATION_CALLIGRAPHIC, { { 300, 300 }, { 300, 300 } }, 10, 0x00000000u));
    page.push_back(Written(ANNOTATION_CALLIGRAPHIC, { { 330, 300 }, { 331, 300 } }, 4, 0x00000000u));
    return page;
}

// The page stays 400 by 360 units at every zoom and only the pixel size grows, so zoom 2 gives an
// 800 by 720 picture. The zoom goes to both the canvas and the drawing call.
QImage DrawPage(const std::vector<CComPtr<IAnnotation4Base>>& page, float zoom, bool simple)
{
    mosaiq::test::GXTestCanvas canvas(int(400 * zoom), int(360 * zoom), zoom);
    for (const CComPtr<IAnnotation4Base>& object : page)
        object->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 360), simple, zoom);
    return canvas.finish();
}

TEST(InkScreenshot, Calligraphic)
{
    std::vector<CComPtr<IAnnotation4Base>> page = CalligraphicPage();
    const QImage one = DrawPage(page, 1, false);
    // A coarse check that the strokes were drawn at all: 3000 is about 2 percent of the 144000
    // pixels. Their looks are left to the saved pictures.
    EXPECT_GT(mosaiq::test::countInk(one, kWhite), 3000);
    SaveShot(one, "ink_calligraphic_zoom1");
    SaveShot(DrawPage(page, 2, false), "ink_calligraphic_zoom2");
    SaveShot(DrawPage(page, 1, true), "ink_calligraphic_thumbnail");

    // Moved right, then the wave stretched to twice its height.
    page[1]->OffsetBoundingRect(150, 0);
    RectF wave;
    page[0]->get_RawPosition(&wave);
    // The last two coordinates are the right and bottom edges, not a width and height. Doubling
    // only the height added to Y keeps the top edge and the width in place.
    page[0]->put_RawPosition(wave.X, wave.Y, wave.X + wave.Width, wave.Y + 2 * wave.Height, false);
    SaveShot(DrawPage(page, 1, false), "ink_calligraphic_moved_stretched");
}

TEST(InkScreenshot, Highlighter)
{
    RegisterInkAnnotations();
    std::vector<CComPtr<IAnnotation4Base>> page;
    page.push_back(Written(ANNOTATION_PEN, Wave(30, 80), 3, 0x00000000u));
    // Objects are drawn in page order, so each highlighter stroke comes after the pen stroke it
    // covers.
    page.push_back(Written(ANNOTATION_HILIGHTER, { { 20, 80 }, { 150, 82 }, { 330, 78 } }, 24, 0x0000FFFFu));
    page.push_back(Written(ANNOTATION_PEN, Loop(120, 220), 3, 0x00FF0000u));
    page.push_back(Written(ANNOTATION_HILIGHTER, Loop(120, 220), 16, 0x0000FF00u));
    // A single point, so this stroke is only a press and a release in one place.
    page.push_back(Written(ANNOTATION_HILIGHTER, { { 350, 300 } }, 20, 0x00FF00FFu));
    for (const bool preview : { false, true }) {
        // Each pass needs a fresh canvas, or the second picture would be painted over the first.
        mosaiq::test::GXTestCanvas canvas(400, 360);
        for (const CComPtr<IAnnotation4Base>& object : page)
            object->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 360), preview, 1);
        const QImage image = canvas.finish();
        // The pen line shows through the highlighter.
        EXPECT_GT(mosaiq::test::countInk(image, kWhite), 3000);
        SaveShot(image, preview ? "ink_highlighter_preview" : "ink_highlighter");
    }
}

// Cuts each wave in three places, draws what is left, then draws the pieces that restoring hands
// back. The cuts lie at x 100, at 220 and between 270 and 300, all inside the wave's run from 30
// to 330, which is why four pieces are expected.
TEST(InkScreenshot, Erasing)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen = Written(ANNOTATION_PEN, Wave(30, 100), 6, 0x00800000u);
    CComPtr<IAnnotation4Base> callig = Written(ANNOTATION_CALLIGRAPHIC, Wave(30, 250), 8, 0x00000080u);
    CRect rect;
    for (const CComPtr<IAnnotation4Base>& object : { pen, callig }) {
        // The bounds are read before any erasing, so all three cuts are placed against the whole
        // stroke.
        RectF r;
        object->get_RawPosition(&r);
        const LONG y = LONG(r.Y + r.Height / 2);
        object->EraseCircle(tagPOINT { 100, y }, 25, &rect);
        object->EraseCircle(tagPOINT { 220, y }, 15, &rect);
        // The corners go round the outline in order, from top left to bottom left, forming a
        // slanted strip 20 wide. It reaches 10 beyond the bounds at top and bottom, so it cuts
        // right through the stroke.
        const PointF corners[4] = { { 270, r.Y - 10 }, { 290, r.Y - 10 }, { 300, r.Y + r.Height + 10 },
            { 280, r.Y + r.Height + 10 } };
        object->ErasePolygon(corners, &rect);
    }
    {
        // Drawn before the restore below, so this picture shows the erased strokes themselves.
        mosaiq::test::GXTestCanvas canvas(400, 360);
        pen->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 360), false, 1);
        callig->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 360), false, 1);
        SaveShot(canvas.finish(), "ink_erased");
    }
    mosaiq::test::GXTestCanvas canvas(400, 360);
    for (const CComPtr<IAnnotation4Base>& object : { pen, callig }) {
        CAnnotationArray pieces;
        bool restored = false;
        ASSERT_EQ(S_OK, object->RestoreFromErasing(&restored, pieces));
        EXPECT_EQ(4u, pieces.GetCount());
        for (size_t i = 0; i < pieces.GetCount(); ++i)
            pieces[i]->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 360), false, 1);
    }
    SaveShot(canvas.finish(), "ink_erased_pieces");
}

// On success the raw pointer already carries a reference, which Attach takes over without adding
// another. On failure the result is an empty pointer, which the caller has to test.
CComPtr<IAnnotation4Base> FromText(const std::string& xml)
{
    IAnnotation4Base* raw = nullptr;
    CComPtr<IAnnotation4Base> object;
    if (SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &raw, false)))
        object.Attach(raw);
    return object;
}

// Writes each point as x,y followed by a space, with six decimals: the first point of Wave(30, 60)
// becomes "30.000000,60.000000 ".
std::string PointsText(const std::vector<PointF>& points)
{
    std::string text;
    for (const PointF& p : points)
        text += std::to_string(p.X) + "," + std::to_string(p.Y) + " ";
    return text;
}

TEST(InkScreenshot, FancyPen)
{
    RegisterInkAnnotations();
    const std::string solid = "<g class=\"fancypen\" pentype=\"1\" stroke-width=\"6\" points=\""
        + PointsText(Wave(30, 60))
        + "\"><g class=\"penink\" inkstyle=\"1\"><polyline points=\"0,0 10,10 \" "
          "stroke=\"#cc3300\" stroke-width=\"4\"/></g></g>";
    const std::string tiled = "<g class=\"fancypen\" pentype=\"2\" stroke-width=\"20\" points=\""
        + PointsText(Wave(30, 150))
        + "\"><g class=\"penink\" inkstyle=\"2\" tiled_size=\"16\">"
          "<polyline points=\"0,0 8,16 16,0 \" stroke=\"#0000ff\" stroke-width=\"3\"/></g></g>";
    // Unlike the other two pens, this one has no points in its XML. It brings only its settings
    // and ink, and gets its stroke from the button calls below.
    const std::string stamps
        = "<g class=\"fancypen\" pentype=\"3\" image_size=\"4\" stroke-width=\"10\">"
          "<g class=\"penink\" inkstyle=\"3\"><g class=\"imageink\" anno_num=\"0\">"
          "<polyline points=\"0,5 5,0 10,5 5,10 0,5 \" stroke=\"#008800\" stroke-width=\"2\"/></g></g></g>";
    std::vector<CComPtr<IAnnotation4Base>> page { FromText(solid), FromText(tiled), FromText(stamps) };
    for (const CComPtr<IAnnotation4Base>& object : page)
        ASSERT_TRUE(object);
    // The stamps written live, resampled every 14 units.
    const IAnnotation4Base::Context none;
    const std::vector<PointF> wave = Wave(30, 250);
    // The same gesture as in Written, but sent to an object that is already loaded, so the stroke
    // uses the stamp ink from the XML.
    page[2]->OnCreateButtonDown(none, wave.front().X, wave.front().Y, 0, 1);
    tagRECT invalid;
    for (size_t i = 1; i + 1 < wave.size(); ++i)
        page[2]->OnCreateMouseMove(none, wave[i].X, wave[i].Y, 0, 1, &invalid);
    page[2]->OnCreateButtonUp(none, wave.back().X, wave.back().Y, 1);

    mosaiq::test::GXTestCanvas canvas(400, 360);
    for (const CComPtr<IAnnotation4Base>& object : page)
        object->DrawAnnotation(canvas.gc, RectF(0, 0, 400, 360), false, 1);
    const QImage image = canvas.finish();
    EXPECT_GT(mosaiq::test::countInk(image, kWhite), 3000);
    SaveShot(image, "ink_fancypen");

    // The solid one squeezed, the stamps erased in the middle.
    RectF r;
    page[0]->get_RawPosition(&r);
    // The right edge moves to half the width while the top, left and bottom stay, so the wave is
    // squeezed only sideways.
    page[0]->put_RawPosition(r.X, r.Y, r.X + r.Width / 2, r.Y + r.Height, false);
    CRect rect;
    // The wave runs from x 30 to 330, so 180 is its middle. There it passes about 29 above y 250,
    // within the eraser's 40.
    page[2]->EraseCircle(tagPOINT { 180, 250 }, 40, &rect);
    mosaiq::test::GXTestCanvas after(400, 360);
    for (const CComPtr<IAnnotation4Base>& object : page)
        object->DrawAnnotation(after.gc, RectF(0, 0, 400, 360), false, 1);
    SaveShot(after.finish(), "ink_fancypen_resized_erased");
}

} // namespace

namespace {

// Gives an empty pointer if the text cannot be read or yields no object, so callers check before
// use.
CComPtr<IAnnotation4Base> ScreenshotShape(const char* xml)
{
    IAnnotation4Base* raw = nullptr;
    CComPtr<IAnnotation4Base> made;
    if (SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml, nullptr, &raw, false)) && raw)
        made.Attach(raw);
    return made;
}

} // namespace

TEST(InkScreenshot, ShapesMeasuredAndDivided)
{
    RegisterInkAnnotations();
    std::vector<CComPtr<IAnnotation4Base>> page;
    // A right-angled quadrilateral turned 20 degrees with every overlay.
    page.push_back(
        ScreenshotShape("<path fill-rule=\"evenodd\" d=\"M40 40 L190 40 L190 130 L80 170 z\" shapename=\"3\" "
                        "showSideLength=\"1\" showInteriorAngle=\"1\" showVertex=\"1\" fill=\"#ffe0a0\" "
                        "stroke=\"#0000c0\" stroke-width=\"3\" transform=\"rotate(20,115,105)\"/>"));
    // A hatch-marked black circle and a circle in its stroke colour.
    page.push_back(ScreenshotShape("<ellipse cx=\"300\" cy=\"80\" rx=\"50\" ry=\"50\" stroke=\"#c00000\" "
                                   "stroke-width=\"4\" fill=\"#000000\" shapename=\"0\"/>"));
    page.push_back(ScreenshotShape("<ellipse cx=\"360\" cy=\"190\" rx=\"30\" ry=\"20\" stroke=\"#008000\" "
                                   "stroke-width=\"6\" fill=\"#008000\" shapename=\"0\"/>"));
    // Checked before entry 1 is used through its raw pointer below.
    for (const CComPtr<IAnnotation4Base>& object : page)
        ASSERT_TRUE(object);
    static_cast<CoAnnotationShape*>(page[1].p)->PutProperty(CBoolProp(PROPERTYID(53), true));
    // A circle cut into 5 and a rectangle into 3 strips, labelled.
    CComPtr<IAnnotation4Base> circle
        = ScreenshotShape("<ellipse cx=\"100\" cy=\"280\" rx=\"70\" ry=\"70\" "
                          "stroke=\"#000000\" stroke-width=\"2\" fill=\"#a0d0ff\" shapename=\"0\"/>");
    CComPtr<IAnnotation4Base> rect
        = ScreenshotShape("<path fill-rule=\"evenodd\" d=\"M200 230 L380 230 L380 340 L200 340 z\" "
                          "shapename=\"3\" stroke=\"#000000\" stroke-width=\"2\" fill=\"#c0ffc0\"/>");
    ASSERT_TRUE(circle && rect);
    // Both divisions add to this one array, so the count checked below is the sum, 5 and 3.
    CAtlArray<CComPtr<IAnnotation4Base>> parts;
    circle->DivideShape(5, parts);
    rect->DivideShape(3, parts);
    ASSERT_EQ(8u, parts.GetCount());
    // Only the parts join the page; the undivided circle and rectangle are not drawn, as they
    // would lie under their own pieces.
    for (size_t i = 0; i < parts.GetCount(); ++i)
        page.push_back(parts[i]);

    mosaiq::test::GXTestCanvas canvas(420, 360, 1);
    for (const CComPtr<IAnnotation4Base>& object : page)
        object->DrawAnnotation(canvas.gc, RectF(0, 0, 420, 360), false, 1);
    // A separate pass for the quadrilateral, made after all objects are drawn so that nothing on
    // the page covers it.
    page[0]->DrawAnnotationRegionStuff(canvas.gc, 1, 0, false, false);
    const QImage image = canvas.finish();
    // The circle and rectangle alone fill about 15400 and 19800 square units, so the limit leaves
    // plenty of room when the fills are drawn.
    EXPECT_GT(mosaiq::test::countInk(image, kWhite), 20000);
    SaveShot(image, "ink_shapes_measured_divided");
}
