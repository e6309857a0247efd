/*
 * Checks how ink strokes are cut by circle, quadrilateral and region erasers, and how the cut
 * stroke is restored. EraseInkStroke builds a PieceRecordingPen, an eraser call changes its
 * points, and EraseInkPointsOf reads back what is left for comparison. RestoreFromErasing then
 * hands out the remaining pieces and gives the stroke its former points, while the pen notes the
 * flags of each piece. Other tests measure distances along the page segments before and after, or
 * call the erasing helpers directly.
 */
#include "CAnnotationInkbased.h"

#include "CBoolProp.h"
#include "CLineCapProp.h"
#include "CRect.h"
#include "CoAnnotationPen.h"
#include "GXRegion.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// A pen that notes the flags each piece was made with.
class PieceRecordingPen : public CoAnnotationPen {
public:
    PieceRecordingPen()
        : CoAnnotationPen(nullptr)
    {
    }
    CComPtr<IAnnotation4Base> CreateMatchingSegment(CAtlArray<PointF>& points, bool first, bool last) override
    {
        // The pair is noted before the base class makes the piece, so flags holds one entry per
        // call in calling order, whatever the base returns.
        flags.emplace_back(first, last);
        return CoAnnotationPen::CreateMatchingSegment(points, first, last);
    }
    // Point space to page: mirrored, then turned.
    PointF ToPage(PointF p)
    {
        // Both steps change the local copy p. Mirroring and turning do not commute, so the order
        // has to match the one the stroke itself uses.
        MirrorPointIfNeeded(p);
        TransformAroundPoint(p, GetCenterPoint());
        return p;
    }
    using CAnnotationInkbased::PointSpaceToPage;
    // Each point's connected flag, as erasing leaves them.
    void Join(const std::vector<int>& connected)
    {
        // The shorter of the two lists sets the limit, so extra flags are ignored and extra points
        // keep the flag they had.
        for (size_t i = 0; i < connected.size() && i < m_Points.GetCount(); ++i)
            m_Points[i].connected = connected[i];
    }
    // Pairs of (first, last): whether a piece holds the stroke's own start and whether it holds
    // its own end.
    std::vector<std::pair<bool, bool>> flags;
};

// A point and its link forward: connected 1 means a segment runs to the next point, 0 means the
// run ends here and a gap follows.
struct EraseInkPoint {
    float x;
    float y;
    int connected;
};

CComPtr<IAnnotation4Base> EraseInkStroke(const std::vector<PointF>& points, bool turned)
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> held;
    // Attach takes over the reference the new object starts with, without adding one, so the pen
    // lives exactly as long as its holders.
    held.Attach(new PieceRecordingPen);
    CAtlArray<PointF> list;
    for (const PointF& p : points)
        list.Add(p);
    held->InitializeAnnotationFromVectorList(list);
    // One flag switches on both the 90 degree turn and the mirroring (property 50), so the table
    // needs only two passes to cover plain and transformed strokes.
    if (turned) {
        held->put_Rotation(90, nullptr);
        held->PutProperty(CBoolProp(PROPERTYID(50), true));
    }
    return held;
}

// The cast holds only for strokes made by EraseInkStroke, not for those read from XML. The raw
// pointer adds no reference, so the CComPtr must outlive it.
PieceRecordingPen* AsRecordingPen(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<PieceRecordingPen*>(object.p);
}

// The points in point space with their connected flags (the last one
// always reads 0).
std::vector<EraseInkPoint> EraseInkPointsOf(IAnnotation4Base* object)
{
    CAtlArray<tagPenPointF> list;
    // False asks for point space, where the expected values of the table are given;
    // EraseInkPageSegments passes true to get page coordinates.
    object->GetAnnotationAsVectorList(false, list, true);
    std::vector<EraseInkPoint> out;
    for (size_t i = 0; i < list.GetCount(); ++i)
        out.push_back({ list[i].x, list[i].y, list[i].connected });
    return out;
}

// Failure text: all points with their flags, so that a wrong count shows which point is missing or
// too many.
std::string EraseInkDescribe(const std::vector<EraseInkPoint>& points)
{
    std::string text;
    for (const EraseInkPoint& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.connected)
            + ") ";
    return text;
}

// The two lines cover the same ground with and without a middle point, which separates erasing at
// a point from cutting inside a segment.
const std::vector<PointF> kEraseLine3 { { 0, 0 }, { 50, 0 }, { 100, 0 } };
const std::vector<PointF> kEraseLine2 { { 0, 0 }, { 100, 0 } };
const std::vector<PointF> kEraseEll { { 0, 0 }, { 0, 100 }, { 100, 100 } };
const std::vector<PointF> kEraseZigzag { { 0, 0 }, { 50, 50 }, { 100, 0 }, { 150, 50 }, { 200, 0 } };

