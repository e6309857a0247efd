// Reading a page's SVG form: defaults and clamps, backgrounds and brush
// identifiers, the protected layer, links, old short-answer questions, page
// files (plain, compressed, broken, hostile) and round trips through the
// writer.

#include "CAnnotationManipulator.h"
#include "CQuestionUtilities.h"
#include "CSnapPoint.h"
#include "CStringProp.h"
#include "CTiXmlParseGuard.h"
#include "CXMLAnnotationHelper.h"
#include "FreshProcess.h"
#include "GXBrushConfigure.h"
#include "GXBrushHelper.h"
#include "GermanProcessLocale.h"
#include "IAnnotation4Base.h"
#include "IAnnotation4List.h"
#include "MixedRealityHotspot.h"
#include "PageTestSupport.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "TestWorkingSet.h"
#include "ZlibFile.h"
#include "xmlpage.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>
#include <vector>

namespace {

// Four different values, so a swapped or unscaled coordinate can be told from the right one in the
// tests that read the box back.
const std::string kPageSvgReaderImage = "<image x=\"10\" y=\"20\" width=\"100\" height=\"50\"/>";

RectF PageSvgReaderRaw(IAnnotation4Base* object)
{
    RectF box;
    object->get_RawPosition(&box);
    return box;
}

// Gives 0 for no piece, for an object that is no list and for an empty list alike; callers that
// need the difference check the pointer as well.
unsigned PageSvgReaderCount(IAnnotation4Base* piece)
{
    if (!piece)
        return 0;
    CComPtr<IAnnotation4List> list;
    // The reference from the query lands in the smart pointer's own member and is released when
    // the function returns.
    if (FAILED(piece->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) || !list)
        return 0;
    return list->GetCount();
}

std::string PageSvgReaderWrite(CTemplateInfo& page)
{
    CComPtr<IORVANXMLWriter> writer;
    // Expectations rather than assertions, because a function that returns a value cannot use the
    // latter.
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(S_OK, page.WritePageToXML(writer, XSAVE(0), 1));
    return pagestest::Text(writer);
}

// The protected pieces are read into groups of their own, so their group
// identifiers are new; everything else must come back as it was.
std::string PageSvgReaderWithoutPieceIds(std::string text)
{
    // The protected part runs up to the foreground group, or to the end of the text if there is
    // none. Without a protected part the text is returned as it came.
    const size_t begin = text.find("<g class=\"protected\">");
    if (begin == std::string::npos)
        return text;
    size_t end = text.find("<g class=\"foreground\">", begin);
    if (end == std::string::npos)
        end = text.size();
    // Only identifiers within that part are blanked, and only their value, so a changed identifier
    // in the foreground or a lost attribute still makes the round trip fail.
    const std::string piece = std::regex_replace(
        text.substr(begin, end - begin), std::regex(" xml:id=\"annotation\\.[A-Za-z0-9]+\""), " xml:id=\"\"");
    return text.substr(0, begin) + piece + text.substr(end);
}

std::string PageSvgReaderSaved(IAnnotation4Base* object)
{
    CAtlStringA xml;
    EXPECT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE(0)));
    // Takes the length from the string object, so the copy does not depend on a closing null.
    return std::string(xml.GetString(), size_t(xml.GetLength()));
}

std::string PageSvgReaderRepeated(const std::string& piece, size_t times)
{
    std::string out;
    // One allocation for the whole text: 600001 times "<g/>" is about 2.4 million characters.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Each test gets a fresh working set, a fresh page and its own brush document. Tests with tables
// of cases mostly read into a description made for each case, so that nothing left from one case
// can satisfy the next.
class PageSvgReaderTest : public testing::Test {
protected:
    // The brush counter is shared by the whole program, so each test is enclosed in its own begin
    // and end.
    PageSvgReaderTest() { GXBrushHelper::BeginDocument(); }
    ~PageSvgReaderTest() override { GXBrushHelper::EndDocument(); }

    // Parses the text as page files are parsed and reads its root into page.
    HRESULT Read(const std::string& text, CTemplateInfo& into)
    {
        TiXmlDocument document;
        // The same guard limits nesting and tags here as the file tests rely on. A text that does
        // not parse fails the test at once but still comes back as a result, so callers assert on
        // S_OK.
        CTiXmlParseGuard guard(false);
        EXPECT_TRUE(guard.Parse(document, text.c_str(), text.size())) << text;
        TiXmlElement* root = document.RootElement();
        EXPECT_TRUE(root);
        // Without a root element nothing is read and the description stays as it was.
        return root ? into.ReadPageFromXML(root, false, false) : E_FAIL;
    }
    HRESULT Read(const std::string& text) { return Read(text, page); }
    // A member, so that the body run in a fresh process can use the fixture's page reader and
    // working set.
    void OldShortAnswerQuestions();

    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path
            = std::string(workingSet.Folder().GetDirectoryPathStringA_UTF8().GetString()) + "/" + name;
        // The stream is a temporary and closes at the end of the statement, so the content is in
        // the file before the path is returned. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    pagestest::PictureMakerScope pictures;
    ::mosaiq::test::TestWorkingSet workingSet;
    // Built on the working set's address, so it has to be declared after it and is destroyed
    // before it.
    CTemplateInfo page { &workingSet };
};

} // namespace

