// The table's HTML clipboard form: the header's offsets, the TABLE body,
// text as escaped spans and other contents as pictures.

#include "CTableData.h"

#include "CTableCell.h"
#include "GermanProcessLocale.h"
#include "IORVANXMLWriter.h"
#include "TableContentProbes.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

// Builds small tables, exports them with CreateHTMLBody or GetHTMLString and compares the bytes
// with expected HTML. GetHTMLString wraps the body that CreateHTMLBody returns in a header of byte
// offsets, so the tests take the body first and check the offsets against its length. The cell
// tests set content and then a changed copy of the cell's property before they export. The last
// test takes the span's style back out of the body and lets Qt parse and paint it, to see what a
// reader makes of the font name.
std::string CTableDataHtmlTestText(const CAtlStringA& text)
{
    return std::string(text.GetString(), size_t(text.GetLength()));
}

// Reads one header number by its name. The pattern demands exactly eight digits and the line end,
// so a number that lost its zero padding is not found. The match holds iterators into text, which
// outlives it here.
unsigned CTableDataHtmlTestOffset(const std::string& text, const std::string& name)
{
    const std::smatch found = [&] {
        std::smatch m;
        std::regex_search(text, m, std::regex(name + ":([0-9]{8})\r\n"));
        return m;
    }();
    EXPECT_FALSE(found.empty()) << name;
    // A missing name has already failed the test; returning 0 lets the remaining checks run
    // instead of reading an empty match. stoul reads base ten by default, so the leading zeros do
    // not make the number octal.
    return found.empty() ? 0 : unsigned(std::stoul(found[1].str()));
}

// Every offset of the header names what it should in the text.
void CTableDataHtmlTestOffsetsHold(const std::string& text, size_t bodyLength)
{
    const unsigned startHtml = CTableDataHtmlTestOffset(text, "StartHTML");
    const unsigned endHtml = CTableDataHtmlTestOffset(text, "EndHTML");
    const unsigned startFragment = CTableDataHtmlTestOffset(text, "StartFragment");
    const unsigned endFragment = CTableDataHtmlTestOffset(text, "EndFragment");
    // The header lines take 13 + 20 + 18 + 24 + 22 = 97 bytes. The html and body tags with their
    // line end add 14, giving 111. The start marker and its line end add 23, so the body begins at
    // 134. The line end after the body puts the end marker at 136 plus the body's length, and the
    // 36 bytes from there to the end give 172.
    EXPECT_EQ(97u, startHtml);
    EXPECT_EQ(111u, startFragment);
    EXPECT_EQ(136u + bodyLength, endFragment);
    EXPECT_EQ(172u + bodyLength, endHtml);
    // The end offset is one past the last byte, so it equals the length of the text and nothing
    // may follow the closing html tag.
    EXPECT_EQ(size_t(endHtml), text.size());
    EXPECT_EQ("<html>", text.substr(startHtml, 6));
    EXPECT_EQ("<!--StartFragment -->", text.substr(startFragment, 21));
    EXPECT_EQ("<!--EndFragment-->", text.substr(endFragment, 18));
    EXPECT_EQ("</html>", text.substr(text.size() - 7));
}

// One empty cell of a 200 x 60 table with two rows and two columns: 200 / 2 = 100 wide and 60 / 2
// = 30 high. Without content the TD closes itself.
const char kCTableDataHtmlTestCell[]
    = "<TD width=\"100.00\" height=\"30.00\" frame=\"border\" bordercolor=\"#000000\" bgcolor=\"#ffffff\"/>";

} // namespace

TEST(CTableDataHtmlTest, EmptyTableHasTheBareOffsets)
{
    // No rows and no columns: the body is empty, without even a TABLE element, but the header and
    // both fragment markers are still written.
    CTableData table(nullptr, 0, 0, 0, 0);
    EXPECT_EQ("", CTableDataHtmlTestText(table.CreateHTMLBody()));
    const std::string text = CTableDataHtmlTestText(table.GetHTMLString());
    EXPECT_EQ("Version:0.9\r\nStartHTML:00000097\r\nEndHTML:00000172\r\nStartFragment:00000111\r\n"
              "EndFragment:00000136\r\n<html><body>\r\n<!--StartFragment -->\r\n\r\n<!--EndFragment-->\r\n"
              "</body>\r\n</html>",
        text);
    CTableDataHtmlTestOffsetsHold(text, 0);
}