enum EraseInkKind { EraseInkCircle, EraseInkQuad, EraseInkRegion };

// One row of the table. The radius is used for circles only; quads and regions carry their whole
// shape in eraser.
struct EraseInkCase {
    const char* name;
    std::vector<PointF> stroke;
    EraseInkKind kind;
    // Circle: centre and radius in the first two; quad: four corners;
    // region: left-top and right-bottom. All in point space.
    std::vector<PointF> eraser;
    int radius;
    std::vector<EraseInkPoint> expected;
    bool startErased;
    bool endErased;
    // The repainted area (page coordinates) of the unturned stroke.
    CRect rect;
};

// Every eraser case runs on the plain stroke and again on the stroke turned
// by 90 degrees and mirrored, its eraser given where the stroke now lies.
TEST(CAnnotationInkbasedEraseTest, EraserTable)
{
    // An empty rectangle as expectation says more than that nothing is repainted: the loop also
    // takes it to mean that no erase is pending afterwards.
    const CRect none(0, 0, 0, 0);
    // A circle at (50, 6) with radius 10 meets the x axis 8 to either side, as 100 - 36 = 64, so
    // the cuts fall at 42 and 58. Repaint areas reach 7 around points: for circles and quads the
    // end points of the segments touched, for regions the points removed. Thus a circle on the
    // middle point touches the segments ending at 50 and 100 and gives 43 to 107, while a region
    // holding only that point gives 43 to 57.
    const std::vector<EraseInkCase> cases = {
        { "circle on the middle point", kEraseLine3, EraseInkCircle, { { 50, 0 } }, 10,
            { { 0, 0, 1 }, { 40, 0, 0 }, { 60, 0, 1 }, { 100, 0, 0 } }, false, false, CRect(43, -7, 107, 7) },
        { "circle across one segment", kEraseLine2, EraseInkCircle, { { 50, 6 } }, 10,
            { { 0, 0, 1 }, { 42, 0, 0 }, { 58, 0, 1 }, { 100, 0, 0 } }, false, false, CRect(93, -7, 107, 7) },
        { "circle on the first point", kEraseLine3, EraseInkCircle, { { 0, 0 } }, 10,
            { { 10, 0, 1 }, { 50, 0, 1 }, { 100, 0, 0 } }, true, false, CRect(43, -7, 57, 7) },
        { "circle touching only the box", kEraseEll, EraseInkCircle, { { 90, 10 } }, 10,
            { { 0, 0, 1 }, { 0, 100, 1 }, { 100, 100, 0 } }, false, false, none },
        { "radius 0", kEraseLine3, EraseInkCircle, { { 50, 0 } }, 0,
            { { 0, 0, 1 }, { 50, 0, 1 }, { 100, 0, 0 } }, false, false, none },
        // The middle point goes with both its segments: two lone ends are
        // left, and dropped.
        { "region holding the middle point", kEraseLine3, EraseInkRegion, { { 40, -10 }, { 70, 10 } }, 0, {},
            false, false, CRect(43, -7, 57, 7) },
        { "region holding a zigzag's middle point", kEraseZigzag, EraseInkRegion,
            { { 90, -10 }, { 110, 10 } }, 0, { { 0, 0, 1 }, { 50, 50, 0 }, { 150, 50, 1 }, { 200, 0, 0 } },
            false, false, CRect(93, -7, 107, 7) },
        { "region holding the last point", kEraseZigzag, EraseInkRegion, { { 190, -10 }, { 210, 10 } }, 0,
            { { 0, 0, 1 }, { 50, 50, 1 }, { 100, 0, 1 }, { 150, 50, 0 } }, false, true,
            CRect(193, -7, 207, 7) },
        { "region holding the stroke", kEraseLine3, EraseInkRegion, { { -10, -10 }, { 200, 200 } }, 0, {},
            true, true, CRect(-7, -7, 107, 7) },
        { "quad answer 1: the start inside", kEraseLine2, EraseInkQuad,
            { { -10, -10 }, { 10, -10 }, { 10, 10 }, { -10, 10 } }, 0, { { 10, 0, 1 }, { 100, 0, 0 } }, true,
            false, CRect(93, -7, 107, 7) },
        { "quad answer 2: the end inside", kEraseLine2, EraseInkQuad,
            { { 90, -10 }, { 110, -10 }, { 110, 10 }, { 90, 10 } }, 0,
            { { 0, 0, 1 }, { 90, 0, 0 }, { 100, 0, 0 } }, false, false, CRect(93, -7, 107, 7) },
        { "quad answer 3: both inside", kEraseLine2, EraseInkQuad,
            { { -10, -10 }, { 110, -10 }, { 110, 10 }, { -10, 10 } }, 0, {}, true, false,
            CRect(93, -7, 107, 7) },
        { "quad answer 4: crossing", kEraseLine2, EraseInkQuad,
            { { 40, -10 }, { 60, -10 }, { 60, 10 }, { 40, 10 } }, 0,
            { { 0, 0, 1 }, { 40, 0, 0 }, { 60, 0, 1 }, { 100, 0, 0 } }, false, false, CRect(93, -7, 107, 7) },
        { "degenerate quad", kEraseLine2, EraseInkQuad, { { 50, 0 }, { 50, 0 }, { 50, 0 }, { 50, 0 } }, 0,
            { { 0, 0, 1 }, { 100, 0, 0 } }, false, false, none },
    };
    for (const bool turned : { false, true }) {
        for (const EraseInkCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (turned ? " (turned, mirrored)" : ""));
            CComPtr<IAnnotation4Base> stroke = EraseInkStroke(c.stroke, turned);
            PieceRecordingPen* pen = AsRecordingPen(stroke);
            // This start value is itself empty, so a row that expects a repaint area passes only
            // when the eraser has written one.
            CRect rect(-1, -1, -1, -1);
            if (c.kind == EraseInkCircle) {
                const PointF centre = pen->ToPage(c.eraser[0]);
                // EraseCircle takes whole page units, so the mapped centre may shift by up to half
                // a unit on each axis.
                const tagPOINT at { LONG(std::lround(centre.X)), LONG(std::lround(centre.Y)) };
                ASSERT_EQ(S_OK, stroke->EraseCircle(at, c.radius, &rect));
            } else if (c.kind == EraseInkQuad) {
                PointF corners[4];
                // Mirroring reverses the order in which the corners run round the quad, so the
                // second pass also covers the opposite winding.
                for (int k = 0; k < 4; ++k)
                    corners[k] = pen->ToPage(c.eraser[size_t(k)]);
                ASSERT_EQ(S_OK, stroke->ErasePolygon(corners, &rect));
            } else {
                const PointF a = pen->ToPage(c.eraser[0]);
                const PointF b = pen->ToPage(c.eraser[1]);
                // After the turn the left-top corner need not be left-top any more, so minimum and
                // absolute difference rebuild the rectangle. Two corners are enough only because a
                // 90 degree turn keeps the sides parallel to the axes.
                GXRegion region(RectF(
                    std::min(a.X, b.X), std::min(a.Y, b.Y), std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)));
                ASSERT_EQ(S_OK, stroke->EraseRegion(region, &rect));
            }
            const std::vector<EraseInkPoint> got = EraseInkPointsOf(stroke);
            // The count is asserted, not just expected, because the loop below indexes both lists
            // by it.
            ASSERT_EQ(c.expected.size(), got.size()) << EraseInkDescribe(got);
            // A turned eraser centre is rounded to whole page units.
            const float tolerance = turned && c.kind == EraseInkCircle ? 1.0f : 1e-3f;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_NEAR(c.expected[i].x, got[i].x, tolerance) << i << ": " << EraseInkDescribe(got);
                EXPECT_NEAR(c.expected[i].y, got[i].y, tolerance) << i;
                EXPECT_EQ(c.expected[i].connected, got[i].connected) << i;
            }
            EXPECT_EQ(c.startErased, pen->IsStartErased());
            EXPECT_EQ(c.endErased, pen->IsEndErased());
            EXPECT_EQ(bool(c.rect.IsRectEmpty()), bool(rect.IsRectEmpty()));
            // The expected area is written for the unturned stroke, so on the turned one only its
            // emptiness is compared.
            if (!turned && !c.rect.IsRectEmpty()) {
                EXPECT_TRUE(rect == c.rect)
                    << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom;
            }
            // Nothing erased leaves nothing to restore.
            EXPECT_EQ(!c.rect.IsRectEmpty(), pen->IsErasePending());
        }
    }
}

