/*
 * Exercises calligraphic ink from creation to saving: the nib width by direction, the splitting of
 * segments into pieces, the outlines built from them, and drawing, erasing and reading back.
 * Strokes are made in two ways, loaded from a list of points with no clean-up, or written live
 * through button and mouse calls, where pen-up thins and smooths them. Outlines are cached and
 * built on demand, so several tests count builds instead of comparing shapes. The averaging
 * setting is a static shared by all ink, so tests that write live set it before they start.
 * Recorded draws check the exact calls, and real canvases check the pixels.
 */
#include "CoAnnotationCalligraphic.h"

#include "AnnotationFactory.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CFloatProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CRect.h"
#include "CommaLocale.h"
#include "GXGraphicsPath.h"
#include "GXTestCanvas.h"
#include "IAnnotation4List.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using mosaiq::test::PaintRecord;

namespace {

// The cast is not checked at run time, so pass only objects known to be calligraphic. The pointer
// is borrowed and holds no reference; the smart pointer it came from must outlive it.
CoAnnotationCalligraphic* AsCalligraphic(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationCalligraphic*>(object.p);
}

// Calligraphic ink through the points as loaded (no clean-up).
CComPtr<IAnnotation4Base> CalligraphicFrom(const std::vector<PointF>& path, int64_t width = 10)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CoAnnotationCalligraphic::CreateInstance(nullptr);
    // The low byte is red: the web export in SavedForm writes this value as #800000.
    made->PutProperty(CColorProp(PROPERTYID(1), 0x00000080u));
    made->PutProperty(CLongProp(PROPERTYID(3), width));
    CAtlArray<PointF> points;
    for (const PointF& p : path)
        points.Add(p);
    made->InitializeAnnotationFromVectorList(points);
    return made;
}

// Calligraphic ink written live, without averaging.
CComPtr<IAnnotation4Base> CalligraphicWritten(const std::vector<PointF>& path, int64_t width)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    // Set after the call above, so 0 is the value in force when the stroke begins, whatever an
    // earlier test left in the static.
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> made = CoAnnotationCalligraphic::CreateInstance(nullptr);
    made->PutProperty(CLongProp(PROPERTYID(3), width));
    const IAnnotation4Base::Context none;
    made->OnCreateButtonDown(none, path.front().X, path.front().Y, 0, 1);
    // The first point goes to button-down and the last to button-up, so only those between are
    // moves. Two points give no move at all. The path must not be empty, because front() and
    // back() are read without a check.
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        tagRECT invalid;
        made->OnCreateMouseMove(none, path[i].X, path[i].Y, 0, 1, &invalid);
    }
    made->OnCreateButtonUp(none, path.back().X, path.back().Y, 1);
    return made;
}

// A vector of the given length at an angle in degrees; 60 and 10 give about (5, 8.66).
PointF CalligraphicAlong(float degrees, float length)
{
    const float radians = degrees * 3.14159265f / 180.0f;
    return PointF(length * std::cos(radians), length * std::sin(radians));
}

// The arcs of an outline: runs of curves, which lines always separate.
int CalligraphicArcs(const QPainterPath& path)
{
    int n = 0;
    // Qt stores a cubic as one CurveToElement followed by two CurveToDataElements. A curve that
    // comes right after data therefore continues the same arc, and a circle of four cubics counts
    // once.
    for (int i = 0; i < path.elementCount(); ++i)
        n += path.elementAt(i).type == QPainterPath::CurveToElement
            && (i == 0 || path.elementAt(i - 1).type != QPainterPath::CurveToDataElement);
    return n;
}

TEST(CoAnnotationCalligraphicTest, MadeByTypeAndByElement)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> made = CreateAnnotationObject(ANNOTATION_CALLIGRAPHIC, nullptr);
    ASSERT_TRUE(made);
    EXPECT_EQ(ANNOTATION_CALLIGRAPHIC, made->GetAnnotationType());
    CComPtr<IAnnotation4Base> read = inktest::ReadObject(
        "<polyline points=\"0,0 nan,5 10,10 5,nan 20,0\" stroke-width=\"2\" class=\"calligraphicink\"/>");
    ASSERT_TRUE(read);
    EXPECT_EQ(ANNOTATION_CALLIGRAPHIC, read->GetAnnotationType());
    // Pairs that are not numbers are left out.
    EXPECT_EQ(3, AsCalligraphic(read)->GetNumberOfPoints());

    void* face = nullptr;
    ASSERT_EQ(S_OK, made->QueryInterface(UUID_IAnnotation4Calligraphic, &face));
    ASSERT_TRUE(face);
    // The cast picks the interface part of the object, whose address can differ from that of the
    // object itself.
    EXPECT_EQ(static_cast<IAnnotation4Calligraphic*>(AsCalligraphic(made)), face);
    // Gives back the reference that the successful QueryInterface handed out.
    static_cast<IAnnotation4Calligraphic*>(face)->Release();
    // Any non-null value will do here; it proves that the failing call below clears the pointer
    // itself.
    face = &face;
    EXPECT_EQ(E_NOINTERFACE, made->QueryInterface(UUID_IAnnotation4List, &face));
    EXPECT_EQ(nullptr, face);
}

