/*
 * Checks which part of an annotation answers for a page point or a rectangle, and how that depends
 * on scale, rotation, locks, visibility and properties. Most tests build a box with MakeBox, place
 * it with SetRect, change some state and compare the returned HITTEST value. The point, rectangle
 * and redraw checks read their inputs from tables with a name per row for failure messages. Other
 * tests pin the positions of handles, buttons and icon squares that the point rows aim at.
 */
#include "CAnnotationBase.h"
#include "CAnnotationManipulator.h"
#include "ProbeBoxes.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr unsigned long long kAll = ~0ULL;
constexpr unsigned long long kHandles = HITTEST_RESIZE | HITTEST_ROTATE;

// The page point of the object point p on a box turned by degrees about c.
PointF Turned(PointF p, PointF c, float degrees)
{
    // Turns the offset from c and adds c back. (104, 104) turned 30 about (200, 150) has the
    // offset (-96, -46) and lands near (139.9, 62.2), above the unturned box.
    const double a = degrees * 3.14159265358979 / 180;
    const double x = p.X - c.X, y = p.Y - c.Y;
    return PointF(
        float(c.X + x * std::cos(a) - y * std::sin(a)), float(c.Y + x * std::sin(a) + y * std::cos(a)));
}

struct HitCase {
    const char* name;
    // Runs after the box has been placed at (100, 100), 200 by 100, so it may replace that
    // rectangle.
    std::function<void(DisguisableBox&)> setup;
    PointF point;
    // Handle offsets shrink as it grows: the resize handle stands 3.5 beyond the corner at scale 1
    // and 1.75 at scale 2, which puts it at 111.75 for a 10-unit box at 100.
    float scale;
    // Targets asked for. The answer can be another one: with boolean 90 set, a query for
    // HITTEST_BODY returns HITTEST_INFORMATION.
    unsigned long long mask;
    HITTEST expected;
    // Text expected in the output argument: the link address, the sound path or the
    // learning-object target.
    const wchar_t* target;
};

void Plain(DisguisableBox&) { }

