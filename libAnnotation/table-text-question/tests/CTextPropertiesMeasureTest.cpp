// Measures, fonts, hit tests and copies of rich text.

#include "RichTextBuilder.h"

#include <QFontMetricsF>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace ttqtest;

namespace {

// A single line of one span at x 5, width 40, 12 points, baseline 30, in a
// control 100 wide.
struct TrimCase {
    // Doubles as the suffix of the generated test name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    // Runs after the standard text is built and its width set to 100, so a case can override
    // either.
    std::function<void(CTextProperties&)> change;
    // Control width expected after trimming.
    float width;
};

// GoogleTest finds this overload by argument lookup and prints the case name instead of the raw
// bytes of the struct. It has to stay in the namespace of TrimCase.
void PrintTo(const TrimCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrimControlWidthTest : public testing::TestWithParam<TrimCase> { };

TEST_P(TrimControlWidthTest, NarrowsOnlyTextWhoseWidthDoesNotMatter)
{
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"word", 5, 30, 40) }) }) });
    // Set before the change is applied, because "never_wider" replaces it with 30.
    text.m_ControlWidth = 100;
    GetParam().change(text);
    text.TrimControlWidth();
    EXPECT_EQ(GetParam().width, text.GetControlWidth());
}

// The trimmed width is the right end of the text plus one font size, less the left edge: 5 + 40 +
// 12 - 5 = 52 for the plain line. The widest paragraph decides, so "long" gives 0 + 70 + 12 - 0 =
// 82. An expected 100 means that the width was left alone.
INSTANTIATE_TEST_SUITE_P(Texts, TrimControlWidthTest,
    testing::Values(TrimCase { "single_line", [](CTextProperties&) {}, 52 },
        TrimCase { "two_lines",
            [](CTextProperties& t) { t.m_Paragraphs[0]->m_Lines.Add(Line({ Span(L"more", 5, 50, 20) })); },
            100 },
        TrimCase { "centred", [](CTextProperties& t) { t.SetJustification(JUSTIFY_CENTER); }, 100 },
        TrimCase { "forced", [](CTextProperties& t) { t.SetControlWidthForNewEditObject(100); }, 100 },
        TrimCase { "vertical", [](CTextProperties& t) { t.m_Vertical = true; }, 100 },
        TrimCase { "never_wider", [](CTextProperties& t) { t.m_ControlWidth = 30; }, 30 },
        TrimCase { "at_least_10",
            [](CTextProperties& t) {
                // Both values shrink so that the formula gives 5 + 1 + 1 - 5 = 2, which is below
                // the minimum of 10.
                SpanAt(t, 0, 0, 0).m_Width = 1;
                SpanAt(t, 0, 0, 0).m_Font.m_Size = 1;
            },
            10 },
        TrimCase { "empty_line_stops", [](CTextProperties& t) { Add(t, { Paragraph({ Line({}) }) }); }, 100 },
        TrimCase { "widest_paragraph",
            [](CTextProperties& t) { Add(t, { Paragraph({ Line({ Span(L"long", 0, 60, 70) }) }) }); }, 82 }),
    [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(CTextPropertiesMeasureTest, TrimmingRightJustifiedTextShiftsItLeft)
{
    CTextProperties text;
    // The last span ends furthest right, so the trimmed width is 90 + 2 + 12 - 50 = 54. The
    // control loses 100 - 54 = 46 units, and both spans move left by that amount, from 50 to 4 and
    // from 90 to 44, which keeps their distance to the right edge.
    Add(text, { Paragraph({ Line({ Span(L"word", 50, 30, 40), Span(L"s", 90, 30, 2) }) }, JUSTIFY_RIGHT) });
    text.m_ControlWidth = 100;
    EXPECT_TRUE(text.IsRightJustified());
    // Right alignment on a single line does not prevent trimming, unlike centring, since a shift
    // can make up for the lost width.
    EXPECT_FALSE(text.WidthIsImportant());
    text.TrimControlWidth();
    EXPECT_EQ(54.0f, text.GetControlWidth());
    EXPECT_EQ(4.0f, SpanAt(text, 0, 0, 0).m_X);
    EXPECT_EQ(44.0f, SpanAt(text, 0, 0, 1).m_X);
}

TEST(CTextPropertiesMeasureTest, ControlHeight)
{
    CTextProperties text;
    // A leftover height, to show that text without paragraphs resets it to 0 rather than keeping
    // it.
    text.m_ControlHeight = 99;
    text.CalculateControlHeight();
    EXPECT_EQ(0.0f, text.GetControlHeight());

    // The last line's lowest baseline plus half its size.
    Add(text,
        { Paragraph({ Line({ Span(L"first", 0, 80, 10) }) }),
            Paragraph(
                { Line({ Span(L"a", 0, 12, 5) }), Line({ Span(L"b", 0, 30, 5), Span(L"c", 9, 26, 5) }) }) });
    // In the last line the baselines are 30 and 26, so the height is 30 + 12 / 2 = 36. The first
    // paragraph reaches down to 80 but is not considered.
    text.CalculateControlHeight();
    EXPECT_EQ(36.0f, text.GetControlHeight());
}

TEST(CTextPropertiesMeasureTest, VerticalControlHeightShrinksToTheTallestColumn)
{
    // Builds a vertical text of one column that starts at y 50 and is 50 long, in a control 100
    // high. Only the justification differs between the calls, so different results come from it
    // alone.
    auto column = [](LINEJUSTIFICATION justification) {
        std::unique_ptr<CTextProperties> text(new CTextProperties);
        text->m_Vertical = true;
        CTSpan* span = Span(L"tate", 20, 50, 0);
        span->m_VerticalLength = 50;
        Add(*text, { Paragraph({ Line({ span }) }, justification) });
        text->m_ControlHeight = 100;
        return text;
    };
    // From the top of the column to its end plus one size: 50 + 12.
    std::unique_ptr<CTextProperties> left = column(JUSTIFY_LEFT);
    // The end of the column plus one size, less its top, is 50 + 50 + 12 - 50 = 62. The span keeps
    // its y because a left-justified column hangs from the top.
    left->CalculateControlHeight();
    EXPECT_EQ(62.0f, left->GetControlHeight());
    EXPECT_EQ(50.0f, SpanAt(*left, 0, 0, 0).m_Y);

    // Right-justified columns hang from the bottom, which moves up.
    std::unique_ptr<CTextProperties> right = column(JUSTIFY_RIGHT);
    right->CalculateControlHeight();
    EXPECT_EQ(62.0f, right->GetControlHeight());
    // The control became 100 - 62 = 38 shorter, so the span moves up from 50 to 12.
    EXPECT_EQ(12.0f, SpanAt(*right, 0, 0, 0).m_Y);

    std::unique_ptr<CTextProperties> centred = column(JUSTIFY_CENTER);
    centred->CalculateControlHeight();
    // Centred columns are not shrunk, just as centred horizontal text is not narrowed.
    EXPECT_EQ(100.0f, centred->GetControlHeight());
}

TEST(CTextPropertiesMeasureTest, LineMeasures)
{
    // A line without spans answers with fixed values instead of failing. The argument of the
    // height and trim width calls selects vertical text, where the empty height is -10000 so that
    // a real column wins when the tallest is sought.
    const std::unique_ptr<CSpanLines> empty(Line({}));
    EXPECT_EQ(0.0f, empty->GetControlHeight(false));
    EXPECT_EQ(-10000.0f, empty->GetControlHeight(true));
    EXPECT_EQ(-1.0f, empty->GetTrimWidth(false));
    EXPECT_EQ(-1.0f, empty->GetTrimWidth(true));
    EXPECT_EQ(0.0f, empty->GetLeft());

    CTSpan* low = Span(L"a", 30, 40, 10, Arial(20));
    low->m_VerticalLength = 15;
    const std::unique_ptr<CSpanLines> line(Line({ Span(L"b", 10, 20, 5), low }));
    // Lowest baseline plus half the size of that span: 40 + 20 / 2 = 50, against 20 + 12 / 2 = 26
    // for the other one.
    EXPECT_EQ(50.0f, line->GetControlHeight(false));
    // For vertical text the furthest end plus one size is measured from the topmost span, which
    // starts at y 20, giving 55.
    EXPECT_EQ(40 + 15 + 20 - 20.0f, line->GetControlHeight(true));
    // The right end of the second span plus its size, less the left edge of the line at 10, gives
    // 50.
    EXPECT_EQ(30 + 10 + 20 - 10.0f, line->GetTrimWidth(false));
    // A vertical line is as wide as its largest font, here 20 rather than 12.
    EXPECT_EQ(20.0f, line->GetTrimWidth(true));
    EXPECT_EQ(10.0f, line->GetLeft());
    EXPECT_FALSE(line->HasOutOfOrderSpans());
    // Exchanges only the pointers, so the line still owns both spans. The x values now run 30, 10,
    // which is what the order check detects.
    std::swap(line->m_Spans[0], line->m_Spans[1]);
    EXPECT_TRUE(line->HasOutOfOrderSpans());
}

TEST(CTextPropertiesMeasureTest, ShiftsMoveOnlySpansThatStayInside)
{
    const std::unique_ptr<CSpanLines> line(Line({ Span(L"a", 10, 10, 5), Span(L"b", 30, 40, 5) }));
    // A stored box lets the test see which of the two shifts discards it.
    line->m_Spans[1]->m_HitBox = RectF(1, 2, 3, 4);
    // The first span would land on 10 - 10 = 0 and stays put, so reaching exactly 0 already counts
    // as leaving. The second goes from 30 to 20 and keeps its hit box.
    line->ShiftLeft(10);
    EXPECT_EQ(10.0f, line->m_Spans[0]->m_X);
    EXPECT_EQ(20.0f, line->m_Spans[1]->m_X);
    EXPECT_TRUE(line->m_Spans[1]->HasHitBox());
    // The first span would go to 10 - 15 = -5 and stays at 10. The second moves from 40 to 25, and
    // this shift clears its hit box.
    line->ShiftTop(15);
    EXPECT_EQ(10.0f, line->m_Spans[0]->m_Y);
    EXPECT_EQ(25.0f, line->m_Spans[1]->m_Y);
    EXPECT_FALSE(line->m_Spans[1]->HasHitBox());
}

TEST(CTextPropertiesMeasureTest, WidthMattersForSeveralLinesOrOtherAlignment)
{
    CParagraph paragraph;
    // The argument alone can make the width matter, whatever the paragraph holds.
    EXPECT_FALSE(paragraph.WidthIsImportant(false));
    EXPECT_TRUE(paragraph.WidthIsImportant(true));
    EXPECT_EQ(-1.0f, paragraph.GetTrimWidth(false, false));
    paragraph.m_Lines.Add(Line({ Span(L"a", 10, 10, 5) }));
    // The first argument marks the width as important and the second selects vertical measuring.
    // Here 10 + 5 + 12 - 10 = 17, while the vertical call below gives the font size of 12. A
    // result of -1 means that there is no width to trim to.
    EXPECT_EQ(17.0f, paragraph.GetTrimWidth(false, false));
    EXPECT_EQ(12.0f, paragraph.GetTrimWidth(false, true));
    EXPECT_EQ(-1.0f, paragraph.GetTrimWidth(true, false));
    // A second line makes the width matter, as it may decide where text wraps, so the trim width
    // falls back to -1.
    paragraph.m_Lines.Add(Line({ Span(L"b", 10, 30, 5) }));
    EXPECT_TRUE(paragraph.WidthIsImportant(false));
    EXPECT_EQ(-1.0f, paragraph.GetTrimWidth(false, false));

    CTextProperties none;
    // With no paragraphs there is none that contradicts right alignment, so the answer is true.
    // Callers cannot take it as proof that text exists.
    EXPECT_TRUE(none.IsRightJustified());
    EXPECT_FALSE(none.WidthIsImportant());
    // A width this close to zero is ignored: the force flag stays off and the width remains 800.
    none.SetControlWidthForNewEditObject(0.00005f);
    EXPECT_FALSE(none.m_ForceWidth);
    EXPECT_EQ(800.0f, none.GetControlWidth());
    // Negative widths pass the same check and are stored with their sign.
    none.SetControlWidthForNewEditObject(-300);
    EXPECT_TRUE(none.m_ForceWidth);
    EXPECT_EQ(-300.0f, none.GetControlWidth());
}

TEST(CTextPropertiesMeasureTest, AlignmentAndLineCount)
{
    CTextProperties text;
    Add(text, { Paragraph({ Line({}), Line({}) }, JUSTIFY_CENTER), Paragraph({ Line({}) }, JUSTIFY_FULL) });
    EXPECT_EQ(3, text.GetTotalLineCount());
    // False turns both paragraphs to the right and true turns them to the left, whatever alignment
    // they had before.
    text.SetAlignment(false);
    EXPECT_TRUE(text.IsRightJustified());
    text.SetAlignment(true);
    EXPECT_EQ(JUSTIFY_LEFT, text.m_Paragraphs[1]->m_Justification);
    // The call works through a const reference and still changes the paragraphs, so a const
    // CTextProperties does not protect its tree.
    static_cast<const CTextProperties&>(text).SetJustification(JUSTIFY_CENTER);
    EXPECT_EQ(JUSTIFY_CENTER, text.m_Paragraphs[0]->m_Justification);
}

TEST(CTextPropertiesMeasureTest, PlainTextJoinsParagraphsByLineFeeds)
{
    CTextProperties text;
    EXPECT_EQ(CAtlString(), text.GetPlainText());
    Add(text,
        { Paragraph({ Line({ Span(L"o", 0, 10, 5), Span(L"ne", 5, 10, 5) }) }),
            Paragraph({ Line({ Span(L"\u00B7", 0, 30, 5), Span(L"tw", 5, 30, 5) }),
                          Line({ Span(L"o", 0, 50, 5) }) },
                JUSTIFY_LEFT, true) });
    // Spans and lines are joined with nothing between them, so "tw" and "o" from two lines become
    // "two". Only a new paragraph adds a line feed, and the bullet character remains in the text.
    EXPECT_EQ(CAtlString(L"one\n\u00B7two"), text.GetPlainText());
}

TEST(CTextPropertiesMeasureTest, FontsOfLinesParagraphsAndText)
{
    CFontInfo bold = Arial(12);
    bold.m_Bold = true;
    // Bullets do not count; a line of bullets only has no valid font.
    const std::unique_ptr<CSpanLines> line(
        Line({ Span(L"\u00B7", 0, 10, 5, CFontInfo(L"Symbol", 0, 20, false, false, false, 0xFF)),
            Span(L"a", 5, 10, 5), Span(L"b", 10, 10, 5, bold) }));
    const CFontInfo lineFont = line->GetFontInfo();
    // The mask names the properties that the counted spans share. The two Arial spans differ in
    // bold alone, so just that bit is missing. Had the Symbol bullet counted, face, size and
    // colour would be missing too.
    EXPECT_EQ(FIM_ALL & ~FIM_BOLD, lineFont.m_Mask);
    EXPECT_EQ(CAtlString(L"Arial"), lineFont.m_Face);
    EXPECT_EQ(12.0f, lineFont.m_Size);
    // The temporary pointer lives until the end of the full expression, so the line is freed only
    // after its font has been read.
    EXPECT_EQ(0u, std::unique_ptr<CSpanLines>(Line({}))->GetFontInfo().m_Mask);
    const std::unique_ptr<CSpanLines> bullets(Line({ Span(L"\u00B7", 0, 10, 5) }));
    EXPECT_TRUE(bullets->GetFontInfo() == CFontInfo());

    // A paragraph combines its lines; an empty line clears what differs
    // from an empty description.
    const std::unique_ptr<CParagraph> paragraph(Paragraph({ Line({ Span(L"a", 0, 10, 5, Arial(12, 0xFF)) }),
        Line({ Span(L"b", 0, 30, 5, Arial(14, 0xFF)) }) }));
    // The lines have 12 and 14 points, so the size bit goes, while the shared colour 0xFF stays
    // valid.
    EXPECT_EQ(FIM_ALL & ~FIM_SIZE, paragraph->GetFontInfo().m_Mask);
    // Merging with the empty line drops face, size and colour, which differ from an empty
    // description. Bold, italic and the other flags are off on both sides and so remain valid.
    paragraph->m_Lines.Add(Line({}));
    EXPECT_EQ(FIM_BOLD | FIM_ITALIC | FIM_UNDERLINE | FIM_STRIKEOUT | FIM_SUBSCRIPT | FIM_SUPERSCRIPT,
        paragraph->GetFontInfo().m_Mask);

    CTextProperties text;
    // A recognisable font to show that generating from a text without paragraphs leaves the cache
    // as it was.
    text.m_CachedFont = Arial(30);
    text.GenerateCachedFontInfo();
    EXPECT_TRUE(text.m_CachedFont == Arial(30));
    Add(text,
        { Paragraph({ Line({ Span(L"a", 0, 10, 5, Arial(12)) }) }),
            Paragraph({ Line({ Span(L"b", 0, 30, 5, Arial(12, 0xFF)) }) }) });
    text.GenerateCachedFontInfo();
    // The two paragraphs differ only in colour, so that bit is cleared and the common size of 12
    // stays usable.
    EXPECT_EQ(FIM_ALL & ~FIM_COLOR, text.m_CachedFont.m_Mask);
    EXPECT_EQ(12.0f, text.m_CachedFont.m_Size);
}

TEST(CTextPropertiesMeasureTest, ResetBasicFontInfoKeepsDecorationAndScript)
{
    CFontInfo font = Arial(12);
    font.m_Underline = true;
    font.m_Superscript = true;
    font.m_ScriptSize = 8;
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"a", 0, 10, 5, font) }) }) });
    // A null font is accepted and changes nothing.
    text.ResetBasicFontInfo(nullptr);
    EXPECT_TRUE(SpanAt(text, 0, 0, 0).m_Font == font);

    CFontInfo other(L"Verdana", 2, 20, true, true, false, 0xFF00);
    // The mask names the size alone, yet face, charset, weight, slant and colour are taken over as
    // well. It is copied like another value and does not select what gets copied.
    other.m_Mask = FIM_SIZE;
    text.ResetBasicFontInfo(&other);
    const CFontInfo& reset = SpanAt(text, 0, 0, 0).m_Font;
    EXPECT_EQ(CAtlString(L"Verdana"), reset.m_Face);
    EXPECT_EQ(2, reset.m_Charset);
    EXPECT_EQ(20.0f, reset.m_Size);
    EXPECT_TRUE(reset.m_Bold && reset.m_Italic);
    EXPECT_EQ(0xFF00u, reset.m_Color);
    EXPECT_EQ(FIM_SIZE, reset.m_Mask);
    // The new font has neither underline nor superscript, so these two can only come from the old
    // one. Code that wants to clear them needs another way than this call.
    EXPECT_TRUE(reset.m_Underline && reset.m_Superscript);
    EXPECT_EQ(8.0f, reset.m_ScriptSize);
}

