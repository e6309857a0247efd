/*
 * Checks a freehand pen stroke from capture to reload: which points are kept, how they map when
 * the stroke's rectangle changes, how wide it is drawn, what a hit test answers and what XML
 * holds. InkStroke owns one pen object and replays a path as pen down, moves and pen up; the tests
 * then read points, rectangles and properties back. Captured points stay in their own point space,
 * and a new rectangle acts through the ratio between the two. The averaging setting is static, so
 * each InkStroke sets it before creating its pen.
 */
#include "CAnnotationInkbased.h"

#include "CCollinearFilter.h"
#include "CDashStyleProp.h"
#include "CFloatProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CMovingExpAverageFilter.h"
#include "CPointFilterChain.h"
#include "CoAnnotationPen.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A pen stroke with the averaging setting given; the setting is read once
// per process, so it is read first and then replaced.
struct InkStroke {
    explicit InkStroke(int averaging = 0)
    {
        CAnnotationInkbased::IsAvgPointTurnedOn();
        CAnnotationInkbased::m_iAvgPoint = averaging;
        // Attach takes over the reference the new object starts with and adds none, so the smart
        // pointer's one release balances it.
        pen.Attach(new CoAnnotationPen(nullptr));
    }
    // The downcast holds because the constructor attaches nothing but a CoAnnotationPen.
    CoAnnotationPen* operator->() const { return static_cast<CoAnnotationPen*>(pen.p); }
    // With raw false the points come mapped into the stroke's current rectangle; with raw true
    // they come as they were captured. The two differ only once the stroke has been resized.
    std::vector<PointF> Points(bool raw = false) const
    {
        std::vector<PointF> points;
        for (int i = 0; i < (*this)->GetNumberOfPoints(); ++i)
            points.push_back((*this)->GetPoint(i, false, raw));
        return points;
    }
    // Pen down at the first point, moves, pen up at the last.
    void Draw(const std::vector<PointF>& path) const
    {
        // The path needs at least one point, since front() and back() of an empty vector are
        // undefined. A path of two points sends no move at all.
        const IAnnotation4Base::Context none;
        (*this)->OnCreateButtonDown(none, path.front().X, path.front().Y, 0, 1);
        // Written as i + 1 < size() so that the last point is left for the pen-up call.
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            tagRECT invalid;
            (*this)->OnCreateMouseMove(none, path[i].X, path[i].Y, 0, 1, &invalid);
        }
        (*this)->OnCreateButtonUp(none, path.back().X, path.back().Y, 1);
    }
    CComPtr<IAnnotation4Base> pen;
};

TEST(InkCaptureTest, WithoutAveragingThePenPointsAreTheStroke)
{
    InkStroke stroke(0);
    const std::vector<PointF> path { { 10, 10 }, { 20, 15 }, { 30, 30 }, { 40, 35 } };
    stroke.Draw(path);
    EXPECT_EQ(path, stroke.Points());
    EXPECT_FALSE(stroke->IsBeingCreated());
    // RectF takes a corner and a size: x runs from 10 to 40 and y from 10 to 35, which gives 30 by
    // 25.
    EXPECT_EQ(RectF(10, 10, 30, 25), stroke->GetPointSpace());
    RectF bounds;
    stroke->get_RawPosition(&bounds);
    // Until the stroke is moved or resized, its position equals its point space, so points map
    // onto themselves.
    EXPECT_EQ(RectF(10, 10, 30, 25), bounds);
}

TEST(InkCaptureTest, ARepeatedPointIsAddedOnce)
{
    InkStroke stroke(0);
    // Pen down gives (10, 10), the first move repeats it, the second adds (20, 20), and the last
    // move and the pen up repeat that. Two points are left of five events.
    stroke.Draw({ { 10, 10 }, { 10, 10 }, { 20, 20 }, { 20, 20 }, { 20, 20 } });
    EXPECT_EQ((std::vector<PointF> { { 10, 10 }, { 20, 20 } }), stroke.Points());
    // The same point again later is a new point.
    EXPECT_TRUE(stroke->AddPoint(IAnnotation4Base::Context(), PointF(10, 10), false, false, 1));
    // The comparison is with the last point only, so (10, 10) is accepted again after (20, 20) and
    // makes the third point.
    EXPECT_EQ(3, stroke->GetNumberOfPoints());
}

