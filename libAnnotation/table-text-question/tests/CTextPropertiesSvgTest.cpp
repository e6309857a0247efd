// The saved form of rich text: "tspan" elements inside the owner's "text"
// element, written and read back.

#include "CFontSizeList.h"
#include "CommaLocale.h"
#include "RichTextBuilder.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

using namespace ttqtest;

namespace {

// One paragraph, one line, two 12-point Arial spans: the second continues
// the line, so it carries no position of its own.
const char* const kTwoSpans
    = "<text editwidth=\"200.00\" editheight=\"40.00\" forcewidth=\"0\" textdirection=\"0\">"
      "<tspan justification=\"left\" bullet=\"0\"><tspan>"
      "<tspan x=\"10.00\" y=\"20.00\" textLength=\"30.50\" font-family=\"Arial\" "
      "font-size=\"16.00\" fill=\"#000000\">Hello </tspan>"
      "<tspan textLength=\"8.00\" font-family=\"Arial\" font-size=\"16.00\" "
      "font-weight=\"bold\" fill=\"#ff0000\">world</tspan>"
      "</tspan></tspan></text>";

// Builds in memory the model that kTwoSpans spells out, so that the writer can be checked against
// the literal and the reader against the model's values. The two must be changed together.
void BuildTwoSpans(CTextProperties& text)
{
    // The low byte of a colour is red: 0x000000FF is saved as "#ff0000". The 12 points given here
    // are saved as 16.00 pixels, 12 * 4 / 3.
    CFontInfo bold = Arial(12, 0x000000FF);
    bold.m_Bold = true;
    // The second span starts at 40.5, exactly where the first ends (10 + 30.5) and on the same
    // baseline. That is what lets the writer leave out its "x" and "y"; another start could bring
    // them back and break the match with kTwoSpans.
    Add(text,
        { Paragraph({ Line({ Span(L"Hello ", 10, 20, 30.5f), Span(L"world", 40.5f, 20, 8, bold) }) }) });
    text.m_ControlWidth = 200;
    text.m_ControlHeight = 40;
}

TEST(CTextPropertiesSvgTest, TwoSpansAsWrittenAndReadBack)
{
    CTextProperties built;
    BuildTwoSpans(built);
    // The whole string is compared, so attribute order, the two decimals and the absence of white
    // space between elements are all part of what is fixed here.
    EXPECT_EQ(kTwoSpans, Save(built));

    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, kTwoSpans));
    EXPECT_EQ(kTwoSpans, Save(loaded));
    // These two checks are ASSERTs because the lines below index into the arrays; a failure has to
    // end the test before an element that is not there is used.
    ASSERT_EQ(1u, loaded.m_Paragraphs.GetCount());
    ASSERT_EQ(2u, loaded.m_Paragraphs[0]->m_Lines[0]->m_Spans.GetCount());
    const CTSpan& second = SpanAt(loaded, 0, 0, 1);
    // The literal gives this span no "x", so the value is worked out on reading: 10 + 30.5 from
    // the span before it. The baseline of 20 is taken over in the same way.
    EXPECT_EQ(40.5f, second.m_X);
    EXPECT_EQ(20.0f, second.m_Y);
    // Sizes are pixels in the saved form and points in memory: 16.00 * 3 / 4 = 12.
    EXPECT_EQ(12.0f, second.m_Font.m_Size);
    EXPECT_TRUE(second.m_Font.m_Bold);
    EXPECT_EQ(0x000000FFu, second.m_Font.m_Color);
    // A single span knows all its font attributes, so its mask is full. The text's cached font,
    // checked at the end, drops the bits in which its spans disagree.
    EXPECT_EQ(FIM_ALL, second.m_Font.m_Mask);
    EXPECT_EQ(CAtlString(L"world"), second.m_Text);
    EXPECT_FALSE(second.HasHitBox());
    EXPECT_EQ(200.0f, loaded.GetControlWidth());
    EXPECT_EQ(40.0f, loaded.GetControlHeight());
    // The two spans differ in weight and colour only.
    EXPECT_EQ(FIM_ALL & ~(FIM_BOLD | FIM_COLOR), loaded.m_CachedFont.m_Mask);
}