// The stroke's segments on the page.
std::vector<std::pair<PointF, PointF>> EraseInkPageSegments(IAnnotation4Base* object)
{
    CAtlArray<tagPenPointF> list;
    object->GetAnnotationAsVectorList(true, list, false);
    std::vector<std::pair<PointF, PointF>> out;
    for (size_t i = 1; i < list.GetCount(); ++i) {
        // The flag of the earlier point decides. With points 0, 40, 60 and 100 left by a cut, 40
        // carries 0, so the gap from 40 to 60 is not reported as ink.
        if (list[i - 1].connected)
            out.emplace_back(PointF(list[i - 1].x, list[i - 1].y), PointF(list[i].x, list[i].y));
    }
    return out;
}

double EraseInkDistance(PointF p, const std::pair<PointF, PointF>& s)
{
    const double dx = double(s.second.X) - s.first.X;
    const double dy = double(s.second.Y) - s.first.Y;
    const double len2 = dx * dx + dy * dy;
    // t is the position of the foot of the perpendicular, 0 at the start and 1 at the end. A
    // segment of no length takes t = 0, which avoids dividing by zero and gives the distance to
    // its point.
    double t = len2 > 0 ? ((double(p.X) - s.first.X) * dx + (double(p.Y) - s.first.Y) * dy) / len2 : 0;
    // Clamping makes points beyond an end measure to that end: for (13, 4) and a segment from (0,
    // 0) to (10, 0), t is 1.3, becomes 1, and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(s.first.X + t * dx - p.X, s.first.Y + t * dy - p.Y);
}

