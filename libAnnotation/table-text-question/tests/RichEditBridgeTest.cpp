// Rich text into a real (hidden, offscreen) QTextEdit and back.

#include "RichEditBridge.h"
#include "HiddenRichEdit.h"
#include "RichTextBuilder.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace ttqtest;

namespace {

// Without wrapping, a line ends only where the text has a line feed, so most cases can count lines
// without depending on font widths.
std::unique_ptr<QTextEdit> Control(int width = 800, bool wrap = false)
{
    return MakeHiddenRichEdit(width, 600, wrap);
}

// Sends text into a new control and captures it back at scale.
std::unique_ptr<CTextProperties> RoundTrip(
    CTextProperties& text, float scale = 1, int width = 800, bool wrap = false)
{
    // The same scale is used on the way in and out, so sizes should come back unchanged. EXPECT is
    // used because ASSERT cannot leave a function that returns a value.
    std::unique_ptr<QTextEdit> edit = Control(width, wrap);
    text.SendToRichEditControl(RichEditHandle(edit.get()), nullptr, scale, 0);
    std::unique_ptr<CTextProperties> captured(new CTextProperties);
    EXPECT_EQ(S_OK, captured->CreateFromRichEditControl(RichEditHandle(edit.get()), scale));
    return captured;
}

// One control holding plain text typed in one font.
std::unique_ptr<QTextEdit> Typed(const wchar_t* text, float size = 12)
{
    // Puts a single span into the control directly, without a CTextProperties around it, so a case
    // can test the capture without relying on the sending of whole texts. Line feeds in the text
    // become paragraphs of the control.
    std::unique_ptr<QTextEdit> edit = Control();
    CTSpan span;
    span.m_Font = Arial(size);
    span.m_Text = text;
    span.AddToEditControl(RichEditHandle(edit.get()), 0, nullptr, 1);
    return edit;
}

// Unlike RoundTrip it takes any control as it stands, including an empty one, and leaves all
// checking to the caller.
std::unique_ptr<CTextProperties> Capture(QTextEdit* edit, float scale = 1)
{
    std::unique_ptr<CTextProperties> captured(new CTextProperties);
    captured->CreateFromRichEditControl(RichEditHandle(edit), scale);
    return captured;
}

// Copied into standard strings so that a whole line can be compared with one expected list, which
// checks number, order and content of the spans at once.
std::vector<std::wstring> SpanTexts(const CSpanLines& line)
{
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < line.m_Spans.GetCount(); ++i)
        texts.emplace_back(line.m_Spans[i]->m_Text.GetString());
    return texts;
}

// The name goes into the failure trace, so a failing check can be traced to its row of the table.
struct BridgeCase {
    const char* name;
    std::function<void()> check;
};

