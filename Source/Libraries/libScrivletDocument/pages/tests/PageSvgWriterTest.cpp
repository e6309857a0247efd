// The SVG form of a page as written: attributes and children in order for
// every save flavour, backgrounds by fill kind, the protected group and its
// web-page expansion, and failing objects.

#include "CMyRectFillElement.h"
#include "GXBrushConfigure.h"
#include "GXBrushHelper.h"
#include "GermanProcessLocale.h"
#include "MixedRealityHotspot.h"
#include "PageTestSupport.h"
#include "xmlpage.h"

#include <gtest/gtest.h>
#include <limits>
#include <regex>
#include <string>

namespace {

// This declaration stands directly before "<svg" with no line break, because the tests join it to
// the start tag and compare the whole text.
const std::string kPageSvgWriterHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// Flavours 1, 2, 4 and 5 start straight at the "<svg" tag. A flavour put in the wrong group here
// breaks each whole-text comparison that covers it.
bool PageSvgWriterHasHeader(int flavour)
{
    return flavour == 0 || flavour == 3 || flavour == 6;
}

// Each call writes into a fresh string writer, so the returned text holds exactly one page.
// Without a result pointer the helper itself expects S_OK; a test that wants a failure must pass
// one. The default page number 3 is what yields the "page3" id in PageSvgWriterStart.
std::string PageSvgWriterWrite(
    CTemplateInfo& page, int flavour, long pageNumber = 3, HRESULT* result = nullptr)
{
    CComPtr<IORVANXMLWriter> writer;
    // The address of the inner pointer is passed directly. The CComPtr has just been created and
    // is empty, so no held reference is overwritten.
    EXPECT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    const HRESULT written = page.WritePageToXML(writer, XSAVE(flavour), pageNumber);
    if (result)
        *result = written;
    else
        EXPECT_EQ(S_OK, written);
    return pagestest::Text(writer);
}

// Counts matches that do not overlap, since the search resumes behind the previous match. The part
// must not be empty: the position advances by its length and would stay in place.
size_t PageSvgWriterCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The "svg" start tag as a flavour writes it for an empty page.
std::string PageSvgWriterStart(int flavour, long height, const std::string& more = "")
{
    const std::string h = std::to_string(height);
    // The tag is left open so that the caller can add "/>" for an empty page or ">" and the
    // children. Extra attributes go right after the height, ahead of those of flavour 4.
    std::string start = "<svg width=\"800\" height=\"" + h + "\"" + more;
    // Only flavour 4 carries an id, a position and a viewBox. The viewBox repeats the height, so
    // 450 gives "0 0 800 450".
    if (flavour == 4)
        start += " id=\"page3\" x=\"130\" y=\"90\" preserveAspectRatio=\"xMinYMin meet\" viewBox=\"0 0 800 "
            + h + "\"";
    return start;
}

// Gives each test its own brush document. The page member is built before BeginDocument runs and
// destroyed after EndDocument, because members outlive the constructor and destructor bodies on
// both sides.
class PageSvgWriterTest : public testing::Test {
protected:
    PageSvgWriterTest() { GXBrushHelper::BeginDocument(); }
    ~PageSvgWriterTest() override { GXBrushHelper::EndDocument(); }
    CTemplateInfo page { nullptr };
};

} // namespace

// These defaults are what makes an untouched page come out as a bare start tag: both background
// colours are white, the shade type is 0, and there are no layers, objects or hotspots. The brush
// identifier -1 stands for "none yet"; writing a visible fill replaces it.
TEST_F(PageSvgWriterTest, DefaultsOfANewDescription)
{
    EXPECT_EQ(nullptr, page.m_pTempFileManager);
    EXPECT_FALSE(page.m_bBackgroundItem);
    EXPECT_EQ(CRect(0, 0, 0, 0), page.m_rcScreenShade);
    EXPECT_EQ(0, page.m_nShadeType);
    EXPECT_TRUE(page.m_arrAnnotations.IsEmpty());
    EXPECT_EQ(600, page.m_nPageHeight);
    EXPECT_TRUE(page.m_strSourceName.IsEmpty() && page.m_strTitle.IsEmpty() && page.m_strPageID.IsEmpty()
        && page.m_strScript.IsEmpty());
    EXPECT_EQ(0xFFFFFFu, page.m_crBackgroundColor);
    // An assertion that ends the test, since the next line dereferences the pointer.
    ASSERT_TRUE(page.m_pPageSnap);
    EXPECT_EQ(0u, page.m_pPageSnap->GetCount());
    EXPECT_FALSE(page.m_pNonRepeatingLayer);
    EXPECT_FALSE(page.m_pRepeatingLayer);
    EXPECT_EQ(int(GXBrushConfigure::Solid), page.m_Brush.m_BrushType);
    EXPECT_EQ(0xFFFFFFFFu, page.m_Brush.m_SolidBrush.m_Color.GetValue());
    EXPECT_EQ(-1, page.m_Brush.m_ID);
    EXPECT_FALSE(page.m_bMixedRealityMode);
    EXPECT_FALSE(page.m_pHotspots);
}