// With averaging the filters' points follow the pen-down point, and the
// pen-up point is not added besides them.
TEST(InkCaptureTest, WithAveragingTheFilteredPointsFollowThePenDown)
{
    InkStroke stroke(1);
    ASSERT_TRUE(stroke->HasFilterChain());
    std::vector<PointF> path;
    // x grows evenly while y jumps about between 0 and 16, so the points are neither straight nor
    // smooth and the filters have something to change.
    for (int i = 0; i <= 40; ++i)
        path.push_back(PointF(float(i * 3), float((i * i) % 17)));
    path.push_back(PointF(200, 90));
    stroke.Draw(path);

    // The expected points come from running a second chain over the same path, not from fixed
    // numbers. It must hold the same filters in the same order, averaging before collinear,
    // because the second filter works on what the first lets through.
    CPointFilterChain chain;
    chain.AppendFilter(boost::shared_ptr<IPointFilter>(new CMovingExpAverageFilter));
    chain.AppendFilter(boost::shared_ptr<IPointFilter>(new CCollinearFilter));
    std::vector<PointF> expected { path.front() };
    // Moves the chain's output to the expected list, leaving out a point equal to the one before
    // it, as the stroke does when it adds points. Clearing the buffer afterwards keeps a point
    // from being taken twice.
    const auto take = [&] {
        for (const PointF& p : chain.GetOutputBuffer())
            if (!(p == expected.back()))
                expected.push_back(p);
        chain.ClearOutputBuffer();
    };
    chain.StartFilter(path.front().X, path.front().Y);
    // What the start puts out is thrown away, because the expected list already begins with the
    // pen-down point.
    chain.ClearOutputBuffer();
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        chain.MoveFilter(path[i].X, path[i].Y);
        take();
    }
    chain.EndFilter(path.back().X, path.back().Y);
    // Ending the chain can release points it still held back, so the buffer is taken once more.
    take();
    EXPECT_EQ(expected, stroke.Points(true));
}

TEST(InkCaptureTest, AOnePointStrokeIsADot)
{
    InkStroke stroke(0);
    // Caps and dash are set before drawing, so that finding them gone afterwards shows that
    // finishing a one-point stroke removed them. Codes 19 and 20 are the start and end cap, 21 the
    // dash style.
    stroke->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor));
    stroke->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapDiamondAnchor));
    stroke->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash));
    stroke.Draw({ { 50, 50 }, { 50, 50 } });
    ASSERT_EQ(1, stroke->GetNumberOfPoints());
    // One point has no extent, yet the space is 1 by 1, which keeps the scale defined: a rectangle
    // 20 wide then means a factor of 20.
    EXPECT_EQ(RectF(50, 50, 1, 1), stroke->GetPointSpace());
    EXPECT_EQ(GXDashStyleSolid, stroke->GetDashStyle());
    EXPECT_EQ(GXLineCapNoAnchor, stroke->GetStartCap());
    EXPECT_EQ(GXLineCapNoAnchor, stroke->GetEndCap());
    EXPECT_FALSE(stroke->GetStartCustomCap());
    EXPECT_FALSE(stroke->GetEndCustomCap());
    EXPECT_EQ(SizeF(0.1f, 0.1f), stroke->GetMinimumSize());

    // Made 20 times bigger, it is hit inside the ellipse of its selection
    // rectangle (grown by half the drawn width, 30) and not in its corners.
    stroke->put_RawPosition(40, 40, 60, 60, false);
    EXPECT_EQ(HITTEST_BODY, stroke->HitTestBody(PointF(50, 50), 1, HITTEST_BODY));
    // The rectangle from 40 to 60 grown by 30 runs from 10 to 90, a circle of radius 40 round (50,
    // 50). This point is 39 from the centre and is hit; (12, 12) is about 54 away and is not.
    EXPECT_EQ(HITTEST_BODY, stroke->HitTestBody(PointF(11, 50), 1, HITTEST_BODY));
    EXPECT_EQ(HITTEST_NONE, stroke->HitTestBody(PointF(12, 12), 1, HITTEST_BODY));
    // A dot has to stay round, so its rectangle is cut to a square of the shorter side, here 12,
    // with the corner left in place.
    RectF square(0, 0, 30, 12);
    stroke->ValidateBoundingRect(square);
    EXPECT_EQ(RectF(0, 0, 12, 12), square);
}