TEST_F(PageSvgReaderTest, EdgeValues)
{
    // A missing, unreadable or too small height gives 600: 150 is too small, 200 is taken. Heights
    // above 6000 are held there. Shade edges are held to 0 to 800 across and 0 to the page height
    // down, so left 900 becomes 800 and, on a page 600 high, top 700 becomes 600.
    const struct {
        std::string svg;
        long height;
        int shadeType;
        // In the order left, top, right, bottom. Edges are held one by one and not put in order,
        // so left may exceed right. A bottom of 4294967295 is expected as 0, where -1, its value
        // in 32 bits, would also be held.
        CRect shade;
    } cases[] = {
        { "<svg/>", 600, 0, CRect(0, 0, 0, 0) },
        { "<svg height=\"150\"/>", 600, 0, CRect(0, 0, 0, 0) },
        { "<svg height=\"200\"/>", 200, 0, CRect(0, 0, 0, 0) },
        { "<svg height=\"abc\" width=\"x\"/>", 600, 0, CRect(0, 0, 0, 0) },
        // The page model's largest height, whatever a file claims.
        { "<svg height=\"2000000000\" shadetype=\"1\" shadeleft=\"1\" shaderight=\"2\" shadetop=\"3\" "
          "shadebottom=\"2000000000\"/>",
            6000, 1, CRect(1, 3, 2, 6000) },
        // Read whole, not cut to 32 bits (which would read 600), then held.
        { "<svg height=\"4294967896\" shadetype=\"1\" shadebottom=\"5000\"/>", 6000, 1,
            CRect(0, 0, 0, 5000) },
        { "<svg height=\"123456789012345678901234567890\"/>", 6000, 0, CRect(0, 0, 0, 0) },
        { "<svg shadetype=\"0\" shadeleft=\"900\" shaderight=\"20\" shadetop=\"700\" shadebottom=\"-5\"/>",
            600, 0, CRect(800, 600, 20, 0) },
        // A missing edge reads 0, not the edge before it.
        { "<svg shadetype=\"2\" shadeleft=\"300\" shadetop=\"40\"/>", 600, 2, CRect(300, 40, 0, 0) },
        { "<svg height=\"300\" shadetype=\"3\" shadetop=\"400\" shadebottom=\"4294967295\"/>", 300, 3,
            CRect(0, 300, 0, 0) },
    };
    for (const auto& c : cases) {
        CTemplateInfo read(&workingSet);
        ASSERT_EQ(S_OK, Read(c.svg, read));
        EXPECT_EQ(c.height, read.m_nPageHeight) << c.svg;
        EXPECT_EQ(c.shadeType, read.m_nShadeType) << c.svg;
        // The edges are read whatever the shade type is; one of the cases has type 0 with all four
        // edges set.
        EXPECT_EQ(c.shade, read.m_rcScreenShade) << c.svg;
        EXPECT_TRUE(read.m_strPageID.IsEmpty());
        EXPECT_TRUE(read.m_arrAnnotations.IsEmpty());
        EXPECT_FALSE(read.m_pNonRepeatingLayer || read.m_pRepeatingLayer);
        // No "rect": the background stays as built.
        EXPECT_EQ(int(GXBrushConfigure::Solid), read.m_Brush.m_BrushType);
        // A page without a background element takes no identifier, so the counter is not used up
        // by plain pages.
        EXPECT_EQ(-1, read.m_Brush.m_ID);
    }
}