// Every row starts from a box at (100, 100), 200 by 100, centre (200, 150):
// at scale 1 its resize handle is at (303.5, 203.5) and its rotation handle
// at (200, 80.5).
const HitCase kCases[] = {
    { "body of a plain box", Plain, PointF(150, 120), 1, kAll, HITTEST_BODY, L"" },
    { "turned 30: inside the turned corner", [](DisguisableBox& b) { b.put_Rotation(30, nullptr); },
        Turned(PointF(104, 104), PointF(200, 150), 30), 1, HITTEST_BODY, HITTEST_BODY, L"" },
    { "turned 30: the unturned corner is off the object",
        [](DisguisableBox& b) { b.put_Rotation(30, nullptr); }, PointF(104, 104), 1, HITTEST_BODY,
        HITTEST_NONE, L"" },
    { "resize handle at scale 1", Plain, PointF(303.5f, 203.5f), 1, kAll, HITTEST_RESIZE, L"" },
    { "rotation handle at scale 1", Plain, PointF(200, 80.5f), 1, kAll, HITTEST_ROTATE, L"" },
    { "small box at scale 2: 3.4 from the resize handle",
        [](DisguisableBox& b) { SetRect(b, 100, 100, 10, 10); }, PointF(111.75f + 3.4f, 111.75f), 2,
        HITTEST_RESIZE, HITTEST_RESIZE, L"" },
    { "small box at scale 2: 3.6 from the resize handle",
        [](DisguisableBox& b) { SetRect(b, 100, 100, 10, 10); }, PointF(111.75f + 3.6f, 111.75f), 2,
        HITTEST_RESIZE, HITTEST_NONE, L"" },
    { "box over 16 units at scale 2: 6.9 from the resize handle",
        [](DisguisableBox& b) { SetRect(b, 100, 100, 20, 20); }, PointF(121.75f + 6.9f, 121.75f), 2,
        HITTEST_RESIZE, HITTEST_RESIZE, L"" },
    { "box over 16 units at scale 2: 7.1 from the resize handle",
        [](DisguisableBox& b) { SetRect(b, 100, 100, 20, 20); }, PointF(121.75f + 7.1f, 121.75f), 2,
        HITTEST_RESIZE, HITTEST_NONE, L"" },
    { "locks 0x4|0x8: no resize", [](DisguisableBox& b) { SetLong(b, 5, 0x4 | 0x8); }, PointF(303.5f, 203.5f),
        1, kHandles, HITTEST_NONE, L"" },
    { "locks 0x4|0x8: no rotation", [](DisguisableBox& b) { SetLong(b, 5, 0x4 | 0x8); }, PointF(200, 80.5f),
        1, kHandles, HITTEST_NONE, L"" },
    { "lock 0x4: no resize", [](DisguisableBox& b) { SetLong(b, 5, 0x4); }, PointF(303.5f, 203.5f), 1,
        kHandles, HITTEST_NONE, L"" },
    { "lock 0x4: rotation still", [](DisguisableBox& b) { SetLong(b, 5, 0x4); }, PointF(200, 80.5f), 1,
        kHandles, HITTEST_ROTATE, L"" },
    { "disguised: no resize", [](DisguisableBox& b) { b.SetDisguised(true); }, PointF(303.5f, 203.5f), 1,
        kHandles, HITTEST_NONE, L"" },
    { "disguised: no rotation", [](DisguisableBox& b) { b.SetDisguised(true); }, PointF(200, 80.5f), 1,
        kHandles, HITTEST_NONE, L"" },
    { "whole-object link over its corner square answers from the body",
        [](DisguisableBox& b) {
            SetText(b, 9, L"http://orvan.example/");
            // Turns it into a whole-object link, which has no icon, so the hit at (105, 195) has
            // to come from the body.
            SetLong(b, 11, 1);
        },
        PointF(105, 195), 1, HITTEST_BODY | HITTEST_LINK, HITTEST_LINK, L"http://orvan.example/" },
    { "corner-icon link", [](DisguisableBox& b) { SetText(b, 9, L"http://orvan.example/"); },
        PointF(105, 195), 1, HITTEST_BODY | HITTEST_LINK, HITTEST_LINK, L"http://orvan.example/" },
    { "corner-icon link: body beside the icon",
        [](DisguisableBox& b) { SetText(b, 9, L"http://orvan.example/"); }, PointF(125, 195), 1,
        HITTEST_BODY | HITTEST_LINK, HITTEST_BODY, L"" },
    { "link everywhere answers anywhere",
        [](DisguisableBox& b) {
            SetText(b, 9, L"http://orvan.example/");
            // With this set, (250, 120), far from the corner square, answers as the link and wins
            // over the body, which is in the mask too.
            SetBool(b, 16, true);
        },
        PointF(250, 120), 1, HITTEST_BODY | HITTEST_LINK, HITTEST_LINK, L"http://orvan.example/" },
    { "sound icon beside the link icon",
        [](DisguisableBox& b) {
            // The link has to be present: its icon takes the first square and pushes the sound
            // icon right, under x = 123.
            SetText(b, 9, L"http://orvan.example/");
            SetText(b, 12, L"sounds/bell.mp3");
        },
        PointF(123, 195), 1, HITTEST_BODY | HITTEST_LINK | HITTEST_SOUND, HITTEST_SOUND, L"sounds/bell.mp3" },
    { "information flag: body", [](DisguisableBox& b) { SetBool(b, 90, true); }, PointF(150, 120), 1,
        HITTEST_BODY, HITTEST_INFORMATION, L"" },
    { "information button", [](DisguisableBox& b) { SetBool(b, 90, true); }, PointF(105, 195), 1,
        HITTEST_INFORMATION, HITTEST_INFORMATION, L"" },
    { "learning-object button", [](DisguisableBox& b) { b.SetLearningObjectTarget(L"lesson://unit3"); },
        PointF(105, 195), 1, HITTEST_LEARNINGOBJECT, HITTEST_LEARNINGOBJECT, L"lesson://unit3" },
    { "context-menu button at the top-right corner", Plain, PointF(300, 100), 1, HITTEST_CONTEXTMENU,
        HITTEST_CONTEXTMENU, L"" },
    { "mask HITTEST_RESIZE alone is never the body", Plain, PointF(150, 120), 1, HITTEST_RESIZE, HITTEST_NONE,
        L"" },
    { "invisible", [](DisguisableBox& b) { b.SetVisibility(false); }, PointF(150, 120), 1, kAll, HITTEST_NONE,
        L"" },
    { "scale 0", Plain, PointF(150, 120), 0, kAll, HITTEST_NONE, L"" },
    { "scale -1 is taken as 1", Plain, PointF(150, 120), -1, kAll, HITTEST_BODY, L"" },
    { "scale -2", Plain, PointF(150, 120), -2, kAll, HITTEST_NONE, L"" },
    { "far off the page", Plain, PointF(1e30f, -1e30f), 1, kAll, HITTEST_NONE, L"" },
    { "not a number", Plain, PointF(NAN, 120), 1, kAll, HITTEST_NONE, L"" },
};