TEST(InkCaptureTest, TheRepaintAreaOfAMove)
{
    // The field grow is how far the repaint rectangle reaches past the points on every side. A
    // drawable cap raises it from 5 to 18 at the same width of 3.
    struct Case {
        eGXLineCap startCap;
        int64_t width;
        LONG grow;
    };
    const Case cases[]
        = { { GXLineCapNoAnchor, 3, 5 }, { GXLineCapArrowAnchor, 3, 18 }, { GXLineCapNoAnchor, 10, 12 } };
    for (const Case& c : cases) {
        InkStroke stroke(0);
        stroke->PutProperty(CLongProp(PROPERTYID(3), c.width));
        stroke->PutProperty(CLineCapProp(PROPERTYID(19), c.startCap));
        const IAnnotation4Base::Context none;
        // Both the pen-down point and the first move lie outside the expected rectangle, so either
        // one would show if it were still counted.
        stroke->OnCreateButtonDown(none, 0, 0, 0, 1);
        tagRECT invalid;
        const float moves[][2] = { { 100, 100 }, { 20.7f, 30.9f }, { 40, 10 }, { 60, 50 }, { 55, 45 } };
        // Each move overwrites the same rectangle, so the checks below see the result of the last
        // one. Its four points span x from 20.7 to 60 and y from 10 to 50, and 20.7 is cut to 20.
        for (const auto& m : moves)
            ASSERT_EQ(S_OK, stroke->OnCreateMouseMove(none, m[0], m[1], 0, 1, &invalid));
        // The last four points only, truncated.
        EXPECT_EQ(20 - c.grow, invalid.left);
        EXPECT_EQ(10 - c.grow, invalid.top);
        EXPECT_EQ(60 + c.grow, invalid.right);
        EXPECT_EQ(50 + c.grow, invalid.bottom);
        // A missing rectangle is refused before the point is taken: the count stays at 6, one pen
        // down and five moves.
        EXPECT_EQ(E_INVALIDARG, stroke->OnCreateMouseMove(none, 1, 2, 0, 1, nullptr));
        EXPECT_EQ(6, stroke->GetNumberOfPoints());
    }
}

TEST(InkCaptureTest, AVectorListRoundTrip)
{
    InkStroke stroke;
    CAtlArray<PointF> list;
    for (const PointF& p : { PointF(5, 5), PointF(5, 5), PointF(15, 25), PointF(35, 5) })
        list.Add(p);
    // This way in drops a repeated neighbour as drawing does, so four listed points give three.
    // Loading from XML keeps such repeats.
    EXPECT_EQ(S_OK, stroke->InitializeAnnotationFromVectorList(list));
    EXPECT_EQ((std::vector<PointF> { { 5, 5 }, { 15, 25 }, { 35, 5 } }), stroke.Points());
    CAtlArray<tagPenPointF> out;
    EXPECT_EQ(S_OK, stroke->GetAnnotationAsVectorList(false, out, false));
    ASSERT_EQ(3u, out.GetCount());
    // The flag is 1 on a point that a line leaves towards the next one, so the last point of the
    // stroke has 0.
    EXPECT_EQ(1, out[0].connected);
    EXPECT_EQ(1, out[1].connected);
    EXPECT_EQ(0, out[2].connected);
    EXPECT_EQ(-1, out[2].extra);
    EXPECT_EQ(35, out[2].x);
}

// Point space, mapping and widths