TEST_F(PageSvgReaderTest, IdentityTitleScriptSnapAndHotspots)
{
    // One hotspot is there before the read, so the count of 2 below tells adding from replacing.
    page.m_pHotspots.reset(new CMixedRealityHotspot);
    page.m_pHotspots->AddHotspot(9, 9, 9);
    // Covers text that needs decoding: a two-byte UTF-8 letter in the identifier, entities in the
    // title, and a script whose "]]>" is split over two CDATA sections that have to be joined
    // again. Of the two titles the first one counts.
    ASSERT_EQ(S_OK,
        Read("<svg xml:id=\"page.\xc3\xa4\"><mixedreality_hotspot hotspot_enable=\"1\">"
             "<hotspot>1,2,3</hotspot></mixedreality_hotspot><title>&lt;b&gt;T\xc3\xbc</title>"
             "<title>second</title><script><![CDATA[puts ]]]]><![CDATA[>]]></script></svg>"));
    EXPECT_EQ(CAtlString(L"page.\u00e4"), page.m_strPageID);
    EXPECT_EQ(CAtlString(L"<b>T\u00fc"), page.m_strTitle);
    EXPECT_EQ(CAtlString(L"puts ]]>"), page.m_strScript);
    ASSERT_TRUE(page.m_pHotspots);
    EXPECT_EQ(2, page.m_pHotspots->GetHotspotNumber()) << "hotspots are appended";
}

// A page 1600 wide is brought to the width of 800, a factor of one half. The picture at 10, 20
// sized 100 by 50 becomes 5, 10 sized 50 by 25, while the page height and the shade edges keep the
// numbers in the file.
TEST_F(PageSvgReaderTest, WideSourcePagesScaleTheObjectsOnly)
{
    ASSERT_EQ(S_OK,
        Read("<svg width=\"1600\" height=\"700\" shadetype=\"1\" shaderight=\"400\"><g class=\"foreground\">"
            + kPageSvgReaderImage + "</g></svg>"));
    EXPECT_EQ(700, page.m_nPageHeight);
    EXPECT_EQ(400, page.m_rcScreenShade.right);
    // Stops the test here if the picture is missing, before its entry is used.
    ASSERT_EQ(1u, page.m_arrAnnotations.GetCount());
    const RectF box = PageSvgReaderRaw(page.m_arrAnnotations[0]);
    EXPECT_FLOAT_EQ(5, box.X);
    EXPECT_FLOAT_EQ(10, box.Y);
    EXPECT_FLOAT_EQ(50, box.Width);
    EXPECT_FLOAT_EQ(25, box.Height);
}

TEST_F(PageSvgReaderTest, BackgroundsAndBrushIdentifiers)
{
    // An identifier in the file is kept if it is usable, and raises the counter only when it is
    // beyond it: from 20, 50 moves the counter to 50 and 10 leaves it. Where no usable colour is
    // given the background is white.
    const struct {
        std::string rect;
        uint32_t colour;
        int id; // -2: a new identifier
        int counterAfter; // -2: unchanged
    } cases[] = {
        { "fill=\"none\"", 0xFFFFFFFFu, -2, -2 },
        { "fill=\"#102030\" st_id=\"50\"", 0xFF102030u, 50, 50 },
        { "fill=\"#102030\" st_id=\"10\"", 0xFF102030u, 10, -2 },
        // Identifiers that would make the counter wrap into used ones.
        { "fill=\"#102030\" st_id=\"-1\"", 0xFF102030u, -2, -2 },
        { "fill=\"#102030\" st_id=\"2147483647\"", 0xFF102030u, -2, -2 },
        { "fill=\"#102030\" st_id=\"4294967295\"", 0xFF102030u, -2, -2 },
        { "fill=\"#102030\" st_id=\"\"", 0xFF102030u, -2, -2 },
        { "style=\"fill:url(#99)\"", 0xFFFFFFFFu, -2, -2 },
        { "style=\"nonsense\"", 0xFFFFFFFFu, -2, -2 },
        { "", 0xFFFFFFFFu, -2, -2 },
    };
    for (const auto& c : cases) {
        // The counter is static and earlier cases move it, so each case sets it back to 20.
        GXBrushHelper::m_IDCounter = 20;
        CTemplateInfo read(&workingSet);
        // The second "rect" is white on purpose: only the first one is the background, and the
        // dark colour must survive it.
        ASSERT_EQ(S_OK, Read("<svg><rect x=\"0\" " + c.rect + "/><rect fill=\"#ffffff\"/></svg>", read));
        EXPECT_EQ(int(GXBrushConfigure::Solid), read.m_Brush.m_BrushType) << c.rect;
        EXPECT_EQ(c.colour, read.m_Brush.m_SolidBrush.m_Color.GetValue()) << c.rect;
        if (c.id == -2) {
            // A new identifier comes from the counter, so it lies a little above 20. The upper
            // bound catches a counter that jumped to a huge value taken from the file.
            EXPECT_GT(read.m_Brush.m_ID, 20) << c.rect;
            EXPECT_LT(read.m_Brush.m_ID, 100) << c.rect;
        } else {
            EXPECT_EQ(c.id, read.m_Brush.m_ID) << c.rect;
        }
        // Where no exact value is given, the counter is only held below 100, because handing out a
        // new identifier may have raised it.
        if (c.counterAfter != -2)
            EXPECT_EQ(c.counterAfter, GXBrushHelper::m_IDCounter) << c.rect;
        else
            EXPECT_LT(GXBrushHelper::m_IDCounter, 100) << c.rect;
        // The counter still hands out identifiers nobody holds.
        const int next = GXBrushHelper::GetNextAvailableID(false);
        EXPECT_GT(next, 0) << c.rect;
        EXPECT_NE(read.m_Brush.m_ID, next) << c.rect;
    }
}