double EraseInkDistance(PointF p, const std::vector<std::pair<PointF, PointF>>& segments)
{
    // Without segments this huge value is returned, so a stroke that vanished altogether fails the
    // distance checks instead of passing them.
    double best = 1e300;
    for (const auto& s : segments)
        best = std::min(best, EraseInkDistance(p, s));
    return best;
}

// Calls f with points every half unit along the segments.
template <typename F> void EraseInkSample(const std::vector<std::pair<PointF, PointF>>& segments, F f)
{
    for (const auto& s : segments) {
        const double len = std::hypot(double(s.second.X) - s.first.X, double(s.second.Y) - s.first.Y);
        // The count is rounded down but at least 1, and k runs up to and including n: a length of
        // 10 gives 21 points, a length of 0.3 just the two ends.
        const int n = std::max(1, int(len * 2));
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            f(PointF(float(s.first.X + t * (s.second.X - s.first.X)),
                float(s.first.Y + t * (s.second.Y - s.first.Y))));
        }
    }
}

// A circle eraser on strokes resized unevenly, turned and mirrored: the
// ink outside the circle stays, the ink inside goes, within a pixel.
TEST(CAnnotationInkbasedEraseTest, CircleEraserTakesOnlyItsCircle)
{
    struct Case {
        const char* name;
        std::vector<PointF> stroke;
        RectF size;
        float turn;
        bool mirrored;
        // The eraser's centre as a point of the stroke's point space.
        PointF at;
        int radius;
    };
    const std::vector<PointF> hook { { 0, 0 }, { 200, 0 }, { 200, 20 } };
    const std::vector<PointF> zigzag { { 0, 0 }, { 20, 40 }, { 40, 0 }, { 60, 40 }, { 80, 0 }, { 100, 40 },
        { 120, 0 } };
    // The sizes stretch the axes differently: the first makes the hook, 200 by 20, about half as
    // wide and ten times as tall. A circle on the page is then a flat ellipse in point space, so
    // an eraser that compared plain distances there would take the wrong ink.
    const std::vector<Case> cases = {
        { "hook made tall", hook, RectF(0, 0, 100, 200), 0, false, PointF(200, 19), 5 },
        { "hook made wide", hook, RectF(0, 0, 400, 10), 0, false, PointF(150, 0), 6 },
        { "zigzag made tall", zigzag, RectF(10, 10, 60, 400), 0, false, PointF(50, 20), 12 },
        { "zigzag made tall, turned", zigzag, RectF(10, 10, 60, 400), 30, false, PointF(50, 20), 12 },
        { "zigzag made wide, mirrored", zigzag, RectF(0, 0, 600, 40), 0, true, PointF(70, 20), 20 },
        { "zigzag made wide, turned, mirrored", zigzag, RectF(0, 0, 600, 40), 120, true, PointF(30, 20), 25 },
        { "hook made tall, turned, eraser at the corner", hook, RectF(0, 0, 100, 200), 270, true,
            PointF(200, 0), 15 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> stroke = EraseInkStroke(c.stroke, false);
        PieceRecordingPen* pen = AsRecordingPen(stroke);
        // The arguments are the left, top, right and bottom edges, not a size, hence the sums.
        stroke->put_RawPosition(c.size.X, c.size.Y, c.size.X + c.size.Width, c.size.Y + c.size.Height, false);
        if (c.turn != 0)
            stroke->put_Rotation(c.turn, nullptr);
        if (c.mirrored)
            stroke->PutProperty(CBoolProp(PROPERTYID(50), true));
        // Taken after resizing, turning and mirroring, so that the only change between before and
        // after is the erasing.
        const auto before = EraseInkPageSegments(stroke);
        // ToPage only mirrors and turns; this stroke is also resized, so the centre needs the full
        // mapping.
        const PointF centre = pen->PointSpaceToPage(c.at);
        const tagPOINT at { LONG(std::lround(centre.X)), LONG(std::lround(centre.Y)) };
        CRect rect;
        ASSERT_EQ(S_OK, stroke->EraseCircle(at, c.radius, &rect));
        EXPECT_FALSE(rect.IsRectEmpty());
        const auto after = EraseInkPageSegments(stroke);
        // Distances are measured from the rounded centre that the eraser really got, so rounding
        // does not use up any of the one unit tolerance.
        const auto fromCentre = [&](PointF p) { return std::hypot(double(p.X) - at.x, double(p.Y) - at.y); };
        int kept = 0;
        // First direction: old ink more than one unit outside the circle must still have ink
        // within one unit. Samples nearer to the rim are left out, as the cut may fall on either
        // side of them.
        EraseInkSample(before, [&](PointF p) {
            if (fromCentre(p) > c.radius + 1.0) {
                ++kept;
                EXPECT_LT(EraseInkDistance(p, after), 1.0) << "lost " << p.X << "," << p.Y;
            }
        });
        // Guards against an empty check: if no sample lay outside the circle, the loop above would
        // have compared nothing.
        EXPECT_GT(kept, 0);
        // Second direction: what is left must lie outside the circle, less one unit, and on the
        // old stroke, so neither leftover nor displaced ink passes.
        EraseInkSample(after, [&](PointF p) {
            EXPECT_GT(fromCentre(p), c.radius - 1.0) << "kept " << p.X << "," << p.Y;
            EXPECT_LT(EraseInkDistance(p, before), 1.0) << "moved " << p.X << "," << p.Y;
        });
    }
}

TEST(CAnnotationInkbasedEraseTest, RestoreGivesThePiecesInPageCoordinates)
{
    for (const bool turned : { false, true }) {
        SCOPED_TRACE(turned ? "turned, mirrored" : "plain");
        CComPtr<IAnnotation4Base> stroke = EraseInkStroke(kEraseLine3, turned);
        PieceRecordingPen* pen = AsRecordingPen(stroke);
        const PointF centre = pen->ToPage(PointF(50, 0));
        CRect rect;
        ASSERT_EQ(S_OK,
            stroke->EraseCircle(
                tagPOINT { LONG(std::lround(centre.X)), LONG(std::lround(centre.Y)) }, 10, &rect));
        // The circle at 50 with radius 10 replaces the middle point by cuts at 40 and 60, which
        // makes four points with the cuts at indexes 1 and 2.
        ASSERT_EQ(4, pen->GetNumberOfPoints());
        // The cuts have to be read now, since restoring brings back the three original points and
        // drops them.
        const PointF cut1 = pen->GetPoint(1, true);
        const PointF cut2 = pen->GetPoint(2, true);

        bool restored = false;
        CAnnotationArray pieces;
        ASSERT_EQ(S_OK, stroke->RestoreFromErasing(&restored, pieces));
        EXPECT_TRUE(restored);
        ASSERT_EQ(2u, pieces.GetCount());
        ASSERT_EQ(2u, pen->flags.size());
        // The first piece keeps the stroke's start but ends at a cut, and the second begins at a
        // cut and keeps the end, so each has just one flag set.
        EXPECT_EQ(std::make_pair(true, false), pen->flags[0]);
        EXPECT_EQ(std::make_pair(false, true), pen->flags[1]);
        // The pieces lie where the stroke's parts lay on the page.
        CoAnnotationPen* first = static_cast<CoAnnotationPen*>(pieces[0].p);
        CoAnnotationPen* second = static_cast<CoAnnotationPen*>(pieces[1].p);
        // The pen still has its turn and mirroring after the restore, so ToPage gives the page
        // positions of the old ends.
        const PointF start = pen->ToPage(PointF(0, 0));
        const PointF end = pen->ToPage(PointF(100, 0));
        EXPECT_NEAR(start.X, first->GetPoint(0).X, 1e-3);
        EXPECT_NEAR(start.Y, first->GetPoint(0).Y, 1e-3);
        EXPECT_NEAR(cut1.X, first->GetPoint(1).X, 1e-3);
        EXPECT_NEAR(cut1.Y, first->GetPoint(1).Y, 1e-3);
        EXPECT_NEAR(cut2.X, second->GetPoint(0).X, 1e-3);
        EXPECT_NEAR(end.Y, second->GetPoint(1).Y, 1e-3);
        EXPECT_NEAR(end.X, second->GetPoint(1).X, 1e-3);
        // The stroke itself has its three points back.
        const std::vector<EraseInkPoint> back = EraseInkPointsOf(stroke);
        // The middle point is back at 50 and joined to the next one, so nothing of the cut remains
        // in the stroke.
        ASSERT_EQ(3u, back.size());
        EXPECT_EQ(50, back[1].x);
        EXPECT_EQ(1, back[1].connected);
        EXPECT_FALSE(pen->IsErasePending());
    }
}

// The cap of an erased start reads as none until the stroke is restored.
TEST(CAnnotationInkbasedEraseTest, AnErasedStartReadsNoCap)
{
    CComPtr<IAnnotation4Base> stroke = EraseInkStroke(kEraseLine3, false);
    stroke->PutProperty(CLineCapProp(PROPERTYID(19), GXLineCapArrowAnchor));
    stroke->PutProperty(CLineCapProp(PROPERTYID(20), GXLineCapDiamondAnchor));
    CRect rect;
    // The circle round (0, 0) takes the start only, so the cap of the end must still read as it
    // was set.
    stroke->EraseCircle(tagPOINT { 0, 0 }, 10, &rect);
    CLineCapProp start(PROPERTYID(19));
    CLineCapProp end(PROPERTYID(20));
    ASSERT_EQ(S_OK, stroke->GetProperty(&start));
    ASSERT_EQ(S_OK, stroke->GetProperty(&end));
    EXPECT_EQ(GXLineCapNoAnchor, start.m_Value);
    EXPECT_EQ(GXLineCapDiamondAnchor, end.m_Value);
    // The end taken as strokes that erase whole points do: both ends
    // gone, one saved copy.
    PieceRecordingPen* pen = AsRecordingPen(stroke);
    // An erase is already pending here, so this second call must leave the first saved copy in
    // place for the restore below.
    pen->SaveOriginalStateBeforeErase();
    // Removing the last point by its index erases the end, which makes the end cap read as none
    // too.
    pen->RemoveEntireSegment(pen->GetNumberOfPoints() - 1);
    ASSERT_EQ(S_OK, stroke->GetProperty(&start));
    EXPECT_EQ(GXLineCapNoAnchor, start.m_Value);
    ASSERT_EQ(S_OK, stroke->GetProperty(&end));
    EXPECT_EQ(GXLineCapNoAnchor, end.m_Value);

    bool restored = false;
    CAnnotationArray pieces;
    ASSERT_EQ(S_OK, stroke->RestoreFromErasing(&restored, pieces));
    ASSERT_EQ(S_OK, stroke->GetProperty(&start));
    ASSERT_EQ(S_OK, stroke->GetProperty(&end));
    // The caps set at the beginning return, so while the erase was pending they were only hidden,
    // not overwritten.
    EXPECT_EQ(GXLineCapArrowAnchor, start.m_Value);
    EXPECT_EQ(GXLineCapDiamondAnchor, end.m_Value);
    EXPECT_EQ(3, AsRecordingPen(stroke)->GetNumberOfPoints());
}

TEST(CAnnotationInkbasedEraseTest, RestoreWithoutEraseFails)
{
    CComPtr<IAnnotation4Base> stroke = EraseInkStroke(kEraseLine3, false);
    // Starts as true so that the check below proves the failing call sets it to false itself.
    bool restored = true;
    CAnnotationArray pieces;
    EXPECT_EQ(E_FAIL, stroke->RestoreFromErasing(&restored, pieces));
    EXPECT_FALSE(restored);
    EXPECT_EQ(0u, pieces.GetCount());
    EXPECT_EQ(3, AsRecordingPen(stroke)->GetNumberOfPoints());
    // No flags were noted, so the refused restore did not make a piece and throw it away.
    EXPECT_TRUE(AsRecordingPen(stroke)->flags.empty());
}

// Strokes without points: the circle leaves the rectangle as it was, the
// others make it empty; a null quadrilateral is refused.
TEST(CAnnotationInkbasedEraseTest, StrokesWithoutPoints)
{
    CComPtr<IAnnotation4Base> stroke = EraseInkStroke({}, false);
    // A rectangle that is not empty shows the difference between an eraser that leaves it alone
    // and one that clears it.
    CRect rect(1, 2, 3, 4);
    EXPECT_EQ(S_OK, stroke->EraseCircle(tagPOINT { 5, 5 }, 10, &rect));
    EXPECT_TRUE(rect == CRect(1, 2, 3, 4));
    GXRegion everything(RectF(-100, -100, 1000, 1000));
    EXPECT_EQ(S_OK, stroke->EraseRegion(everything, &rect));
    EXPECT_TRUE(rect.IsRectEmpty());
    const PointF corners[4] = { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } };
    // EraseRegion has just emptied the rectangle, so it is filled again before the next eraser is
    // tried.
    rect = CRect(1, 2, 3, 4);
    EXPECT_EQ(S_OK, stroke->ErasePolygon(corners, &rect));
    EXPECT_TRUE(rect.IsRectEmpty());
    EXPECT_EQ(E_INVALIDARG, stroke->ErasePolygon(nullptr, &rect));
    bool restored = true;
    CAnnotationArray pieces;
    // Erasing a stroke without points saves nothing, so there is nothing to restore afterwards.
    EXPECT_EQ(E_FAIL, stroke->RestoreFromErasing(&restored, pieces));
}