// With nothing set on the page, the tag closes itself in each flavour; even the white default
// background leaves no rectangle.
TEST_F(PageSvgWriterTest, EmptyPagesAndHeightsInEveryFlavour)
{
    for (int flavour = 0; flavour <= 6; ++flavour) {
        for (long height : { 600L, 0L, -5L, 450L }) {
            page.m_nPageHeight = height;
            // Heights of zero or below fall back to 600, so 0 and -5 both give height="600" while
            // 450 is kept.
            const long written = height > 0 ? height : 600;
            const std::string header = PageSvgWriterHasHeader(flavour) ? kPageSvgWriterHeader : "";
            EXPECT_EQ(header + PageSvgWriterStart(flavour, written) + "/>", PageSvgWriterWrite(page, flavour))
                << flavour << " " << height;
        }
    }
}

TEST_F(PageSvgWriterTest, AttributesAndChildrenInOrder)
{
    page.m_strPageID = L"page.1234";
    page.m_nShadeType = 2;
    page.m_rcScreenShade = CRect(1, 2, 3, 4);
    // Covers markup characters and non-ASCII letters together: the brackets and the ampersand must
    // come out as entities, the umlaut and sharp s as UTF-8 bytes.
    page.m_strTitle = L"<b>Gr\u00fc\u00dfe & co</b>";
    // The text contains the sequence that ends a CDATA section. The writer has to split it: the
    // first section ends after "]]" and a second one begins with ">", so a parser joins them back
    // to the same script.
    page.m_strScript = L"puts 1 ]]> 2";
    page.m_pHotspots.reset(new CMixedRealityHotspot);
    page.m_pHotspots->AddHotspot(1, 2, 3);
    page.m_Brush.m_SolidBrush.m_Color = Color(0xFF102030u);
    page.m_Brush.m_ID = 7;

    // Flavour 0 has the header and the short start tag, flavour 4 neither; together they show the
    // shade attributes in both positions.
    for (int flavour : { 0, 4 }) {
        // Switched off again on each pass, because the previous pass left it on. While disabled,
        // the hotspot that was added leaves no trace in the text.
        page.m_pHotspots->SetEnable(false);
        const std::string start = PageSvgWriterStart(flavour, 600, " xml:id=\"page.1234\"");
        std::string attributes = start;
        const std::string shade
            = " shadetype=\"2\" shadeleft=\"1\" shadetop=\"2\" shaderight=\"3\" shadebottom=\"4\"";
        // The shade comes after x and y, before preserveAspectRatio.
        const size_t at = flavour == 4 ? attributes.find(" preserveAspectRatio") : attributes.size();
        attributes.insert(at, shade);
        // The title literal is broken after \x9f on purpose: a hex escape takes all hex digits
        // that follow, so the "e" would otherwise become part of it.
        const std::string children
            = "<title>&lt;b&gt;Gr\xc3\xbc\xc3\x9f"
              "e &amp; co&lt;/b&gt;</title>"
              "<script type=\"text/rubyscript\"><![CDATA[puts 1 ]]]]><![CDATA[> 2]]></script>"
              "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#102030\" st_id=\"7\"/>";
        const std::string header = flavour == 0 ? kPageSvgWriterHeader : "";
        EXPECT_EQ(header + attributes + ">" + children + "</svg>", PageSvgWriterWrite(page, flavour))
            << flavour;

        // Once enabled, the hotspot element becomes the first child, ahead of title, script and
        // background. Its coordinates are written with six decimals.
        page.m_pHotspots->SetEnable(true);
        EXPECT_EQ(header + attributes
                + "><mixedreality_hotspot hotspot_enable=\"1\"><hotspot>1.000000,2.000000,3.000000</hotspot>"
                  "</mixedreality_hotspot>"
                + children + "</svg>",
            PageSvgWriterWrite(page, flavour))
            << flavour;
    }
}

