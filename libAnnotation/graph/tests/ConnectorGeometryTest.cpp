/*
 * Checks where a connector attaches to its two boxes and what follows from that: line, midpoint,
 * ticks, bounds and disconnect button. The line joins the closest pair of side centres, one from
 * each box, and the other figures are worked out from its two ends. Tests place the boxes,
 * connect, read the geometry back and then disconnect, which undoes the references that ends and
 * connector hold on each other. Later tests cover moves of the ends, attempts to edit the
 * connector directly, and creation, where the pointer supplies the missing end.
 */
#include "CLongProp.h"
#include "GraphTestObjects.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The corners go top left, top right, bottom left, bottom right: row by row, not around the
// outline. Code that takes a side from two corners depends on this order.
CFloatBox Unturned(float x, float y, float w, float h)
{
    CFloatBox box;
    box.m_corner[0] = PointF(x, y);
    box.m_corner[1] = PointF(x + w, y);
    box.m_corner[2] = PointF(x, y + h);
    box.m_corner[3] = PointF(x + w, y + h);
    return box;
}

// Turns the box about its own centre. For 100 by 50 at the origin and 90 degrees the centre (50,
// 25) stays, and the box then covers x 25 to 75 and y -25 to 75.
CFloatBox Turned(float x, float y, float w, float h, float degrees)
{
    CFloatBox box = Unturned(x, y, w, h);
    box.RotateAroundArbitraryCenter(degrees, PointF(x + w / 2, y + h / 2));
    return box;
}

// The tolerance absorbs float rounding from turned boxes, and the label tells which table row
// failed.
void ExpectPoint(PointF expected, PointF actual, const char* what)
{
    EXPECT_NEAR(expected.X, actual.X, 1e-3) << what;
    EXPECT_NEAR(expected.Y, actual.Y, 1e-3) << what;
}

void ExpectRect(RectF expected, RectF actual, const char* what)
{
    EXPECT_NEAR(expected.X, actual.X, 1e-3) << what;
    EXPECT_NEAR(expected.Y, actual.Y, 1e-3) << what;
    EXPECT_NEAR(expected.Width, actual.Width, 1e-3) << what;
    EXPECT_NEAR(expected.Height, actual.Height, 1e-3) << what;
}

RectF BoundsOf(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

} // namespace

