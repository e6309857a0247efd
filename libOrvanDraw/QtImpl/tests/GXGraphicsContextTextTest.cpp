/*
 * Checks how GXGraphicsContext draws and measures text, mostly by reading back the text items that
 * reach a recording paint device. The expected positions and widths are computed with Qt's own
 * metrics for the same font, so the tests depend on DejaVu Sans being installed. The fixture tests
 * cover placement, alignment, trimming, painter state, measuring and refused arguments. The
 * KeptTextLayout tests then hold DrawTextLayout to the result of DrawString, pixel by pixel, and
 * check that a reused layout notices changed input.
 */
#include "CAtlString.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXRegion.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "GXTextLayout.h"
#include "RecordingPaintDevice.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <boost/make_shared.hpp>
#include <functional>
#include <gtest/gtest.h>

using mosaiq::test::PaintRecord;
using mosaiq::test::RecordingPaintDevice;

namespace {

// Has spaces to wrap at and is far wider than the narrow boxes below, so it overflows them.
const CAtlString kLong(L"The quick brown fox jumps over the lazy dog again and again");

// Text drawn on a recording device in DejaVu Sans at 16 pixels.
class TextDrawing : public ::testing::Test {
protected:
    // QFontMetrics has no default constructor, so m_metrics starts from a plain QFont and is
    // replaced in the body. That must come after setPixelSize: metrics describe the font as it was
    // when they were made and do not follow later changes.
    TextDrawing()
        : m_painter(new QPainter(&m_device))
        , m_context(m_painter)
        , m_font(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel)
        , m_brush(Color(255, 0, 0, 0))
        , m_metrics(QFont())
    {
        m_font.GetRawFont()->setPixelSize(16);
        m_metrics = QFontMetrics(*m_font.GetRawFont());
    }

    // Keeps only the text records, in drawing order. The result is a separate list, so it stays
    // valid after the device is cleared.
    QVector<PaintRecord> texts() const
    {
        QVector<PaintRecord> found;
        for (const PaintRecord& record : m_device.engine().draws()) {
            if (record.kind == PaintRecord::Text)
                found.append(record);
        }
        return found;
    }

    // Every text item drawn, in order.
    QString drawnText() const
    {
        // Items are joined without a separator, so a word broken over several lines reads as the
        // original word again.
        QString all;
        for (const PaintRecord& record : texts())
            all += record.text;
        return all;
    }

    // The text drawn into the box with the trimming.
    QString drawnInto(const RectF& box, int trimming, const CAtlString& text = kLong)
    {
        // Trimming is an int so that tables can list modes by number. The records are cleared
        // first, so the returned text belongs to this call alone, and they stay on the device
        // afterwards for a caller who wants the separate items. A length of -1 takes the whole
        // string.
        GXStringFormat format(GXSFTypeDefault);
        format.SetTrimming(eGXStringTrimming(trimming));
        m_device.engine().clear();
        EXPECT_EQ(m_context.DrawString(text, -1, &m_font, box, &format, &m_brush), S_OK);
        return drawnText();
    }

    // The painter and the context refer to the device, so it is declared first and destroyed last.
    RecordingPaintDevice m_device { QSize(800, 400) };
    boost::shared_ptr<QPainter> m_painter;
    GXGraphicsContext m_context;
    GXFont m_font;
    GXSolidBrush m_brush;
    QFontMetrics m_metrics;
};

} // namespace