// A width from a page as large as it can be: held at the widest a pen
// draws, the areas to repaint cover it instead of wrapping round to nothing.
TEST(CAnnotationInkbasedEraseTest, HugeWidthsGiveWholeAreas)
{
    // These strokes are read from XML and do not pass through EraseInkStroke, so the types have to
    // be registered here.
    RegisterInkAnnotations();
    const int half = int(CAnnotationInkbased::MaxDrawnWidth) / 2;
    // The width is the largest signed 64-bit number, so any margin added to it before it is
    // limited would overflow.
    CComPtr<IAnnotation4Base> dot
        = inktest::ReadObject("<polyline points=\"32,32\" stroke-width=\"9223372036854775807\"/>");
    ASSERT_TRUE(dot);
    CRect rect;
    ASSERT_EQ(S_OK, dot->EraseCircle(tagPOINT { 32, 32 }, 5, &rect));
    EXPECT_FALSE(rect.IsRectEmpty());
    // Only a lower bound is checked: the area must reach at least half the widest drawn width to
    // each side, and may be larger.
    EXPECT_LE(rect.left, 32 - half);
    EXPECT_GE(rect.right, 32 + half);

    CComPtr<IAnnotation4Base> line
        = inktest::ReadObject("<polyline points=\"0,0 50,0 100,0\" stroke-width=\"9223372036854775807\"/>");
    ASSERT_TRUE(line);
    ASSERT_EQ(S_OK, line->EraseCircle(tagPOINT { 50, 0 }, 10, &rect));
    EXPECT_FALSE(rect.IsRectEmpty());
    // The area must cover the erased middle point at 50 with the same half width; what it adds for
    // other points is left open.
    EXPECT_LE(rect.left, 50 - half);
    EXPECT_GE(rect.right, 50 + half);
}