// The brush kind decides which colour counts. A solid fill uses the brush colour and ignores the
// legacy one; a transparent fill uses the legacy colour. In both cases white means no rectangle.
// Alpha plays no part: 0x80FFFFFF is skipped as white, and 0x80FFFFFE is written as #fffffe.
TEST_F(PageSvgWriterTest, BackgroundByFillKind)
{
    const std::string rect = "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\"";
    const struct {
        int kind;
        uint32_t colour;
        // Stored with red in the lowest byte, unlike the brush colour, so 0x332211 is written as
        // #112233.
        unsigned int legacy;
        int id;
        std::string expected;
    } cases[] = {
        { GXBrushConfigure::Solid, 0xFFFFFFFFu, 0x112233, 5, "" },
        { GXBrushConfigure::Solid, 0x00FFFFFFu, 0x112233, 5, "" },
        { GXBrushConfigure::Solid, 0x80FFFFFFu, 0x112233, 5, "" },
        { GXBrushConfigure::Solid, 0x80FFFFFEu, 0x112233, 5, rect + " fill=\"#fffffe\" st_id=\"5\"/>" },
        // A fill without an identifier is written under the one it is
        // given ("@" below), never under a value a reader would replace.
        { GXBrushConfigure::Solid, 0xFF000000u, 0xFFFFFF, -1, rect + " fill=\"#000000\" st_id=\"@\"/>" },
        { GXBrushConfigure::Transparent, 0xFF000000u, 0x332211, -1,
            rect + " fill=\"#112233\" st_id=\"@\"/>" },
        { GXBrushConfigure::Transparent, 0xFF000000u, 0xFFFFFF, 5, "" },
        { GXBrushConfigure::Transparent, 0xFF000000u, 0x332211, 9, rect + " fill=\"#112233\" st_id=\"9\"/>" },
    };
    for (const auto& c : cases) {
        page.m_Brush.m_BrushType = c.kind;
        page.m_Brush.m_SolidBrush.m_Color = Color(c.colour);
        page.m_crBackgroundColor = c.legacy;
        page.m_Brush.m_ID = c.id;
        // An empty expectation means no children, which also changes the ending from "</svg>" to a
        // self-closed tag.
        std::string expected = c.expected.empty() ? PageSvgWriterStart(5, 600) + "/>"
                                                  : PageSvgWriterStart(5, 600) + ">" + c.expected + "</svg>";
        // The write must come before the identifier is read below, since writing is what assigns
        // one to a brush that had -1.
        const std::string written = PageSvgWriterWrite(page, 5);
        const size_t given = expected.find('@');
        if (given != std::string::npos) {
            EXPECT_GT(page.m_Brush.m_ID, 0);
            // The upper bound is the largest 32-bit int, which must not be handed out as an
            // identifier either.
            EXPECT_LT(page.m_Brush.m_ID, 2147483647);
            expected.replace(given, 1, std::to_string(page.m_Brush.m_ID));
            // Kept: the next save writes the same.
            EXPECT_EQ(written, PageSvgWriterWrite(page, 5));
        }
        EXPECT_EQ(expected, written) << c.kind << " " << std::hex << c.colour;
    }
}

// Both pages share one brush with identifier 12. The second must still carry its own definition
// although the first has just written it, because each page is a separate document and a reference
// cannot reach into another.
TEST_F(PageSvgWriterTest, PatternFillsWriteTheirDefinitionOncePerPage)
{
    for (int kind : { int(GXBrushConfigure::Texture), int(GXBrushConfigure::LinearGradient),
             int(GXBrushConfigure::Hatch) }) {
        page.m_Brush.m_BrushType = kind;
        page.m_Brush.m_ID = 12;
        CTemplateInfo second(nullptr);
        second.m_Brush = page.m_Brush;
        for (CTemplateInfo* each : { &page, &second }) {
            const std::string text = PageSvgWriterWrite(*each, 0);
            EXPECT_EQ(1u, PageSvgWriterCount(text, "<defs class=\"st_brush\"")) << kind << text;
            // The match includes "</svg>", which proves the background rectangle is the last thing
            // on the page.
            EXPECT_NE(std::string::npos,
                text.find(
                    "<rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" style=\"fill:url(#12)\"/></svg>"))
                << text;
            EXPECT_LT(text.find("<defs class=\"st_brush\""), text.find("style=\"fill:url(#12)\""));
            // Pattern fills refer to their brush through the url, so the st_id attribute of solid
            // fills must be absent.
            EXPECT_EQ(std::string::npos, text.find("st_id")) << text;
        }
    }
    // A definition the page already wrote is not written again.
    page.m_Brush.m_BrushType = GXBrushConfigure::Hatch;
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    // Identifier 12 was written several times above, yet a new save must not remember it.
    // Otherwise the next page would refer to a definition it does not contain. Begin and End have
    // to stay paired.
    GXBrushHelper::BeginSaveSVG();
    EXPECT_FALSE(GXBrushHelper::IsBrushSaved(12)) << "every page write starts afresh";
    GXBrushHelper::EndSaveSVG();
}