TEST(CTextPropertiesMeasureTest, SpansCombineWithoutMixingTabsAndText)
{
    const std::unique_ptr<CTSpan> word(Span(L"word", 0, 0, 0));
    const std::unique_ptr<CTSpan> tabs(Span(L"\t\t", 0, 0, 0));
    const std::unique_ptr<CTSpan> tab(Span(L"\t", 0, 0, 0));
    const std::unique_ptr<CTSpan> more(Span(L"more", 0, 0, 0));
    const std::unique_ptr<CTSpan> bold(Span(L"more", 0, 0, 0));
    bold->m_Font.m_Bold = true;
    EXPECT_TRUE(word->CanCombineSpans(more.get()));
    EXPECT_FALSE(word->CanCombineSpans(tab.get()));
    EXPECT_FALSE(word->CanCombineSpans(bold.get()));
    // The check is not symmetric. A run of tabs can take one more single tab, but a second run of
    // two is refused.
    EXPECT_TRUE(tabs->CanCombineSpans(tab.get()));
    EXPECT_FALSE(tabs->CanCombineSpans(tabs.get()));
    EXPECT_FALSE(tabs->CanCombineSpans(word.get()));
    EXPECT_FALSE(word->CanCombineSpans(nullptr));
    // A span without text has no character that is not a tab, so it passes as all tabs.
    EXPECT_TRUE(CTSpan().IsAllTabs());
    EXPECT_FALSE(word->IsBulletChar());
    EXPECT_EQ(0, word->CalculateFontStyle());
    CTSpan styled;
    styled.m_Font = CFontInfo(L"Arial", 0, 12, true, true, true, 0);
    styled.m_Font.m_Strikeout = true;
    // Bold 1, italic 2 and underline 4 add up to 7. Strikeout is set too but does not reach the
    // style value, where it would add 8.
    EXPECT_EQ(7, styled.CalculateFontStyle());
}