// A vertical segment just left of the circle, inside the eraser's square
// but out of its reach, is left whole; one to its right always was.
TEST(CAnnotationInkbasedEraseTest, AVerticalSegmentBesideTheCircleStays)
{
    CComPtr<IAnnotation4Base> stroke = EraseInkStroke({ { 0.7f, 0 }, { 0.7f, 100 } }, false);
    CRect rect;
    // 10.3 from the centre, radius 10.
    ASSERT_EQ(S_OK, stroke->EraseCircle(tagPOINT { 11, 50 }, 10, &rect));
    const std::vector<EraseInkPoint> points = EraseInkPointsOf(stroke);
    // Two points mean that nothing was cut, so the next eraser starts from the untouched stroke.
    ASSERT_EQ(2u, points.size()) << EraseInkDescribe(points);
    // Through it, the segment is cut where it meets the circle.
    ASSERT_EQ(S_OK, stroke->EraseCircle(tagPOINT { 6, 50 }, 10, &rect));
    const std::vector<EraseInkPoint> cut = EraseInkPointsOf(stroke);
    ASSERT_EQ(4u, cut.size()) << EraseInkDescribe(cut);
    // The centre at x = 6 is 5.3 from the segment, so half the chord is the root of 100 - 28.09,
    // about 8.48, and the cuts fall near 41.52 and 58.48.
    const float h = std::sqrt(100.0f - 5.3f * 5.3f);
    EXPECT_NEAR(50 - h, cut[1].y, 1e-3);
    EXPECT_NEAR(50 + h, cut[2].y, 1e-3);
    // The flag 0 on the first cut marks the gap; without it the erased part would still be drawn.
    EXPECT_EQ(0, cut[1].connected);
}