TEST(CTableDataHtmlTest, TwoByTwoGoldenBody)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    const std::string row = std::string("<TR>") + kCTableDataHtmlTestCell + kCTableDataHtmlTestCell + "</TR>";
    const std::string body
        = "<TABLE border=\"3\" bordercolor=\"#000000\" bgcolor=\"#ffffff\">" + row + row + "</TABLE>";
    EXPECT_EQ(body, CTableDataHtmlTestText(table.CreateHTMLBody()));
    const std::string text = CTableDataHtmlTestText(table.GetHTMLString());
    CTableDataHtmlTestOffsetsHold(text, body.size());
    // The body starts at 134, which is StartFragment's 111 plus the 21 characters of the marker
    // and its two-byte line end.
    EXPECT_EQ(body, text.substr(134, body.size()));
}

TEST(CTableDataHtmlTest, MergedPairSpansTwoColumns)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CAtlArray<int> pair;
    pair.Add(0);
    pair.Add(1);
    // The pair is selected and merged by the same list. Cells 0 and 1 become one, which leaves
    // three cells.
    table.SelectCells(pair);
    table.MergeCells(pair);
    ASSERT_EQ(3, table.GetCellCount());
    const std::string body = CTableDataHtmlTestText(table.CreateHTMLBody());
    // The merged cell is the only TD of its row: 100 + 100 = 200 wide with a colspan of 2. A
    // second TD in that row would push the columns apart.
    EXPECT_NE(std::string::npos,
        body.find("<TR><TD width=\"200.00\" height=\"30.00\" frame=\"border\" bordercolor=\"#000000\" "
                  "bgcolor=\"#ffffff\" colspan=\"2\"/></TR>"))
        << body;
    // The merged cell still covers a single row, so no rowspan may be written.
    EXPECT_EQ(std::string::npos, body.find("rowspan"));
}

TEST(CTableDataHtmlTest, RemovedCellLeavesABlankSlot)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CAtlArray<int> last;
    // Index 3 is the bottom right cell, so the gap is at the end of the second row.
    last.Add(3);
    table.RemoveCells(last);
    ASSERT_EQ(3, table.GetCellCount());
    const std::string body = CTableDataHtmlTestText(table.CreateHTMLBody());
    // The row keeps a borderless TD of the same size where the cell was, so it still has two
    // columns like the row above.
    EXPECT_NE(std::string::npos,
        body.find(std::string("<TR>") + kCTableDataHtmlTestCell
            + "<TD width=\"100.00\" height=\"30.00\" border=\"0\" bordercolor=\"none\" bgcolor=\"none\" "
              "style='vertical-align:top;border-bottom-style:none;border-bottom-width:0px;"
              "border-bottom-color:white;border-right-style:none;border-right-width:0px;"
              "border-right-color:white'/></TR>"))
        << body;
}

TEST(CTableDataHtmlTest, TextIsAnEscapedSpanInTheCellsFont)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    table.GetCell(1)->SetContent(TableProbeText(L"a<b"));
    // The look is changed on a copy of the cell's property and handed back through
    // SetCellProperty, so the other attributes stay as they were.
    CBasicCellProperty look(*table.GetCell(1)->GetProperty());
    look.SetFont(CFontInfo(CAtlString(L"Arial"), 0, 12.7f, true, false, false, 0));
    table.GetCell(1)->SetCellProperty(look);
    const std::string body = CTableDataHtmlTestText(table.CreateHTMLBody());
    // The size 12.7 is written as 12pt: the fraction is cut off, as rounding would give 13. The
    // style attribute stands in single quotes, and the quotes around the face are written as
    // entities. Bold becomes an element inside the span and the less-than sign of the text is
    // escaped.
    EXPECT_NE(std::string::npos,
        body.find("bgcolor=\"#ffffff\"><span style='font-family:&quot;Arial&quot;;font-size:12pt;"
                  "position:relative'><b>a&lt;b</b></span></TD>"))
        << body;
}

