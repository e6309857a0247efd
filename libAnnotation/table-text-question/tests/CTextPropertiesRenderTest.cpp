// Drawing rich text: pixels on an offscreen picture, and what the drawing
// context is asked to do.

#include "GXBrush.h"
#include "GXFont.h"
#include "GXMatrix.h"
#include "GXTestCanvas.h"
#include "RichTextBuilder.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

using namespace ttqtest;
using mosaiq::test::GXTestCanvas;

namespace {

// Renders rich text onto small white pictures and checks the result in two ways. Draw returns the
// finished picture, whose ink is measured or compared, while NotingCanvas also records the strings
// passed to the drawing context. Pixel checks allow a few units for antialiasing, and recorded
// calls give exact positions, colours and transforms. In both cases painting has to be finished
// before the result is read.
const QRgb kWhite = 0xFFFFFFFF;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A context on a picture that also notes every string it is asked to draw,
// with the transform and brush in force.
class NotingContext : public GXGraphicsContext {
public:
    struct Drawn {
        CAtlString text;
        // Held by value, so it keeps the state at the time of the call even after the renderer
        // restores its transform.
        QTransform transform;
        // Includes the alpha, which is how the tests see the opacity passed to Render.
        QRgb brush;
        // The top of the text in the coordinates of the transform, not the baseline.
        PointF origin;
    };

    explicit NotingContext(const boost::shared_ptr<QPainter>& painter)
        : GXGraphicsContext(painter)
    {
    }
    using GXGraphicsContext::DrawString;
    // Notes the call first and then lets the base class draw, so the picture stays the same as
    // with a plain context. The brush is read without a check and must not be null.
    HRESULT DrawString(const CAtlString& text, int length, const GXFont* font, const PointF& origin,
        const GXStringFormat* format, const GXBrush* brush) override
    {
        const boost::shared_ptr<GXMatrix> matrix(new GXMatrix);
        GetTransform(matrix);
        drawn.push_back({ text, matrix->GetRawMatrix(), brush->GetRawBrush()->color().rgba(), origin });
        return GXGraphicsContext::DrawString(text, length, font, origin, format, brush);
    }

    std::vector<Drawn> drawn;
};

// Owns the picture, the painter and the context. The painter keeps a pointer to image, so a canvas
// must stay where it was built and not be copied.
struct NotingCanvas {
    NotingCanvas(int width, int height)
        : image(mosaiq::test::makeCanvas(width, height))
        , painter(new QPainter(&image))
        , gc(new NotingContext(painter))
    {
    }
    // Ends painting; what was drawn stays in drawn.
    QImage finish()
    {
        // Copied before the context that holds the list is released. The cast relies on gc being
        // created as a NotingContext in the constructor.
        drawn = static_cast<NotingContext&>(*gc).drawn;
        // The context shares ownership of the painter, so it goes first. Only then does the next
        // reset end painting on the picture.
        gc.reset();
        painter.reset();
        return image;
    }
    // Empty until finish has run.
    std::vector<NotingContext::Drawn> drawn;
    // Declared before painter and gc, because members are built in this order and destroyed in
    // reverse. The picture thus exists before painting starts and outlives it.
    QImage image;
    boost::shared_ptr<QPainter> painter;
    boost::shared_ptr<GXGraphicsContext> gc;
};

// The baseline limit of 10000 lies far below these pictures, so it skips nothing. A greeking size
// of 0 means that text is drawn as glyphs.
QImage Draw(const CTextProperties& text, int width, int height, float greekingSize = 0, long alpha = 255)
{
    GXTestCanvas canvas(width, height);
    text.Render(
        canvas.gc, RectF(0, 0, float(width), float(height)), float(width), 10000, alpha, greekingSize);
    return canvas.finish();
}

// Measures the text at the given point size. A span that stores this width is drawn about
// unstretched, so tests can use it to rule out scaling.
float NaturalWidth(const wchar_t* text, float size)
{
    QFont font(QString("Arial"));
    font.setPointSizeF(size);
    return float(QFontMetricsF(font).boundingRect(QString::fromWCharArray(text)).width());
}

bool IsFinite(const QTransform& t)
{
    // One entry that is infinite or not a number is enough to spoil the mapping, so the whole
    // matrix is checked.
    for (qreal v : { t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33() }) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

TEST(CTextPropertiesRenderTest, TextIsDrawnOnItsBaseline)
{
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"Hxg", 10, 40, NaturalWidth(L"Hxg", 24), Arial(24)) }) }) });
    const QImage image = Draw(text, 120, 60);
    const QRect ink = mosaiq::test::inkBounds(image, kWhite);
    ASSERT_FALSE(ink.isNull());
    // "H" and "x" stand on the baseline, "g" hangs below it.
    EXPECT_NEAR(10, ink.left(), 3);
    EXPECT_LT(ink.top(), 40 - 12);
    EXPECT_GT(ink.bottom(), 40);
    const QImage top = image.copy(0, 0, 120, 40);
    EXPECT_GT(mosaiq::test::countInk(top, kWhite), 0);
}