// The fractional sizes show two number forms side by side. Images keep two decimals, while
// patterns and rectangles use whole numbers cut from the edges: the repeating piece runs from
// 150.9 to 251.4, so its height is 251 - 150 = 101, where cutting 100.5 itself would give 100.
TEST_F(PageSvgWriterTest, ProtectedGroupPatternsAndFillsInEveryFlavourButTheWebPage)
{
    page.m_pNonRepeatingLayer = pagestest::Tile::Make(0, 0, 200.7f, 150.9f, ANNOTATION_COLLECTION);
    page.m_pRepeatingLayer = pagestest::Tile::Make(0, 150.9f, 100.4f, 251.4f, ANNOTATION_COLLECTION);
    for (int flavour : { 0, 1, 2, 3, 5, 6 }) {
        // Flavour 2 uses another name for the repeating pattern. The definition and the fill that
        // refers to it must change together, or the rectangle would point to nothing.
        const std::string id = flavour == 2 ? "MainPattern" : "RepeatingPattern";
        const std::string expected = PageSvgWriterStart(flavour, 600)
            + "><g class=\"protected\"><defs>"
              "<pattern id=\"TopLeftPattern\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"0\" "
              "height=\"0\">"
              "<image x=\"0.00\" y=\"0.00\" width=\"200.70\" height=\"150.90\"/></pattern>"
              "<pattern id=\""
            + id
            + "\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"150\" width=\"100\" height=\"101\">"
              "<image x=\"0.00\" y=\"150.90\" width=\"100.40\" height=\"100.50\"/></pattern></defs>"
              "<rect fill=\"url(#TopLeftPattern)\" stroke=\"none\" x=\"0\" y=\"0\" width=\"200\" "
              "height=\"150\"/>"
              "<rect fill=\"url(#"
            + id + ")\" stroke=\"none\" x=\"0\" y=\"150\" width=\"100\" height=\"100%\"/></g></svg>";
        const std::string header = PageSvgWriterHasHeader(flavour) ? kPageSvgWriterHeader : "";
        EXPECT_EQ(header + expected, PageSvgWriterWrite(page, flavour)) << flavour;
    }

    // A repeating piece alone starts at the top.
    page.m_pNonRepeatingLayer.Release();
    // Only the offset changes from 150 to 0 when the fixed piece is gone; the pattern height stays
    // 101.
    const std::string alone = PageSvgWriterWrite(page, 5);
    EXPECT_NE(std::string::npos,
        alone.find(
            "<g class=\"protected\"><defs><pattern id=\"RepeatingPattern\" patternUnits=\"userSpaceOnUse\" "
            "x=\"0\" y=\"0\" width=\"100\" height=\"101\">"))
        << alone;
    EXPECT_NE(std::string::npos,
        alone.find("<rect fill=\"url(#RepeatingPattern)\" stroke=\"none\" x=\"0\" y=\"0\" width=\"100\" "
                   "height=\"100%\"/>"))
        << alone;
}