TEST(CTableDataHtmlTest, ScriptFontsRaiseAndLowerTheText)
{
    // Superscript raises the text by 30 percent and subscript lowers it by 25. With both flags
    // set, superscript wins.
    struct Case {
        bool superscript;
        bool subscript;
        const char* style;
    } cases[] = {
        { true, false, ";mso-text-raise:30%'" },
        { false, true, ";mso-text-raise:-25%'" },
        { true, true, ";mso-text-raise:30%'" },
    };
    for (const Case& c : cases) {
        CTableData table(nullptr, 200, 60, 1, 1);
        table.GetCell(0)->SetContent(TableProbeText(L"x"));
        CBasicCellProperty look(*table.GetCell(0)->GetProperty());
        CFontInfo font(CAtlString(L"Arial"), 0, 10, false, true, true, 0);
        font.m_Superscript = c.superscript;
        font.m_Subscript = c.subscript;
        look.SetFont(font);
        table.GetCell(0)->SetCellProperty(look);
        const std::string body = CTableDataHtmlTestText(table.CreateHTMLBody());
        // The raise must be the last entry of the style, and the italic element encloses the
        // underline element.
        EXPECT_NE(std::string::npos, body.find(std::string(c.style) + "><i><u>x</u></i></span>")) << body;
    }
}

TEST(CTableDataHtmlTest, LargePictureIsExportedAtTheFittedSize)
{
    CTableData table(nullptr, 200, 60, 2, 2);
    CComPtr<IAnnotation4Base> picture = TableProbeBox();
    // The picture is 400 x 100 and the cell 100 x 30. The smaller of 100 / 400 = 0.25 and 30 / 100
    // = 0.3 keeps it inside, so it is exported at 100 x 25.
    picture->put_RawPosition(RectF(0, 0, 400, 100));
    table.GetCell(0)->SetContent(picture);
    const std::string body = CTableDataHtmlTestText(table.CreateHTMLBody());
    std::smatch found;
    // The captured group is the file URL of the PNG. The assertion has to stop the test on
    // failure, because the path is taken from this match.
    ASSERT_TRUE(std::regex_search(body, found,
        std::regex("<span style='align:center;vertical-align:center'><img width=\"100\" height=\"25\" "
                   "src=\"(file:///[^\"]+\\.png)\"/></span>")))
        << body;
    // The URL is decoded before it becomes a local path, so percent escapes in the folder name do
    // not matter.
    const QString path = QUrl::fromEncoded(QByteArray::fromStdString(found[1].str())).toLocalFile();
    // An image that cannot be read is null and has width 0, so the size checks also prove that the
    // file exists and can be decoded.
    const QImage image(path);
    EXPECT_EQ(100, image.width());
    EXPECT_EQ(25, image.height());
    // The export leaves its picture on disk, so the test deletes it and checks at the same time
    // that the path was right.
    EXPECT_TRUE(QFile::remove(path));
}

TEST(CTableDataHtmlTest, NumbersKeepTheirPointUnderAGermanLocale)
{
    // A decimal comma can come from the C++ global locale or from the C locale, so the export is
    // repeated for each way of setting it.
    for (const GermanProcessLocale::Way way : { GermanProcessLocale::CppGlobal,
             GermanProcessLocale::LcAllVariable, GermanProcessLocale::CLocaleOnly }) {
        GermanProcessLocale german(way);
        // The skip leaves the whole test, not just this round of the loop.
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        // 201 and 61 do not divide evenly, yet the cell is expected at 100.00 by 30.00: the halves
        // are dropped before the numbers are written.
        CTableData table(nullptr, 201, 61, 2, 2);
        table.GetCell(0)->SetContent(TableProbeText(L"Stra\u00dfe \u00e4\u00f6\u00fc"));
        const std::string text = CTableDataHtmlTestText(table.GetHTMLString());
        // 134 bytes stand before the body and 38 after it, 172 together, so this cuts out exactly
        // the body.
        const std::string body = text.substr(134, text.size() - 172);
        CTableDataHtmlTestOffsetsHold(text, body.size());
        EXPECT_NE(std::string::npos, body.find("width=\"100.00\" height=\"30.00\"")) << body;
        // A comma from the locale would show up as 100,00. In the byte check that follows, the
        // literal is split before the letter e, since a hex escape takes in as many hex digits as
        // follow it. The ten characters of the text are 14 bytes in UTF-8, as four of them take
        // two bytes.
        EXPECT_EQ(std::string::npos, body.find(",00")) << body;
        // UTF-8 bytes, counted as bytes in the offsets.
        EXPECT_NE(std::string::npos,
            body.find("Stra\xc3\x9f"
                      "e \xc3\xa4\xc3\xb6\xc3\xbc"))
            << body;
    }
}