// Each case is a lambda with its own control. A failed ASSERT inside leaves only that lambda, so
// the remaining cases still run.
TEST(RichEditBridgeEdges, Table)
{
    const std::vector<BridgeCase> cases = {
        { "two paragraphs sent and captured stay two",
            [] {
                CTextProperties text;
                Add(text,
                    { Paragraph({ Line({ Span(L"First", 0, 0, 0) }) }),
                        Paragraph({ Line({ Span(L"Second", 0, 0, 0) }) }, JUSTIFY_CENTER) });
                auto captured = RoundTrip(text);
                ASSERT_EQ(2u, captured->m_Paragraphs.GetCount());
                // Paragraphs are joined by one line feed, with none after the last.
                EXPECT_EQ(std::wstring(L"First\nSecond"), captured->GetPlainText().GetString());
                EXPECT_EQ(JUSTIFY_LEFT, captured->m_Paragraphs[0]->m_Justification);
                EXPECT_EQ(JUSTIFY_CENTER, captured->m_Paragraphs[1]->m_Justification);
                ASSERT_EQ(1, captured->m_Paragraphs[0]->GetLineCount());
            } },
        { "a line whose last character is a line feed ends its paragraph",
            [] {
                auto edit = Typed(L"ab\ncd");
                bool ended = false;
                CSpanLines line;
                // The result is where the next line starts: a and b are at 0 and 1, the line feed
                // at 2, so 3. The line feed is counted in the position but is not put into a span.
                EXPECT_EQ(3, line.CreateFromRichEditControl(RichEditHandle(edit.get()), 0, ended, 1));
                EXPECT_TRUE(ended);
                EXPECT_EQ(std::vector<std::wstring>({ L"ab" }), SpanTexts(line));
            } },
        { "a line of only a line feed keeps one empty span",
            [] {
                auto edit = Typed(L"ab\n\ncd");
                bool ended = false;
                CSpanLines line;
                // Position 3 holds the second line feed, the whole of the empty line, so the next
                // line starts at 4.
                EXPECT_EQ(4, line.CreateFromRichEditControl(RichEditHandle(edit.get()), 3, ended, 1));
                EXPECT_TRUE(ended);
                // The empty line must not vanish: it still has a span, and the whole text counts
                // three paragraphs.
                EXPECT_EQ(std::vector<std::wstring>({ L"" }), SpanTexts(line));
                EXPECT_EQ(3u, Capture(edit.get())->m_Paragraphs.GetCount());
            } },
        { "a bullet goes as a list and comes back as a span",
            [] {
                CTextProperties text;
                CTSpan* bullet = Span(L"\u00B7", 0, 0, 0);
                // The dot counts as a bullet together with the Symbol face; the paragraph's own
                // bullet flag is set as well.
                bullet->m_Font.m_Face = L"Symbol";
                Add(text,
                    { Paragraph({ Line({ bullet, Span(L"Item", 0, 0, 0) }) }, JUSTIFY_LEFT, true),
                        Paragraph({ Line({ Span(L"Plain", 0, 0, 0) }) }) });
                std::unique_ptr<QTextEdit> edit = Control();
                text.SendToRichEditControl(RichEditHandle(edit.get()), nullptr, 1, 0);
                // The dot is not sent as text. The first block belongs to a list instead, and the
                // list draws the bullet.
                EXPECT_EQ(QString("Item\nPlain"), edit->toPlainText());
                EXPECT_NE(nullptr, edit->document()->firstBlock().textList());
                EXPECT_EQ(nullptr, edit->document()->lastBlock().textList());
                auto captured = Capture(edit.get());
                ASSERT_EQ(2u, captured->m_Paragraphs.GetCount());
                EXPECT_TRUE(captured->m_Paragraphs[0]->m_Bullet);
                EXPECT_FALSE(captured->m_Paragraphs[1]->m_Bullet);
                // Capturing puts the bullet back as a span of its own at index 0, which moves the
                // item's text to index 1.
                EXPECT_TRUE(SpanAt(*captured, 0, 0, 0).IsBulletChar());
                EXPECT_EQ(std::wstring(L"Item"), SpanAt(*captured, 0, 0, 1).m_Text.GetString());
            } },
        { "Hebrew then Latin in one font are two spans",
            [] {
                // The font is the same throughout, so only the change of writing direction can
                // cause the split. The spans are listed in the order of the text, not from left to
                // right.
                auto edit = Typed(L"\u05E9\u05DC\u05D5\u05DDabc");
                auto captured = Capture(edit.get());
                ASSERT_EQ(1u, captured->m_Paragraphs.GetCount());
                EXPECT_EQ(std::vector<std::wstring>({ L"\u05E9\u05DC\u05D5\u05DD", L"abc" }),
                    SpanTexts(*captured->m_Paragraphs[0]->m_Lines[0]));
            } },
        { "a tab between words is three spans",
            [] {
                // The control is destroyed at the end of this statement, so the captured text must
                // own all it holds.
                auto captured = Capture(Typed(L"one\ttwo").get());
                EXPECT_EQ(std::vector<std::wstring>({ L"one", L"\t", L"two" }),
                    SpanTexts(*captured->m_Paragraphs[0]->m_Lines[0]));
            } },
        { "size 0 is sent as 10 points",
            [] {
                auto edit = Typed(L"x", 0);
                QTextCursor cursor(edit->document());
                // A cursor reports the format of the character before it, so position 1 is needed
                // to read the first character.
                cursor.setPosition(1);
                EXPECT_DOUBLE_EQ(10.0, cursor.charFormat().fontPointSize());
            } },
        { "12 points at scale 2 go as 24 and come back as 12",
            [] {
                CTextProperties text;
                Add(text, { Paragraph({ Line({ Span(L"Zoom", 0, 0, 0) }) }) });
                std::unique_ptr<QTextEdit> edit = Control();
                text.SendToRichEditControl(RichEditHandle(edit.get()), nullptr, 2, 0);
                QTextCursor cursor(edit->document());
                cursor.setPosition(1);
                // The scale multiplies on the way in, 12 times 2, and divides on the way out, 24
                // by 2.
                EXPECT_DOUBLE_EQ(24.0, cursor.charFormat().fontPointSize());
                auto captured = Capture(edit.get(), 2);
                ASSERT_EQ(1u, captured->m_Paragraphs.GetCount()) << edit->toPlainText().toStdString();
                ASSERT_EQ(1, captured->m_Paragraphs[0]->GetLineCount());
                // Text of one font must come back as one span; scaling must not split it.
                ASSERT_EQ(1u, captured->m_Paragraphs[0]->m_Lines[0]->m_Spans.GetCount());
                EXPECT_FLOAT_EQ(12.0f, SpanAt(*captured, 0, 0, 0).m_Font.m_Size);
            } },
        { "MakeCF2 of colour 0xFFFFFFFF is transparent",
            [] {
                // All bits set is a special value that stands for no colour, hence alpha 0.
                CFontInfo font = Arial(12, 0xFFFFFFFF);
                const QColor colour = font.MakeCF2().foreground().color();
                EXPECT_EQ(0, colour.alpha());
                // Red is in the lowest byte. The top byte is 0 here and the colour is still
                // opaque, so that byte is not read as alpha.
                CFontInfo red = Arial(12, 0x000000FF);
                EXPECT_EQ(QColor(255, 0, 0, 255), red.MakeCF2().foreground().color());
            } },
        { "weight 63 reads bold, 62 not",
            [] {
                QTextCharFormat format;
                CFontInfo font;
                format.setProperty(QTextFormat::FontWeight, 63);
                font.FromCF2(&format);
                EXPECT_TRUE(font.m_Bold);
                format.setProperty(QTextFormat::FontWeight, 62);
                // The same font object is read into again, so FromCF2 has to clear a bold flag set
                // earlier, not merely set it.
                font.FromCF2(&format);
                EXPECT_FALSE(font.m_Bold);
                EXPECT_EQ(0xE003000Fu, font.m_Mask);
            } },
        { "FindLineExtent: -1 at the end, position + 1 on an empty line",
            [] {
                auto edit = Typed(L"ab\n\ncd");
                // The text is six characters long, so 6 is already its end; 60 shows that
                // positions far beyond give the same answer.
                EXPECT_EQ(-1, CSpanLines::FindLineExtent(RichEditHandle(edit.get()), 6));
                EXPECT_EQ(-1, CSpanLines::FindLineExtent(RichEditHandle(edit.get()), 60));
                // Position 3 is the empty line, one line feed long, and gives 4. From 4 the last
                // line cd runs to 6.
                EXPECT_EQ(4, CSpanLines::FindLineExtent(RichEditHandle(edit.get()), 3));
                EXPECT_EQ(6, CSpanLines::FindLineExtent(RichEditHandle(edit.get()), 4));
            } },
        { "an empty control gives no paragraphs",
            [] {
                std::unique_ptr<QTextEdit> edit = Control();
                // A QTextDocument has one block even when empty, so the capture must not turn that
                // block into a paragraph.
                EXPECT_EQ(0u, Capture(edit.get())->m_Paragraphs.GetCount());
            } },
        { "a character past the end reads as null",
            [] {
                auto edit = Typed(L"a");
                CTSpan span;
                // Position 5 lies past the single character. The span stays empty but still
                // records the position it was asked for.
                span.CreateFromRichEditControl(RichEditHandle(edit.get()), 5, 1);
                EXPECT_TRUE(span.m_Text.IsEmpty());
                EXPECT_EQ(5, span.m_SourcePosition);
            } },
    };
    for (const BridgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An exception becomes a failure of this case alone; otherwise it would end the loop and
        // the later cases would not run.
        try {
            c.check();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw " << e.what();
        }
    }
}