TEST_F(PageSvgWriterTest, WebPageExpandsThePiecesAndPointsToThePagePicture)
{
    // These raw pointers only observe the tiles. The page holds the references, so they may be
    // used as long as the layers and objects stay in it.
    pagestest::Tile* corner = nullptr;
    pagestest::Tile* piece = nullptr;
    pagestest::Tile* object = nullptr;
    page.m_pNonRepeatingLayer = pagestest::Tile::Make(0, 0, 200, 150, ANNOTATION_COLLECTION, &corner);
    page.m_pRepeatingLayer = pagestest::Tile::Make(0, 150, 100, 300, ANNOTATION_COLLECTION, &piece);
    page.m_arrAnnotations.Add(pagestest::Tile::Make(5, 5, 10, 10, ANNOTATION_RASTERIMAGE, &object));
    page.m_strPageID = L"page.42";

    // Page number 7 differs from the helper's default, so the id must follow the argument; the
    // expected tag is therefore patched from "page3" to "page7".
    const std::string text = PageSvgWriterWrite(page, 4, 7);
    // Position 0 also proves that no XML declaration precedes the tag.
    EXPECT_EQ(0u,
        text.find(PageSvgWriterStart(4, 600, " xml:id=\"page.42\"")
                      .replace(PageSvgWriterStart(4, 600, " xml:id=\"page.42\"").find("page3"), 5, "page7")))
        << text;
    EXPECT_EQ(std::string::npos, text.find("<defs")) << text;
    EXPECT_EQ(std::string::npos, text.find("<pattern")) << text;
    EXPECT_EQ(1, corner->saves);
    // The same piece is saved once per tile: 800 / 100 = 8 columns and 600 / 150 = 4 rows, 32
    // saves in all. The rows start at 150, 300, 450 and 600.
    EXPECT_EQ(8 * 4, piece->saves);
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 4; ++r) {
            const std::string tile = "<image x=\"" + std::to_string(c * 100) + ".00\" y=\""
                + std::to_string(150 + r * 150) + ".00\" width=\"100.00\" height=\"150.00\"/>";
            EXPECT_EQ(1u, PageSvgWriterCount(text, tile)) << tile;
        }
    // Tiling saves one object at many positions, so it has to be moved for each. Without restoring
    // its bounds, a later save of the page would start from the last tile.
    EXPECT_EQ(RectF(0, 150, 100, 150), piece->Bounds()) << "the piece is back in place";
    // The picture name is built from the page identifier, "page.42" plus ".png". The repeating
    // rectangle is still written after the tiles, although this flavour defines no pattern.
    EXPECT_NE(std::string::npos,
        text.find("<rect fill=\"url(#RepeatingPattern)\" stroke=\"none\" x=\"0\" y=\"150\" width=\"100\" "
                  "height=\"100%\"/></g><g class=\"foreground\"><image width=\"100%\" height=\"100%\" "
                  "xlink:href=\"page.42.png\"/></g></svg>"))
        << text;
    EXPECT_EQ(0, object->saves) << "the page picture stands for the objects";
    int width = 0, height = 0;
    _getPageSize(width, height);
    EXPECT_EQ(800, width);
    EXPECT_EQ(600, height);
}

// The piece is as wide as the page and one unit high, so each unit of height costs one save. 6000
// saves therefore mean the height was limited to 6000 instead of running two billion times.
TEST_F(PageSvgWriterTest, WebPageTilesStopAtTheLargestPage)
{
    pagestest::Tile* piece = nullptr;
    page.m_nPageHeight = 2000000000;
    page.m_pRepeatingLayer = pagestest::Tile::Make(0, 0, 800, 1, ANNOTATION_COLLECTION, &piece);
    PageSvgWriterWrite(page, 4);
    EXPECT_EQ(6000, piece->saves);

    // Sizes that are no numbers write the piece once and tile nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Reset so that the count below covers the next write alone.
    piece->saves = 0;
    piece->put_RawPosition(0, 0, nan, std::numeric_limits<float>::infinity(), true);
    // Back to an ordinary height, so that the odd sizes, not the page limit, are what stops the
    // tiling.
    page.m_nPageHeight = 600;
    const std::string text = PageSvgWriterWrite(page, 4);
    EXPECT_EQ(1, piece->saves);
    EXPECT_NE(std::string::npos, text.find("width=\"0\" height=\"100%\"/>")) << text;
}