namespace {

// A document that notes every resource it is asked for and loads none.
class CTableDataHtmlTestDocument : public QTextDocument {
public:
    QStringList asked;

protected:
    // QTextDocument calls this for resources it does not hold yet, so whatever the style makes it
    // fetch ends up in asked.
    QVariant loadResource(int type, const QUrl& name) override
    {
        asked << name.toString();
        // An image request gets a real one-pixel image, so that painting goes on as it would after
        // a successful load.
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QString();
    }
};

} // namespace

// A face from a page is one CSS string, whatever it holds: the span's
// style, as an HTML reader hands it on (entities decoded), read by Qt's CSS
// reader gives the whole face as the font family and no other property.
TEST(CTableDataHtmlTest, HostileFacesStayOneFontFamily)
{
    // Face is the name put into the cell's font and read is the family Qt should report. A null
    // read skips that comparison. In the fourth case the control characters vanish and the rest of
    // the name stays.
    const struct {
        const wchar_t* face;
        const wchar_t* read;
    } cases[] = {
        { L"Arial\";background-image:url(http://tracker.invalid/p.png);x:\"",
            L"Arial\";background-image:url(http://tracker.invalid/p.png);x:\"" },
        { L"A\\\";color:red;x:\"", L"A\\\";color:red;x:\"" },
        // Qt's reader decodes hex escapes first: the face reads otherwise,
        // but still as one family.
        { L"\\22;background:url(http://tracker.invalid/q.png);x:\\22", nullptr },
        { L"Fa\nce\";color:red;\r\t\x7F", L"Face\";color:red;" },
        { L"Br}ace{color:red} 'a'>b", L"Br}ace{color:red} 'a'>b" },
        { L"Times New Roman", L"Times New Roman" },
    };
    // The style may hold no raw apostrophe. One from the face would end the attribute early, and
    // the pattern would then not match.
    const std::regex styleOfSpan("<span style='([^']*)'>");
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromWCharArray(c.face).toStdString());
        CTableData table(nullptr, 200, 60, 1, 1);
        table.GetCell(0)->SetContent(TableProbeText(L"x"));
        CBasicCellProperty look(*table.GetCell(0)->GetProperty());
        look.SetFont(CFontInfo(CAtlString(c.face), 0, 12, false, false, false, 0));
        table.GetCell(0)->SetCellProperty(look);
        const std::string body = CTableDataHtmlTestText(table.CreateHTMLBody());
        std::smatch style;
        ASSERT_TRUE(std::regex_search(body, style, styleOfSpan)) << body;
        QString css = QString::fromStdString(style[1].str());
        // The ampersand is decoded last. Done first, a doubly escaped less-than sign would be
        // decoded twice and come out as the bare character.
        css.replace("&quot;", "\"")
            .replace("&apos;", "'")
            .replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&amp;", "&");

        // The style is placed in a rule of a style sheet, so a closing brace that escaped from the
        // quoted face would end the rule and show up as a difference.
        CTableDataHtmlTestDocument document;
        document.setHtml(QStringLiteral("<html><head><style>span { ") + css
            + QStringLiteral(" }</style></head><body><p><span>x</span></p></body></html>"));
        QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // Parsing alone is not enough, since a document may ask for a resource only when it is
        // laid out or painted.
        document.drawContents(&painter);
        painter.end();
        EXPECT_TRUE(document.asked.isEmpty()) << document.asked.join(' ').toStdString() << "\n" << body;

        const QTextCursor found = document.find(QStringLiteral("x"));
        ASSERT_FALSE(found.isNull()) << body;
        const QTextCharFormat format = found.charFormat();
        // Walking over the properties that are really set catches a smuggled colour or background
        // without having to name it. Only the family, in either of Qt's two forms, and the point
        // size may appear.
        for (const int property : format.properties().keys())
            EXPECT_TRUE(property == QTextFormat::FontFamily || property == QTextFormat::FontFamilies
                || property == QTextFormat::FontPointSize)
                << "property " << property << " from " << css.toStdString();
        if (c.read) {
            EXPECT_EQ(QString::fromWCharArray(c.read).toStdString(), format.fontFamily().toStdString())
                << body;
        }
        // The size follows the face in the style, so an intact 12 shows that the string ended
        // where it should.
        EXPECT_DOUBLE_EQ(12.0, format.fontPointSize()) << body;
    }
}