TEST(RichEditBridgeEdges, SmallFunctions)
{
    // Each range is tested on both sides of its ends: 0590 to 06FF counts as right to left, and
    // line ends start at 10 and stop at 13.
    EXPECT_FALSE(IsRTLCharacter(0x058F));
    EXPECT_TRUE(IsRTLCharacter(0x0590));
    EXPECT_TRUE(IsRTLCharacter(0x06FF));
    EXPECT_FALSE(IsRTLCharacter(0x0700));
    EXPECT_FALSE(IsLineEndChar(9));
    EXPECT_TRUE(IsLineEndChar(10));
    EXPECT_TRUE(IsLineEndChar(13));
    EXPECT_FALSE(IsLineEndChar(14));
    // An inch has 1440 twips and 96 pixels, so one pixel is 15 twips.
    EXPECT_FLOAT_EQ(96.0f, TwipsToPixels(1440));
    EXPECT_FLOAT_EQ(1440.0f, PixelsToTwips(96));
}

// Captured positions are the control's own cursor rectangles.
TEST(RichEditBridgeEdges, PositionsMatchCursorRect)
{
    // Narrow and wrapping, so that one paragraph gives several lines whose starts can be compared.
    std::unique_ptr<QTextEdit> edit = MakeHiddenRichEdit(160, 600, true);
    CTSpan typed;
    typed.m_Font = Arial(12);
    typed.m_Text = L"The quick brown fox jumps over the lazy dog again";
    typed.AddToEditControl(RichEditHandle(edit.get()), 0, nullptr, 1);
    auto captured = Capture(edit.get());
    ASSERT_EQ(1u, captured->m_Paragraphs.GetCount());
    // The loop below reads exactly three lines, so a different wrap has to stop the test here.
    ASSERT_EQ(3, captured->m_Paragraphs[0]->GetLineCount());
    for (int l = 0; l < 3; ++l) {
        const CTSpan& span = SpanAt(*captured, 0, l, 0);
        QTextCursor cursor(edit->document());
        // The source position leads from a captured span back to its character, so Qt can be asked
        // where it stands.
        cursor.setPosition(span.m_SourcePosition);
        const QRect rect = edit->cursorRect(cursor);
        QFont font("Arial");
        font.setPointSizeF(12);
        const QFontMetricsF metrics(font);
        const QChar first = QChar(uint(span.m_Text[0]));
        // The captured x is where the first letter's ink begins, so the letter's left bearing is
        // added to the cursor's edge.
        EXPECT_NEAR(rect.left() + metrics.leftBearing(first), span.m_X, 1.0) << l;
        // The captured y is the baseline. QRect::bottom is one less than top plus height, hence
        // the 1: a rectangle from 0 with height 18 has bottom 17, and with a descent of 3 and no
        // leading the baseline is 15. The cursor rectangle is in whole pixels, so up to 1 of
        // difference is allowed.
        EXPECT_NEAR(rect.bottom() + 1 - metrics.descent() - metrics.leading(), span.m_Y, 1.0) << l;
    }
}

} // namespace