// The rows also fix how far a handle reaches. At scale 2 the limit for a 10-unit box lies between
// 3.4, which hits, and 3.6, which misses; for a 20-unit box it lies between 6.9 and 7.1, about
// twice as far.
TEST(HitTestTest, PointTestsAnswerInTheirOrder)
{
    for (const HitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        auto box = MakeBox<DisguisableBox>();
        // Must come before setup, or the rows that use smaller boxes would be tested at this size.
        SetRect(*box, 100, 100, 200, 100);
        c.setup(*box);
        CAtlString target;
        EXPECT_EQ(box->HitTestAnnotationAgainstPoint(c.point, c.scale, c.mask, target), c.expected);
        EXPECT_EQ(target, CAtlString(c.target));
    }
}

TEST(HitTestTest, MoveButtonOnlyForTextAndTables)
{
    for (ANNOTATION_TYPE type :
        { ANNOTATION_TEXT, ANNOTATION_TABLE, ANNOTATION_GRAPHTABLE, ANNOTATION_RASTERIMAGE }) {
        SCOPED_TRACE(int(type));
        auto box = MakeBox<TestBox>(type);
        SetRect(*box, 100, 100, 200, 100);
        // A hit on the button is reported as the body, not as a target of its own; the raster
        // image has no such button.
        EXPECT_EQ(box->HitTestMoveButton(PointF(100, 100), 1),
            type == ANNOTATION_RASTERIMAGE ? HITTEST_NONE : HITTEST_BODY);
        // A box over 32 units gets the doubled square.
        EXPECT_EQ(box->HitTestMoveButton(PointF(115, 115), 1),
            type == ANNOTATION_RASTERIMAGE ? HITTEST_NONE : HITTEST_BODY);
    }
}

// The remembered type is state on the box: a resize hit leaves it at 0 and a rotation hit sets it
// to 1. The resize query therefore comes first.
TEST(HitTestTest, RotationHandleHitIsRemembered)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 200, 100);
    EXPECT_EQ(box->GetHitHandleType(), 0);
    EXPECT_EQ(box->HitTestResizeHandles(PointF(303.5f, 203.5f), 1, kAll), HITTEST_RESIZE);
    EXPECT_EQ(box->GetHitHandleType(), 0);
    EXPECT_EQ(box->HitTestResizeHandles(PointF(200, 80.5f), 1, kAll), HITTEST_ROTATE);
    EXPECT_EQ(box->GetHitHandleType(), 1);
}