// Repeats the round trip under a locale that writes 30,50 for 30.50. Formatting or parsing that
// followed the locale would put commas into the file or stop reading a number at its point.
TEST(CTextPropertiesSvgTest, NumbersIgnoreADecimalCommaLocale)
{
    CommaLocale comma;
    // Not every machine has such a locale installed; without one the checks would pass and prove
    // nothing, so the test is reported as skipped.
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    CTextProperties built;
    BuildTwoSpans(built);
    EXPECT_EQ(kTwoSpans, Save(built));
    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, kTwoSpans));
    // Parsing that stopped at the point would give 30 here, and the second span would then start
    // at 40 in place of 40.5.
    EXPECT_EQ(30.5f, SpanAt(loaded, 0, 0, 0).m_Width);
    EXPECT_EQ(kTwoSpans, Save(loaded));
}

TEST(CTextPropertiesSvgTest, SpansWithoutPositionFollowTheSpanBefore)
{
    // Four spans for four cases: a position given, none given, both coordinates written as 0, and
    // only "x" written as 0. The same string is read as horizontal and as vertical text below.
    const std::string spans = "<tspan x=\"10\" y=\"20\" textLength=\"30\">a</tspan>"
                              "<tspan textLength=\"5\">b</tspan>"
                              "<tspan x=\"0.00\" y=\"0.00\" textLength=\"7\">c</tspan>"
                              "<tspan x=\"0.00\" y=\"44\">d</tspan>";
    CTextProperties horizontal;
    ASSERT_EQ(S_OK, Load(horizontal, OneLineXml(spans)));
    // Span b has no position and starts where a ends: 10 + 30 = 40, on a's baseline.
    EXPECT_EQ(40.0f, SpanAt(horizontal, 0, 0, 1).m_X);
    EXPECT_EQ(20.0f, SpanAt(horizontal, 0, 0, 1).m_Y);
    // Span c says 0.00 for both, which counts as no position, so it follows b: 40 + 5 = 45.
    EXPECT_EQ(45.0f, SpanAt(horizontal, 0, 0, 2).m_X);
    EXPECT_EQ(20.0f, SpanAt(horizontal, 0, 0, 2).m_Y);
    // Only both coordinates 0 mean "not given".
    EXPECT_EQ(0.0f, SpanAt(horizontal, 0, 0, 3).m_X);
    // Span d keeps its "x" of 0 because its "y" is 44; it is not moved to the end of c.
    EXPECT_EQ(44.0f, SpanAt(horizontal, 0, 0, 3).m_Y);

    // Vertical text runs down its column; "textLength" is the extent.
    CTextProperties vertical;
    // With "textdirection" 1 the same lengths advance y and leave x alone: b starts at 20 + 30 =
    // 50 and c at 50 + 5 = 55, both in the column at x 10.
    ASSERT_EQ(
        S_OK, Load(vertical, OneLineXml(spans, "editwidth=\"300\" editheight=\"50\" textdirection=\"1\"")));
    EXPECT_TRUE(vertical.m_Vertical);
    // The length goes into a field of its own for vertical text, and the width stays 0; code that
    // needs a span's extent has to look at the direction first.
    EXPECT_EQ(30.0f, SpanAt(vertical, 0, 0, 0).m_VerticalLength);
    EXPECT_EQ(0.0f, SpanAt(vertical, 0, 0, 0).m_Width);
    EXPECT_EQ(10.0f, SpanAt(vertical, 0, 0, 1).m_X);
    EXPECT_EQ(50.0f, SpanAt(vertical, 0, 0, 1).m_Y);
    EXPECT_EQ(10.0f, SpanAt(vertical, 0, 0, 2).m_X);
    EXPECT_EQ(55.0f, SpanAt(vertical, 0, 0, 2).m_Y);
}