TEST(InkMappingTest, AResizedStrokeMapsItsPointsAndWidth)
{
    InkStroke stroke;
    stroke.Draw({ { 0, 0 }, { 100, 50 } });
    EXPECT_EQ(RectF(0, 0, 100, 50), stroke->GetPointSpace());
    // Twice the size in both directions. The captured points are left alone, and only the mapped
    // ones change.
    stroke->put_RawPosition(0, 0, 200, 100, false);
    EXPECT_EQ((std::vector<PointF> { { 0, 0 }, { 200, 100 } }), stroke.Points());
    EXPECT_EQ((std::vector<PointF> { { 0, 0 }, { 100, 50 } }), stroke.Points(true));
    EXPECT_FLOAT_EQ(2, stroke->GetMinRatio());
    // The line width of a new stroke, 3, times the ratio of 2.
    EXPECT_FLOAT_EQ(6, stroke->GetAdjustedPenWidth());
    // MoveToVirtualRect changes its argument in place and undoes the mapping of GetPoint: (200,
    // 100) goes back to (100, 50).
    PointF back(200, 100);
    stroke->MoveToVirtualRect(back);
    EXPECT_EQ(PointF(100, 50), back);

    // Saved, the stroke carries its line width and the factor; loaded, it
    // is drawn at the same width.
    inktest::ParsedElements saved(inktest::SavedText(stroke.pen));
    EXPECT_EQ("3", inktest::AttributeOf(saved.First(), "OrigWidth"));
    EXPECT_EQ("2.00", inktest::AttributeOf(saved.First(), "thicknessMultiplier"));
    EXPECT_EQ("6", inktest::AttributeOf(saved.First(), "stroke-width"));
    // A find result of 0 means that the attribute list starts with these names in this order; what
    // follows them is left open.
    EXPECT_EQ(0u,
        inktest::AttributeNames(saved.First())
            .find("fill points stroke-linecap stroke-linejoin OrigWidth "
                  "thicknessMultiplier stroke stroke-width"))
        << inktest::AttributeNames(saved.First());
    // Saving writes the drawn width of 6 as "stroke-width" but must leave the stroke's own line
    // width at 3, or a second save would scale it again.
    EXPECT_EQ(3, stroke->GetLineWidth());

    // Called in each test that loads through ReadObject, because gtest can run a test alone or in
    // another order.
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> loaded = inktest::ReadObject(inktest::SavedText(stroke.pen));
    ASSERT_TRUE(loaded);
    auto* pen = static_cast<CoAnnotationPen*>(loaded.p);
    EXPECT_EQ(3, pen->GetLineWidth());
    EXPECT_FLOAT_EQ(2, pen->GetThicknessFactor());
    EXPECT_FLOAT_EQ(6, pen->GetAdjustedPenWidth());
    EXPECT_EQ(PointF(200, 100), pen->GetPoint(1));
}

TEST(InkMappingTest, UnchangedSizeWritesNoWidthAttributes)
{
    InkStroke stroke;
    // Floats near 1e6 are 0.0625 apart, so a stroke 7 high at that place is a coarse case for
    // deciding whether its size has changed.
    stroke.Draw({ { 3.5f, 1e6f }, { 1003.25f, 1e6f + 7 } });
    inktest::ParsedElements saved(inktest::SavedText(stroke.pen));
    EXPECT_EQ("<absent>", inktest::AttributeOf(saved.First(), "OrigWidth"));
    EXPECT_EQ("<absent>", inktest::AttributeOf(saved.First(), "thicknessMultiplier"));
    EXPECT_EQ("3", inktest::AttributeOf(saved.First(), "stroke-width"));
}

TEST(InkMappingTest, ThePropertiesOfWidthAndEnds)
{
    InkStroke stroke;
    stroke.Draw({ { 0, 0 }, { 100, 100 } });
    // Half the size in both directions, so the ratio is 0.5 in the numbers that follow.
    stroke->put_RawPosition(0, 0, 50, 50, false);
    EXPECT_EQ(S_OK, stroke->PutProperty(CFloatProp(PROPERTYID(22), 3)));
    CFloatProp multiplier(PROPERTYID(22));
    EXPECT_EQ(S_OK, stroke->GetProperty(&multiplier));
    // The factor is written as 3 but read back with the size ratio in it: 3 * 0.5 = 1.5. Putting
    // back a value just read would therefore change a resized stroke.
    EXPECT_FLOAT_EQ(1.5f, multiplier.m_Value);
    EXPECT_FLOAT_EQ(4.5f, stroke->GetAdjustedPenWidth());
    // Code 18 can only be read. It is worked out from the drawn width: half of 4.5 is 2.25, and
    // with a drawable cap four times that, 9.
    EXPECT_EQ(E_NOTIMPL, stroke->PutProperty(CFloatProp(PROPERTYID(18), 3)));
    CFloatProp inflation(PROPERTYID(18));
    EXPECT_EQ(S_OK, stroke->GetProperty(&inflation));
    EXPECT_FLOAT_EQ(2.25f, inflation.m_Value);
    stroke->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor));
    EXPECT_EQ(S_OK, stroke->GetProperty(&inflation));
    EXPECT_FLOAT_EQ(9, inflation.m_Value);
    CLineCapProp end(PROPERTYID(20));
    EXPECT_EQ(S_OK, stroke->GetProperty(&end));
    EXPECT_EQ(GXLineCapArrowAnchor, end.m_Value);
}