TEST(CoAnnotationCalligraphicTest, CapsAndDashAreRefused)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 0, 0 }, { 10, 10 } });
    EXPECT_EQ(E_NOTIMPL, c->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor)));
    EXPECT_EQ(E_NOTIMPL, c->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor)));
    EXPECT_EQ(E_NOTIMPL, c->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash)));
    CLineCapProp start(PROPERTYID(19));
    CLineCapProp end(PROPERTYID(20));
    CDashStyleProp dash(PROPERTYID(21));
    EXPECT_EQ(E_NOTIMPL, c->GetProperty(&start));
    EXPECT_EQ(E_NOTIMPL, c->GetProperty(&end));
    EXPECT_EQ(E_NOTIMPL, c->GetProperty(&dash));
    // Opacity still reads normally, so the refusals above concern the caps and the dash and not
    // properties in general.
    CLongProp opacity(PROPERTYID(4));
    EXPECT_EQ(S_OK, c->GetProperty(&opacity));
}

TEST(CoAnnotationCalligraphicTest, NibWidthTable)
{
    struct Case {
        float degrees;
        float factor;
    };
    // Along the nib the full width, across it 0.3 of it.
    const Case cases[] = { { 60, 1 }, { 240, 1 }, { 150, 0.3f }, { 330, 0.3f }, { 105, 0.5f }, { 15, 0.5f },
        { 195, 0.5f }, { 0, 1 - 60.0f / 90 } };
    // One object serves all the rows. That works because the last argument is false, which leaves
    // the previous width out of the calculation.
    CoAnnotationCalligraphic c(nullptr);
    for (const Case& k : cases) {
        // The width goes in as the line width and comes back as the nib width, so it has to be set
        // again on each turn.
        float w = 10;
        c.AdjustPenSize(w, PointF(0, 0), CalligraphicAlong(k.degrees, 10), false);
        // The factor is 1 minus the angle to the 60-degree nib line over 90, with a floor of 0.3.
        // At 105 degrees the angle is 45, so the factor is 0.5 and the width 5 / 0.65, about 7.69.
        // At 150 degrees the result would be 0, and the floor gives 3 / 0.65, about 4.62.
        EXPECT_NEAR(k.factor * 10 / 0.65f, w, 1e-3) << k.degrees;
        EXPECT_FLOAT_EQ(w, c.GetLastNibWidth());
    }
}

TEST(CoAnnotationCalligraphicTest, TheWidthChangesByAtMostAShareOfTheLength)
{
    CoAnnotationCalligraphic c(nullptr);
    float w = 10;
    // Passing false sets the starting width without a limit: 10 / 0.65, about 15.38. The calls
    // after it pass true and are held to 0.15 of the segment length.
    c.AdjustPenSize(w, PointF(0, 0), CalligraphicAlong(60, 10), false);
    const float wide = w;
    // Across the nib, 20 long: at most 3 narrower.
    w = 10;
    c.AdjustPenSize(w, PointF(0, 0), CalligraphicAlong(150, 20), true);
    EXPECT_NEAR(wide - 3, w, 1e-4);
    w = 10;
    // The width goes in as 10 again, yet the result continues from the last nib width: about 12.38
    // becomes 9.38, still on its way to 4.62.
    c.AdjustPenSize(w, PointF(0, 0), CalligraphicAlong(150, 20), true);
    EXPECT_NEAR(wide - 6, w, 1e-4);
    // And back, 4 long: at most 0.6 wider.
    w = 10;
    c.AdjustPenSize(w, PointF(0, 0), CalligraphicAlong(60, 4), true);
    // 6 narrower and then 0.6 wider leaves 5.4 below the start.
    EXPECT_NEAR(wide - 5.4f, w, 1e-4);
}