TEST_F(PageSvgReaderTest, PatternBackgroundNamedByStyle)
{
    CTemplateInfo written(&workingSet);
    // A pattern brush is written as a definition plus a reference by identifier, so the reader has
    // to find the definition in the same text to get both type and identifier back.
    written.m_Brush.m_BrushType = GXBrushConfigure::Hatch;
    written.m_Brush.m_ID = 7;
    const std::string text = PageSvgReaderWrite(written);
    // Makes sure the text really uses the reference; otherwise the read below would not test it.
    ASSERT_NE(std::string::npos, text.find("style=\"fill:url(#7)\"")) << text;
    ASSERT_EQ(S_OK, Read(text));
    EXPECT_EQ(int(GXBrushConfigure::Hatch), page.m_Brush.m_BrushType);
    EXPECT_EQ(7, page.m_Brush.m_ID);
}

TEST_F(PageSvgReaderTest, ProtectedLayer)
{
    // An empty id leaves the attribute out altogether, which is one of the cases.
    const auto pattern = [](const std::string& id, const std::string& content) {
        return "<pattern" + (id.empty() ? std::string() : " id=\"" + id + "\"") + " x=\"0\" y=\"0\">"
            + content + "</pattern>";
    };
    // The y value tells the pictures apart, which the order check at the end uses.
    const auto image
        = [](int y) { return "<image x=\"0\" y=\"" + std::to_string(y) + "\" width=\"10\" height=\"10\"/>"; };
    // A single group in a pattern becomes the piece itself, so its three pictures count as 3 and
    // not as one nested group.
    const std::string three = "<g class=\"group\">" + image(1) + image(2) + image(3) + "</g>";
    // Corner and repeating are the numbers of objects expected in the two pieces, 0 meaning no
    // piece at all. Main and left patterns add up in the repeating piece: one picture each gives
    // 2. A main pattern without content gives none, and where a pattern has no id or is the bottom
    // one, neither piece is expected.
    const struct {
        std::string patterns;
        unsigned corner;
        unsigned repeating;
    } cases[] = {
        { pattern("TopPattern", image(1)) + pattern("MainPattern", image(2))
                + pattern("LeftPattern", image(3)),
            0, 2 },
        { pattern("TopLeftPattern", three) + pattern("repeatingpattern", image(4)), 3, 1 },
        { pattern("NonRepeatingPattern", image(1)) + "<pattern id=\"MainPattern\"/>", 1, 0 },
        { pattern("TopLeftPattern", image(1)) + pattern("", image(2)), 0, 0 },
        { pattern("TopLeftPattern", image(1)) + pattern("BottomPattern", image(2)), 0, 0 },
    };
    for (const auto& c : cases) {
        CTemplateInfo read(&workingSet);
        // A piece from before the read: in the cases that expect no repeating piece, it must be
        // gone afterwards.
        read.m_pRepeatingLayer = pagestest::Tile::Make(0, 0, 1, 1);
        ASSERT_EQ(S_OK,
            Read("<svg><g class=\"protected\"><defs>" + c.patterns
                    + "</defs><rect fill=\"url(#x)\"/></g><g class=\"foreground\">" + kPageSvgReaderImage
                    + "</g></svg>",
                read));
        EXPECT_EQ(c.corner, PageSvgReaderCount(read.m_pNonRepeatingLayer)) << c.patterns;
        // The count alone would also be 0 for an empty list, so the pointer is checked as well: a
        // piece without objects must not be kept.
        EXPECT_EQ(c.corner != 0, bool(read.m_pNonRepeatingLayer)) << c.patterns;
        EXPECT_EQ(c.repeating, PageSvgReaderCount(read.m_pRepeatingLayer)) << c.patterns;
        EXPECT_EQ(c.repeating != 0, bool(read.m_pRepeatingLayer)) << c.patterns;
        // The foreground comes after the protected part and must be read even when that part
        // yields no piece.
        EXPECT_EQ(1u, read.m_arrAnnotations.GetCount()) << "the rest of the page is read";
    }

    // Main then Left, in document order.
    ASSERT_EQ(S_OK,
        Read("<svg><g class=\"protected\"><defs>" + pattern("MainPattern", image(2))
            + pattern("LeftPattern", image(3)) + "</defs></g></svg>"));
    CComPtr<IAnnotation4List> list;
    ASSERT_EQ(S_OK,
        page.m_pRepeatingLayer->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)));
    // Their y values, 2 and 3, show that the pieces were joined in the order of the file.
    EXPECT_FLOAT_EQ(2, PageSvgReaderRaw(list->GetSubAnnotationByIndex(0)).Y);
    EXPECT_FLOAT_EQ(3, PageSvgReaderRaw(list->GetSubAnnotationByIndex(1)).Y);
}