TEST(InkMappingTest, BothSelectionRectangleRules)
{
    InkStroke stroke;
    stroke.Draw({ { 0, 0 }, { 100, 50 } });
    RectF selection(0, 0, 100, 50);
    stroke->AdjustBoundingRectToSelectionRect(selection, 1);
    // Half the width and the selection margin on every side.
    EXPECT_EQ(RectF(-6.5f, -6.5f, 113, 63), selection);
    stroke->AdjustSelectionRectToBoundingRect(selection, 1);
    // min(113 * 3 / 206, 63 * 3 / 106) + 5 off each side, at the stroke's corner.
    const float m = 113.0f * 3 / 206 + 5;
    EXPECT_FLOAT_EQ(0, selection.X);
    EXPECT_FLOAT_EQ(0, selection.Y);
    EXPECT_NEAR(113 - 2 * m, selection.Width, 1e-4);
    EXPECT_NEAR(63 - 2 * m, selection.Height, 1e-4);

    // With a drawable cap the ends reach four times as far.
    stroke->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapSquareAnchor));
    RectF capped(0, 0, 100, 50);
    stroke->AdjustBoundingRectToSelectionRect(capped, 1);
    // Half the width is 1.5, four times that is 6, and the margin of 5 makes 11 on each side: 100
    // + 22 and 50 + 22.
    EXPECT_EQ(RectF(-11, -11, 122, 72), capped);
}

// A stroke without points has no point space to divide by.
TEST(InkMappingTest, NoPointsGiveNoMargin)
{
    InkStroke stroke;
    RectF selection(10, 20, 50, 40);
    stroke->AdjustSelectionRectToBoundingRect(selection, 1);
    // A division by an empty point space would show up here as an infinity or a NaN, which the
    // equality checks below would report less clearly.
    EXPECT_TRUE(std::isfinite(selection.Width) && std::isfinite(selection.Height));
    EXPECT_EQ(50, selection.Width);
    EXPECT_EQ(40, selection.Height);
    EXPECT_EQ(SizeF(5, 5), stroke->GetMinimumSize());
    EXPECT_EQ(RectF(0, 0, 0, 0), stroke->get_RedrawRectF(false));
    const tagRECT redraw = stroke->get_RedrawRect(false, 1);
    // The four values joined by OR are 0 only if every one of them is 0.
    EXPECT_EQ(0, redraw.left | redraw.top | redraw.right | redraw.bottom);
}

// A width from a page that cancels the point space in the rule.
TEST(InkMappingTest, ANegativeWidthGivesAFiniteRectangle)
{
    RegisterInkAnnotations();
    // The points span 3 by 3 and the width is -3, so space plus width, the divisor of the rule, is
    // 0.
    CComPtr<IAnnotation4Base> loaded
        = inktest::ReadObject("<polyline points=\"0,0 3,3\" stroke-width=\"-3\"/>");
    ASSERT_TRUE(loaded);
    RectF selection(0, 0, 20, 20);
    loaded->AdjustSelectionRectToBoundingRect(selection, 1);
    // Only the fixed margin of 5 comes off each side, which makes 10 of 20; the part that depends
    // on the width is left out.
    EXPECT_EQ(RectF(0, 0, 10, 10), selection);
}

TEST(InkMappingTest, RedrawRectangleOfThePoints)
{
    InkStroke stroke;
    stroke->PutProperty(CLongProp(PROPERTYID(3), 4));
    stroke.Draw({ { 10, 10 }, { 30, 20 } });
    // Half the width of 4 is added on every side and no selection margin: 20 by 10 becomes 24 by
    // 14.
    EXPECT_EQ(RectF(8, 8, 24, 14), stroke->get_RedrawRectF(false));
}

TEST(InkMappingTest, VerticalAndHorizontalCompareWholeCoordinates)
{
    struct Case {
        std::vector<PointF> points;
        bool vertical;
        bool horizontal;
    };
    // Coordinates are compared after dropping the fraction, so 10.2, 10.9 and 10 all count as 10
    // and the stroke is vertical. A single point is both vertical and horizontal, an empty stroke
    // neither.
    const Case cases[] = {
        { { { 10.2f, 0 }, { 10.9f, 50 }, { 10, 70 } }, true, false },
        { { { 0, 5.5f }, { 40, 5.1f } }, false, true },
        { { { 0, 0 }, { 1, 1 } }, false, false },
        { { { 7, 7 } }, true, true },
        { {}, false, false },
    };
    for (const Case& c : cases) {
        InkStroke stroke;
        CAtlArray<PointF> list;
        for (const PointF& p : c.points)
            list.Add(p);
        // The points are set from a list instead of being drawn, because Draw cannot take the
        // empty row.
        stroke->InitializeAnnotationFromVectorList(list);
        EXPECT_EQ(c.vertical, stroke->IsVertical()) << c.points.size();
        EXPECT_EQ(c.horizontal, stroke->IsHorizontal()) << c.points.size();
    }
}