// Pieces per segment: one up to 6 long, then one per 6 units, never more
// than 1,024 however far apart the points are.
TEST(CoAnnotationCalligraphicTest, PiecesPerSegment)
{
    struct Case {
        float length;
        size_t pieces;
    };
    // 13 units need three steps of 6, and 6150 would need 1,025, one over the cap. An infinite
    // length takes the cap and NaN a single piece, so neither can turn into a huge count.
    const Case cases[] = { { 6, 1 }, { 13, 3 }, { 6144, 1024 }, { 6150, 1024 }, { 1e6f, 1024 },
        { 1e12f, 1024 }, { INFINITY, 1024 }, { NAN, 1 } };
    CoAnnotationCalligraphic c(nullptr);
    for (const Case& k : cases) {
        // The segment runs between the two middle points; the outer two are its neighbours,
        // repeated here so that it stays straight.
        const PointF four[4] = { { 0, 0 }, { 0, 0 }, { k.length, 0 }, { k.length, 0 } };
        std::vector<CoAnnotationCalligraphic::InkSegment> segments;
        c.GenerateSegment(four, segments, 2, 4, false);
        ASSERT_EQ(k.pieces, segments.size()) << k.length;
        // The last argument says whether the stroke goes on after this segment, and only the final
        // piece carries it. The pieces before it are connected in any case.
        EXPECT_FALSE(segments.back().connected);
        EXPECT_FLOAT_EQ(2, segments.front().width);
        if (k.pieces > 1 && std::isfinite(k.length)) {
            EXPECT_TRUE(segments.front().connected);
            // The tolerance grows with the length, since a fixed one would be finer than a float
            // can hold at 1e12.
            EXPECT_NEAR(k.length, segments.back().end.X, k.length * 1e-5);
        }
    }
    // Widths grow from the start width toward the end width; never below 0.3.
    const PointF four[4] = { { 0, 0 }, { 0, 0 }, { 13, 0 }, { 13, 0 } };
    std::vector<CoAnnotationCalligraphic::InkSegment> segments;
    c.GenerateSegment(four, segments, 0.1f, 3, true);
    ASSERT_EQ(3u, segments.size());
    // The first piece takes the start width of 0.1, which the floor lifts to 0.3. The second is a
    // third of the way from 0.1 to 3, about 1.07.
    EXPECT_FLOAT_EQ(0.3f, segments[0].width);
    EXPECT_NEAR(0.1f + 2.9f / 3, segments[1].width, 1e-5);
    EXPECT_TRUE(segments[2].connected);
}

TEST(CoAnnotationCalligraphicTest, ThinningAtPenUp)
{
    // (0.3, 0.3) is about 0.42 from the start and is dropped at pen-up, which leaves three points.
    // At width 3 the smoothing window is 5, so it cannot move them and the exact comparison holds.
    CComPtr<IAnnotation4Base> c = CalligraphicWritten({ { 0, 0 }, { 0.3f, 0.3f }, { 10, 0 }, { 20, 0 } }, 3);
    ASSERT_EQ(3, AsCalligraphic(c)->GetNumberOfPoints());
    EXPECT_EQ(PointF(10, 0), AsCalligraphic(c)->GetPoint(1, false, true));
    EXPECT_FALSE(AsCalligraphic(c)->IsBeingCreated());
    // Two points stay two however close.
    CComPtr<IAnnotation4Base> two = CalligraphicWritten({ { 0, 0 }, { 0.2f, 0 } }, 3);
    EXPECT_EQ(2, AsCalligraphic(two)->GetNumberOfPoints());
}