TEST_F(PageSvgReaderTest, LinksGoToTheObjectBefore)
{
    const struct {
        std::string link;
        std::string expected;
    } cases[] = {
        { "https://orvan.example/next", "https://orvan.example/next" },
        // The object itself refuses what is no link it knows.
        { "/etc/passwd", "" },
    };
    // The first link has no object before it and goes nowhere. The second follows the group and
    // belongs to it, not to the picture inside the link. A link without an address, plain text and
    // definitions add no object, so the group remains the only one.
    for (const auto& c : cases) {
        CTemplateInfo read(&workingSet);
        ASSERT_EQ(S_OK,
            Read("<svg><g class=\"foreground\"><a xlink:href=\"https://orvan.example/first\"/><g "
                 "class=\"group\">"
                    + kPageSvgReaderImage + kPageSvgReaderImage + "</g><a xlink:href=\"" + c.link
                    + "\"><image x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></a><a/>#text<defs/></g></svg>",
                read));
        ASSERT_EQ(1u, read.m_arrAnnotations.GetCount()) << "an \"a\" has no object of its own";
        // Property 9 holds the object's link. It would read as the first address if a link were
        // kept for the object after it, which the case expecting an empty string would show.
        CStringProp link(PROPERTYID(9));
        ASSERT_EQ(S_OK, read.m_arrAnnotations[0]->GetProperty(&link));
        EXPECT_STREQ(
            CAtlStringA(c.expected.c_str()).GetString(), CAtlStringA(link.m_Value.GetString()).GetString());
    }

    // The same rule on a single element: with an address but no object before it the call succeeds
    // and adds nothing; without an address it fails and adds nothing either.
    CAnnotationArray objects;
    TiXmlElement a("a");
    a.SetAttribute("xlink:href", "https://orvan.example/");
    EXPECT_EQ(S_OK, ReadIndividualAnnotation(&workingSet, &a, objects, false, false));
    EXPECT_TRUE(objects.IsEmpty());
    TiXmlElement bare("a");
    EXPECT_TRUE(FAILED(ReadIndividualAnnotation(&workingSet, &bare, objects, false, false)));
    EXPECT_TRUE(objects.IsEmpty());
}

TEST_F(PageSvgReaderTest, OldShortAnswerQuestionsGainANumericBox)
{
    // The question objects and their answer box need the ink and question
    // kinds registered, which would outlive this test in its program.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS(OldShortAnswerQuestions());
}

