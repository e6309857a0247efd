/*
 * Checks how a link made of an optional icon and a text is laid out, hit-tested and painted.
 * SetRect() measures the text and must come first, since hit tests and painting go by the
 * placement it stores. A context with a fixed text size replaces real font metrics, so the
 * expected boxes are exact, and it logs drawing calls in order. With the 16 x 16 icon, a gap of 3
 * and a text of 120 x 15, the usual box is 139 x 16.
 */
#include "CHyperlinkData.h"
#include "GXBitmap.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Failure messages show the words, not their bytes.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ " << list.join(" | ").toStdString() << " }";
}

namespace {

QString rect(const RectF& r)
{
    return QString("(%1,%2,%3,%4)").arg(r.X).arg(r.Y).arg(r.Width).arg(r.Height);
}

// Measures every text as the size it is given and logs the pictures and
// texts drawn with their boxes.
class FixedContext : public GXGraphicsContext {
public:
    explicit FixedContext(QImage* image)
        : GXGraphicsContext(image)
    {
    }
    HRESULT MeasureString(
        const CAtlString&, int, const GXFont* font, const PointF& origin, RectF* bounds) const override
    {
        // A missing font has to fail here, as the bad-input test relies on it. The text itself is
        // ignored, so even an empty string would measure 120 x 15.
        if (!font || !bounds)
            return E_INVALIDARG;
        *bounds = RectF(origin.X, origin.Y, size.Width, size.Height);
        return S_OK;
    }
    HRESULT DrawImage(const boost::shared_ptr<GXImage>& image, const RectF& dest) override
    {
        // Logged first, then passed on, so the real drawing code runs as well.
        calls << "image " + rect(dest);
        return GXGraphicsContext::DrawImage(image, dest);
    }
    HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const RectF& layout,
        const GXStringFormat* format, const GXBrush* brush) override
    {
        calls << "text " + rect(layout);
        return GXGraphicsContext::DrawString(text, length, font, layout, format, brush);
    }

    // Tests change this before SetRect() to get a wider text.
    SizeF size = SizeF(120, 15);
    mutable QStringList calls;
};

class Hyperlink : public ::testing::Test {
protected:
    Hyperlink()
        : image(400, 100, QImage::Format_ARGB32_Premultiplied)
        , font(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel)
        , icon(new GXBitmap(16, 16))
        , context(new FixedContext(&image))
        , gc(context)
    {
        image.fill(Qt::white);
    }
    // The context draws on the image, so it has to end before the image does.
    ~Hyperlink() override { gc.reset(); }

    CHyperlinkData link(bool withIcon, const wchar_t* text = L"Search online")
    {
        return CHyperlinkData(CAtlString(text), CAtlString(L"https://example.org/search?q=cat"),
            withIcon ? icon : boost::shared_ptr<GXBitmap>(), &font, Color(0xFF0E468D));
    }

    QImage image;
    GXFont font;
    boost::shared_ptr<GXBitmap> icon;
    // Not owned: gc holds the same object and deletes it. This pointer gives access to size and
    // calls.
    FixedContext* context;
    boost::shared_ptr<GXGraphicsContext> gc;
};

TEST_F(Hyperlink, StartsUnplacedAtZero)
{
    const CHyperlinkData data = link(true);
    EXPECT_EQ(rect(data.GetRect()), "(0,0,0,0)");
    EXPECT_FALSE(data.IsRightToLeft());
    EXPECT_FALSE(data.IsPointOnLink(PointF(0, 0)));
    EXPECT_EQ(QString::fromWCharArray(data.GetLink().GetString()), "https://example.org/search?q=cat");
}

TEST_F(Hyperlink, PlacedAfterItsIconLeftToRight)
{
    CHyperlinkData data = link(true);
    RectF out;
    EXPECT_EQ(data.SetRect(gc, PointF(10, 20), 300, false, out), S_OK);
    EXPECT_EQ(rect(out), "(10,20,139,16)");
    EXPECT_EQ(rect(data.GetRect()), rect(out));

    // The icon does not react; the zone runs 19 beyond the right edge.
    const struct {
        float x, y;
        bool on;
    } points[] = { { 20, 25, false }, { 140, 25, true }, { 29, 20, true }, { 28.9f, 25, false },
        { 167.9f, 25, true }, { 168, 25, false }, { 140, 36, false }, { 140, 19.9f, false } };
    // The text starts at 10 + 16 + 3 = 29 and the zone ends at 149 + 19 = 168. Left and top edges
    // belong to it, right and bottom edges do not, so y = 20 is on the link and y = 36 is off.
    for (const auto& p : points)
        EXPECT_EQ(data.IsPointOnLink(PointF(p.x, p.y)), p.on) << p.x << "," << p.y;

    data.OnPaint(gc, RectF(0, 0, 400, 100));
    EXPECT_EQ(context->calls, QStringList({ "image (10,20,16,16)", "text (29,20,120,16)" }));
}

TEST_F(Hyperlink, EndsAtTheOriginRightToLeft)
{
    CHyperlinkData data = link(true);
    RectF out;
    // Here the origin is the right edge: 400 - 139 = 261. The icon is drawn at 400 - 19 = 381, and
    // the text ends where it begins.
    EXPECT_EQ(data.SetRect(gc, PointF(400, 20), 300, true, out), S_OK);
    EXPECT_EQ(rect(out), "(261,20,139,16)");
    EXPECT_TRUE(data.IsRightToLeft());
    // The whole rectangle reacts, icon included.
    EXPECT_TRUE(data.IsPointOnLink(PointF(261, 25)));
    EXPECT_TRUE(data.IsPointOnLink(PointF(399.9f, 25)));
    EXPECT_FALSE(data.IsPointOnLink(PointF(400, 25)));
    EXPECT_FALSE(data.IsPointOnLink(PointF(260.9f, 25)));

    data.OnPaint(gc, RectF(0, 0, 400, 100));
    EXPECT_EQ(context->calls, QStringList({ "image (381,20,16,16)", "text (261,20,120,16)" }));
}