TEST(CoAnnotationCalligraphicTest, SmoothingAtPenUp)
{
    const std::vector<PointF> square { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // Width 3: a window of 5 does not fit four points.
    CComPtr<IAnnotation4Base> wide = CalligraphicWritten(square, 3);
    ASSERT_EQ(4, AsCalligraphic(wide)->GetNumberOfPoints());
    EXPECT_EQ(PointF(10, 0), AsCalligraphic(wide)->GetPoint(1, false, true));
    // Width 1: one window of 4, the cubic Bernstein weights.
    CComPtr<IAnnotation4Base> thin = CalligraphicWritten(square, 1);
    CoAnnotationCalligraphic* c = AsCalligraphic(thin);
    ASSERT_EQ(4, c->GetNumberOfPoints());
    EXPECT_EQ(PointF(0, 0), c->GetPoint(0, false, true));
    // The second of four points is taken at a third of the way, with weights 8, 12, 6 and 1 over
    // 27. For x that is (12 x 10 + 6 x 10) / 27, for y (6 x 10 + 1 x 10) / 27. The ends keep their
    // places.
    EXPECT_NEAR(180.0f / 27, c->GetPoint(1, false, true).X, 1e-4);
    EXPECT_NEAR(70.0f / 27, c->GetPoint(1, false, true).Y, 1e-4);
    EXPECT_NEAR(0, c->GetPoint(3, false, true).X, 1e-4);
    EXPECT_NEAR(10, c->GetPoint(3, false, true).Y, 1e-4);
}

TEST(CoAnnotationCalligraphicTest, RoundJoinsOnlyAtSharpTurns)
{
    struct Case {
        const char* name;
        std::vector<PointF> points;
        int joins;
    };
    // The gentle row turns by about 11 degrees, which needs no circle. The other rows turn by 90
    // degrees at each inner point, so the joins equal the number of corners.
    const Case cases[] = {
        { "right angle", { { 0, 0 }, { 5, 0 }, { 5, 5 } }, 1 },
        { "gentle", { { 0, 0 }, { 5, 0 }, { 10, 1 } }, 0 },
        { "two sharp turns", { { 0, 0 }, { 5, 0 }, { 5, 5 }, { 0, 5 } }, 2 },
    };
    for (const Case& k : cases) {
        CComPtr<IAnnotation4Base> c = CalligraphicFrom(k.points, 4);
        CoAnnotationCalligraphic* ink = AsCalligraphic(c);
        ink->GenerateOptimizedPath(1);
        ASSERT_EQ(1u, ink->GetPaths().size()) << k.name;
        // Start and end caps, and one circle per join.
        EXPECT_EQ(2 + k.joins, CalligraphicArcs(*ink->GetPaths()[0]->GetRawPath())) << k.name;
    }
}

// A run that a cut ends gets its own outline.
TEST(CoAnnotationCalligraphicTest, OnePathPerRun)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 0, 0 }, { 20, 0 }, { 40, 0 }, { 60, 0 } }, 4);
    CoAnnotationCalligraphic* ink = AsCalligraphic(c);
    // The original state is saved before the cut, in the order an erase needs to be undone later.
    ink->SaveOriginalStateBeforeErase();
    ink->SplitSegment(1, PointF(25, 0), PointF(35, 0));
    ink->GenerateOptimizedPath(1);
    // The cut falls inside the segment from 20 to 40 and leaves runs from 0 to 25 and from 35 to
    // 60. One outline across both would paint over the gap.
    EXPECT_EQ(2u, ink->GetPaths().size());
    const RectF bounds = ink->GetPathBounds();
    // The round cap reaches past the last point by half the nib width, about 1 unit here, which
    // the tolerance allows for.
    EXPECT_NEAR(60, bounds.X + bounds.Width, 4);
}

// A move reuses the paths; a resize or another scale builds them again.
TEST(CoAnnotationCalligraphicTest, ThePathCache)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 10, 10 }, { 60, 80 }, { 110, 20 } }, 6);
    CoAnnotationCalligraphic* ink = AsCalligraphic(c);
    // Each draw gets its own recorder, so the first entry always belongs to the draw under test.
    inktest::RecordedContext first;
    ASSERT_EQ(S_OK, c->DrawAnnotation(first.gc, RectF(0, 0, 400, 400), false, 1));
    EXPECT_EQ(1, ink->GetPathBuildCount());
    ASSERT_EQ(1, first.device.engine().draws().size());
    EXPECT_EQ(PaintRecord::Path, first.device.engine().draws()[0].kind);
    EXPECT_TRUE(first.device.engine().draws()[0].hints & QPainter::Antialiasing);

    c->OffsetBoundingRect(30, 40);
    inktest::RecordedContext moved;
    ASSERT_EQ(S_OK, c->DrawAnnotation(moved.gc, RectF(0, 0, 400, 400), false, 1));
    EXPECT_EQ(1, ink->GetPathBuildCount());
    ASSERT_EQ(1, moved.device.engine().draws().size());
    // The cached outline keeps the coordinates it was built with; the move is applied as a
    // translation while drawing.
    EXPECT_EQ(QTransform::fromTranslate(30, 40), moved.device.engine().draws()[0].transform);
    // The selection rectangle follows the move.
    RectF before = RectF(0, 0, 0, 0);
    c->AdjustBoundingRectToSelectionRect(before, 1);
    // The path bounds do not include the move, so the 30 is added by hand. The 5 is the margin the
    // selection rectangle puts around the ink.
    EXPECT_NEAR(ink->GetPathBounds().X + 30 - 5, before.X, 1e-3);
    EXPECT_EQ(1, ink->GetPathBuildCount());

    // The left and top stay at (40, 50), but the size goes from 100 x 70 to 200 x 100. A
    // translation cannot express that, as nib widths depend on direction and length.
    c->put_RawPosition(40, 50, 240, 150, false);
    inktest::RecordedContext resized;
    ASSERT_EQ(S_OK, c->DrawAnnotation(resized.gc, RectF(0, 0, 400, 400), false, 1));
    EXPECT_EQ(2, ink->GetPathBuildCount());

    inktest::RecordedContext zoomed;
    ASSERT_EQ(S_OK, c->DrawAnnotation(zoomed.gc, RectF(0, 0, 400, 400), false, 2));
    EXPECT_EQ(3, ink->GetPathBuildCount());
    // Any property change builds them again.
    c->PutProperty(CColorProp(PROPERTYID(1), 0x000000FFu));
    // Even a colour change, which leaves the shape alone, drops the cached outline.
    EXPECT_FALSE(ink->IsPathValid());
}