TEST(HitTestTest, DerivedRectanglesAndSizeClasses)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 200, 100);
    PointF resize, rotate;
    RectF selection;
    // Fills the three outputs. At scale 2 the gap is 3.5 / 2 = 1.75, so the resize handle is at
    // 300 + 1.75. The rotation handle stands above the middle at 100 - 1.75 - 8; at scale 1 it is
    // 100 - 3.5 - 16 = 80.5.
    box->MakeResizeHandles(2, resize, selection, rotate);
    EXPECT_EQ(selection, RectF(100, 100, 200, 100));
    EXPECT_FLOAT_EQ(resize.X, 301.75f);
    EXPECT_FLOAT_EQ(resize.Y, 201.75f);
    EXPECT_FLOAT_EQ(rotate.X, 200);
    EXPECT_FLOAT_EQ(rotate.Y, 98.25f - 8);

    // The size classes change with the scale: the same 40 by 10 box is tiny at scale 1 but not at
    // 4, where it would measure 160 by 40.
    SetRect(*box, 0, 0, 40, 10);
    EXPECT_TRUE(box->IsTinyAnnotation(1));
    EXPECT_FALSE(box->IsTinyAnnotation(4));
    EXPECT_FALSE(box->IsBigEnoughForClickFunnel(1));
    EXPECT_TRUE(box->IsBigEnoughForClickFunnel(4));
    // The redraw area adds 11.5 on each side at scale 1.
    EXPECT_TRUE(box->IsBigEnoughForRecognition(1));
    SetRect(*box, 0, 0, 0, 0);
    EXPECT_FALSE(box->IsBigEnoughForRecognition(1));
}

TEST(HitTestTest, ButtonsStayOnThePage)
{
    auto box = MakeBox();
    // The second argument is the distance kept from the page edges: -5 is raised to 10, and 900 is
    // lowered to 800 - 8 = 792.
    EXPECT_EQ(CAnnotationBase::FitToPage(PointF(-5, -5), 10), PointF(10, 10));
    EXPECT_EQ(CAnnotationBase::FitToPage(PointF(900, 50), 8), PointF(792, 50));

    // Reaching past the page's right edge: the button is pulled in.
    SetRect(*box, 700, 100, 200, 100);
    // The corner is at x = 900; 792 still lies between 700 and 900, so the pulled-in button is
    // kept.
    EXPECT_EQ(box->GetContextButtonLocation(1), PointF(792, 100));
    // Wholly off the page: pulled in, it would no longer be on the object.
    SetRect(*box, 900, 100, 50, 50);
    // 792 is left of the box, which starts at 900. The far negative point stands for a button
    // without a place, and the hit test at (792, 100) below must miss accordingly.
    EXPECT_EQ(box->GetContextButtonLocation(1), PointF(-9999.9f, -9999.9f));
    CAtlString target;
    EXPECT_EQ(box->HitTestContextButton(PointF(792, 100), 1), HITTEST_NONE);
    EXPECT_EQ(box->GetMoveButtonLocation(1), PointF(-9999.9f, -9999.9f));
}

TEST(HitTestTest, IconSquaresStandSideBySide)
{
    auto box = MakeBox<DisguisableBox>();
    SetRect(*box, 100, 100, 200, 100);
    // Squares stand on the bottom edge from the left: 200 - 9 = 191. With neither link nor sound
    // set, both queries give the first place.
    EXPECT_EQ(box->GetLinkLocation(2), RectF(100, 191, 9, 9));
    EXPECT_EQ(box->GetSoundLocation(2), RectF(100, 191, 9, 9));
    SetText(*box, 9, L"http://orvan.example/");
    SetText(*box, 12, L"sounds/bell.mp3");
    // Each icon present moves the next one by its width of 9: 100, 109, 118.
    EXPECT_EQ(box->GetSoundLocation(2), RectF(109, 191, 9, 9));
    EXPECT_EQ(box->GetDisguiseIconLocation(2), RectF(118, 191, 9, 9));
    // A whole-object link has no icon and takes no room.
    SetLong(*box, 11, 1);
    EXPECT_EQ(box->GetSoundLocation(2), RectF(100, 191, 9, 9));
    EXPECT_EQ(box->GetDisguiseIconLocation(2), RectF(109, 191, 9, 9));
}

