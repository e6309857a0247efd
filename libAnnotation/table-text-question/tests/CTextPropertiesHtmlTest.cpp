// The HTML form of rich text that gallery items and the clipboard hand to
// other programs.

#include "CommaLocale.h"
#include "RichTextBuilder.h"

#include <gtest/gtest.h>

using namespace ttqtest;

namespace {

// Builds small rich text trees in memory and compares the HTML made from them with exact strings,
// so attribute order, quoting and spacing are all pinned down. Each test fills a CTextProperties
// through the builder helpers and passes it to Html, which turns the returned string into a
// std::wstring for the comparison. A change to the markup therefore has to be made in the expected
// strings too.
std::wstring Html(const CTextProperties& text)
{
    return text.GetHTMLText().GetString();
}

TEST(CTextPropertiesHtmlTest, OneParagraphPerAlignment)
{
    CTextProperties text;
    Add(text,
        { Paragraph({ Line({ Span(L"l", 0, 10, 5) }) }, JUSTIFY_LEFT),
            Paragraph({ Line({ Span(L"r", 0, 30, 5) }) }, JUSTIFY_RIGHT),
            Paragraph({ Line({ Span(L"c", 0, 50, 5) }) }, JUSTIFY_CENTER),
            Paragraph({ Line({ Span(L"f", 0, 70, 5) }) }, JUSTIFY_FULL) });
    EXPECT_EQ(L"<p align='left'><font size='12.000000' face='Arial' color = '#000000'>l</font></p>"
              L"<p align='right'><font size='12.000000' face='Arial' color = '#000000'>r</font></p>"
              L"<p align='center'><font size='12.000000' face='Arial' color = '#000000'>c</font></p>"
              L"<p align='justify'><font size='12.000000' face='Arial' color = '#000000'>f</font></p>",
        Html(text));
}

TEST(CTextPropertiesHtmlTest, StylesNestBoldItalicUnderline)
{
    CTextProperties text;
    // The low byte of the colour is red, so 0x00336699 has red 0x99, green 0x66 and blue 0x33 and
    // is written as #996633.
    CFontInfo all(L"Times New Roman", 0, 12.5f, true, true, true, 0x00336699);
    CFontInfo italic = Arial(9);
    italic.m_Italic = true;
    // The two spans sit on separate lines of one paragraph, yet the HTML puts nothing between
    // their font elements.
    Add(text, { Paragraph({ Line({ Span(L"x", 0, 10, 5, all) }), Line({ Span(L"y", 0, 30, 5, italic) }) }) });
    EXPECT_EQ(L"<p align='left'><font size='12.500000' face='Times New Roman' color = "
              L"'#996633'><b><i><u>x</u></i></b>"
              L"</font><font size='9.000000' face='Arial' color = '#000000'><i>y</i></font></p>",
        Html(text));
}

TEST(CTextPropertiesHtmlTest, BulletIsWrittenInGeorgiaOnePointLarger)
{
    CTextProperties text;
    CFontInfo symbol(L"Symbol", 0, 14, false, false, false, 0x000000FF);
    Add(text,
        { Paragraph({ Line({ Span(L"\u00B7", 0, 10, 7, symbol), Span(L"item", 28, 10, 20, Arial(14)) }),
                        Line({ Span(L"\u00B7", 0, 30, 7, symbol) }) },
            JUSTIFY_LEFT, true) });
    // Only the bullet that opens the first line gets the Georgia face, 14 + 1 points and bold. The
    // same character at the start of the second line keeps its Symbol font at 14.
    EXPECT_EQ(L"<p align='left'><font size='15.000000' face='Georgia' color = '#ff0000'><b>\u00B7</b></font>"
              L"<font size='14.000000' face='Arial' color = '#000000'>item</font>"
              L"<font size='14.000000' face='Symbol' color = '#ff0000'>\u00B7</font></p>",
        Html(text));
}

TEST(CTextPropertiesHtmlTest, TextAndFaceCannotBecomeMarkup)
{
    CTextProperties text;
    Add(text,
        { Paragraph({ Line({ Span(L"a<b&c", 0, 10, 5,
                                 CFontInfo(L"O'Neil & Co", 0, 12, false, false, false, 0)),
            Span(L"'q\"", 5, 10, 5, CFontInfo(L"x' onload='y\"<z>", 0, 12, false, false, false, 0)) }) }) });
    // The face stands inside a single-quoted attribute, so quotes are escaped there. In the
    // element text quotes do no harm and stay as they are.
    EXPECT_EQ(L"<p align='left'><font size='12.000000' face='O&#39;Neil &amp; Co' color = "
              L"'#000000'>a&lt;b&amp;c</font>"
              L"<font size='12.000000' face='x&#39; onload=&#39;y&quot;&lt;z&gt;' color = "
              L"'#000000'>'q\"</font></p>",
        Html(text));
}

TEST(CTextPropertiesHtmlTest, SizesKeepTheDecimalPointUnderACommaLocale)
{
    // Must still be in scope when Html formats the size, or the test would prove nothing.
    CommaLocale comma;
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    CTextProperties text;
    Add(text, { Paragraph({ Line({ Span(L"a", 0, 10, 5, Arial(10.25f)) }) }) });
    EXPECT_EQ(
        L"<p align='left'><font size='10.250000' face='Arial' color = '#000000'>a</font></p>", Html(text));
}

TEST(CTextPropertiesHtmlTest, ParagraphsWithoutLinesOrANamedAlignmentAreEmpty)
{
    CTextProperties text;
    EXPECT_EQ(L"", Html(text));
    // The first paragraph has no lines and the second an unnamed alignment, so neither writes a
    // tag, and the text "a" is dropped. The third has a line without spans and still yields its
    // empty p element.
    Add(text,
        { Paragraph({}), Paragraph({ Line({ Span(L"a", 0, 10, 5) }) }, static_cast<LINEJUSTIFICATION>(7)),
            Paragraph({ Line({}) }) });
    EXPECT_EQ(L"<p align='left'></p>", Html(text));
}

} // namespace