TEST_F(TextDrawing, OriginIsTheLineBoxTopLeft)
{
    // family() only repeats the name that was asked for, while QFontInfo tells which font was
    // really found. With a substitute the widths below would mean something else, so the test
    // stops here.
    ASSERT_EQ(m_font.GetRawFont()->family(), QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(QFontInfo(*m_font.GetRawFont()).family(), QStringLiteral("DejaVu Sans"))
        << "fonts-dejavu-core is missing";
    EXPECT_EQ(m_context.DrawString(CAtlString(L"Hello"), 5, &m_font, PointF(10, 20), &m_brush), S_OK);
    const QVector<PaintRecord> drawn = texts();
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_EQ(drawn[0].text, QStringLiteral("Hello"));
    EXPECT_DOUBLE_EQ(drawn[0].textPosition.x(), 10);
    // Qt places text by its baseline while the caller gives the top of the line, so the recorded y
    // lies one ascent lower.
    EXPECT_DOUBLE_EQ(drawn[0].textPosition.y(), 20 + QFontMetricsF(*m_font.GetRawFont()).ascent());
    // Painted with the brush's colour.
    EXPECT_EQ(drawn[0].pen.color(), QColor(Qt::black));
}

TEST_F(TextDrawing, AlignmentBoxAroundAPoint)
{
    const CAtlString text(L"Aligned");
    const int width = m_metrics.horizontalAdvance(QStringLiteral("Aligned"));
    const int height = m_metrics.height();
    const double ascent = m_metrics.ascent();
    const PointF origin(300, 200);
    // The numbers are 0 for near, 1 for centre and 2 for far. Near puts the left or top edge of
    // the text on the point, far the right or bottom edge, and centre the middle, so 2/2 starts at
    // 300 minus the width and 200 minus the height.
    const struct {
        int alignment, lineAlignment; // -1: not set
        double left, top; // of the text's line box
    } cases[] = {
        { 0, 0, 300, 200 },
        // Without a line alignment the text hangs from the point.
        { 0, -1, 300, 200 },
        { 2, 2, 300.0 - width, 200.0 - height },
        { 1, 1, 300.0 - width / 2.0, 200.0 - height / 2.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << "/" << c.lineAlignment);
        GXStringFormat format(GXSFTypeDefault);
        format.SetAlignment(eGXStringAlignment(c.alignment));
        // Skipping the call leaves the line alignment as a new format has it, which is the case
        // the -1 row is about.
        if (c.lineAlignment >= 0)
            format.SetLineAlignment(eGXStringAlignment(c.lineAlignment));
        m_device.engine().clear();
        EXPECT_EQ(m_context.DrawString(text, -1, &m_font, origin, &format, &m_brush), S_OK);
        const QVector<PaintRecord> drawn = texts();
        ASSERT_EQ(drawn.size(), 1);
        // Half a pixel of slack is needed for centring: a width of 55 asks for a left edge of
        // 272.5, and rounding to a whole pixel either way is off by 0.5.
        EXPECT_NEAR(drawn[0].textPosition.x(), c.left, 0.51);
        EXPECT_NEAR(drawn[0].textPosition.y(), c.top + ascent, 0.51);
    }
}

TEST_F(TextDrawing, EllipsisWhenTheTextOverflowsItsBox)
{
    const QString whole(kLong);
    // Makes sure the text really overflows the box of 100 pixels; otherwise nothing would be
    // trimmed and the checks below would have no subject.
    ASSERT_GT(m_metrics.horizontalAdvance(whole), 300);
    const RectF box(0, 0, 100, float(m_metrics.height()));
    for (int trimming : { 3, 4 }) {
        SCOPED_TRACE(trimming);
        const QString drawn = drawnInto(box, trimming);
        ASSERT_TRUE(drawn.endsWith(QStringLiteral("..."))) << qPrintable(drawn);
        // Takes the three dots off again. What remains must be an unchanged, non-empty beginning
        // of the text.
        const QString kept = drawn.left(drawn.size() - 3);
        ASSERT_TRUE(whole.startsWith(kept));
        ASSERT_FALSE(kept.isEmpty());

        // The first line as Qt would break it is all that fits the box.
        GXStringFormat format(GXSFTypeDefault);
        format.SetTrimming(eGXStringTrimming(trimming));
        // Finds the longest beginning that is narrower than the box by adding one character at a
        // time.
        int length = 1;
        while (m_metrics.horizontalAdvance(whole.left(length + 1)) < 100)
            ++length;
        // Mode 4 breaks at words, so the end moves back until it stands on a space. With a length
        // of 12 the break would fall inside "brown"; going back to 9 leaves "The quick".
        if (trimming == 4) {
            while (!whole.at(length).isSpace())
                --length;
        }
        // The room for text and dots is the width of that first line, not the 100 pixels of the
        // box. With word breaks the line can be clearly narrower.
        const int lineWidth = m_metrics.boundingRect(whole.left(length)).width();
        const int ellipsis = m_metrics.horizontalAdvance(QStringLiteral("..."));
        // The two checks pin the cut from both sides: the kept text fits together with the dots,
        // and one more character would not.
        EXPECT_LE(ellipsis + m_metrics.horizontalAdvance(kept), lineWidth);
        EXPECT_GT(ellipsis + m_metrics.horizontalAdvance(whole.left(kept.size() + 1)), lineWidth);
    }
}

TEST_F(TextDrawing, TextThatFitsOrIsNotTrimmedIsDrawnWhole)
{
    // No spaces: word wrapping keeps it on one line, so Qt draws all of it.
    const CAtlString word(L"Unbreakablewordwithoutanyspaceinsideatall");
    const float line = float(m_metrics.height());
    // Each row has its own reason for staying whole. The wide boxes hold the text, so the ellipsis
    // modes 4 and 5 have nothing to do; modes 0 and 2 add no dots; and a box without width is not
    // trimmed even in mode 4.
    const struct {
        const char* what;
        RectF box;
        int trimming;
    } cases[] = {
        { "wider box", RectF(0, 0, 700, line), 4 },
        { "wider box, path", RectF(0, 0, 700, line), 5 },
        { "no trimming", RectF(0, 0, 100, line), 0 },
        { "word", RectF(0, 0, 100, line), 2 },
        { "no width", RectF(0, 0, 0, line), 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(drawnInto(c.box, c.trimming, word), QString(word));
    }
    // Broken anywhere, the box shows the first line of the untouched text.
    const QString broken = drawnInto(RectF(0, 0, 100, line), 1, word);
    // The word contains no dots, so an added ellipsis would already break the match with its
    // beginning. The size check makes sure that a real piece of the line was drawn.
    EXPECT_TRUE(QString(word).startsWith(broken)) << qPrintable(broken);
    EXPECT_GT(broken.size(), 3);
    // A box tall enough for every line is not trimmed either.
    EXPECT_EQ(drawnInto(RectF(0, 0, 100, 40 * line), 3, word), QString(word));
}

TEST_F(TextDrawing, FirstCharacterStaysWhenNothingFits)
{
    // Four pixels have no room for the letter and the dots, yet one character is always kept, so
    // the result runs out of the box instead of being empty or dots alone.
    EXPECT_EQ(drawnInto(RectF(0, 0, 4, float(m_metrics.height())), 4), QStringLiteral("T..."));
}

TEST_F(TextDrawing, PathEllipsisShortensTheLastLineInTheMiddle)
{
    const QString whole(kLong);
    // Room for two lines: the text needs more than that at this width, so the second line has to
    // take the shortening.
    const RectF box(0, 0, 150, float(2 * m_metrics.height()));
    const QString drawn = drawnInto(box, 5);
    ASSERT_TRUE(drawn.contains(QStringLiteral("..."))) << qPrintable(drawn);
    // The first line stays as it was; the end of the text is kept.
    const QString firstLine = texts().value(0).text;
    EXPECT_TRUE(whole.startsWith(firstLine)) << qPrintable(firstLine);
    EXPECT_TRUE(drawn.endsWith(whole.right(3))) << qPrintable(drawn);
    EXPECT_LT(drawn.size(), whole.size());
}

TEST_F(TextDrawing, PenAndBrushClearedFontKept)
{
    GXStringFormat format(GXSFTypeDefault);
    const CAtlString text(L"State");
    // One call for each DrawString form under test: at a point, at a point with a format, and in a
    // box.
    const std::function<HRESULT()> calls[] = {
        [&] { return m_context.DrawString(text, -1, &m_font, PointF(5, 5), &m_brush); },
        [&] { return m_context.DrawString(text, -1, &m_font, PointF(50, 50), &format, &m_brush); },
        [&] { return m_context.DrawString(text, -1, &m_font, RectF(0, 0, 90, 30), &format, &m_brush); },
    };
    for (const auto& call : calls) {
        // Red and the default font are set on purpose, so that a call that left the painter alone
        // would be noticed. Afterwards pen and brush are cleared rather than put back, and the
        // font stays the one that was drawn with, so callers cannot count on their own settings.
        m_painter->setPen(Qt::red);
        m_painter->setBrush(Qt::red);
        m_painter->setFont(QFont());
        EXPECT_EQ(call(), S_OK);
        EXPECT_EQ(m_painter->pen().style(), Qt::NoPen);
        EXPECT_EQ(m_painter->brush().style(), Qt::NoBrush);
        EXPECT_EQ(m_painter->font().family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(m_painter->font().pixelSize(), 16);
    }
}

TEST_F(TextDrawing, Measuring)
{
    GXStringFormat format(GXSFTypeDefault);
    const CAtlString text(L"Measure me");
    RectF bounds;
    EXPECT_EQ(m_context.MeasureString(text, -1, &m_font, RectF(10, 10, 300, 100), &format, &bounds), S_OK);
    // Measuring leaves its font on the painter. The expected rectangle below relies on that,
    // because it asks the same painter and must use the same font.
    EXPECT_EQ(m_painter->font().pixelSize(), 16);
    const QRectF expected
        = m_painter->boundingRect(QRectF(10, 10, 300, 100), QStringLiteral("Measure me"), *format.GetRawSF());
    EXPECT_EQ(bounds,
        RectF(float(expected.x()), float(expected.y()), float(expected.width()), float(expected.height())));

    // Without a box the result starts at the given point. The size may differ by a pixel from the
    // integer metrics, which round.
    EXPECT_EQ(m_context.MeasureString(text, -1, &m_font, PointF(7, 8), &bounds), S_OK);
    EXPECT_EQ(bounds.X, 7);
    EXPECT_EQ(bounds.Y, 8);
    EXPECT_NEAR(bounds.Width, m_metrics.horizontalAdvance(QStringLiteral("Measure me")), 1);
    EXPECT_NEAR(bounds.Height, m_metrics.height(), 1);
    RectF withFormat;
    EXPECT_EQ(m_context.MeasureString(text, -1, &m_font, PointF(7, 8), &format, &withFormat), S_OK);
    EXPECT_EQ(withFormat, bounds);

    // The same after a DrawString has left the pen at NoPen, and the pen
    // stays as it was.
    EXPECT_EQ(m_context.DrawString(text, -1, &m_font, PointF(5, 5), &m_brush), S_OK);
    RectF afterDrawing;
    EXPECT_EQ(m_context.MeasureString(text, -1, &m_font, PointF(7, 8), &afterDrawing), S_OK);
    EXPECT_EQ(afterDrawing, bounds);
    EXPECT_EQ(m_painter->pen().style(), Qt::NoPen);
    // Drops what DrawString recorded above, so the final check sees only what
    // MeasureCharacterRanges might draw.
    m_device.engine().clear();

    // Ranges are not measured: the region stays as it was.
    GXRegion region;
    EXPECT_EQ(
        m_context.MeasureCharacterRanges(text, -1, &m_font, RectF(0, 0, 100, 20), &format, 1, &region), S_OK);
    EXPECT_TRUE(m_device.engine().draws().isEmpty());
}

TEST_F(TextDrawing, BadArgumentsAndUnsupportedForms)
{
    GXStringFormat format(GXSFTypeDefault);
    const CAtlString text(L"x");
    RectF bounds;
    const RectF box(0, 0, 50, 20);
    // The calls are wrapped in functions so that one loop can run forms with different signatures.
    // Rows with a null argument expect E_INVALIDARG. The E_FAIL rows pass a font, and a brush or
    // result where the form takes one, so there the form itself is what is refused.
    const struct {
        const char* what;
        std::function<HRESULT()> call;
        HRESULT result;
    } cases[] = {
        { "point, null font", [&] { return m_context.DrawString(text, 1, nullptr, PointF(), &m_brush); },
            E_INVALIDARG },
        { "point, null brush", [&] { return m_context.DrawString(text, 1, &m_font, PointF(), nullptr); },
            E_INVALIDARG },
        { "aligned, null format",
            [&] { return m_context.DrawString(text, 1, &m_font, PointF(), nullptr, &m_brush); },
            E_INVALIDARG },
        { "box, null format", [&] { return m_context.DrawString(text, 1, &m_font, box, nullptr, &m_brush); },
            E_INVALIDARG },
        { "box, null font", [&] { return m_context.DrawString(text, 1, nullptr, box, &format, &m_brush); },
            E_INVALIDARG },
        { "measure, null font",
            [&] { return m_context.MeasureString(text, 1, nullptr, box, &format, &bounds); }, E_INVALIDARG },
        { "measure, null format",
            [&] { return m_context.MeasureString(text, 1, &m_font, box, nullptr, &bounds); }, E_INVALIDARG },
        { "measure, null result",
            [&] { return m_context.MeasureString(text, 1, &m_font, PointF(), nullptr); }, E_INVALIDARG },
        { "ranges, null font",
            [&] { return m_context.MeasureCharacterRanges(text, 1, nullptr, box, &format, 0, nullptr); },
            E_INVALIDARG },
        { "box with flags", [&] { return m_context.DrawString(text, 1, &m_font, box, &m_brush, 0); },
            E_FAIL },
        { "box, format and flags",
            [&] { return m_context.DrawString(text, 1, &m_font, box, &format, &m_brush, 0); }, E_FAIL },
        { "bounding box", [&] { return m_context.GetStringBoundingBox(text, &m_font, 0, 0, &bounds); },
            E_FAIL },
        { "glyphs",
            [&] {
                const unsigned int glyph = 1;
                const PointF at;
                return m_context.DrawGlyphs(&glyph, 1, &at, m_font, m_brush, nullptr, false);
            },
            E_FAIL },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.result);
    }
    // Looked at once after the loop, since the records add up: not one of the calls may have drawn
    // before it returned its error.
    EXPECT_TRUE(m_device.engine().draws().isEmpty());
}

TEST_F(TextDrawing, EllipsisKeepsSurrogatePairsWholeAndEmptyTextAlone)
{
    // U+1F600 twice: one character is two UTF-16 units.
    const QString faces = QString::fromUcs4(U"\U0001F600\U0001F600\U0001F600\U0001F600");
    const CAtlString text(faces);
    // One pixel fits nothing, so only the first character is kept. That is two units here; cutting
    // after one would leave half a surrogate pair in front of the dots.
    const QString drawn = drawnInto(RectF(0, 0, 1, float(m_metrics.height())), 4, text);
    EXPECT_EQ(drawn, faces.left(2) + QStringLiteral("..."));
    // Empty text gets no dots, even in an ellipsis mode and a tiny box.
    EXPECT_EQ(drawnInto(RectF(0, 0, 10, 10), 3, CAtlString(L"")), QString());
    // A font without a family is handed to Qt as it is.
    GXFont nameless(CAtlString(L""), 10, GXFontStyleRegular, GXUnitPoint);
    GXStringFormat format(GXSFTypeDefault);
    format.SetTrimming(GXStringTrimmingEllipsisPath);
    // Only the result code is checked, because the font Qt picks for an empty family depends on
    // the machine.
    EXPECT_EQ(m_context.DrawString(kLong, -1, &nameless, RectF(0, 0, 50, 10), &format, &m_brush), S_OK);
}

// A kept layout draws exactly what DrawString draws, laid out only when
// something it was made for changes.
TEST(KeptTextLayout, DrawsTheSamePixelsAsDrawString)
{
    GXFont font(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
    GXSolidBrush brush(Color(255, 20, 40, 60));
    // The rows vary what can make two layouts differ: a fractional left edge, text that wraps and
    // is cut, a long word without a space, a single line without wrapping, and right-to-left text
    // mixed with digits or Latin letters.
    const struct {
        const wchar_t* text;
        RectF box;
        bool centre;
        bool wrap;
        Qt::LayoutDirection direction;
    } cases[] = {
        { L"Item number 12", RectF(3.5f, 10, 94, 26), true, true, Qt::LeftToRight },
        { L"A title long enough to wrap onto a second line and then be cut", RectF(3, 40, 94, 26), true, true,
            Qt::LeftToRight },
        { L"Donaudampfschifffahrtsgesellschaftskapit\u00E4n", RectF(10, 70, 94, 26), true, true,
            Qt::LeftToRight },
        { L"Pictures (12)", RectF(5, 100, 150, 20), false, false, Qt::LeftToRight },
        { L"\u05EA\u05DE\u05D5\u05E0\u05D5\u05EA \u200F (12)", RectF(5, 130, 150, 20), false, true,
            Qt::RightToLeft },
        { L"\u0635\u0648\u0631 \u0648\u0631\u0633\u0648\u0645 Maps 2", RectF(5, 160, 94, 40), true, true,
            Qt::RightToLeft },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.text).toStdString());
        GXStringFormat format(GXSFTypeDefault);
        if (!c.wrap)
            format.SetFormatFlags(
                eGXStringFormatFlags(GXStringFormatFlagsNoWrap | GXStringFormatFlagsLineLimit));
        format.SetAlignment(c.centre ? GXStringAlignmentCenter : GXStringAlignmentNear);
        format.SetTrimming(GXStringTrimmingEllipsisCharacter);

        // Draws one row on a fresh image with a fresh painter and context: through DrawString for
        // a null pointer, otherwise through DrawTextLayout. Nothing but the kept layout is carried
        // from one call to the next, so a difference between two images can only come from it.
        auto draw = [&](GXTextLayout* kept) {
            // The lowest box ends at 160 + 40 = 200 and the rightmost at 155, so every box lies
            // inside the image.
            QImage image(200, 210, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            auto painter = boost::make_shared<QPainter>(&image);
            // The direction is a property of the painter, not of the format. It is set before
            // drawing and checked afterwards, since drawing must hand it back unchanged.
            painter->setLayoutDirection(c.direction);
            GXGraphicsContext context(painter);
            const HRESULT hr = kept
                ? context.DrawTextLayout(CAtlString(c.text), &font, c.box, &format, &brush, *kept)
                : context.DrawString(CAtlString(c.text), -1, &font, c.box, &format, &brush);
            EXPECT_EQ(hr, S_OK);
            EXPECT_EQ(painter->pen().style(), Qt::NoPen);
            EXPECT_EQ(painter->layoutDirection(), c.direction);
            // The context still holds the painter at this point, so painting is ended by hand
            // before the image is returned.
            painter->end();
            return image;
        };
        const QImage plain = draw(nullptr);
        GXTextLayout kept;
        // The first pass starts from an empty layout and has to fill it; the second finds it
        // filled for the same input. Both must match the plain drawing exactly.
        const QImage first = draw(&kept);
        const QImage again = draw(&kept);
        EXPECT_EQ(first, plain);
        EXPECT_EQ(again, plain);
        // Row 0 is above all the boxes, so this reads the white background, which is not 0. It
        // shows that the compared images were really filled.
        EXPECT_NE(plain.pixel(int(c.box.X + c.box.Width / 2), 0), 0u);
    }
}

// The kept layout follows a change of text, box or font.
TEST(KeptTextLayout, FollowsChangesOfTextBoxAndFont)
{
    GXFont font(CAtlString(L"DejaVu Sans"), 12, GXFontStyleRegular, GXUnitPixel);
    GXSolidBrush brush(Color(255, 0, 0, 0));
    GXStringFormat format(GXSFTypeDefault);
    format.SetTrimming(GXStringTrimmingEllipsisCharacter);
    // One layout serves all the calls below, and from call to call just one thing changes: first
    // the text, then the box, then the font.
    GXTextLayout kept;
    RecordingPaintDevice device(QSize(300, 100));
    auto painter = boost::make_shared<QPainter>(&device);
    GXGraphicsContext context(painter);
    auto drawn = [&](const wchar_t* text, const RectF& box) {
        // Without clearing, the text of earlier calls would be joined to the new one.
        device.engine().clear();
        EXPECT_EQ(context.DrawTextLayout(CAtlString(text), &font, box, &format, &brush, kept), S_OK);
        QString all;
        for (const PaintRecord& r : device.engine().draws()) {
            if (r.kind == PaintRecord::Text)
                all += r.text;
        }
        return all;
    };
    EXPECT_EQ(drawn(L"First title", RectF(0, 0, 200, 20)), "First title");
    EXPECT_EQ(drawn(L"Second title", RectF(0, 0, 200, 20)), "Second title");
    const QString narrow = drawn(L"Second title", RectF(0, 0, 40, 20));
    // "Second title" has 12 characters. Ending in dots and still being shorter than 12 means that
    // the text was cut again for the narrower box.
    EXPECT_TRUE(narrow.endsWith("...") && narrow.size() < 12) << narrow.toStdString();
    // The font is changed in place, so the caller passes the same GXFont address as before. A
    // layout that compared only the pointer would miss this and draw the old line; with smaller
    // letters, more of them must fit into the 40 pixels.
    font.GetRawFont()->setPixelSize(6);
    const QString smaller = drawn(L"Second title", RectF(0, 0, 40, 20));
    EXPECT_GT(smaller.size(), narrow.size()) << smaller.toStdString();
    // A null font is refused even though the layout still holds the result of an earlier call.
    EXPECT_EQ(
        context.DrawTextLayout(CAtlString(L"x"), nullptr, RectF(), &format, &brush, kept), E_INVALIDARG);
}