TEST(CoAnnotationCalligraphicTest, ThumbnailsAndDots)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 10, 10 }, { 60, 80 }, { 110, 20 } }, 6);
    inktest::RecordedContext simple;
    // Passing true asks for the simple form: one polyline through the three points at the plain
    // line width of 6, with no nib and no outline. The build count below stays at 0 for that
    // reason.
    ASSERT_EQ(S_OK, c->DrawAnnotation(simple.gc, RectF(0, 0, 400, 400), true, 1));
    ASSERT_EQ(1, simple.device.engine().draws().size());
    const PaintRecord line = simple.device.engine().draws()[0];
    EXPECT_EQ(PaintRecord::Polygon, line.kind);
    EXPECT_EQ(3, line.points.size());
    EXPECT_DOUBLE_EQ(6, line.pen.widthF());
    EXPECT_EQ(Qt::RoundCap, line.pen.capStyle());
    EXPECT_EQ(Qt::RoundJoin, line.pen.joinStyle());
    EXPECT_EQ(0, AsCalligraphic(c)->GetPathBuildCount());

    CComPtr<IAnnotation4Base> dot = CalligraphicFrom({ { 50, 50 } }, 6);
    inktest::RecordedContext drawn;
    ASSERT_EQ(S_OK, dot->DrawAnnotation(drawn.gc, RectF(0, 0, 400, 400), false, 1));
    ASSERT_EQ(1, drawn.device.engine().draws().size());
    EXPECT_EQ(PaintRecord::Ellipse, drawn.device.engine().draws()[0].kind);
    // A single point has no direction and so no nib width. It is drawn as a circle that starts
    // half the line width before the point, 50 - 3 = 47, and is one unit wider than the line, 6 +
    // 1 = 7.
    EXPECT_EQ(QRectF(47, 47, 7, 7), drawn.device.engine().draws()[0].rects.value(0));
}

TEST(CoAnnotationCalligraphicTest, LiveDrawingAtTheNibWidth)
{
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = 0;
    CComPtr<IAnnotation4Base> c = CoAnnotationCalligraphic::CreateInstance(nullptr);
    // 13 is handy because 13 / 0.65 is exactly 20, the nib width for a stroke along 60 degrees.
    c->PutProperty(CLongProp(PROPERTYID(3), 13));
    inktest::RecordedContext recorded;
    c->OnCreateButtonDown(recorded.gc, 0, 0, 0, 1);
    // One point makes no segment yet, so button-down must not draw.
    EXPECT_TRUE(recorded.device.engine().draws().isEmpty());
    const PointF end = CalligraphicAlong(60, 40);
    c->OnCreateButtonUp(recorded.gc, end.X, end.Y, 1);
    const QVector<PaintRecord> draws = recorded.device.engine().draws();
    ASSERT_EQ(1, draws.size());
    EXPECT_NEAR(20, draws[0].pen.widthF(), 1e-4);
    EXPECT_EQ(Qt::RoundCap, draws[0].pen.capStyle());
}