namespace {

// Right-to-left and mixed lines: every span lies inside the box and no two
// spans of a line cover each other (a span was placed at the cursor of its
// last character, half outside the box).
TEST(RichEditBridgeDirections, SpansStayInsideTheBox)
{
    // The flag follows the first letter with a direction: Hebrew then Latin counts as right to
    // left, Latin then Arabic does not, although both lines mix the two.
    const struct {
        const char* name;
        const wchar_t* text;
        float size;
        int width;
        bool rightToLeft;
    } cases[] = {
        { "Arabic", L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", 24, 180,
            true },
        { "Hebrew", L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D9\u05E4\u05D4", 24, 180, true },
        { "Hebrew then Latin", L"\u05E9\u05DC\u05D5\u05DD world \u05E2\u05D5\u05DC\u05DD again", 16, 400,
            true },
        { "Latin then Arabic",
            L"Answer: \u0645\u0631\u062D\u0628\u0627 42 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", 16, 400,
            false },
        { "wrapped mixed",
            L"one \u05E9\u05DC\u05D5\u05DD two \u05E2\u05D5\u05DC\u05DD three \u05D9\u05E4\u05D4 four", 20,
            150, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QTextEdit> edit = Control(c.width, true);
        CTSpan typed;
        typed.m_Font = Arial(c.size);
        typed.m_Text = c.text;
        // No justification is given, so the one captured below can only come from the direction of
        // the text.
        typed.AddToEditControl(RichEditHandle(edit.get()), 0, nullptr, 1);
        auto captured = Capture(edit.get());
        ASSERT_EQ(1u, captured->m_Paragraphs.GetCount());
        // Qt lays a right-to-left paragraph out from the right: so it is
        // read, and so it goes back and comes again.
        EXPECT_EQ(c.rightToLeft ? JUSTIFY_RIGHT : JUSTIFY_LEFT, captured->m_Paragraphs[0]->m_Justification);
        // Sends the captured text, now with an explicit justification, through a second control of
        // the same width. A right-to-left paragraph must not flip to the left on the way.
        auto again = RoundTrip(*captured, 1, c.width, true);
        ASSERT_EQ(1u, again->m_Paragraphs.GetCount());
        EXPECT_EQ(captured->m_Paragraphs[0]->m_Justification, again->m_Paragraphs[0]->m_Justification);
        // Trimmed to the text; right-aligned lines moved with the edge.
        const float box = captured->GetControlWidth();
        EXPECT_LE(box, float(c.width));
        CAtlString plain = captured->GetPlainText();
        // Cutting the text into spans and wrapped lines must lose nothing and add nothing, not
        // even a line feed where a line wraps.
        EXPECT_EQ(std::wstring(c.text), std::wstring(plain.GetString()));
        const CParagraph& paragraph = *captured->m_Paragraphs[0];
        for (size_t l = 0; l < paragraph.m_Lines.GetCount(); ++l) {
            std::vector<const CTSpan*> spans;
            for (size_t s = 0; s < paragraph.m_Lines[l]->m_Spans.GetCount(); ++s) {
                const CTSpan* span = paragraph.m_Lines[l]->m_Spans[s];
                // The left edge is held to strictly, while the right edge below may run over by 1
                // for rounding.
                EXPECT_GE(span->m_X, 0.0f) << l << " " << s;
                EXPECT_LE(span->m_X + span->m_Width, box + 1) << l << " " << s;
                spans.push_back(span);
            }
            // Spans are kept in text order, so in a right-to-left line the first one stands
            // furthest right. Only after sorting by x are neighbours in the list also neighbours
            // on screen.
            std::sort(
                spans.begin(), spans.end(), [](const CTSpan* a, const CTSpan* b) { return a->m_X < b->m_X; });
            // Drawn as wide as laid out: neighbours meet, with no gap.
            for (size_t s = 1; s < spans.size(); ++s)
                EXPECT_LE(spans[s]->m_X, spans[s - 1]->m_X + spans[s - 1]->m_Width + 2.5f)
                    << l << " " << s << ": gap after " << QString(spans[s - 1]->m_Text).toStdString();
            // Together with the check above this leaves a narrow window: after a span that ends at
            // 100, the next must start between 98.5 and 102.5. Both loops start at 1, so a line
            // with a single span passes.
            for (size_t s = 1; s < spans.size(); ++s)
                EXPECT_GE(spans[s]->m_X, spans[s - 1]->m_X + spans[s - 1]->m_Width - 1.5f)
                    << l << " " << s << ": " << QString(spans[s - 1]->m_Text).toStdString() << " at "
                    << spans[s - 1]->m_X << " + " << spans[s - 1]->m_Width << ", then "
                    << QString(spans[s]->m_Text).toStdString();
        }
    }
}

} // namespace