TEST(InkMappingTest, ResetEmptiesTheStroke)
{
    InkStroke stroke;
    stroke.Draw({ { 0, 0 }, { 9, 9 } });
    // Each property gets a value other than its default first, so that the checks after Reset
    // cannot pass on an untouched stroke.
    stroke->PutProperty(CLongProp(PROPERTYID(3), 8));
    stroke->PutProperty(CFloatProp(PROPERTYID(22), 2));
    stroke->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapArrowAnchor));
    stroke->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDot));
    stroke->Reset();
    EXPECT_EQ(0, stroke->GetNumberOfPoints());
    // An empty stroke does not count as one whose segments were all deleted.
    EXPECT_FALSE(stroke->AreAllLineSegmentsDeleted());
    EXPECT_EQ(3, stroke->GetLineWidth());
    EXPECT_EQ(1, stroke->GetThicknessFactor());
    EXPECT_EQ(0, stroke->GetPointSpace().Width);
    EXPECT_EQ(GXLineCapNoAnchor, stroke->GetEndCap());
    EXPECT_FALSE(stroke->GetEndCustomCap());
    EXPECT_EQ(GXDashStyleSolid, stroke->GetDashStyle());
}

// Hit testing

TEST(InkHitTest, ToleranceTable)
{
    // At width 3 the reach lies between 7 and 8, at 29 it still falls short of 8, and at 40 it is
    // between 9 and 11. The point (20, 60) is inside the bounding rectangle but far from both
    // legs, so being inside is not enough; (96, 60) is 4 from the right leg.
    struct Case {
        int64_t width;
        PointF point;
        HITTEST expected;
    };
    // Along the top edge of an L from (0, 0) to (100, 0) to (100, 100).
    const Case cases[] = {
        { 3, { 50, 7 }, HITTEST_BODY },
        { 3, { 50, 8 }, HITTEST_NONE },
        { 3, { 50, -6 }, HITTEST_BODY },
        { 29, { 50, 8 }, HITTEST_NONE },
        { 40, { 50, 9 }, HITTEST_BODY },
        { 40, { 50, 11 }, HITTEST_NONE },
        { 3, { 20, 60 }, HITTEST_NONE },
        { 3, { 96, 60 }, HITTEST_BODY },
        // Outside the selection rectangle the base answers.
        { 3, { -20, 0 }, HITTEST_NONE },
    };
    for (const Case& c : cases) {
        InkStroke stroke;
        stroke->PutProperty(CLongProp(PROPERTYID(3), c.width));
        stroke.Draw({ { 0, 0 }, { 100, 0 }, { 100, 100 } });
        EXPECT_EQ(c.expected, stroke->HitTestBody(c.point, 1, HITTEST_BODY))
            << "width " << c.width << " at " << c.point.X << "," << c.point.Y;
    }
}

// Loading

TEST(InkXmlTest, OrigWidthWithoutMultiplierGivesTheFactor)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> loaded
        = inktest::ReadObject("<polyline points=\"0,0 10,10 \" stroke-width=\"8\" OrigWidth=\"4\"/>");
    ASSERT_TRUE(loaded);
    auto* pen = static_cast<CoAnnotationPen*>(loaded.p);
    // "OrigWidth" becomes the line width, and "stroke-width" is taken as the width drawn, so the
    // factor is 8 / 4 = 2.
    EXPECT_EQ(4, pen->GetLineWidth());
    EXPECT_FLOAT_EQ(2, pen->GetThicknessFactor());
}