// The bounds are the line's rectangle grown by 36 on each side, and the button is 24 square around
// the midpoint. For side by side boxes the line runs from (100, 25) to (200, 25), so the bounds
// start at (64, -11) and measure 100 + 72 by 0 + 72.
TEST(ConnectorGeometryTest, AttachmentPointsTicksAndRectangles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        CFloatBox source;
        CFloatBox sink;
        PointF start;
        PointF end;
        RectF bounds;
        RectF button;
        // Both ticks vertical and 16 long.
        bool verticalTicks;
    };
    // In the diagonal row, source right to sink left is about 223.6 long and beats source right to
    // sink top at about 234.1. With equal distances both candidates span 150 by 150, so the order
    // of the sides decides. Coordinates that are not numbers give a line collapsed to the origin.
    const Case cases[] = {
        { "side by side", Unturned(0, 0, 100, 50), Unturned(200, 0, 100, 50), PointF(100, 25),
            PointF(200, 25), RectF(64, -11, 172, 72), RectF(138, 13, 24, 24), true },
        // Sink top to source right and sink left to source bottom are as
        // far: the sink's top side comes first.
        { "equal distances", Unturned(0, 0, 100, 100), Unturned(200, 200, 100, 100), PointF(100, 50),
            PointF(250, 200), RectF(64, 14, 222, 222), RectF(163, 113, 24, 24), false },
        { "diagonal", Unturned(60, 30, 40, 40), Unturned(300, 130, 40, 40), PointF(100, 50), PointF(300, 150),
            RectF(64, 14, 272, 172), RectF(188, 88, 24, 24), true },
        // Turned a quarter clockwise, the box's top side faces right.
        { "turned", Turned(0, 0, 100, 50, 90), Unturned(200, 0, 100, 50), PointF(75, 25), PointF(200, 25),
            RectF(39, -11, 197, 72), RectF(125.5f, 13, 24, 24), true },
        { "not a number", Unturned(0, 0, 100, 50), Unturned(nan, nan, nan, nan), PointF(0, 0), PointF(0, 0),
            RectF(-36, -36, 72, 72), RectF(-12, -12, 24, 24), false },
    };
    for (const Case& c : cases) {
        auto source = NewEndPoint(ANNOTATION_EQUATION);
        auto sink = NewEndPoint();
        // The boxes are written straight into the end points before connecting, so the geometry
        // checked below is what Connect itself works out, with no move and no Enable involved.
        source->m_box = c.source;
        sink->m_box = c.sink;
        auto connector = NewConnector();
        ASSERT_EQ(S_OK, connector->Connect(source, sink));
        ExpectPoint(c.start, connector->GetLineStart(), c.name);
        ExpectPoint(c.end, connector->GetLineEnd(), c.name);
        ExpectPoint(PointF((c.start.X + c.end.X) / 2, (c.start.Y + c.end.Y) / 2),
            connector->GetLineMidpoint(), c.name);
        ExpectRect(c.bounds, BoundsOf(connector), c.name);
        ExpectRect(c.button, connector->GetDisconnectRect(), c.name);
        PointF ticks[4];
        connector->GetSourceTick(ticks[0], ticks[1]);
        connector->GetSinkTick(ticks[2], ticks[3]);
        if (c.verticalTicks) {
            // Entries 0 and 1 are the source's tick, 2 and 3 the sink's, hence the step of two.
            for (int i = 0; i < 4; i += 2) {
                EXPECT_NEAR(ticks[i].X, ticks[i + 1].X, 1e-3) << c.name;
                EXPECT_NEAR(16, std::fabs(ticks[i].Y - ticks[i + 1].Y), 1e-3) << c.name;
                // Centred on the attachment point.
                ExpectPoint(i == 0 ? c.start : c.end,
                    PointF((ticks[i].X + ticks[i + 1].X) / 2, (ticks[i].Y + ticks[i + 1].Y) / 2), c.name);
            }
        }
        // That row sets all the sink's corners to the same value, so testing one is enough. No
        // tick may carry the bad value on into drawing.
        if (std::isnan(c.sink.m_corner[0].X)) {
            for (const PointF& t : ticks)
                ExpectPoint(PointF(0, 0), t, c.name);
        }
        connector->Disconnect();
    }
}

TEST(ConnectorGeometryTest, TheConnectorFollowsItsEndsOnly)
{
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    auto sink = NewEndPoint();
    source->SetBox(0, 0, 100, 50);
    sink->SetBox(200, 0, 100, 50);
    auto connector = NewConnector();
    connector->Connect(source, sink);
    const RectF before = BoundsOf(connector);
    // Position and rotation are derived from the ends, so these setters must leave the bounds, the
    // angle and the line as they were.
    connector->put_Rotation(45, nullptr);
    connector->put_RawPosition(1, 2, 3, 4, true);
    connector->put_RawPosition(RectF(5, 6, 7, 8));
    connector->OffsetBoundingRect(30, 40);
    ExpectRect(before, BoundsOf(connector), "edits from outside");
    EXPECT_EQ(0, connector->get_Rotation());
    ExpectPoint(PointF(100, 25), connector->GetLineStart(), "edits from outside");

    // A disabled connector hears of no move; an enabled one does.
    sink->SetBox(200, 300, 100, 50, true);
    ExpectPoint(PointF(200, 25), connector->GetLineEnd(), "disabled");
    connector->Enable();
    // The same box is set a second time so that the connector, now enabled, has a move to hear of.
    sink->SetBox(200, 300, 100, 50, true);
    // Sink top to source right comes before sink left to source bottom.
    ExpectPoint(PointF(100, 25), connector->GetLineStart(), "moved");
    ExpectPoint(PointF(250, 300), connector->GetLineEnd(), "moved");
    // A box from an end point that is neither end changes no box.
    auto stranger = NewEndPoint();
    // The far away box would pull the line end to around (900, 900) if the caller's identity were
    // not checked.
    connector->UpdatePosition(stranger.get(), Unturned(900, 900, 1, 1));
    ExpectPoint(PointF(250, 300), connector->GetLineEnd(), "stranger");

    RectF grown(10, 20, 30, 40);
    // Changed in place: with 2 passed, each side moves out by 8, so x and y drop by 8 and the
    // width and height gain 16.
    connector->AdjustResizeRectToConnectionRect(grown, 2);
    ExpectRect(RectF(2, 12, 46, 56), grown, "resize rectangle");
    connector->Disconnect();
}