// Which spans of a line carry "x" and "y".
struct PositionCase {
    const char* name;
    // The first span is placed at x 50 with a width of 10, so a span that simply continues it
    // starts at 60.
    const wchar_t* firstText;
    float secondX;
    // False where a reader would arrive at the same place by adding up widths, so that the writer
    // may leave the position out.
    bool secondHasPosition;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// PositionCase. Without it a failing case is shown as raw bytes.
void PrintTo(const PositionCase& c, std::ostream* out)
{
    *out << c.name;
}

class SpanPositionTest : public testing::TestWithParam<PositionCase> { };

// Counts the positions in the saved text, then reads it back to show that leaving one out loses
// nothing.
TEST_P(SpanPositionTest, WritesXAndYWhereAReaderCouldNotPlaceTheSpan)
{
    const PositionCase& c = GetParam();
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(c.firstText, 50, 20, 10), Span(L"next", c.secondX, 20, 10) }) }) });
    const std::string saved = Save(text);
    size_t positions = 0;
    // The leading blank makes the search match a whole attribute name. The first span carries a
    // position in each case, so the count is 1 when the second goes without and 2 when it has its
    // own.
    for (size_t at = saved.find(" x=\""); at != std::string::npos; at = saved.find(" x=\"", at + 1))
        ++positions;
    EXPECT_EQ(c.secondHasPosition ? 2u : 1u, positions) << saved;

    // However written, the span comes back where it was.
    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, saved));
    // A left-out position must come back as 50 + 10 = 60; a written one must come back as it was.
    EXPECT_EQ(c.secondHasPosition ? c.secondX : 60.0f, SpanAt(loaded, 0, 0, 1).m_X);
}

// A second span at 30 lies before the first one's end at 60, so adding widths cannot reach it.
// After a run of tabs or a bullet character the position is written as well. The lambda turns the
// case names into test names, so they must be unique and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lines, SpanPositionTest,
    testing::Values(PositionCase { "continuing", L"word", 60, false },
        PositionCase { "out_of_order", L"word", 30, true }, PositionCase { "after_tabs", L"\t\t", 90, true },
        PositionCase { "after_bullet", L"\u00B7", 90, true }),
    [](const testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

TEST(CTextPropertiesSvgTest, SuperscriptBothWays)
{
    CFontInfo font = Arial(12);
    font.m_Superscript = true;
    // While a span is raised, m_Size remains the full size and m_ScriptSize is the size it is
    // drawn at. Saved, the full size moves to "supersuboriginalfont" (12 points, 16.00) and
    // "font-size" holds the small one (8 points, 10.67).
    font.m_ScriptSize = 8;
    // The shift changes sign on its way to the file but is not converted to pixels: -4 in memory
    // is "4.00" in "baseline-shift".
    font.m_ScriptShift = -4;
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"2", 10, 20, 6, font) }) }) });
    const std::string saved = Save(text);
    EXPECT_NE(std::string::npos,
        saved.find("font-family=\"Arial\" supersuboriginalfont=\"16.00\" baseline-shift=\"4.00\" "
                   "font-size=\"10.67\" fill=\"#000000\">2<"))
        << saved;

    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, saved));
    const CTSpan& span = SpanAt(loaded, 0, 0, 0);
    EXPECT_TRUE(span.m_Font.m_Superscript);
    EXPECT_FALSE(span.m_Font.m_Subscript);
    EXPECT_EQ(12.0f, span.m_Font.m_Size);
    // 10.67 pixels are 8.0025 points, so an exact 8 shows that the reader settles on a standard
    // size.
    EXPECT_EQ(8.0f, span.m_Font.m_ScriptSize);
    EXPECT_EQ(-4.0f, span.m_Font.m_ScriptShift);

    // A negative shift is subscript.
    CTextProperties sub;
    // No "supersuboriginalfont" is given here, so the script size stays 0 although the span is
    // marked as subscript. The shift of -3 becomes 3 in memory.
    ASSERT_EQ(S_OK, Load(sub, OneLineXml("<tspan baseline-shift=\"-3\" font-size=\"16\">x</tspan>")));
    EXPECT_TRUE(SpanAt(sub, 0, 0, 0).m_Font.m_Subscript);
    EXPECT_EQ(3.0f, SpanAt(sub, 0, 0, 0).m_Font.m_ScriptShift);
    EXPECT_EQ(0.0f, SpanAt(sub, 0, 0, 0).m_Font.m_ScriptSize);
}

TEST(CTextPropertiesSvgTest, StyleFlagsSurviveButStrikeoutIsLost)
{
    CFontInfo font = Arial(14);
    font.m_Italic = true;
    font.m_Underline = true;
    font.m_Strikeout = true;
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"x", 10, 20, 6, font) }) }) });
    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, Save(text)));
    const CFontInfo& read = SpanAt(loaded, 0, 0, 0).m_Font;
    EXPECT_TRUE(read.m_Italic);
    EXPECT_TRUE(read.m_Underline);
    // Of the three flags set above only strikeout is missing after a save and a read; this line
    // pins that down as the present behaviour of the saved form.
    EXPECT_FALSE(read.m_Strikeout);

    // Style words are read without regard to case.
    CTextProperties upper;
    ASSERT_EQ(S_OK,
        Load(upper,
            OneLineXml("<tspan font-weight=\"BOLD\" font-style=\"Italic\" "
                       "text-decoration=\"UnderLine\">x</tspan>")));
    const CFontInfo& words = SpanAt(upper, 0, 0, 0).m_Font;
    EXPECT_TRUE(words.m_Bold && words.m_Italic && words.m_Underline);
}