// The helpers one by one, as strokes that erase whole points use them.
TEST(CAnnotationInkbasedEraseTest, Helpers)
{
    CComPtr<IAnnotation4Base> stroke = EraseInkStroke({ { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30, 0 } }, false);
    PieceRecordingPen* pen = AsRecordingPen(stroke);
    pen->SaveOriginalStateBeforeErase();
    // Puts 12 and 18 after index 1 with a gap between them: 0, 10, 12, 18, 20, 30. Later indexes
    // move up by two, which the next calls rely on.
    pen->SplitSegment(1, PointF(12, 0), PointF(18, 0));
    // The segment ending at index 1 now ends at 5. The point 10 stays as the start of the next
    // segment, so 5 is added before it and unjoined: 0, 5, 10, 12, 18, 20, 30.
    pen->ReplaceSegmentEnd(1, PointF(5, 0));
    // Index 5 is the point 20 by now. It becomes 25, and 18 loses its link to it, which leaves 18
    // without a segment.
    pen->ReplaceSegmentStart(5, PointF(25, 0));
    std::vector<EraseInkPoint> got = EraseInkPointsOf(stroke);
    ASSERT_EQ(7u, got.size()) << EraseInkDescribe(got);
    const float xs[] = { 0, 5, 10, 12, 18, 25, 30 };
    const int joined[] = { 1, 0, 1, 0, 0, 1, 0 };
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(xs[i], got[i].x) << i;
        EXPECT_EQ(joined[i], got[i].connected) << i;
    }
    // The lone point 18 goes; the saved copy is the first one.
    pen->PurgeEraserStrokes();
    EXPECT_EQ(6, pen->GetNumberOfPoints());
    pen->SaveOriginalStateBeforeErase();
    // Five points are left after this, while the saved copy still has the four from before the
    // first change.
    pen->RemoveEntireSegment(pen->GetNumberOfPoints() - 1);
    EXPECT_TRUE(pen->IsEndErased());
    CRect rect(0, 0, 0, 0);
    // Grows the empty rectangle by the area round point 0 alone, 7 to each side, the same margin
    // as in the eraser table.
    pen->AddEraserRedrawRect(0, &rect);
    EXPECT_TRUE(rect == CRect(-7, -7, 7, 7));
    bool restored = false;
    CAnnotationArray pieces;
    ASSERT_EQ(S_OK, stroke->RestoreFromErasing(&restored, pieces));
    // Four points, not six, show that the second save did not replace the first copy.
    EXPECT_EQ(4, pen->GetNumberOfPoints());
}

