/*
 * Tests snapping: targets that pull a nearby point onto a point, a line segment or a rectangle's
 * anchor, the list that picks the best target for a hint, its XML form and debug drawing, and the
 * rounding of angles to right angles. A target reports a hit, a snapped point and a squared
 * distance; the list compares those distances and hands back the winning point. A new target has a
 * reference count of zero, so whoever keeps one must take a reference. A list does that itself,
 * while a test outside a list uses Held or its own AddRef.
 */
#include "CComPtr.h"
#include "CHLineSnap.h"
#include "CPageSnap.h"
#include "CSnapPoint.h"
#include "CSnapRect.h"
#include "CVLineSnap.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "IORVANXMLWriter.h"
#include "PixelHelpers.h"
#include "TiXmlHelper.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <tinyxml.h>

using mosaiq::test::makeCanvas;
using mosaiq::test::pixelAt;

namespace {

// Targets made for a test and owned by a list or released by the test.
struct Held {
    explicit Held(CSnap* s)
        : snap(s)
    {
        snap->AddRef();
    }
    ~Held() { snap->Release(); }
    CSnap* operator->() const { return snap; }
    CSnap* snap;
};

// The radius is exclusive: from (10, 10), the point (13, 13) gives 9 + 9 = 18, under 5 * 5 = 25,
// and hits, while (13, 14) gives 9 + 16 = 25 and misses. For the same reason a radius of 0 misses
// even its own point.
TEST(SnapTargetTest, HitTests)
{
    struct Row {
        const char* what;
        CSnap* target;
        PointF point;
        bool hit;
        PointF snapped;
        float d2;
    };
    // Lines clamp the point to their ends first: (106, 50) goes to x = 100, 6 away and within 10,
    // while (111, 50) is 11 away. The rectangle hits by containment, not by distance, so (0, 0)
    // snaps to (50, 50) at 2500 + 2500 = 5000; its right edge, x = 10, already lies outside.
    const Row rows[] = {
        { "point inside", new CSnapPoint("a", PointF(10, 10), 5), PointF(13, 13), true, PointF(10, 10), 18 },
        { "point at radius", new CSnapPoint("a", PointF(10, 10), 5), PointF(13, 14), false, {}, 0 },
        { "point near", new CSnapPoint("a", PointF(10, 10), 5), PointF(12, 10), true, PointF(10, 10), 4 },
        { "radius 0", new CSnapPoint("a", PointF(10, 10), 0), PointF(10, 10), false, {}, 0 },
        { "hline middle", new CHLineSnap("a", 0, 100, 50, 10), PointF(40, 53), true, PointF(40, 50), 9 },
        { "hline beyond end", new CHLineSnap("a", 0, 100, 50, 10), PointF(106, 50), true, PointF(100, 50),
            36 },
        { "hline far", new CHLineSnap("a", 0, 100, 50, 10), PointF(111, 50), false, {}, 0 },
        { "vline middle", new CVLineSnap("a", 20, 0, 100, 10), PointF(24, 70), true, PointF(20, 70), 16 },
        { "vline before start", new CVLineSnap("a", 20, 0, 100, 10), PointF(20, -3), true, PointF(20, 0), 9 },
        { "rect point form", new CSnapRect("a", RectF(0, 0, 10, 10), PointF(50, 50), E_POSITION(0), 0),
            PointF(0, 0), true, PointF(50, 50), 5000 },
        { "rect point form right edge",
            new CSnapRect("a", RectF(0, 0, 10, 10), PointF(50, 50), E_POSITION(0), 0), PointF(10, 5), false,
            {}, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Holds the row's target for this pass only; it is gone afterwards, so a row can't be used
        // twice.
        Held target(row.target);
        float d2 = -1;
        PointF snapped(-7, -7);
        EXPECT_EQ(row.hit, target->IsInSnapRadius(row.point, &d2, snapped));
        if (row.hit) {
            EXPECT_EQ(row.snapped, snapped);
            EXPECT_FLOAT_EQ(row.d2, d2);
        } else {
            // A miss writes nothing.
            EXPECT_EQ(PointF(-7, -7), snapped);
            EXPECT_EQ(-1, d2);
        }
    }
}

// Here a rectangle is passed along with the point. Overlap decides the hit, but only for a target
// that has a side set. The distance still comes from the point: (8, 5) to (5, 5) is 3 * 3 = 9.
TEST(SnapTargetTest, RectangleForm)
{
    for (E_POSITION side : { E_POSITION(0), POSITION_LEFT, POSITION_RIGHT }) {
        CSnapRect target("a", RectF(0, 0, 10, 10), PointF(5, 5), side, 0);
        float d2 = 0;
        PointF snapped;
        const bool sideCounts = side != E_POSITION(0);
        EXPECT_EQ(sideCounts, target.IsInSnapRadius(RectF(8, 8, 4, 4), PointF(8, 5), &d2, snapped));
        EXPECT_EQ(sideCounts, target.DoesHandleSnapHint("a", RectF(8, 8, 4, 4), PointF(8, 5), &d2, snapped));
        EXPECT_FALSE(target.DoesHandleSnapHint("b", RectF(8, 8, 4, 4), PointF(8, 5), &d2, snapped));
        // Touching edges do not overlap.
        EXPECT_FALSE(target.IsInSnapRadius(RectF(10, 0, 4, 4), PointF(0, 0), &d2, snapped));
        if (sideCounts) {
            EXPECT_EQ(PointF(5, 5), snapped);
            EXPECT_FLOAT_EQ(9, d2);
        }
    }
}

// Hints are split at commas and trimmed. A match needs an equal hint, with case counted, and a
// point within the radius.
TEST(SnapTargetTest, HintsAndMatching)
{
    CSnapPoint target(" one ,two,  three", PointF(0, 0), 10);
    ASSERT_EQ(3u, target.Hints().GetCount());
    EXPECT_STREQ("one", target.Hints()[0].GetString());
    EXPECT_STREQ("two", target.Hints()[1].GetString());
    EXPECT_STREQ("three", target.Hints()[2].GetString());
    float d2;
    PointF snapped;
    EXPECT_TRUE(target.DoesHandleSnapHint("two", PointF(1, 1), &d2, snapped));
    EXPECT_FALSE(target.DoesHandleSnapHint("Two", PointF(1, 1), &d2, snapped));
    EXPECT_FALSE(target.DoesHandleSnapHint(nullptr, PointF(1, 1), &d2, snapped));
    EXPECT_FALSE(target.DoesHandleSnapHint("two", PointF(100, 1), &d2, snapped));

    // Null hint text gives a target without hints, so even an empty hint finds nothing to equal.
    CSnapPoint none(nullptr, PointF(0, 0), 10);
    EXPECT_FALSE(none.DoesHandleSnapHint("", PointF(0, 0), &d2, snapped));
    none.SetSnapHints("x");
    EXPECT_TRUE(none.DoesHandleSnapHint("x", PointF(0, 0), &d2, snapped));
}

// Empty pieces count, except when the whole text is empty: "a," gives two pieces and blanks alone
// give one, trimmed to nothing, while "" gives none.
TEST(SnapTargetTest, CommaSeparatedPieces)
{
    const struct {
        const char* text;
        std::vector<std::string> parts;
    } rows[] = {
        { "", {} },
        { "a", { "a" } },
        { "a, b ,c", { "a", "b", "c" } },
        { "a,", { "a", "" } },
        { ",", { "", "" } },
        { " \t ", { "" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        CAtlArray<CAtlStringA> parts;
        // An entry added first shows that the split appends to the array, hence the + 1 in the
        // count and index below.
        parts.Add("kept");
        ExtractArrayFromCommaSeperatedString(row.text, parts);
        ASSERT_EQ(row.parts.size() + 1, parts.GetCount());
        EXPECT_STREQ("kept", parts[0].GetString());
        for (size_t i = 0; i < row.parts.size(); ++i)
            EXPECT_EQ(row.parts[i], parts[i + 1].GetString());
    }
}

TEST(PageSnapTest, BestSnap)
{
    CPageSnap page;
    PointF snapped(-1, -1);
    EXPECT_FALSE(page.GetBestSnap(PointF(0, 0), "a", snapped));
    EXPECT_EQ(PointF(-1, -1), snapped);

    // 320 away with radius 400: a hit of its own, but never the best.
    page.AddSnap(new CSnapPoint("a", PointF(320, 0), 400));
    // 320 * 320 = 102400 is below the target's own 400 * 400 = 160000, so the refusal comes from a
    // limit in the list itself.
    EXPECT_FALSE(page.GetBestSnap(PointF(0, 0), "a", snapped));
    EXPECT_EQ(PointF(-1, -1), snapped);

    page.AddSnap(new CSnapPoint("a", PointF(0, 10), 50)); // d2 100
    page.AddSnap(new CSnapPoint("a", PointF(10, 0), 50)); // d2 100, later: loses the tie
    page.AddSnap(new CSnapPoint("b", PointF(1, 0), 50)); // nearer, other hint
    EXPECT_TRUE(page.GetBestSnap(PointF(0, 0), "a", snapped));
    EXPECT_EQ(PointF(0, 10), snapped);
    EXPECT_TRUE(page.GetBestSnap(PointF(0, 0), "b", snapped));
    EXPECT_EQ(PointF(1, 0), snapped);
    EXPECT_FALSE(page.GetBestSnap(PointF(0, 0), "c", snapped));
}

TEST(PageSnapTest, SharedTargetsLiveWhileHeld)
{
    CSnap* target = new CSnapPoint("a", PointF(0, 0), 5);
    target->AddRef(); // the test's own reference
    {
        CPageSnap first;
        first.AddSnap(target);
        CPageSnap second;
        second.CopyFrom(first);
        ASSERT_EQ(1u, second.GetCount());
        EXPECT_EQ(target, second.GetAt(0));
        // Four references: the test's, one for each list and the one taken by this call.
        EXPECT_EQ(4, target->AddRef());
        target->Release();
        // Copying a list onto itself must keep its entry; clearing it before reading would lose
        // the target.
        second.CopyFrom(second);
        EXPECT_EQ(1u, second.GetCount());
    }
    EXPECT_EQ(0, target->Release());
}

std::string SaveList(CPageSnap& page)
{
    CComPtr<IORVANXMLWriter> writer;
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    page.SaveToXML(writer);
    return writer->get_output().GetString();
}

// Loads the saved text again and asks the loaded list for snaps, so a field that was lost or
// swapped shows up as a wrong point.
TEST(PageSnapTest, SnaptoRoundTrip)
{
    CPageSnap empty;
    EXPECT_EQ("", SaveList(empty));

    CPageSnap page;
    page.AddSnap(new CSnapPoint("a,b", PointF(1.5f, 2), 10));
    page.AddSnap(new CHLineSnap("h", 0, 100, 50, 8));
    page.AddSnap(new CVLineSnap("v", 20, 0, 90, 6));
    page.AddSnap(new CSnapRect("r", RectF(0, 0, 5, 5), PointF(1, 1), POSITION_LEFT, 3)); // not saved
    const std::string text = SaveList(page);
    EXPECT_NE(
        std::string::npos, text.find("<snappoint distance=\"10.00\" name=\"a,b\" x=\"1.50\" y=\"2.00\""))
        << text;
    EXPECT_NE(std::string::npos,
        text.find("<snaplinex distance=\"8.00\" name=\"h\" x1=\"0.00\" x2=\"100.00\" y=\"50.00\""));
    EXPECT_NE(std::string::npos,
        text.find("<snapliney distance=\"6.00\" name=\"v\" y1=\"0.00\" y2=\"90.00\" x=\"20.00\""));

    // Read back, with a stranger and an old-style hint among the children.
    std::string withExtras = text;
    // Placed before the closing tag, so the three saved targets keep indexes 0 to 2. The circle is
    // skipped and the two points become entries 3 and 4.
    withExtras.insert(withExtras.find("</snapto>"),
        "<circle r=\"3\"/><snappoint snaptohint=\"old\" x=\"7\"/><snappoint x=\"\" y=\"4\"/>");
    // The element pointers collected below belong to this document, so it has to outlive the load.
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    ASSERT_EQ(S_OK, TiXmlHelper::InitializeTiXmlDocumentFromText(document, withExtras.c_str()));
    CAtlArray<TiXmlElement*> children;
    CXMLElementReader::GetChildNodes(document->RootElement(), children);
    CPageSnap loaded;
    EXPECT_EQ(0, loaded.LoadFromXML(children));
    ASSERT_EQ(5u, loaded.GetCount());
    PointF snapped;
    EXPECT_TRUE(loaded.GetBestSnap(PointF(2, 2), "b", snapped));
    EXPECT_EQ(PointF(1.5f, 2), snapped);
    EXPECT_TRUE(loaded.GetBestSnap(PointF(60, 52), "h", snapped));
    EXPECT_EQ(PointF(60, 50), snapped);
    // y = 95 clamps to the line's end at 90, and 2 * 2 + 5 * 5 = 29 is below 6 * 6 = 36.
    EXPECT_TRUE(loaded.GetBestSnap(PointF(22, 95), "v", snapped));
    EXPECT_EQ(PointF(20, 90), snapped);
    EXPECT_STREQ("old", loaded.GetAt(3)->Hints()[0].GetString());
    EXPECT_FLOAT_EQ(0, loaded.GetAt(3)->Distance());
    EXPECT_EQ(0u, loaded.GetAt(4)->Hints().GetCount());
    // Compares only up to where the first text closes its root, since the loaded list goes on with
    // the two extra points there.
    EXPECT_EQ(
        SaveList(page).substr(0, text.find("</snapto>")), SaveList(loaded).substr(0, text.find("</snapto>")));
}

TEST(SnapAngleTest, RightAnglesAndNormalising)
{
    const struct {
        float in, out;
    } rows[] = {
        { -90, 270 },
        { 2.9f, 0 },
        { 3.0f, 3.0f },
        { 87.9f, 87.9f },
        { 92.9f, 90 },
        { 357.6f, 357.6f },
        { 358.0f, 0 },
        { 360, 0 },
        { 725, 5 },
        { 0, 0 },
        { 180.4f, 180 },
        { 268, 270 },
        { 45, 45 },
        { -725, 355 },
        { 1e10f, std::fmod(1e10f, 360.0f) },
        { -1e10f, 360.0f - std::fmod(1e10f, 360.0f) },
        { std::numeric_limits<float>::infinity(), 0 },
        { -std::numeric_limits<float>::infinity(), 0 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_FLOAT_EQ(row.out, SnapAngle(row.in));
    }
}

TEST(SnapDebugTest, DrawsRedShapes)
{
    QImage image = makeCanvas(100, 100);
    {
        // The painter and context live in this inner block so that painting has ended before the
        // pixels are read.
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        CPageSnap page;
        page.AddSnap(new CSnapPoint(nullptr, PointF(30, 30), 40)); // circle of diameter 40
        page.AddSnap(new CHLineSnap(nullptr, 10, 90, 80, 5));
        page.DebugShowSnapTo(gc);
    }
    const QRgb red = qRgb(255, 0, 0);
    // The circle spans 10 to 50 on both axes. The OR forces alpha to opaque, so only the colour is
    // compared.
    EXPECT_EQ(red, pixelAt(image, 10, 30) | 0xFF000000); // left of the circle
    EXPECT_EQ(red, pixelAt(image, 30, 50) | 0xFF000000); // bottom of the circle
    EXPECT_EQ(qRgb(255, 255, 255), pixelAt(image, 30, 30) | 0xFF000000); // centre stays
    EXPECT_EQ(red, pixelAt(image, 50, 80) | 0xFF000000); // the segment
    EXPECT_EQ(qRgb(255, 255, 255), pixelAt(image, 50, 70) | 0xFF000000);
}

} // namespace