// Only the averaging filter: a straight run keeps every averaged point,
// where the pen's chain drops those on the line.
TEST(CoAnnotationCalligraphicTest, AveragingWithoutTheCollinearFilter)
{
    // Both kinds of ink are made through the factory below, which has to know them first.
    RegisterInkAnnotations();
    CAnnotationInkbased::IsAvgPointTurnedOn();
    CAnnotationInkbased::m_iAvgPoint = 1;
    int counts[2];
    const ANNOTATION_TYPE types[2] = { ANNOTATION_CALLIGRAPHIC, ANNOTATION_PEN };
    for (int k = 0; k < 2; ++k) {
        CComPtr<IAnnotation4Base> c = CreateAnnotationObject(types[k], nullptr);
        const IAnnotation4Base::Context none;
        c->OnCreateButtonDown(none, 0, 0, 0, 1);
        tagRECT invalid;
        for (int x = 10; x <= 60; x += 10)
            c->OnCreateMouseMove(none, float(x), 0, 0, 1, &invalid);
        // Counted before pen-up, so the thinning and smoothing done there cannot change the
        // numbers.
        counts[k] = static_cast<CAnnotationInkbased*>(c.p)->GetNumberOfPoints();
    }
    // Set back before the checks, so that later tests start without averaging whatever the outcome
    // here.
    CAnnotationInkbased::m_iAvgPoint = 0;
    // Six moves must leave at least 17 points, close to three per move. The pen gets the same
    // input and must end up with fewer.
    EXPECT_GE(counts[0], 3 * 6 - 1);
    EXPECT_LT(counts[1], counts[0]);
}

TEST(CoAnnotationCalligraphicTest, SavedForm)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 10, 20.5f }, { 30.25f, 40 } }, 3);
    const std::string saved = inktest::SavedText(c);
    inktest::ParsedElements parsed(saved);
    TiXmlElement* e = parsed.First();
    ASSERT_TRUE(e) << saved;
    EXPECT_STREQ("polyline", e->Value());
    const std::string names = inktest::AttributeNames(e);
    EXPECT_EQ(0u, names.find("fill points stroke-linecap stroke-linejoin stroke stroke-width ")) << names;
    // 5 is the length of "class", so this asks for that name to be the last one.
    EXPECT_EQ(names.size() - 5, names.rfind("class")) << names;
    EXPECT_EQ("calligraphicink", inktest::AttributeOf(e, "class"));
    // Coordinates carry six decimals, and a blank follows each pair, the last one included.
    EXPECT_EQ("10.000000,20.500000 30.250000,40.000000 ", inktest::AttributeOf(e, "points"));
    CComPtr<IAnnotation4Base> again = inktest::ReadObject(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(ANNOTATION_CALLIGRAPHIC, again->GetAnnotationType());

    CComPtr<IAnnotation4Base> dot = CalligraphicFrom({ { 50, 50 } }, 6);
    inktest::ParsedElements web(inktest::SavedText(dot, XSAVE_WEBEXPORT));
    ASSERT_TRUE(web.First());
    EXPECT_STREQ("ellipse", web.First()->Value());
    // The web form describes the same circle that is drawn for a dot: from 47 to 54, so the centre
    // is 50.5 and the radius 3.5.
    EXPECT_EQ("50.50", inktest::AttributeOf(web.First(), "cx"));
    EXPECT_EQ("3.50", inktest::AttributeOf(web.First(), "rx"));
    EXPECT_EQ("#800000", inktest::AttributeOf(web.First(), "fill"));
    // The ordinary save keeps a dot as a polyline of one point, so its exact position is not
    // shifted by the half unit of the ellipse.
    inktest::ParsedElements plain(inktest::SavedText(dot));
    EXPECT_STREQ("polyline", plain.First()->Value());
    EXPECT_EQ("50.000000,50.000000 ", inktest::AttributeOf(plain.First(), "points"));
}