TEST(HitTestTest, ConnectionHandle)
{
    auto plain = MakeBox();
    auto end = MakeBox<EndPointBox>();
    EXPECT_FALSE(CAnnotationManipulator::IsConnectionEndPoint(nullptr));
    EXPECT_FALSE(CAnnotationManipulator::IsConnectionEndPoint(plain.get()));
    EXPECT_TRUE(CAnnotationManipulator::IsConnectionEndPoint(end.get()));

    SetRect(*end, 100, 100, 200, 100);
    RectF handle;
    // The square is 28 wide, and its middle lies 80 percent down a span of 88 starting at 106: 106
    // + 70.4 - 14 = 162.4.
    end->MakeConnectionHandleRect(1, handle, false);
    EXPECT_EQ(handle, RectF(56, 106 + 88 * 80 / 100.0f - 14, 28, 28));
    // For a connected end the span is 110 from 95, giving 95 + 88 - 14 = 169, so the square is
    // (45, 169) to (73, 197).
    end->MakeConnectionHandleRect(1, handle, true);
    EXPECT_EQ(handle, RectF(45, 95 + 110 * 80 / 100.0f - 14, 28, 28));

    // Unconnected, the square is (56, 162.4) to (84, 190.4).
    const PointF inside(60, 170);
    CAtlString target;
    EXPECT_EQ(end->HitTestAnnotationAgainstPoint(inside, 1, HITTEST_CONNECTIONHANDLE, target),
        HITTEST_CONNECTIONHANDLE);
    EXPECT_EQ(end->HitTestConnectionHandle(PointF(50, 170), 1, HITTEST_CONNECTIONHANDLE), HITTEST_NONE);
    // Connected, the square moves up and left.
    end->m_bConnected = true;
    // The point that missed before now hits: 50 lies in 45 to 73, and 170 in 169 to 197.
    EXPECT_EQ(
        end->HitTestConnectionHandle(PointF(50, 170), 1, HITTEST_CONNECTIONHANDLE), HITTEST_CONNECTIONHANDLE);
    EXPECT_EQ(plain->HitTestConnectionHandle(inside, 1, HITTEST_CONNECTIONHANDLE), HITTEST_NONE);
}

struct RectCase {
    const char* name;
    RectF object;
    // Given as left, top, right and bottom, whereas object is X, Y, width and height.
    tagRECT selection;
    HITTEST expected;
};

// More than half of the area must be covered for HITTEST_BODY; exactly 50 of 100 is still
// HITTEST_PARTIAL. An object without width or height has no area, yet it can be hit as a line: 10
// to 30 covers 20 of its 100 units and is partial.
const RectCase kRectCases[] = {
    { "60 percent covered", RectF(0, 0, 100, 100), { 0, 0, 60, 100 }, HITTEST_BODY },
    { "40 percent covered", RectF(0, 0, 100, 100), { 0, 0, 40, 100 }, HITTEST_PARTIAL },
    { "exactly half", RectF(0, 0, 100, 100), { 0, 0, 50, 100 }, HITTEST_PARTIAL },
    { "apart", RectF(0, 0, 100, 100), { 200, 200, 300, 300 }, HITTEST_NONE },
    { "touching edges only", RectF(0, 0, 100, 100), { 100, 0, 200, 100 }, HITTEST_NONE },
    { "horizontal line crossed", RectF(0, 50, 100, 0), { 10, 40, 30, 60 }, HITTEST_PARTIAL },
    { "horizontal line covered", RectF(0, 50, 100, 0), { -10, 40, 110, 60 }, HITTEST_BODY },
    { "horizontal line missed", RectF(0, 50, 100, 0), { 10, 60, 30, 70 }, HITTEST_NONE },
    { "vertical line covered", RectF(50, 0, 0, 100), { 40, -10, 60, 110 }, HITTEST_BODY },
    { "a point is never hit", RectF(50, 50, 0, 0), { 0, 0, 100, 100 }, HITTEST_NONE },
};