TEST_F(Hyperlink, TextWiderThanTheRoomTakesTwoLines)
{
    // A text wider than the room gets the room's width and two lines, 2 * 15 = 30. With the icon
    // only 300 - 19 = 281 is left, so 290 already wraps, while 300 without an icon still fits on
    // one line.
    const struct {
        const char* name;
        bool icon;
        bool rightToLeft;
        float measured;
        const char* expected;
    } cases[] = {
        { "no icon", false, false, 500, "(10,20,300,30)" },
        { "no icon, right to left", false, true, 500, "(-290,20,300,30)" },
        // The icon's part comes off the room first.
        { "icon", true, false, 290, "(10,20,300,30)" },
        { "fits exactly", false, false, 300, "(10,20,300,15)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        context->size = SizeF(c.measured, 15);
        CHyperlinkData data = link(c.icon);
        RectF out;
        EXPECT_EQ(data.SetRect(gc, PointF(10, 20), 300, c.rightToLeft, out), S_OK);
        EXPECT_EQ(rect(out), c.expected);
    }
}

TEST_F(Hyperlink, EmptyTextKeepsOnlyTheIcon)
{
    CHyperlinkData data = link(true, L"");
    RectF out;
    EXPECT_EQ(data.SetRect(gc, PointF(10, 20), 300, true, out), S_OK);
    // Without text, right to left does not shift the box: X stays 10, and the width is 16 + 3 =
    // 19.
    EXPECT_EQ(rect(out), "(10,20,19,16)");
    data.OnPaint(gc, RectF(0, 0, 400, 100));
    EXPECT_EQ(context->calls, QStringList({ "image (10,20,16,16)" }));

    CHyperlinkData bare = link(false, L"");
    EXPECT_EQ(bare.SetRect(gc, PointF(10, 20), 300, false, out), S_OK);
    EXPECT_EQ(rect(out), "(10,20,0,0)");
    // A box of no size contains no point, not even its own origin.
    EXPECT_FALSE(bare.IsPointOnLink(PointF(10, 20)));
}

TEST_F(Hyperlink, PaintsOnlyWhenTheClipOverlaps)
{
    CHyperlinkData data = link(true);
    RectF out;
    // The link now covers x from 10 to 149 and y from 20 to 36. Four of the clips below touch one
    // edge each, and the last is empty.
    data.SetRect(gc, PointF(10, 20), 300, false, out);
    // Touching edges do not overlap.
    for (const RectF& clip : { RectF(149, 0, 50, 50), RectF(0, 36, 400, 50), RectF(0, 0, 10, 50),
             RectF(0, 0, 400, 20), RectF(0, 0, 0, 0) }) {
        data.OnPaint(gc, clip);
        EXPECT_TRUE(context->calls.isEmpty()) << rect(clip).toStdString();
    }
    // One unit of overlap is enough, and then icon and text are both drawn.
    data.OnPaint(gc, RectF(148, 35, 10, 10));
    EXPECT_EQ(context->calls.size(), 2);
}

TEST_F(Hyperlink, BadInputIsReportedAndDrawsNothing)
{
    // No context or no font: the text cannot be measured, only the icon is
    // placed, and the caller hears why.
    CHyperlinkData data = link(true);
    // Filled with other values, to show that the box is written even when the call fails.
    RectF out(1, 2, 3, 4);
    EXPECT_EQ(
        data.SetRect(boost::shared_ptr<GXGraphicsContext>(), PointF(10, 20), 300, false, out), E_INVALIDARG);
    EXPECT_EQ(rect(out), "(10,20,19,16)");
    CHyperlinkData noFont(CAtlString(L"x"), CAtlString(), boost::shared_ptr<GXBitmap>(), nullptr, Color());
    EXPECT_EQ(noFont.SetRect(gc, PointF(10, 20), 300, true, out), E_INVALIDARG);
    EXPECT_EQ(rect(out), "(10,20,0,0)");
    // With neither an icon nor a measured text the box has no size, so there is nothing to paint.
    noFont.OnPaint(gc, RectF(0, 0, 400, 100));
    data.OnPaint(boost::shared_ptr<GXGraphicsContext>(), RectF(0, 0, 400, 100));
    EXPECT_TRUE(context->calls.isEmpty());

    // A zero or negative room still gives a sane two-line box.
    CHyperlinkData cramped = link(false);
    // Room 0 gives width 0 but still the height of two lines.
    EXPECT_EQ(cramped.SetRect(gc, PointF(10, 20), 0, false, out), S_OK);
    EXPECT_EQ(rect(out), "(10,20,0,30)");
    CHyperlinkData iconOnly = link(true);
    // The room left for the text is 10 - 19 = -9 and counts as 0, so the width is the icon's 19
    // and the height again 2 * 15 = 30.
    EXPECT_EQ(iconOnly.SetRect(gc, PointF(10, 20), 10, false, out), S_OK);
    EXPECT_EQ(rect(out), "(10,20,19,30)");
}

} // namespace