void PageSvgReaderTest::OldShortAnswerQuestions()
{
    // Both registrations last as long as the process, which here ends with this test.
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    // Builds the question as an object, moves it down by top and saves it, so the reader gets the
    // form the program itself writes and not XML typed by hand.
    const auto question = [](const char* format, float top) {
        CComPtr<IAnnotation4Base> made = CQuestionUtilities::CreateQuestionAnnotation(
            L"1.", 60, L"How many?", 500, format, "upper-alpha", "", "1", "", "", L"", nullptr, nullptr);
        EXPECT_TRUE(made);
        made->OffsetBoundingRect(0, top);
        return PageSvgReaderSaved(made);
    };
    // An answer box already in the page, which keeps the reader from adding another.
    const std::string box = "<g class=\"shortanswer\">" + kPageSvgReaderImage + "</g>";
    // Objects counts the added box too: one short-answer question becomes two objects. A choice
    // question before it does not stop the search, a numeric or fraction question does. Pages from
    // a compact gallery item gain no box.
    const struct {
        std::string children;
        bool compact;
        size_t objects;
        bool box;
    } cases[] = {
        { question("short-answer", 100), false, 2, true },
        { question("short-answer", 100) + box, false, 2, false },
        { question("choice", 10) + question("short-answer", 100), false, 3, true },
        // Ends the walk: the later question keeps no box.
        { question("numeric", 10) + question("short-answer", 100), false, 2, false },
        { question("fraction", 10) + question("short-answer", 100), false, 2, false },
        { question("short-answer", 100), true, 1, false },
    };
    for (const auto& c : cases) {
        // The flag belongs to the working set all cases share, so each case sets it, and it is
        // cleared after the loop.
        workingSet.setIsFromCompactGalleryItem(c.compact);
        CTemplateInfo read(&workingSet);
        ASSERT_EQ(S_OK, Read("<svg><g class=\"foreground\">" + c.children + "</g></svg>", read));
        // Has to stop on a wrong count, since the entries used below are found by counting back
        // from it.
        ASSERT_EQ(c.objects, read.m_arrAnnotations.GetCount()) << c.children;
        // An added box goes to the end of the list, so the last object tells whether there is one.
        IAnnotation4Base* last = read.m_arrAnnotations[c.objects - 1];
        if (c.box) {
            ASSERT_EQ(ANNOTATION_SHORTANSWERNUMERIC, last->GetAnnotationType()) << c.children;
            const RectF above = PageSvgReaderRaw(read.m_arrAnnotations[c.objects - 2]);
            const RectF placed = PageSvgReaderRaw(last);
            // The box starts 30 from the left, directly under the question: a question at y 100
            // and 80 high puts it at 180. Its height is 37.
            EXPECT_FLOAT_EQ(30, placed.X);
            EXPECT_FLOAT_EQ(above.Y + above.Height, placed.Y);
            EXPECT_FLOAT_EQ(37, placed.Height);
        } else {
            EXPECT_NE(ANNOTATION_SHORTANSWERNUMERIC, last->GetAnnotationType()) << c.children;
        }
    }
    workingSet.setIsFromCompactGalleryItem(false);

    // Nothing read: no object to place the box under.
    CAnnotationArray none;
    TiXmlDocument document;
    CTiXmlParseGuard guard(false);
    const std::string text = "<g class=\"foreground\">" + question("short-answer", 0) + "</g>";
    ASSERT_TRUE(guard.Parse(document, text.c_str(), text.size()));
    // Called directly with a short-answer question in the XML but an empty object list, a state in
    // which there is nothing to take a position from.
    CheckIfOldVersionNumericQuestion(document.RootElement(), none, &workingSet);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(PageSvgReaderTest, PageFiles)
{
    const std::string text
        = "<?xml version=\"1.0\"?><svg height=\"450\" xml:id=\"p1\"><g class=\"foreground\">"
        + kPageSvgReaderImage + "</g></svg>";
    const std::string plain = WriteFile("page.svg", text);
    ASSERT_EQ(S_OK, page.ReadPageFromSVGFile(COrvanFilePath(CAtlString(plain.c_str())), false));
    EXPECT_EQ(450, page.m_nPageHeight);
    EXPECT_EQ(1u, page.m_arrAnnotations.GetCount());
    // The folder holds no metadata file yet, so this check has to come before one is written.
    EXPECT_FALSE(workingSet.hadRdf());

    // A folder of its own, so that the metadata file lies beside the compressed page only.
    const std::string folder
        = std::string(workingSet.Folder().GetDirectoryPathStringA_UTF8().GetString()) + "/z";
    ASSERT_EQ(0, ::system(("mkdir -p '" + folder + "'").c_str()));
    const COrvanFilePath compressed(CAtlString((folder + "/page.svg").c_str()));
    // The compressed file keeps the plain name, so the reader has to tell the two forms apart by
    // content. The same values as from the plain file are expected.
    ASSERT_EQ(0, compressFile(COrvanFilePath(CAtlString(plain.c_str())), compressed, 9));
    WriteFile("z/metadata.rdf", "<rdf/>");
    CTemplateInfo again(&workingSet);
    ASSERT_EQ(S_OK, again.ReadPageFromSVGFile(compressed, false));
    EXPECT_EQ(450, again.m_nPageHeight);
    EXPECT_EQ(CAtlString(L"p1"), again.m_strPageID);
    EXPECT_EQ(1u, again.m_arrAnnotations.GetCount());
    // The metadata file beside the page sets this on the working set, which both reads share.
    EXPECT_TRUE(workingSet.hadRdf());
}

TEST_F(PageSvgReaderTest, BadPageFilesLeaveTheDescriptionAlone)
{
    // Ten levels more than the parse guard accepts.
    std::string deep;
    for (int i = 0; i < CTiXmlParseGuard::MaxNestingDepth + 10; ++i)
        deep += "<g class=\"group\">";
    const struct {
        std::string name;
        std::string content; // empty name: no file
    } cases[] = {
        { "", "" },
        { "empty.svg", "" },
        { "broken.svg", "<svg height=\"300\"><g></svg>" },
        { "noroot.svg", "<?xml version=\"1.0\"?><!-- nothing -->" },
        { "deep.svg", "<svg height=\"300\"><g class=\"foreground\">" + deep },
        // More tags than a page may hold: a few kilobytes packed, gigabytes
        // parsed.
        { "tags.svg",
            "<svg height=\"300\"><g class=\"foreground\">" + PageSvgReaderRepeated("<g/>", 600001)
                + "</g></svg>" },
    };
    // The same page is used for all cases, so its two marker values are set again before each
    // read.
    for (const auto& c : cases) {
        const std::string path = c.name.empty()
            ? std::string(workingSet.Folder().GetDirectoryPathStringA_UTF8().GetString()) + "/missing.svg"
            : WriteFile(c.name, c.content);
        // 321 is neither the default 600 nor the 300 some of the files claim, so both a reset and
        // a partly done read would show.
        page.m_nPageHeight = 321;
        page.m_strTitle = L"kept";
        EXPECT_TRUE(FAILED(page.ReadPageFromSVGFile(COrvanFilePath(CAtlString(path.c_str())), false)))
            << c.name;
        EXPECT_EQ(321, page.m_nPageHeight) << c.name;
        EXPECT_EQ(CAtlString(L"kept"), page.m_strTitle) << c.name;
        EXPECT_TRUE(page.m_arrAnnotations.IsEmpty()) << c.name;
    }
    // An empty path and a path to no file fail with a plain error code, before anything is parsed.
    EXPECT_EQ(E_FAIL, page.ReadPageFromSVGFile(COrvanFilePath(), false));
    EXPECT_EQ(
        E_FAIL, page.ReadPageFromSVGFile(workingSet.Folder().CreateFilePath(CAtlString(L"missing")), false));
}

TEST_F(PageSvgReaderTest, UnreadablePageFile)
{
    // Permission bits do not stop root, so the file would open and the test would mean nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = WriteFile("locked.svg", "<svg height=\"300\"/>");
    // The file exists but cannot be opened, unlike the missing file tested before.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0));
    EXPECT_EQ(E_FAIL, page.ReadPageFromSVGFile(COrvanFilePath(CAtlString(path.c_str())), false));
    // Still the height of a new page, not the 300 in the file.
    EXPECT_EQ(600, page.m_nPageHeight);
    ::chmod(path.c_str(), 0600);
}

TEST_F(PageSvgReaderTest, DeepGroupsWithinTheParseLimitRead)
{
    // Below the object reader's depth the picture is read; deeper, up to
    // what the parser takes, the page still reads, the deep part cut.
    for (const int levels : { 100, CTiXmlParseGuard::MaxNestingDepth - 8 }) {
        std::string nested;
        for (int i = 0; i < levels; ++i)
            nested += "<g class=\"group\">";
        nested += kPageSvgReaderImage;
        for (int i = 0; i < levels; ++i)
            nested += "</g>";
        const std::string path
            = WriteFile("deep.svg", "<svg><g class=\"foreground\">" + nested + "</g></svg>");
        CTemplateInfo read(&workingSet);
        ASSERT_EQ(S_OK, read.ReadPageFromSVGFile(COrvanFilePath(CAtlString(path.c_str())), false)) << levels;
        // However deep the nesting, the foreground has one object, the outermost group.
        ASSERT_EQ(1u, read.m_arrAnnotations.GetCount()) << levels;
        // The box comes from the picture at the bottom, so it is checked only where the object
        // reader gets that far.
        if (levels < CXMLAnnotationHelper::MaxLoadDepth) {
            EXPECT_FLOAT_EQ(10, PageSvgReaderRaw(read.m_arrAnnotations[0]).X);
        }
    }
}

TEST_F(PageSvgReaderTest, GermanDesktopReadsTheSamePage)
{
    // The hotspot numbers have a point as decimal sign and commas between them. Read with German
    // rules, where the comma is the decimal sign, 1.5 would end at the point and the list would be
    // split wrongly.
    const std::string text
        = "<svg width=\"1600\" height=\"700\"><mixedreality_hotspot hotspot_enable=\"1\">"
          "<hotspot>1.5,-0.25,1000.125</hotspot></mixedreality_hotspot><g class=\"foreground\">"
          "<image x=\"10\" y=\"20\" width=\"100\" height=\"50\"/></g></svg>";
    // The locale can be changed for C++, through the environment or for the C library alone, and
    // number reading may follow one of these and not the others.
    for (GermanProcessLocale::Way way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        // Lasts for one turn of the loop, so each way is tried on its own.
        GermanProcessLocale german(way);
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        CTemplateInfo read(&workingSet);
        ASSERT_EQ(S_OK, Read(text, read));
        EXPECT_EQ(700, read.m_nPageHeight);
        ASSERT_TRUE(read.m_pHotspots);
        EXPECT_TRUE(read.m_pHotspots->GetHotspot(0).IsEqual(1.5f, -0.25f, 1000.125f))
            << GermanProcessLocale::NameOf(way);
        ASSERT_EQ(1u, read.m_arrAnnotations.GetCount());
        const RectF box = PageSvgReaderRaw(read.m_arrAnnotations[0]);
        // Whole numbers: the test picture reads its own with the C library.
        EXPECT_FLOAT_EQ(5, box.X) << GermanProcessLocale::NameOf(way);
        EXPECT_FLOAT_EQ(50, box.Width) << GermanProcessLocale::NameOf(way);
    }
}

TEST_F(PageSvgReaderTest, RoundTripThroughTheWriter)
{
    // Makes a group of two overlapping tiles, starting at top, and hands it back as a plain
    // object, the form in which the page keeps its pieces and annotations.
    const auto group = [](float top) {
        CComPtr<IAnnotation4List> list = CreateCollectionObject(nullptr);
        list->InsertAnnotation2(pagestest::Tile::Make(0, top, 100, top + 50), -1);
        list->InsertAnnotation2(pagestest::Tile::Make(20, top + 10, 40, top + 70), -1);
        CComPtr<IAnnotation4Base> made;
        list->QueryInterface(UUID_IAnnotation4Base, reinterpret_cast<void**>(&made.p));
        return made;
    };
    // Each entry fills in a new page: nothing at all, then single features, then a page with most
    // of them together. Keeping features apart makes a failure point to its cause by index.
    std::vector<std::function<void(CTemplateInfo&)>> pages = {
        [](CTemplateInfo&) {},
        [](CTemplateInfo& p) { p.m_nPageHeight = 450; },
        [](CTemplateInfo& p) {
            p.m_strPageID = L"page.1234";
            p.m_nShadeType = 2;
            p.m_rcScreenShade = CRect(1, 2, 3, 4);
            // Title and script hold characters the XML has to escape, and the script holds "]]>",
            // which would end a CDATA section early if written as it is.
            p.m_strTitle = L"<b>Gr\u00fc\u00dfe & co</b>";
            p.m_strScript = L"puts 1 ]]> 2";
            p.m_pHotspots.reset(new CMixedRealityHotspot);
            p.m_pHotspots->AddHotspot(1, 2, 3);
            p.m_pHotspots->SetEnable(true);
            p.m_Brush.m_SolidBrush.m_Color = Color(0xFF102030u);
            p.m_Brush.m_ID = 7;
            // Two snap points; their number is compared separately after the read.
            p.m_pPageSnap->AddSnap(new CSnapPoint("a", PointF(320, 10), 40));
            p.m_pPageSnap->AddSnap(new CSnapPoint("b", PointF(20, 500), 30));
        },
        [](CTemplateInfo& p) {
            p.m_Brush.m_BrushType = GXBrushConfigure::Hatch;
            p.m_Brush.m_ID = 12;
        },
        [](CTemplateInfo& p) {
            p.m_Brush.m_BrushType = GXBrushConfigure::LinearGradient;
            p.m_Brush.m_ID = 13;
        },
        [&group](CTemplateInfo& p) {
            // The two pieces, a lone tile and a group in one page, so that objects of the
            // protected part and of the foreground would show up if they were mixed.
            p.m_pNonRepeatingLayer = group(0);
            p.m_pRepeatingLayer = group(70);
            p.m_arrAnnotations.Add(pagestest::Tile::Make(5, 6, 7, 8));
            p.m_arrAnnotations.Add(group(200));
        },
        [&group](CTemplateInfo& p) { p.m_pRepeatingLayer = group(0); },
    };
    for (size_t i = 0; i < pages.size(); ++i) {
        CTemplateInfo written(&workingSet);
        pages[i](written);
        const std::string text = PageSvgReaderWrite(written);
        CTemplateInfo read(&workingSet);
        ASSERT_EQ(S_OK, Read(text, read)) << text;
        // Pages are compared by writing the read page again: a value lost or changed in reading
        // gives a different text. Both texts have the piece identifiers blanked in the same way.
        EXPECT_EQ(PageSvgReaderWithoutPieceIds(text), PageSvgReaderWithoutPieceIds(PageSvgReaderWrite(read)))
            << i;
        EXPECT_EQ(written.m_pPageSnap->GetCount(), read.m_pPageSnap->GetCount()) << i;
    }
}