struct FontSizeCase {
    // Pasted into the tag as it stands, quotes included, so that an empty string can stand for a
    // missing attribute.
    const char* attribute;
    float points;
};

void PrintTo(const FontSizeCase& c, std::ostream* out)
{
    *out << "<tspan " << c.attribute << "> -> " << c.points;
}

class FontSizeReadTest : public testing::TestWithParam<FontSizeCase> { };

// Compares floats exactly, which works because a size near a standard one is replaced by the
// standard value itself.
TEST_P(FontSizeReadTest, PixelsBecomeStandardPoints)
{
    CTextProperties text;
    ASSERT_EQ(S_OK, Load(text, OneLineXml(std::string("<tspan ") + GetParam().attribute + ">x</tspan>")));
    EXPECT_EQ(GetParam().points, SpanAt(text, 0, 0, 0).m_Font.m_Size) << GetParam().attribute;
}

// 21.33 pixels are 15.9975 points and become 16; 20 pixels are 15 points and become 14. A size
// that is missing, empty or not finite gives 8, and so does 1e39, which is beyond the range of a
// float. 6666.67 is kept as computed, 5000.0025.
INSTANTIATE_TEST_SUITE_P(Sizes, FontSizeReadTest,
    testing::Values(FontSizeCase { "font-size=\"16.00\"", 12 }, FontSizeCase { "font-size=\"21.33\"", 16 },
        FontSizeCase { "font-size=\"20.00\"", 14 }, FontSizeCase { "", 8 },
        FontSizeCase { "font-size=\"\"", 8 }, FontSizeCase { "font-size=\"nan\"", 8 },
        FontSizeCase { "font-size=\"-inf\"", 8 }, FontSizeCase { "font-size=\"1e39\"", 8 },
        FontSizeCase { "font-size=\"6666.67\"", 5000.0025f }));

// Loads one text without the attributes and one with infinities and NaNs in their place, and
// expects no difference between the two.
TEST(CTextPropertiesSvgTest, NumbersThatAreNotFiniteCountAsAbsent)
{
    CTextProperties absent;
    ASSERT_EQ(S_OK, Load(absent, OneLineXml("<tspan>a</tspan>", "editwidth=\"300\"")));
    CTextProperties notFinite;
    ASSERT_EQ(S_OK,
        Load(notFinite,
            OneLineXml("<tspan x=\"inf\" y=\"nan\" textLength=\"-inf\" supersuboriginalfont=\"nan\" "
                       "baseline-shift=\"inf\">a</tspan>",
                "editwidth=\"300\" editheight=\"nan\"")));
    // Comparing complete saved forms also catches a value that the field checks below do not look
    // at, such as the control height that was given as "nan".
    EXPECT_EQ(Save(absent), Save(notFinite));
    const CTSpan& span = SpanAt(notFinite, 0, 0, 0);
    EXPECT_EQ(0.0f, span.m_X);
    EXPECT_EQ(0.0f, span.m_Y);
    EXPECT_EQ(0.0f, span.m_Width);
    EXPECT_FALSE(span.m_Font.m_Superscript || span.m_Font.m_Subscript);
    EXPECT_EQ(0.0f, span.m_Font.m_ScriptSize);
    EXPECT_EQ(0.0f, span.m_Font.m_ScriptShift);
}

struct EditWidthCase {
    const char* attribute;
    // The code differs between a missing width and an empty one, so a caller can tell them apart;
    // see the cases below.
    HRESULT result;
};

void PrintTo(const EditWidthCase& c, std::ostream* out)
{
    *out << "<text " << c.attribute << ">";
}

class EditWidthTest : public testing::TestWithParam<EditWidthCase> { };