TEST(CTextPropertiesRenderTest, SpansSmallerThanTheGreekingSizeAreBarsAtHalfAlpha)
{
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"tiny words", 10, 40, 50, Arial(8)) }) }) });
    // The font size 8 is below the greeking size 10, so a bar replaces the words.
    const QImage image = Draw(text, 80, 60, 10, 255);
    const QRect bar = mosaiq::test::inkBounds(image, kWhite);
    ASSERT_FALSE(bar.isNull()) << mosaiq::test::pixelMap(image, kWhite).toStdString();
    // (10, 34, 50, 6): three quarters of the size above the baseline.
    EXPECT_NEAR(10, bar.left(), 1);
    EXPECT_NEAR(59, bar.right(), 1);
    EXPECT_NEAR(34, bar.top(), 1);
    EXPECT_NEAR(39, bar.bottom(), 1);
    // One even rectangle of black at alpha 127 over white: no glyphs.
    EXPECT_EQ(bar.width() * bar.height(), mosaiq::test::countInk(image, kWhite));
    const QRgb shade = mosaiq::test::pixelAt(image, bar.center().x(), bar.center().y());
    // Black at alpha 127 over white leaves 255 - 127 = 128 in each channel.
    EXPECT_NEAR(128, qRed(shade), 2);
    // As many pixels have the shade of the centre as the bar has in total, so its colour is even.
    EXPECT_EQ(bar.width() * bar.height(), mosaiq::test::countPixels(image, shade));

    // At or above the greeking size the text itself is drawn.
    const QImage words = Draw(text, 80, 60, 8, 255);
    EXPECT_NE(bar.width() * bar.height(), mosaiq::test::countInk(words, kWhite));
}

TEST(CTextPropertiesRenderTest, StoredWidthStretchesTheText)
{
    const float natural = NaturalWidth(L"Mosaiq", 24);
    CTextProperties plain;
    Add(plain, { Paragraph({ Line({ Span(L"Mosaiq", 10, 40, natural, Arial(24)) }) }) });
    CTextProperties stretched;
    Add(stretched, { Paragraph({ Line({ Span(L"Mosaiq", 10, 40, 2 * natural, Arial(24)) }) }) });
    const QRect one = mosaiq::test::inkBounds(Draw(plain, 300, 60), kWhite);
    const QRect two = mosaiq::test::inkBounds(Draw(stretched, 300, 60), kWhite);
    // Makes sure that the plain text is wide enough for a tolerance of 3 to tell doubling from no
    // change.
    ASSERT_GT(one.width(), 40);
    EXPECT_NEAR(2 * one.width(), two.width(), 3);
    EXPECT_NEAR(one.left(), two.left(), 2);
    // The stretch works sideways only, so the vertical extent has to match exactly.
    EXPECT_EQ(one.top(), two.top());
    EXPECT_EQ(one.bottom(), two.bottom());
}

TEST(CTextPropertiesRenderTest, OnlyWhiteSpansChangeForPrinting)
{
    CTextProperties text;
    // The blue span starts at x 110, so the left and right halves of the picture can be examined
    // separately. The low byte is red, which makes 0x00FF0000 blue.
    Add(text,
        { Paragraph({ Line({ Span(L"White", 10, 40, NaturalWidth(L"White", 20), Arial(20, 0x00FFFFFF)),
            Span(L"Blue", 110, 40, NaturalWidth(L"Blue", 20), Arial(20, 0x00FF0000)) }) }) });
    const QImage before = Draw(text, 200, 60);
    EXPECT_EQ(0, mosaiq::test::countInk(before.copy(0, 0, 100, 60), kWhite));

    // Here 0x80 is in the red byte, so the recoloured text shows up as dark red.
    text.SetColorForPrinting(0x00000080);
    EXPECT_EQ(0x00000080u, SpanAt(text, 0, 0, 0).m_Font.m_Color);
    EXPECT_EQ(0x00FF0000u, SpanAt(text, 0, 0, 1).m_Font.m_Color);
    const QImage after = Draw(text, 200, 60);
    EXPECT_GT(mosaiq::test::countInk(after.copy(0, 0, 100, 60), kWhite), 50);
    EXPECT_GT(mosaiq::test::countPixels(after, qRgb(0x80, 0, 0)), 10);
    // The right half must be identical pixel for pixel, since the blue span was not white.
    EXPECT_EQ(0, mosaiq::test::differingPixels(before.copy(100, 0, 100, 60), after.copy(100, 0, 100, 60)));
    EXPECT_GT(mosaiq::test::countPixels(after, qRgb(0, 0, 0xFF)), 10);
}