// A span of "word" at x 100, baseline 50, width 40, 12-point Arial.
struct HitCase {
    const char* name;
    // Given in scaled units; the hit test divides it by the scale before comparing it with the
    // span.
    PointF point;
    float scale;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* out)
{
    *out << c.name;
}

// Each case builds its own text, so cached metrics from one case cannot influence another.
class SpanHitTest : public testing::TestWithParam<HitCase> { };

TEST_P(SpanHitTest, HitsTheBoxWithFiveUnitsOfSlack)
{
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"word", 100, 50, 40) }) }) });
    EXPECT_EQ(GetParam().hit, text.IsHit(GetParam().point, GetParam().scale));
}

// With the slack, the box runs from x 95 to 145. The right limit is exclusive, so 144 hits and 145
// misses. At scale 2 the point (240, 90) becomes (120, 45) and hits, whereas (120, 45) becomes
// (60, 22.5) and lies left of the box.
INSTANTIATE_TEST_SUITE_P(Points, SpanHitTest,
    testing::Values(HitCase { "inside", PointF(120, 45), 1, true },
        HitCase { "four_left", PointF(96, 45), 1, true }, HitCase { "six_left", PointF(94, 45), 1, false },
        HitCase { "four_right", PointF(144, 45), 1, true },
        HitCase { "five_right", PointF(145, 45), 1, false },
        HitCase { "below_baseline", PointF(120, 60), 1, false },
        HitCase { "scaled", PointF(240, 90), 2, true },
        HitCase { "unscaled_point", PointF(120, 45), 2, false }),
    [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST(CTextPropertiesMeasureTest, HitBoxComesFromTheFontMetrics)
{
    CTSpan span;
    span.m_Text = L"word";
    span.m_Font = Arial(12);
    span.m_X = 100;
    span.m_Y = 50;
    span.m_Width = 40;
    EXPECT_FALSE(span.m_MetricsValid);
    // The first horizontal hit test measures the font and fills m_Ascent and m_Descent. It has to
    // run before the checks below, which compute their points from these fields.
    EXPECT_TRUE(span.IsHit(PointF(120, 50), 1, false));
    ASSERT_TRUE(span.m_MetricsValid);
    const QFontMetricsF metrics(QFont(QString("Arial"), 12));
    EXPECT_FLOAT_EQ(float(metrics.ascent()), span.m_Ascent);
    // The descent is stored as a negative number, opposite in sign to what Qt reports.
    EXPECT_FLOAT_EQ(-float(metrics.descent()), span.m_Descent);
    // The box runs from the ascent down to the ascent less the descent.
    const float bottom = 50 - span.m_Ascent + span.m_Ascent + span.m_Descent;
    // Points at 4.9 and 5.1 units beyond an edge bracket the slack of 5 without depending on how
    // the exact limit is rounded.
    EXPECT_TRUE(span.IsHit(PointF(120, bottom + 4.9f), 1, false));
    EXPECT_FALSE(span.IsHit(PointF(120, bottom + 5.1f), 1, false));
    EXPECT_TRUE(span.IsHit(PointF(120, 50 - span.m_Ascent - 4.9f), 1, false));
    EXPECT_FALSE(span.IsHit(PointF(120, 50 - span.m_Ascent - 5.1f), 1, false));

    // The cache stays, even when the font changes.
    span.m_Font.m_Size = 72;
    // The point itself is of no interest. The call gives the span a chance to measure again at 72
    // points, and the ascent below is still that of 12.
    span.IsHit(PointF(0, 0), 1, false);
    EXPECT_FLOAT_EQ(float(metrics.ascent()), span.m_Ascent);

    // Superscript text reaching above the line raises the top.
    CTSpan raised;
    raised.m_Text = L"2";
    raised.m_Font = Arial(12);
    raised.m_Font.m_Superscript = true;
    raised.m_Font.m_ScriptSize = 20;
    raised.m_Font.m_ScriptShift = -4;
    raised.m_X = 100;
    raised.m_Y = 50;
    raised.m_Width = 10;
    // Called only to fill m_Ascent, which the expected top is computed from.
    raised.IsHit(PointF(0, 0), 1, false);
    // The script size of 20 plus the upward shift of 4 exceeds the base size of 12 by 12 units,
    // and the top rises by that much.
    const float top = 50 - raised.m_Ascent - (20 + 4 - 12);
    EXPECT_TRUE(raised.IsHit(PointF(105, top - 4.9f), 1, false));
    EXPECT_FALSE(raised.IsHit(PointF(105, top - 5.1f), 1, false));
}

TEST(CTextPropertiesMeasureTest, BlankSpansAreNeverHit)
{
    for (const wchar_t* blank : { L"", L"   ", L"\t\n" }) {
        CTSpan span;
        span.m_Text = blank;
        span.m_Font = Arial(12);
        // Width and length are set so that both points would lie inside the box of a visible span.
        // The miss is then due to the blank text and not to an empty box.
        span.m_Width = 40;
        span.m_VerticalLength = 40;
        EXPECT_FALSE(span.IsHit(PointF(10, 0), 1, false));
        EXPECT_FALSE(span.IsHit(PointF(5, 10), 1, true));
    }
}

TEST(CTextPropertiesMeasureTest, VerticalHitBoxIsTheColumn)
{
    CTSpan span;
    span.m_Text = L"tate";
    span.m_Font = Arial(12);
    span.m_X = 100;
    span.m_Y = 50;
    span.m_VerticalLength = 60;
    // The column is one font size wide and as long as m_VerticalLength: x 100 to 112 and y 50 to
    // 110. With the slack of 5 it covers 95 to 117 and 45 to 115, and the far limits 117 and 115
    // already miss.
    EXPECT_TRUE(span.IsHit(PointF(96, 46), 1, true));
    EXPECT_TRUE(span.IsHit(PointF(116, 114), 1, true));
    EXPECT_FALSE(span.IsHit(PointF(117, 80), 1, true));
    EXPECT_FALSE(span.IsHit(PointF(105, 115), 1, true));
    // Vertical hits need only the font size and the length, so the font is not measured.
    EXPECT_FALSE(span.m_MetricsValid);
}

TEST(CTextPropertiesMeasureTest, HitTestAgainstSpansUsesTheStoredBoxes)
{
    CTextProperties text;
    // The result 1 stands for a miss. The result 2 covers both a hit and a span or line whose
    // position is unknown, so it must not be read as a certain hit.
    EXPECT_EQ(1, text.HitTestAgainstSpans(PointF(0, 0)));
    ASSERT_EQ(S_OK, Load(text, OneLineXml("<tspan x=\"10\" y=\"20\" textLength=\"30\">a</tspan>")));
    // The freshly loaded span has no stored box yet, so even a far point gives 2.
    EXPECT_EQ(2, text.HitTestAgainstSpans(PointF(500, 500)));

    Add(text, { Paragraph({ Line({}) }) });
    CTSpan& span = SpanAt(text, 0, 0, 0);
    // The rectangle is x, y, width and height, so it covers x 10 to 40 and y 10 to 22. The near
    // edges belong to it and the far ones do not.
    span.m_HitBox = RectF(10, 10, 30, 12);
    EXPECT_EQ(2, text.HitTestAgainstSpans(PointF(10, 10)));
    EXPECT_EQ(2, text.HitTestAgainstSpans(PointF(39.9f, 21.9f)));
    // Outside every usable box: 1 from the first paragraph, 2 from the
    // empty line of the second ("cannot tell").
    EXPECT_EQ(2, text.HitTestAgainstSpans(PointF(40, 15)));
    EXPECT_EQ(1, text.m_Paragraphs[0]->HitTestAgainstSpans(PointF(40, 15)));
    // A box of zero width counts as not stored, which turns the earlier miss of this paragraph
    // into "cannot tell".
    span.m_HitBox = RectF(10, 10, 0, 12);
    EXPECT_EQ(2, text.m_Paragraphs[0]->HitTestAgainstSpans(PointF(40, 15)));
}

TEST(CTextPropertiesMeasureTest, ClonesAreDeepAndOwnTheirTree)
{
    std::unique_ptr<CTextProperties> text(new CTextProperties);
    ASSERT_EQ(S_OK,
        Load(*text,
            OneLineXml("<tspan x=\"10\" y=\"20\" textLength=\"30\" font-size=\"16\">a</tspan>"
                       "<tspan textLength=\"5\">b</tspan>")));
    text->m_KeepObjectSize = true;
    text->m_ForceWidth = true;
    SpanAt(*text, 0, 0, 0).m_SourcePosition = 7;
    SpanAt(*text, 0, 0, 0).m_HitBox = RectF(1, 2, 3, 4);
    // Fills the metrics of the original, since otherwise the check that the copy starts without
    // them would pass for no reason.
    text->IsHit(PointF(20, 15), 1);
    ASSERT_TRUE(SpanAt(*text, 0, 0, 0).m_MetricsValid);
    const std::string saved = Save(*text);

    std::unique_ptr<CTextProperties> copy(text->Clone());
    // Comparing the saved forms covers what is written to the document. The checks after it look
    // at fields and pointers directly.
    EXPECT_EQ(saved, Save(*copy));
    EXPECT_TRUE(copy->m_KeepObjectSize);
    EXPECT_TRUE(copy->m_ForceWidth);
    EXPECT_TRUE(copy->m_CachedFont == text->m_CachedFont);
    // The pointers must differ at each level, from paragraph to line to span, because both trees
    // free their own nodes. A shared node would be freed twice.
    EXPECT_NE(text->m_Paragraphs[0], copy->m_Paragraphs[0]);
    EXPECT_NE(text->m_Paragraphs[0]->m_Lines[0], copy->m_Paragraphs[0]->m_Lines[0]);
    CTSpan& copied = SpanAt(*copy, 0, 0, 0);
    EXPECT_NE(&SpanAt(*text, 0, 0, 0), &copied);
    EXPECT_EQ(7, copied.m_SourcePosition);
    EXPECT_EQ(RectF(1, 2, 3, 4), copied.m_HitBox);
    // The copy does not take over the measured metrics and measures again at its own first hit
    // test.
    EXPECT_FALSE(copied.m_MetricsValid);

    // Changes a span and a paragraph of the copy to prove that the original does not see them.
    copied.m_Text = L"changed";
    copy->m_Paragraphs[0]->m_Justification = JUSTIFY_RIGHT;
    EXPECT_EQ(CAtlString(L"ab"), text->GetPlainText());
    EXPECT_EQ(JUSTIFY_LEFT, text->m_Paragraphs[0]->m_Justification);
    // The original goes first; the copy stands on its own.
    text.reset();
    EXPECT_EQ(CAtlString(L"changedb"), copy->GetPlainText());
}

} // namespace