TEST(CoAnnotationCalligraphicTest, TheEraseArea)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 0, 0 }, { 50, 0 }, { 100, 0 } }, 13);
    void* raw = nullptr;
    ASSERT_EQ(S_OK, c->QueryInterface(UUID_IAnnotation4Calligraphic, &raw));
    IAnnotation4Calligraphic* face = static_cast<IAnnotation4Calligraphic*>(raw);
    EXPECT_EQ(RectF(0, 0, 0, 0), face->QueryCalligRedrawRect());
    CRect rect;
    // Nothing erased: no area.
    c->EraseCircle(tagPOINT { 50, 80 }, 10, &rect);
    EXPECT_EQ(RectF(0, 0, 0, 0), face->QueryCalligRedrawRect());
    // The end taken: the area covers the stroke before, at the widest nib.
    c->EraseCircle(tagPOINT { 100, 0 }, 10, &rect);
    ASSERT_FALSE(rect.IsRectEmpty());
    const RectF area = face->QueryCalligRedrawRect();
    // The widest nib is 13 / 0.65 = 20, so the area reaches 10 beyond the points on each side:
    // from -10 to 110 across and from -10 to 10 down. Direction is ignored, which can make the
    // area too large but not too small.
    EXPECT_FLOAT_EQ(-10, area.X);
    EXPECT_FLOAT_EQ(-10, area.Y);
    EXPECT_FLOAT_EQ(120, area.Width);
    EXPECT_FLOAT_EQ(20, area.Height);
    face->ResetCalligRedrawRect();
    EXPECT_EQ(RectF(0, 0, 0, 0), face->QueryCalligRedrawRect());

    CAnnotationArray pieces;
    bool restored = false;
    // Restoring gives the original its three points back and returns what was left after the erase
    // as a separate annotation with the same type and width.
    ASSERT_EQ(S_OK, c->RestoreFromErasing(&restored, pieces));
    ASSERT_EQ(1u, pieces.GetCount());
    EXPECT_EQ(ANNOTATION_CALLIGRAPHIC, pieces[0]->GetAnnotationType());
    EXPECT_EQ(13, AsCalligraphic(pieces[0])->GetLineWidth());
    EXPECT_EQ(3, AsCalligraphic(c)->GetNumberOfPoints());
    face->Release();
}

// Pixels: along the nib the stroke is far wider than across it.
TEST(CoAnnotationCalligraphicTest, PixelsAlongAndAcrossTheNib)
{
    int ink[2];
    const float angles[2] = { 60, 150 };
    for (int k = 0; k < 2; ++k) {
        // Both strokes are centred on (100, 100). They reach 30 units either way plus at most 10
        // for the cap, so nothing is clipped by the canvas.
        const PointF d = CalligraphicAlong(angles[k], 60);
        CComPtr<IAnnotation4Base> c
            = CalligraphicFrom({ { 100 - d.X / 2, 100 - d.Y / 2 }, { 100 + d.X / 2, 100 + d.Y / 2 } }, 13);
        mosaiq::test::GXTestCanvas canvas(200, 200);
        ASSERT_EQ(S_OK, c->DrawAnnotation(canvas.gc, RectF(0, 0, 200, 200), false, 1));
        const QImage image = canvas.finish();
        ink[k] = mosaiq::test::countInk(image, 0xFFFFFFFF);
    }
    // 20 wide against 6 wide, over 60 units plus the round ends.
    EXPECT_GT(ink[0], 2 * ink[1]) << ink[0] << " " << ink[1];
    // The two round ends together make a circle of radius 10, about 314 pixels on top of 1,200.
    // The tolerance covers edge pixels.
    EXPECT_NEAR(60 * 20 + 3.14 * 100, ink[0], 250);
}

// Points far apart from a page: a bounded outline, drawn; the points keep
// their value through a save under a decimal-comma locale.
TEST(CoAnnotationCalligraphicTest, PointsFarApart)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> c = inktest::ReadObject(
        "<polyline points=\"0,0 1000000,0\" stroke-width=\"4\" class=\"calligraphicink\"/>");
    ASSERT_TRUE(c);
    CoAnnotationCalligraphic* ink = AsCalligraphic(c);
    // One segment a million units long would need over 166,000 pieces at 6 units each; the cap
    // holds it to 1,024.
    ink->GenerateOptimizedPath(1);
    ASSERT_EQ(1u, ink->GetPaths().size());
    // Two lines per piece and four circles' worth of curves at most.
    EXPECT_LE(ink->GetPaths()[0]->GetRawPath()->elementCount(), 2 * 2 * 1024 + 100);
    mosaiq::test::GXTestCanvas canvas(1000, 1000);
    ASSERT_EQ(S_OK, c->DrawAnnotation(canvas.gc, RectF(0, 0, 1000, 1000), false, 1));
    EXPECT_GT(mosaiq::test::countInk(canvas.finish(), 0xFFFFFFFF), 0);
    // Stretched beyond what memory would hold in pieces of 6.
    c->put_RawPosition(0, 0, 1e12f, 1, false);
    ink->GenerateOptimizedPath(1);
    EXPECT_LE(ink->GetPaths()[0]->GetRawPath()->elementCount(), 2 * 2 * 1024 + 100);

    // The locale part comes last because a skip leaves the test at once; the checks above have run
    // by then.
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    // These values are exact in a float and need few decimals, so the loaded point can be compared
    // for equality.
    CComPtr<IAnnotation4Base> near = CalligraphicFrom({ { 12.5f, 30.25f }, { 1000000.5f, 8.5f } }, 4);
    const std::string saved = inktest::SavedText(near);
    // A decimal comma here would be mistaken for the comma between x and y when the text is read
    // back.
    EXPECT_NE(std::string::npos, saved.find("12.500000,30.250000 1000000.500000,8.500000 ")) << saved;
    CComPtr<IAnnotation4Base> loaded = inktest::ReadObject(saved);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(2, AsCalligraphic(loaded)->GetNumberOfPoints());
    EXPECT_EQ(PointF(1000000.5f, 8.5f), AsCalligraphic(loaded)->GetPoint(1));
}