TEST(InkXmlTest, BadWidthAttributesTable)
{
    struct Case {
        const char* attributes;
        int64_t width;
        float factor;
    };
    // An "OrigWidth" that is zero, negative or not finite is ignored, and "stroke-width" is the
    // line width. A bad multiplier gives a factor of 1, not the quotient 8 / 4. In the last row
    // the default width of 3 stands in for the missing "stroke-width", so the factor is 3 / 2.
    const Case cases[] = {
        { "stroke-width=\"8\" OrigWidth=\"0\"", 8, 1 },
        { "stroke-width=\"8\" OrigWidth=\"-2\"", 8, 1 },
        { "stroke-width=\"8\" OrigWidth=\"nan\"", 8, 1 },
        { "stroke-width=\"8\" OrigWidth=\"inf\"", 8, 1 },
        { "stroke-width=\"8\" OrigWidth=\"4\" thicknessMultiplier=\"nan\"", 4, 1 },
        { "stroke-width=\"8\" OrigWidth=\"4\" thicknessMultiplier=\"inf\"", 4, 1 },
        { "stroke-width=\"8\" OrigWidth=\"4\" thicknessMultiplier=\"-3\"", 4, 1 },
        { "stroke-width=\"8\" OrigWidth=\"4\" thicknessMultiplier=\"1.5\"", 4, 1.5f },
        // The line width is held at 1 and at the most a width may be; the
        // factor keeps the width as drawn.
        { "stroke-width=\"8\" OrigWidth=\"1e-40\"", 1, 8 },
        { "stroke-width=\"8\" OrigWidth=\"1e30\"", int64_t(CAnnotationInkbased::MaxDrawnWidth),
            float(8 / double(CAnnotationInkbased::MaxDrawnWidth)) },
        { "OrigWidth=\"2\"", 2, 1.5f },
    };
    RegisterInkAnnotations();
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> loaded
            = inktest::ReadObject(std::string("<polyline points=\"0,0 10,10 \" ") + c.attributes + "/>");
        ASSERT_TRUE(loaded) << c.attributes;
        auto* pen = static_cast<CoAnnotationPen*>(loaded.p);
        EXPECT_EQ(c.width, pen->GetLineWidth()) << c.attributes;
        EXPECT_FLOAT_EQ(c.factor, pen->GetThicknessFactor()) << c.attributes;
        EXPECT_TRUE(std::isfinite(pen->GetAdjustedPenWidth())) << c.attributes;
    }
}

// Widths from a page at the ends of the range: the width as drawn is finite
// and within the range, the area to repaint is a real one, and a save and
// a reload give the same width.
TEST(InkXmlTest, WidthsStayFiniteAndSurviveARoundTrip)
{
    struct Case {
        const char* attributes;
        float drawn;
    };
    const float most = CAnnotationInkbased::MaxDrawnWidth;
    // The drawn width is the held line width times the factor, held again: 1e30 twice ends at the
    // maximum, 1e-30 becomes a line width of 1 and gives 1 * 2 = 2, and 3 * 0.004 gives 0.012
    // without being raised.
    const Case cases[] = {
        { "stroke-width=\"8\" OrigWidth=\"1e30\" thicknessMultiplier=\"1e30\"", most },
        { "stroke-width=\"8\" OrigWidth=\"1e-30\"", 8 },
        { "stroke-width=\"8\" OrigWidth=\"1e-30\" thicknessMultiplier=\"2\"", 2 },
        { "stroke-width=\"8\" OrigWidth=\"3\" thicknessMultiplier=\"1e-30\"",
            CAnnotationInkbased::MinDrawnWidth },
        { "stroke-width=\"8\" OrigWidth=\"3\" thicknessMultiplier=\"0.004\"", 0.012f },
        { "stroke-width=\"8\" OrigWidth=\"3\" thicknessMultiplier=\"0.3333333\"", 1 },
        { "stroke-width=\"9223372036854775807\" OrigWidth=\"4\" thicknessMultiplier=\"3e38\"", most },
        { "stroke-width=\"9223372036854775807\"", most },
    };
    RegisterInkAnnotations();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        CComPtr<IAnnotation4Base> loaded
            = inktest::ReadObject(std::string("<polyline points=\"0,0 10,10 \" ") + c.attributes + "/>");
        ASSERT_TRUE(loaded);
        auto* pen = static_cast<CoAnnotationPen*>(loaded.p);
        EXPECT_FLOAT_EQ(c.drawn, pen->GetAdjustedPenWidth());
        const tagRECT area = loaded->get_RedrawRect(false, 1);
        // The points run from 0 to 10, so a real area reaches past both ends. A float too large
        // for LONG has no defined conversion and could turn the rectangle inside out.
        EXPECT_LT(area.left, 0);
        EXPECT_GT(area.right, 10);

        const std::string saved = inktest::SavedText(loaded);
        ASSERT_FALSE(saved.empty());
        inktest::ParsedElements parsed(saved);
        const std::string width = inktest::AttributeOf(parsed.First(), "stroke-width");
        // A small width such as 0.012 must not be rounded to nothing in the file, and a huge one
        // must be written as held, not as it was read.
        EXPECT_NE("0", width);
        EXPECT_NE("9223372036854775807", width);
        CComPtr<IAnnotation4Base> again = inktest::ReadObject(saved);
        ASSERT_TRUE(again);
        auto* back = static_cast<CoAnnotationPen*>(again.p);
        // A factor of 0.004 written with two decimals would come back as 0, so the text needs
        // enough digits. The line width is compared too, since another split into width and factor
        // could give the same product.
        EXPECT_FLOAT_EQ(pen->GetAdjustedPenWidth(), back->GetAdjustedPenWidth()) << saved;
        EXPECT_EQ(pen->GetLineWidth(), back->GetLineWidth()) << saved;
    }
}