// Lone points left by erasing go: those before the first joined one, and
// each unconnected point after an unconnected one; a single point left is
// no stroke.
TEST(CAnnotationInkbasedEraseTest, PurgingDropsTheLonePoints)
{
    // Kept lists the original indexes that survive. In the run inside, 0 is joined to 1 and 4 to
    // 5, so 2 and 3 have no segment and go. With { 0, 1 } the first point goes as a leading one,
    // and the point then left alone goes too.
    const struct {
        const char* name;
        std::vector<int> connected;
        std::vector<float> kept;
    } cases[] = {
        { "leading", { 0, 0, 1, 0 }, { 2, 3 } },
        { "a run inside", { 1, 0, 0, 0, 1, 0 }, { 0, 1, 4, 5 } },
        { "after the last piece", { 1, 0, 0 }, { 0, 1 } },
        { "one point left", { 0, 1 }, {} },
        { "none joined", { 0, 0, 0 }, {} },
        { "nothing lone", { 1, 1, 0, 1, 0 }, { 0, 1, 2, 3, 4 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PointF> points;
        // Each point's x is its index, so the x values after purging tell which points were kept.
        for (size_t i = 0; i < c.connected.size(); ++i)
            points.emplace_back(float(i), 0.0f);
        CComPtr<IAnnotation4Base> stroke = EraseInkStroke(points, false);
        PieceRecordingPen* pen = AsRecordingPen(stroke);
        // The flags are set after the stroke is built, directly on its points, which gives
        // patterns without running an eraser.
        pen->Join(c.connected);
        pen->PurgeEraserStrokes();
        ASSERT_EQ(int(c.kept.size()), pen->GetNumberOfPoints());
        for (size_t i = 0; i < c.kept.size(); ++i)
            EXPECT_EQ(c.kept[i], pen->GetPoint(int(i)).X) << i;
    }
}

} // namespace