TEST(CTextPropertiesRenderTest, AbsurdSizesLeaveTheTransformFinite)
{
    CTSpan* huge = Span(L"huge", 10, 40, 40, Arial(1e12f));
    // This span has a sound font size and only its script size is not a number, so unlike the
    // "gone" span it is still drawn.
    CTSpan* nanScript = Span(L"nan", 60, 40, 40, Arial(12));
    nanScript->m_Font.m_ScriptSize = kNaN;
    CTSpan* nanSize = Span(L"gone", 100, 40, 40, Arial(kNaN));
    CTSpan* hugeScript = Span(L"big", 140, 40, 40, Arial(12));
    hugeScript->m_Font.m_ScriptSize = 1e12f;
    CTextProperties text;
    Add(text, { Paragraph({ Line({ huge, nanScript, nanSize, hugeScript }) }) });

    NotingCanvas canvas(200, 60);
    // A transform other than the identity shows whether Render puts back what it found, rather
    // than simply resetting it.
    canvas.gc->TranslateTransform(3, 4);
    text.Render(canvas.gc, RectF(0, 0, 200, 60), 200, 10000, 255, 0);
    // Read before finish, which releases the painter.
    const QTransform after = canvas.painter->worldTransform();
    canvas.finish();
    EXPECT_EQ(QTransform::fromTranslate(3, 4), after);
    const std::vector<NotingContext::Drawn>& drawn = canvas.drawn;
    // A span of NaN size lies nowhere, so it is not drawn at all.
    ASSERT_EQ(3u, drawn.size());
    for (const NotingContext::Drawn& d : drawn) {
        EXPECT_TRUE(IsFinite(d.transform)) << QString(d.text).toStdString();
        // Drawn as it comes: moved to the span, not stretched.
        EXPECT_EQ(1.0, d.transform.m11()) << QString(d.text).toStdString();
    }
}

TEST(CTextPropertiesRenderTest, SpansBelowTheBaselineLimitOrOutsideTheClipAreSkipped)
{
    CTextProperties text;
    // The limit passed below is 40. Span "b" at baseline 50 ends its line, so "c" is lost although
    // its own baseline of 20 is within the limit. The next line is still processed and draws "d".
    Add(text,
        { Paragraph({ Line({ Span(L"a", 10, 20, 10), Span(L"b", 30, 50, 10), Span(L"c", 50, 20, 10) }),
            Line({ Span(L"d", 10, 30, 10), Span(L"\t", 30, 30, 10), Span(L"e", 300, 30, 10),
                Span(L"f", 80, 200, 10) }) }) });
    NotingCanvas canvas(200, 100);
    text.Render(canvas.gc, RectF(0, 0, 200, 100), 200, 40, 0x80, 0);
    canvas.finish();
    std::wstring drawn;
    for (const NotingContext::Drawn& d : canvas.drawn) {
        drawn += d.text.GetString();
        // The alpha of 0x80 given to Render arrives unchanged in the brush of each string drawn.
        EXPECT_EQ(0x80u, qAlpha(d.brush));
    }
    // "b" ends its line; the tab run, "e" (right of the clip) and "f"
    // (below the limit) are not drawn.
    EXPECT_EQ(L"ad", drawn);
}

TEST(CTextPropertiesRenderTest, ScriptShiftMovesTheBaseline)
{
    CFontInfo raised = Arial(12, 0x000000FF);
    raised.m_Superscript = true;
    raised.m_ScriptSize = 8;
    // Negative values move the text up.
    raised.m_ScriptShift = -6;
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"x", 10, 40, 10), Span(L"2", 20, 40, 5, raised) }) }) });
    NotingCanvas canvas(100, 60);
    text.Render(canvas.gc, RectF(0, 0, 100, 60), 100, 1000, 255, 0);
    canvas.finish();
    const std::vector<NotingContext::Drawn>& drawn = canvas.drawn;
    ASSERT_EQ(2u, drawn.size());
    QFont small(QString("Arial"));
    small.setPointSizeF(8);
    // The origin is the top of the glyphs, so the ascent at the script size of 8, not at 12, is
    // taken from the baseline of 40, and the shift lifts it by 6 more.
    EXPECT_EQ(40.0f - QFontMetrics(small).ascent() - 6, drawn[1].origin.Y);
    EXPECT_EQ(0xFFFF0000u, drawn[1].brush);
    // The x position travels in the transform, while the y position is in the origin checked
    // above.
    EXPECT_EQ(20.0, drawn[1].transform.dx());
}

} // namespace