TEST(InkXmlTest, PointsThatAreNotNumbersAreSkipped)
{
    struct Case {
        const char* points;
        int count;
        RectF space;
    };
    // A pair with one NaN is dropped whole, so its good half does not move into the next point.
    // 1e39 is beyond the range of a float but is held at 1e7 and kept, which gives a space of 1e7
    // - 1 from x = 1.
    const Case cases[] = {
        { "1,1 nan,2 5,5 ", 2, RectF(1, 1, 4, 4) },
        { "1,1 2,nan 5,5", 2, RectF(1, 1, 4, 4) },
        { "1,1 1e39,2", 2, RectF(1, 1, 1e7f - 1, 1) },
        { "nan,nan", 0, RectF(0, 0, 0, 0) },
        { "", 0, RectF(0, 0, 0, 0) },
        { "3,4", 1, RectF(3, 4, 1, 1) },
    };
    RegisterInkAnnotations();
    for (const Case& c : cases) {
        CComPtr<IAnnotation4Base> loaded
            = inktest::ReadObject(std::string("<polyline stroke-width=\"3\" points=\"") + c.points + "\"/>");
        ASSERT_TRUE(loaded) << c.points;
        auto* pen = static_cast<CoAnnotationPen*>(loaded.p);
        EXPECT_EQ(c.count, pen->GetNumberOfPoints()) << c.points;
        EXPECT_EQ(c.space, pen->GetPointSpace()) << c.points;
        RectF bounds;
        pen->get_RawPosition(&bounds);
        EXPECT_EQ(c.space, bounds) << c.points;
    }
}

TEST(InkXmlTest, AStrokeWithoutWidthStillLoadsItsPoints)
{
    InkStroke stroke;
    TiXmlDocument doc;
    doc.Parse("<polyline points=\"1,2 3,4 3,4\"/>");
    // A missing "stroke-width" is no failure here: the points are read and the width stays at its
    // default of 3.
    EXPECT_EQ(S_OK, stroke->LoadFromXML(doc.RootElement()));
    // A loaded stroke keeps every listed point as one polyline.
    EXPECT_EQ(3, stroke->GetNumberOfPoints());
    EXPECT_TRUE(stroke->IsConnected(2));
    EXPECT_FALSE(stroke->IsConnected(3));
    EXPECT_EQ(3, stroke->GetLineWidth());
}

TEST(InkXmlTest, IsfStrokes)
{
    InkStroke stroke;
    long none[] = { 0 };
    stroke.Draw({ { 1, 1 }, { 2, 2 } });
    // A count of 0 fails before anything is changed, so the stroke drawn above keeps its two
    // points.
    EXPECT_EQ(E_FAIL, stroke->LoadFromISF(none, 0, 0x00112233, 95, 55));
    EXPECT_EQ(2, stroke->GetNumberOfPoints());
    EXPECT_EQ(3, stroke->GetLineWidth());

    long points[] = { 10, 20, 40, 20, 40, 80 };
    // The array holds x and y in turn and the count is in points, so 3 stands for six numbers. The
    // loaded points replace the drawn ones.
    EXPECT_EQ(S_OK, stroke->LoadFromISF(points, 3, 0x00112233, 95, 55));
    EXPECT_EQ((std::vector<PointF> { { 10, 20 }, { 40, 20 }, { 40, 80 } }), stroke.Points());
    EXPECT_EQ(RectF(10, 20, 30, 60), stroke->GetPointSpace());
    EXPECT_EQ(3, stroke->GetLineWidth());
    CLongProp opacity(PROPERTYID(4));
    stroke->GetProperty(&opacity);
    // The last argument is a transparency, and the opacity is its complement: 255 - 55 = 200.
    EXPECT_EQ(200, opacity.m_Value);
}

} // namespace