TEST(HitTestTest, RectangleTester)
{
    for (const RectCase& c : kRectCases) {
        SCOPED_TRACE(c.name);
        auto box = MakeBox();
        SetRect(*box, c.object.X, c.object.Y, c.object.Width, c.object.Height);
        EXPECT_EQ(box->HitTestAnnotationAgainstBoundingRect(c.selection), c.expected);
    }
    // The selection covers the whole object, so it is the visibility that makes both tests answer
    // HITTEST_NONE.
    auto hidden = MakeBox();
    SetRect(*hidden, 0, 0, 100, 100);
    hidden->SetVisibility(false);
    EXPECT_EQ(hidden->HitTestAnnotationAgainstBoundingRect({ 0, 0, 100, 100 }), HITTEST_NONE);
    EXPECT_EQ(hidden->HitTestAnnotationAgainstRedrawRect({ 0, 0, 100, 100 }), HITTEST_NONE);
}

TEST(HitTestTest, RedrawRectangleTestUsesTheWholeRedrawArea)
{
    auto box = MakeBox();
    SetRect(*box, 100, 100, 10, 10);
    // The redraw area reaches 11.5 units beyond the box; this rectangle
    // covers it all but touches the box itself only partly.
    EXPECT_EQ(box->HitTestAnnotationAgainstBoundingRect({ 80, 80, 105, 130 }), HITTEST_PARTIAL);
    // Starts before 88.5 and ends after 121.5 in both directions, so the whole redraw area is
    // covered and not merely the 10 by 10 box.
    EXPECT_EQ(box->HitTestAnnotationAgainstRedrawRect({ 80, 80, 130, 130 }), HITTEST_BODY);
}

class HitTestRedrawProbe : public TestBox {
public:
    using CAnnotationBase::IsOutsideRedrawRect;
    using TestBox::TestBox;
};

struct RedrawCheckCase {
    const char* name;
    // Its edges are truncated before comparing: 60.5 + 28.4 = 88.9 becomes 88 and merely touches
    // the area, while 60.5 + 28.6 = 89.1 becomes 89 and overlaps by one unit.
    RectF update;
    // True also for updates without a usable area: empty, negative or not a number.
    bool outside;
};

// A box at (100, 100), 10 by 10: its redraw area is (88, 88) to (121, 121).
const RedrawCheckCase kRedrawCheckCases[] = {
    { "the whole page", RectF(0, 0, 800, 600), false },
    { "the margin of the redraw area only", RectF(115, 115, 20, 20), false },
    { "beside the redraw area", RectF(200, 200, 50, 50), true },
    { "right edge 88.9 truncates onto the area's left edge", RectF(60.5f, 100, 28.4f, 10), true },
    { "right edge 89.1 reaches one unit in", RectF(60.5f, 100, 28.6f, 10), false },
    { "empty, on the box", RectF(105, 105, 0, 0), true },
    { "negative extent", RectF(120, 120, -30, -30), true },
    { "not a number", RectF(NAN, NAN, NAN, NAN), true },
    { "beyond the integer range, held at its ends", RectF(-1e30f, -1e30f, 3e30f, 3e30f), false },
};

TEST(HitTestTest, RedrawRectangleCheckOfDrawing)
{
    auto box = MakeBox<HitTestRedrawProbe>();
    SetRect(*box, 100, 100, 10, 10);
    for (const RedrawCheckCase& c : kRedrawCheckCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box->IsOutsideRedrawRect(c.update), c.outside);
    }
    // The whole page overlapped the visible box in the first row; once the box is hidden, the same
    // update counts as outside.
    box->SetVisibility(false);
    EXPECT_TRUE(box->IsOutsideRedrawRect(RectF(0, 0, 800, 600)));
}

} // namespace