TEST_P(EditWidthTest, TextWithoutAUsableWidthFailsAndKeepsItsParagraphs)
{
    CTextProperties text;
    // A good text is loaded first so that the failing load has something it could destroy.
    ASSERT_EQ(S_OK, Load(text, kTwoSpans));
    EXPECT_EQ(GetParam().result,
        Load(text,
            std::string("<text ") + GetParam().attribute
                + " editheight=\"9\"><tspan><tspan><tspan>new</tspan></tspan></tspan></text>"));
    // The width and the words are still those of kTwoSpans: a refused load must leave neither
    // "new" nor an empty text behind.
    EXPECT_EQ(200.0f, text.GetControlWidth());
    EXPECT_EQ(CAtlString(L"Hello world"), text.GetPlainText());
}

// Only the empty attribute answers E_FAIL. "-1e40" would fit a double but is beyond the range of a
// float, so it is refused like the infinity.
INSTANTIATE_TEST_SUITE_P(Widths, EditWidthTest,
    testing::Values(EditWidthCase { "", E_INVALIDARG }, EditWidthCase { "editwidth=\"\"", E_FAIL },
        EditWidthCase { "editwidth=\"nan\"", E_INVALIDARG },
        EditWidthCase { "editwidth=\"inf\"", E_INVALIDARG },
        EditWidthCase { "editwidth=\"-1e40\"", E_INVALIDARG }));

TEST(CTextPropertiesSvgTest, TextWithoutSpansIsEmpty)
{
    CTextProperties text;
    ASSERT_EQ(S_OK, Load(text, kTwoSpans));
    // Unlike a load with a bad width, this one succeeds, so the old paragraphs go. Neither the
    // foreign element nor the bare words outside a "tspan" become content.
    ASSERT_EQ(S_OK, Load(text, "<text editwidth=\"120\" editheight=\"30\"><g/>words</text>"));
    EXPECT_TRUE(text.m_Paragraphs.IsEmpty());
    EXPECT_EQ(CAtlString(), text.GetPlainText());
    EXPECT_EQ(120.0f, text.GetControlWidth());
    EXPECT_EQ(30.0f, text.GetControlHeight());
    EXPECT_EQ(E_INVALIDARG, text.LoadFromSVG(nullptr));
}

TEST(CTextPropertiesSvgTest, UnknownJustificationReadsAsLeft)
{
    // Each "tspan" directly under "text" is a paragraph, even with no line in it, so five come
    // back. The names match in any case; "middle" and a missing attribute both fall back to left.
    const char* const xml = "<text editwidth=\"300\" editheight=\"50\">"
                            "<tspan justification=\"RIGHT\"/><tspan justification=\"Center\"/>"
                            "<tspan justification=\"full\"/><tspan justification=\"middle\"/><tspan/></text>";
    CTextProperties text;
    ASSERT_EQ(S_OK, Load(text, xml));
    ASSERT_EQ(5u, text.m_Paragraphs.GetCount());
    const LINEJUSTIFICATION expected[]
        = { JUSTIFY_RIGHT, JUSTIFY_CENTER, JUSTIFY_FULL, JUSTIFY_LEFT, JUSTIFY_LEFT };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], text.m_Paragraphs[i]->m_Justification) << i;

    // In memory a value without a name is saved as left.
    text.m_Paragraphs[0]->m_Justification = static_cast<LINEJUSTIFICATION>(9);
    // A find result of 0 means that the saved text begins with this string; it leaves the other
    // paragraphs out of the check.
    EXPECT_EQ(0u,
        Save(text).find("<text editwidth=\"300.00\" editheight=\"50.00\" forcewidth=\"0\" "
                        "textdirection=\"0\"><tspan justification=\"left\" bullet=\"0\"/>"));
}

TEST(CTextPropertiesSvgTest, TextWithoutAControlSizeIsMeasured)
{
    // Height 0: the width starts from 800 and is trimmed to the line, the
    // height is the last baseline plus half the size.
    CTextProperties text;
    ASSERT_EQ(S_OK,
        Load(text,
            OneLineXml("<tspan x=\"5\" y=\"30\" textLength=\"40\" font-size=\"16\">a</tspan>",
                "editwidth=\"300\" editheight=\"0\"")));
    // The 300 given as "editwidth" is not kept once the height of 0 asks for measuring. For the
    // height, 16 pixels are 12 points, and 30 + 12 / 2 = 36.
    EXPECT_EQ(52.0f, text.GetControlWidth());
    EXPECT_EQ(36.0f, text.GetControlHeight());
}