TEST(ConnectorGeometryTest, AnAnchorPositionThatIsSetFollowsTheRectangle)
{
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    auto sink = NewEndPoint();
    source->SetBox(60, 30, 40, 40);
    sink->SetBox(300, 130, 40, 40);
    auto connector = NewConnector();
    connector->Connect(source, sink);
    // Both start at 1, a value the bounds don't have, so a later 64 and 14 must have been written
    // by the update.
    connector->PutProperty(CLongProp(PROPERTYID(123), 1));
    connector->PutProperty(CLongProp(PROPERTYID(124), 1));
    sink->SetBox(300, 130, 40, 40);
    // Called by hand because the connector is not enabled and SetBox was not asked to pass the
    // move on.
    connector->UpdatePosition(CAnnotationConnectionEndPoint::MakeConnectionEndPoint(sink), sink->m_box);
    CLongProp x(PROPERTYID(123)), y(PROPERTYID(124));
    connector->GetProperty(&x);
    connector->GetProperty(&y);
    // The line starts at (100, 50), and 36 less in each direction gives the corner (64, 14) of the
    // bounds.
    EXPECT_EQ(64, x.m_Value);
    EXPECT_EQ(14, y.m_Value);
    connector->Disconnect();
    // An anchor never set stays unset.
    auto fresh = NewConnector();
    auto a = NewEndPoint(ANNOTATION_EQUATION);
    auto b = NewEndPoint();
    fresh->Connect(a, b);
    CLongProp still(PROPERTYID(123));
    // Connecting works out a rectangle but must not create the property on its own.
    EXPECT_NE(S_OK, fresh->GetProperty(&still));
    fresh->Disconnect();
}

TEST(ConnectorGeometryTest, CreatingWithThePointerReportsWhatToRedraw)
{
    auto source = NewEndPoint(ANNOTATION_EQUATION);
    source->SetBox(0, 0, 100, 50);
    auto connector = NewConnector();
    // With no sink the line has just its source end, and the pointer supplies the other one.
    ASSERT_EQ(S_OK, connector->Connect(source, nullptr));
    const IAnnotation4Base::Context none;

    EXPECT_EQ(S_OK, connector->OnCreateButtonDown(none, 300, 25, 0, 1));
    EXPECT_TRUE(connector->IsCreating());
    ExpectPoint(PointF(100, 25), connector->GetLineStart(), "down");
    // The line end lies 14 left of the pointer and 2 below it: 300 - 14 = 286 and 25 + 2 = 27.
    ExpectPoint(PointF(286, 27), connector->GetLineEnd(), "down");
    ExpectRect(RectF(64, -11, 258, 74), BoundsOf(connector), "down");

    tagRECT redraw { 0, 0, 0, 0 };
    EXPECT_EQ(S_OK, connector->OnCreateMouseMove(none, 400, 125, 0, 1, &redraw));
    // The area has to cover the connector before and after the move. The old bounds reach to (322,
    // 63) and the new ones to (386 + 36, 127 + 36), so here the new ones contain the old.
    EXPECT_EQ(64, redraw.left);
    EXPECT_EQ(-11, redraw.top);
    EXPECT_EQ(422, redraw.right);
    EXPECT_EQ(163, redraw.bottom);
    ExpectPoint(PointF(386, 127), connector->GetLineEnd(), "move");
    // The redraw rectangle is optional, and pointer positions may be fractional.
    EXPECT_EQ(S_OK, connector->OnCreateMouseMove(none, 401.7f, 125, 0, 1, nullptr));

    EXPECT_EQ(S_OK, connector->OnCreateButtonUp(none, 410.5f, 130, 1));
    EXPECT_FALSE(connector->IsCreating());
    ExpectPoint(PointF(396.5f, 132), connector->GetLineEnd(), "up");
    // The list covers the source's whole life, Connect included. It has to end in false, or the
    // source would be left in its creating state.
    EXPECT_EQ((std::vector<bool> { false, true, false }), source->m_creatingCalls);
    connector->Disconnect();
}