TEST_F(PageSvgWriterTest, FailingObjectsAreAllWrittenAndTheFailureReturned)
{
    pagestest::Tile* tiles[3] = {};
    for (pagestest::Tile*& tile : tiles)
        page.m_arrAnnotations.Add(pagestest::Tile::Make(0, 0, 10, 10, ANNOTATION_RASTERIMAGE, &tile));
    // The empty entry shifts the later tiles: the array now holds tile 0, null, tile 1, tile 2.
    // Null entries must be skipped without ending the loop or counting as a failure.
    page.m_arrAnnotations.InsertAt(1, CComPtr<IAnnotation4Base>());
    tiles[1]->saveResult = E_FAIL;
    // Comes after the failing tile, so it also checks that a later positive result does not
    // replace the E_FAIL already recorded.
    tiles[2]->saveResult = S_FALSE;

    for (int flavour = 0; flavour <= 6; ++flavour) {
        // The web page flavour shows a picture in place of the objects and never saves them, so
        // their failure could not appear there.
        if (flavour == 4)
            continue;
        HRESULT result = S_OK;
        const std::string text = PageSvgWriterWrite(page, flavour, 1, &result);
        EXPECT_EQ(E_FAIL, result) << flavour;
        // All three tiles are present, so writing went on past the failing one; only the closing
        // tags are left out.
        EXPECT_EQ(3u, PageSvgWriterCount(text, "<image")) << text;
        EXPECT_EQ(std::string::npos, text.find("</svg>")) << "unfinished: " << text;
    }
    for (pagestest::Tile* tile : tiles)
        EXPECT_EQ(6, tile->saves);

    // A positive result is no failure: the page is complete.
    tiles[1]->saveResult = S_OK;
    // No result pointer is passed, so the helper also expects S_OK here, even though tile 2 still
    // returns S_FALSE.
    const std::string text = PageSvgWriterWrite(page, 0);
    EXPECT_NE(std::string::npos, text.find("<g class=\"foreground\"><image")) << text;
    // The closing text is 10 characters long. Its first occurrence at size - 10 means that it ends
    // the page and appears nowhere earlier.
    EXPECT_EQ(text.size() - 10, text.find("</g></svg>")) << text;

    CAnnotationArray objects;
    objects.Add(page.m_arrAnnotations[0]);
    // Index 3 is tile 2, because of the null entry at index 1. Called directly, the object writer
    // hands its S_FALSE on, whereas the page write above reported S_OK.
    objects.Add(page.m_arrAnnotations[3]);
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(S_FALSE, WritePageAnnotationsToXML(writer, XSAVE_DEFAULT, objects, 2));
}

// A width or height of -1 turns into "100%", while a negative position such as x = -3 is written
// as it is. Elements go into the writer without a root, so two calls give two tags in a row.
TEST_F(PageSvgWriterTest, FillRectangleElement)
{
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer.p));
    EXPECT_EQ(S_OK, CMyRectFillElement(CAtlStringA("url(#A)"), -3, 4, -1, 7).Write(writer));
    EXPECT_EQ(S_OK, CMyRectFillElement(CAtlStringA("url(#B)"), 0, 0, 5, -1).Write(writer));
    EXPECT_EQ("<rect fill=\"url(#A)\" stroke=\"none\" x=\"-3\" y=\"4\" width=\"100%\" height=\"7\"/>"
              "<rect fill=\"url(#B)\" stroke=\"none\" x=\"0\" y=\"0\" width=\"5\" height=\"100%\"/>",
        pagestest::Text(writer));
}

// A German locale uses a decimal comma, and the hotspot list already separates its values with
// commas, so 1.5 would become two values. The value 1000.125 would also reveal a thousands
// separator.
TEST_F(PageSvgWriterTest, GermanDesktopWritesTheSameText)
{
    page.m_strPageID = L"page.de";
    page.m_pHotspots.reset(new CMixedRealityHotspot);
    page.m_pHotspots->SetEnable(true);
    page.m_pHotspots->AddHotspot(1.5f, -0.25f, 1000.125f);
    page.m_pRepeatingLayer = pagestest::Tile::Make(0, 0.5f, 100.5f, 150.75f, ANNOTATION_COLLECTION);
    // Written before any locale change, as the reference for all comparisons below.
    const std::string plain = PageSvgWriterWrite(page, 0);
    EXPECT_NE(std::string::npos, plain.find("<hotspot>1.500000,-0.250000,1000.125000</hotspot>")) << plain;
    for (GermanProcessLocale::Way way : { GermanProcessLocale::CppGlobal, GermanProcessLocale::LcAllVariable,
             GermanProcessLocale::CLocaleOnly }) {
        // Lives for one pass of the loop, so each way of setting the locale is tried on its own.
        GermanProcessLocale german(way);
        // Skipping leaves the whole test, not just this pass, so the remaining ways are not tried
        // either.
        if (!german.available())
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        EXPECT_EQ(plain, PageSvgWriterWrite(page, 0)) << GermanProcessLocale::NameOf(way);
        // The second write under the same locale would differ if the first had left changed state
        // behind.
        EXPECT_EQ(plain, PageSvgWriterWrite(page, 0)) << GermanProcessLocale::NameOf(way);
    }
}