TEST(CTextPropertiesSvgTest, FlagsAndTextAreEscapedAndKept)
{
    CTextProperties text;
    // The font name and the text between them hold the five characters XML escapes, and the text
    // adds two characters outside ASCII.
    Add(text,
        { Paragraph({ Line({ Span(L"a<b & \"c\" \u00e9\u4e2d", 10, 20, 30,
                        CFontInfo(L"O'Neil & Co", 0, 12, false, false, false, 0)) }) },
            JUSTIFY_CENTER, true) });
    text.m_ForceWidth = true;
    text.m_Vertical = true;
    const std::string saved = Save(text);
    EXPECT_NE(std::string::npos, saved.find("forcewidth=\"1\" textdirection=\"1\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("font-family=\"O&apos;Neil &amp; Co\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find(">a&lt;b &amp; &quot;c&quot; \u00e9\u4e2d</tspan>")) << saved;

    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, saved));
    EXPECT_TRUE(loaded.m_ForceWidth);
    EXPECT_TRUE(loaded.m_Vertical);
    EXPECT_TRUE(loaded.m_Paragraphs[0]->m_Bullet);
    EXPECT_EQ(JUSTIFY_CENTER, loaded.m_Paragraphs[0]->m_Justification);
    EXPECT_EQ(CAtlString(L"O'Neil & Co"), SpanAt(loaded, 0, 0, 0).m_Font.m_Face);
    EXPECT_EQ(CAtlString(L"a<b & \"c\" \u00e9\u4e2d"), loaded.GetPlainText());
    // A second save must equal the first; escaping something already escaped would turn "&amp;"
    // into "&amp;amp;" and show up here.
    EXPECT_EQ(saved, Save(loaded));
}

TEST(CTextPropertiesSvgTest, SpansOfWhiteSpaceOnlySurvive)
{
    // A space in a font of its own and a tab run: XML parsers drop text
    // that is only white space, so these go out as CDATA.
    CFontInfo bold = Arial(12);
    // Bold makes the blank differ from its neighbours, so it has to survive as a span with its own
    // attributes and not just as a gap between words.
    bold.m_Bold = true;
    CTextProperties text;
    Add(text,
        { Paragraph({ Line({ Span(L"one", 10, 20, 20), Span(L" ", 30, 20, 4, bold), Span(L"two", 34, 20, 20),
            Span(L"\t\t", 54, 20, 30), Span(L"three", 84, 20, 20) }) }) });
    // A height other than 0 is taken as given on reading, so measuring plays no part when the two
    // saves are compared.
    text.m_ControlHeight = 30;
    const std::string saved = Save(text);
    EXPECT_NE(std::string::npos, saved.find("font-weight=\"bold\" fill=\"#000000\"><![CDATA[ ]]></tspan>"))
        << saved;
    EXPECT_NE(std::string::npos, saved.find("><![CDATA[\t\t]]></tspan>")) << saved;
    // Text with something visible in it is still written plainly; CDATA is kept for the spans that
    // need it.
    EXPECT_NE(std::string::npos, saved.find(">one</tspan>")) << saved;

    CTextProperties loaded;
    ASSERT_EQ(S_OK, Load(loaded, saved));
    EXPECT_EQ(CAtlString(L"one two\t\tthree"), loaded.GetPlainText());
    EXPECT_EQ(saved, Save(loaded));
}

TEST(CTextPropertiesSvgTest, ColoursReadAsWritten)
{
    CTextProperties text;
    ASSERT_EQ(S_OK,
        Load(text,
            OneLineXml("<tspan fill=\"none\">a</tspan><tspan fill=\"#102030\">b</tspan><tspan>c</tspan>")));
    // "none" is held as 0xFFFFFFFF, a value no six-digit colour can produce, while a missing
    // "fill" is black.
    EXPECT_EQ(0xFFFFFFFFu, SpanAt(text, 0, 0, 0).m_Font.m_Color);
    // The bytes change places: red 10 comes first in the file and lowest in memory, so "#102030"
    // is 0x00302010.
    EXPECT_EQ(0x00302010u, SpanAt(text, 0, 0, 1).m_Font.m_Color);
    EXPECT_EQ(0u, SpanAt(text, 0, 0, 2).m_Font.m_Color);
    // The marker for "none" must be written as the word again and not be formatted as a colour.
    EXPECT_NE(std::string::npos, Save(text).find("fill=\"none\">a<"));
}

} // namespace
