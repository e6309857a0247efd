// Pictures of rich text drawn offscreen into build/screenshots/: a small
// page of paragraphs (centred heading, bullets, styles, colours,
// superscript and subscript, a stretched span, white text made printable,
// right-aligned text) at zoom 1 and 2, and greeked at zoom 0.5.

#include "CFontSizeList.h"
#include "GXTestCanvas.h"
#include "RichTextBuilder.h"

#include <QDir>
#include <QFontMetricsF>
#include <gtest/gtest.h>

using namespace ttqtest;

namespace {

// Opaque white in Qt's alpha-first layout, handed to countInk as the colour of the empty page.
const QRgb kWhite = 0xFFFFFFFF;

// Measures with Qt so that the stored widths fit the fonts Qt has at hand. A nonzero script size
// replaces the nominal one: the superscript 2 below has size 16 but is measured at 10, so the next
// run starts right behind the small glyph.
float Advance(const CAtlString& text, const CFontInfo& font)
{
    QFont qfont { QString(font.m_Face) };
    qfont.setPointSizeF(font.m_ScriptSize != 0 ? font.m_ScriptSize : font.m_Size);
    qfont.setBold(font.m_Bold);
    qfont.setItalic(font.m_Italic);
    return float(QFontMetricsF(qfont).horizontalAdvance(QString(text)));
}

// Lays runs out from x along a baseline, as the edit control would.
class LineBuilder {
public:
    // Only m_x moves as runs are added; m_y stays, so all runs of a line share one baseline.
    LineBuilder(float x, float y)
        : m_x(x)
        , m_y(y)
        , m_line(new CSpanLines)
    {
    }
    // The factor scales the stored width, not the font, and the next run starts after the scaled
    // width. A text that measures 80 at x 10 with factor 2 is stored 160 wide, and the following
    // run begins at 170.
    LineBuilder& Run(const wchar_t* text, const CFontInfo& font, float widthFactor = 1)
    {
        CTSpan* span = Span(text, m_x, m_y, Advance(text, font) * widthFactor, font);
        m_line->m_Spans.Add(span);
        m_x += span->m_Width;
        return *this;
    }
    float Right() const { return m_x; }
    // Hands the line over for a paragraph to own. The builder keeps its pointer and never deletes
    // the line, so take it once and add no runs afterwards.
    CSpanLines* Take() { return m_line; }

private:
    float m_x;
    float m_y;
    CSpanLines* m_line;
};

// Colours hold red in the low byte and blue in the third: 0x000000FF is the red run of the page,
// 0x00FF0000 the blue one.
CFontInfo Font(const wchar_t* face, float size, unsigned int color = 0, bool bold = false,
    bool italic = false, bool underline = false)
{
    return CFontInfo(face, 0, size, bold, italic, underline, color);
}

std::unique_ptr<CTextProperties> Page()
{
    std::unique_ptr<CTextProperties> text(new CTextProperties);
    text->m_ControlWidth = 460;

    const CFontInfo heading = Font(L"Arial", 24, 0x00803000, true);
    const float headingWidth = Advance(L"Rich text on a page", heading);
    // Paragraph only records the justification and moves no span, so the start is worked out here:
    // a heading 200 wide begins at (460 - 200) / 2 = 130.
    LineBuilder title((460 - headingWidth) / 2, 36);
    title.Run(L"Rich text on a page", heading);
    Add(*text, { Paragraph({ title.Take() }, JUSTIFY_CENTER) });

    const CFontInfo body = Font(L"Arial", 12);
    const wchar_t* items[] = { L"Bulleted paragraphs carry their bullet", L"as a first span in Symbol,",
        L"placed two sizes in from the left." };
    float y = 74;
    for (const wchar_t* item : items) {
        // The text starts at 32 instead of the 10 of the later lines, which leaves room on its
        // left for the bullet inserted below.
        LineBuilder line(32, y);
        line.Run(item, body);
        CSpanLines* built = line.Take();
        built->InsertBulletAtStart(JUSTIFY_LEFT, false);
        Add(*text, { Paragraph({ built }, JUSTIFY_LEFT, true) });
        y += 20;
    }

    // The loop ends with y at 134 (74 plus three times 20), so the baselines from here on are 146,
    // 178, 210, 238 and 266.
    LineBuilder styles(10, y + 12);
    styles.Run(L"Bold ", Font(L"Arial", 14, 0, true))
        .Run(L"italic ", Font(L"Times New Roman", 14, 0, false, true))
        .Run(L"underlined ", Font(L"Arial", 14, 0, false, false, true))
        .Run(L"red ", Font(L"Arial", 14, 0x000000FF))
        .Run(L"and ", Font(L"Arial", 14))
        .Run(L"blue", Font(L"Arial", 14, 0x00FF0000));
    Add(*text, { Paragraph({ styles.Take() }) });

    CFontInfo sup = Font(L"Times New Roman", 16);
    sup.m_Superscript = true;
    sup.m_ScriptSize = 10;
    // y grows downwards, so the negative shift raises the superscript and the positive one below
    // lowers the subscript.
    sup.m_ScriptShift = -6;
    CFontInfo sub = Font(L"Times New Roman", 16);
    sub.m_Subscript = true;
    sub.m_ScriptSize = 10;
    sub.m_ScriptShift = 4;
    LineBuilder formula(10, y + 44);
    formula.Run(L"E = mc", Font(L"Times New Roman", 16))
        .Run(L"2", sup)
        .Run(L"   H", Font(L"Times New Roman", 16))
        .Run(L"2", sub)
        .Run(L"O", Font(L"Times New Roman", 16));
    Add(*text, { Paragraph({ formula.Take() }) });

    LineBuilder stretched(10, y + 76);
    stretched.Run(L"Stored width: ", body).Run(L"twice as wide", Font(L"Arial", 12, 0x00008000), 2);
    Add(*text, { Paragraph({ stretched.Take() }) });

    LineBuilder white(10, y + 104);
    // White on a white page would not show; the test recolours the text before it draws.
    white.Run(L"White text, shown for printing", Font(L"Arial", 12, 0x00FFFFFF));
    Add(*text, { Paragraph({ white.Take() }) });

    const CFontInfo right = Font(L"Arial", 12, 0x00606060, false, true);
    const float rightWidth = Advance(L"Right-aligned, hanging from the edge", right);
    // The right edge of 450 mirrors the left margin of 10 in the control width of 460.
    LineBuilder aligned(450 - rightWidth, y + 132);
    aligned.Run(L"Right-aligned, hanging from the edge", right);
    Add(*text, { Paragraph({ aligned.Take() }, JUSTIFY_RIGHT) });
    // Both calls follow the last Add, so that they work on the complete set of paragraphs.
    text->CalculateControlHeight();
    text->GenerateCachedFontInfo();
    return text;
}

// The page stays 480 x 320 in its own units while the pixels follow the zoom: 960 x 640 at zoom 2,
// 240 x 160 at 0.5.
void Shoot(const CTextProperties& text, float zoom, float greekingSize, const char* name)
{
    const int width = int(480 * zoom);
    const int height = int(320 * zoom);
    mosaiq::test::GXTestCanvas canvas(width, height, zoom);
    canvas.painter->setRenderHint(QPainter::Antialiasing);
    canvas.painter->setRenderHint(QPainter::TextAntialiasing);
    text.Render(canvas.gc, RectF(0, 0, 480, 320), 480, 10000, 255, greekingSize);
    const QImage image = canvas.finish();
    // A low bar that catches a blank picture. As an EXPECT it still lets the image be saved for a
    // look.
    EXPECT_GT(mosaiq::test::countInk(image, kWhite), 100);
    QDir().mkpath(MOSAIQ_SCREENSHOT_DIR);
    const QString path = QString(MOSAIQ_SCREENSHOT_DIR) + "/" + name;
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

TEST(RichTextScreenshot, Page)
{
    std::unique_ptr<CTextProperties> text = Page();
    // Saved and loaded again, as a page file would carry it.
    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, Save(*text)));
    // Done after loading, so the saved XML still carries the original colours.
    loaded.SetColorForPrinting(0x00000000);
    Shoot(loaded, 1, 0, "richtext.png");
    Shoot(loaded, 2, 0, "richtext-zoom2.png");
    // The only picture with a nonzero greeking size; 13 lies between the body size of 12 and the
    // styled runs at 14.
    Shoot(loaded, 0.5f, 13, "richtext-greeked.png");
}

} // namespace