// Segments 10^7 long ask for 1,024 pieces each: the stroke as a whole is
// held to its budget, so drawing takes memory and work linear in the
// points. The points themselves stay.
TEST(CoAnnotationCalligraphicTest, FarApartPointsDrawWithinTheStrokeBudget)
{
    RegisterInkAnnotations();
    // At 1,024 pieces each, 200 points would ask for 203,776 pieces and 4,000 points for over four
    // million, so the larger count shows whether the total is really held.
    for (const int count : { 200, 4000 }) {
        SCOPED_TRACE(count);
        const std::string xml = "<polyline points=\"" + inktest::FarZigzagPoints(count)
            + "\" stroke-width=\"4\" class=\"calligraphicink\"/>";
        CComPtr<IAnnotation4Base> c = inktest::ReadObject(xml);
        ASSERT_TRUE(c);
        CoAnnotationCalligraphic* ink = AsCalligraphic(c);
        ASSERT_EQ(count, ink->GetNumberOfPoints());
        ink->GenerateOptimizedPath(1);
        // Each segment keeps at least one piece even when the budget is spent, so the count of
        // points is allowed on top. The next check asks for that minimum.
        EXPECT_LE(ink->GetPieceCount(), size_t(CoAnnotationCalligraphic::MaxPiecesPerStroke + count));
        EXPECT_GE(ink->GetPieceCount(), size_t(count - 1));
        EXPECT_EQ(count, ink->GetNumberOfPoints());
        size_t elements = 0;
        for (const auto& path : ink->GetPaths())
            elements += size_t(path->GetRawPath()->elementCount());
        // Four elements per piece cover the sides of the outline, and 100 per point leave room for
        // joins and caps.
        EXPECT_LE(elements, 4 * ink->GetPieceCount() + 100 * size_t(count));

        // In this style the child process starts the test program afresh instead of forking, so it
        // does not inherit the memory this process has already used.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(inktest::ExitWithPeakGrowth(
                        [&] {
                            // Reading the stroke again inside the measured part puts parsing,
                            // outlining and drawing under the same memory limit.
                            CComPtr<IAnnotation4Base> fresh = inktest::ReadObject(xml);
                            if (!fresh)
                                return false;
                            mosaiq::test::GXTestCanvas canvas(256, 256);
                            return SUCCEEDED(
                                fresh->DrawAnnotation(canvas.gc, RectF(0, 0, 256, 256), false, 1));
                        },
                        32 * 1024),
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(CoAnnotationCalligraphicTest, MatchingSegments)
{
    CComPtr<IAnnotation4Base> c = CalligraphicFrom({ { 0, 0 }, { 100, 50 } }, 5);
    c->PutProperty(CLongProp(PROPERTYID(4), 200));
    // The stroke was 100 x 50, so this doubles it in both directions.
    c->put_RawPosition(0, 0, 200, 100, false);
    CAtlArray<PointF> points;
    points.Add(PointF(1, 1));
    points.Add(PointF(20, 9));
    CComPtr<IAnnotation4Base> piece = AsCalligraphic(c)->CreateMatchingSegment(points, false, true);
    ASSERT_TRUE(piece);
    EXPECT_EQ(ANNOTATION_CALLIGRAPHIC, piece->GetAnnotationType());
    CColorProp colour(PROPERTYID(1));
    CLongProp opacity(PROPERTYID(4));
    piece->GetProperty(&colour);
    piece->GetProperty(&opacity);
    EXPECT_EQ(0x00000080u, colour.m_Value);
    EXPECT_EQ(200, opacity.m_Value);
    EXPECT_EQ(5, AsCalligraphic(piece)->GetLineWidth());
    // The piece keeps the nominal width of 5 and takes over the scale of 2, so it is drawn at 10
    // like the stroke it was cut from.
    EXPECT_FLOAT_EQ(10, AsCalligraphic(piece)->GetAdjustedPenWidth());
}

} // namespace
