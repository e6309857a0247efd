/*
 * Checks how annotation attributes are turned into SVG text and read back: dash patterns, line-end
 * markers, point lists, bounding boxes, transforms and links. Writing tests collect the text from
 * a string writer, while reading tests build a small TinyXML element and pass it to the helper.
 * Outputs are preset to values no correct result would give, which shows whether a call wrote to
 * them. Marker numbers are state shared by the whole process, and link tests need a start call and
 * an end call with the same arguments.
 */
#include "CXMLAnnotationHelper.h"
#include "CommaLocale.h"
#include "IORVANXMLWriter.h"
#include "RecordingResource.h"

#include <QByteArray>
#include <QImage>
#include <clocale>
#include <gtest/gtest.h>
#include <string>
#include <tinyxml.h>

namespace {

// A string writer, released at the end.
class Writer {
public:
    // The factory hands over the writer through its out parameter, and this object then owns that
    // reference.
    Writer() { IORVANXMLWriter::CreateORVANXMLWriterOnString(&m_writer); }
    ~Writer() { m_writer->Release(); }
    IORVANXMLWriter* operator->() const { return m_writer; }
    // Lets a Writer be passed straight to the helper functions, which take the interface pointer.
    operator IORVANXMLWriter*() const { return m_writer; }
    std::string output() { return std::string(m_writer->get_output().GetString()); }

private:
    IORVANXMLWriter* m_writer = nullptr;
};

// A null value leaves the attribute out altogether. That is a different case from an empty string,
// and the readers answer the two with different errors.
TiXmlElement elementWith(const char* name, const char* value)
{
    TiXmlElement element("e");
    if (value)
        element.SetAttribute(name, value);
    return element;
}

} // namespace

TEST(DashStyleCodecTest, WritesThePatternOfEachStyle)
{
    // A dash is three line widths long, a dot and every gap one. Width 2 therefore gives 6,2 for a
    // dash and 6,2,2,2 for dash-dot. Solid and custom have no pattern, but the attribute is still
    // written, with an empty value.
    struct {
        eGXDashStyle style;
        int width;
        const char* expected;
    } const cases[] = {
        { GXDashStyleDash, 2, "<e d=\"6,2\"/>" },
        { GXDashStyleDot, 2, "<e d=\"2,2\"/>" },
        { GXDashStyleDashDot, 2, "<e d=\"6,2,2,2\"/>" },
        { GXDashStyleDashDotDot, 1, "<e d=\"3,1,1,1,1,1\"/>" },
        { GXDashStyleSolid, 2, "<e d=\"\"/>" },
        { GXDashStyleCustom, 2, "<e d=\"\"/>" },
    };
    for (const auto& c : cases) {
        Writer writer;
        writer->startElement("e");
        CXMLAnnotationHelper::WriteDashStyleAttribute(writer, "d", c.style, c.width);
        writer->endElement("e");
        EXPECT_EQ(c.expected, writer.output()) << c.style;
    }
}

TEST(DashStyleCodecTest, ReadsByCountWithAutomaticBase)
{
    // The count of numbers picks the style: four mean dash-dot, six dash-dot-dot. With two, equal
    // numbers mean a dot, and 6,2 a dash. Other counts fail. The base follows the prefix as in C,
    // so 0x10,16 is a pair of equal numbers.
    struct {
        const char* text;
        HRESULT result;
        eGXDashStyle style; // GXDashStyleCustom: unchanged
    } const cases[] = {
        { "6,2", S_OK, GXDashStyleDash }, { "2,2", S_OK, GXDashStyleDot },
        { "0,0", S_OK, GXDashStyleDot }, // a dash of width 0 reads as dot
        { "010,8", S_OK, GXDashStyleDot }, // octal 010 is 8
        { "0x10,16", S_OK, GXDashStyleDot }, { "6,2,2,2", S_OK, GXDashStyleDashDot },
        { "3,1,1,1,1,1", S_OK, GXDashStyleDashDotDot }, { "", E_FAIL, GXDashStyleCustom },
        { "5", E_FAIL, GXDashStyleCustom }, { "1,2,3", E_FAIL, GXDashStyleCustom },
        { "1,2,3,4,5", E_FAIL, GXDashStyleCustom }, { "dash", E_FAIL, GXDashStyleCustom },
        { nullptr, E_INVALIDARG, GXDashStyleCustom }, // absent: the reader's error
    };
    for (const auto& c : cases) {
        TiXmlElement element = elementWith("d", c.text);
        // Custom is not a result of any row that succeeds, so finding it afterwards means the
        // output was not touched.
        eGXDashStyle style = GXDashStyleCustom;
        EXPECT_EQ(
            c.result, CXMLAnnotationHelper::GetDashStyleAttributeFromElement(&element, "d", &style, L""))
            << (c.text ? c.text : "(absent)");
        EXPECT_EQ(c.style, style) << (c.text ? c.text : "(absent)");
    }

    // Written with width 0, a dash comes back as a dot.
    Writer writer;
    writer->startElement("e");
    CXMLAnnotationHelper::WriteDashStyleAttribute(writer, "d", GXDashStyleDash, 0);
    writer->endElement("e");
    // Three times 0 is still 0, so both numbers are equal and the table above reads them as a dot.
    EXPECT_EQ("<e d=\"0,0\"/>", writer.output());
}

TEST(MarkerCodecTest, IdentifiersCountOnAcrossFilesAndCapsMapToWords)
{
    // The only test of this program that hands out marker identifiers: the
    // counters live as long as the process.
    Writer first;
    first->startElement("line");
    // The identifier is an output: it receives the name of the marker that the attribute refers
    // to.
    CAtlStringA id = "unchanged";
    CXMLAnnotationHelper::WriteMarkerAttribute(first, "marker-start", GXLineCapArrowAnchor, id);
    EXPECT_EQ(std::string("ArrowStart0"), id.GetString());
    // The attribute name chooses between ArrowStart and ArrowEnd, and the two are numbered
    // separately, so this one begins at 0 as well.
    CXMLAnnotationHelper::WriteMarkerAttribute(first, "marker-end", GXLineCapArrowAnchor, id);
    EXPECT_EQ(std::string("ArrowEnd0"), id.GetString());
    first->endElement("line");
    first->startElement("line");
    // The second arrow start gets 1, while the square end is the first of its kind and gets 0.
    CXMLAnnotationHelper::WriteMarkerAttribute(first, "marker-start", GXLineCapArrowAnchor, id);
    CXMLAnnotationHelper::WriteMarkerAttribute(first, "marker-end", GXLineCapSquareAnchor, id);
    first->endElement("line");
    EXPECT_EQ("<line marker-start=\"url(#ArrowStart0)\" marker-end=\"url(#ArrowEnd0)\"/>"
              "<line marker-start=\"url(#ArrowStart1)\" marker-end=\"url(#Square0)\"/>",
        first.output());

    // A file written later in the run continues the numbering.
    Writer later;
    later->startElement("line");
    // A new writer does not reset the counters, so the third arrow start is number 2.
    CXMLAnnotationHelper::WriteMarkerAttribute(later, "marker-start", GXLineCapArrowAnchor, id);
    CXMLAnnotationHelper::WriteMarkerAttribute(later, "marker-end", GXLineCapRoundAnchor, id);
    CXMLAnnotationHelper::WriteMarkerAttribute(later, "marker-mid", GXLineCapDiamondAnchor, id);
    later->endElement("line");
    EXPECT_EQ(std::string("Diamond0"), id.GetString());

    // Caps without a marker write nothing and leave the identifier.
    CXMLAnnotationHelper::WriteMarkerAttribute(later, "marker-start", GXLineCapRound, id);
    // An arrow has words only for the two ends of a line; in the middle it counts as a cap without
    // a marker.
    CXMLAnnotationHelper::WriteMarkerAttribute(later, "marker-mid", GXLineCapArrowAnchor, id);
    EXPECT_EQ(std::string("Diamond0"), id.GetString());
    EXPECT_EQ("<line marker-start=\"url(#ArrowStart2)\" marker-end=\"url(#Circle0)\" "
              "marker-mid=\"url(#Diamond0)\"/>",
        later.output());

    // A cap without a marker has no counter and yields 0.
    EXPECT_EQ(0, CXMLAnnotationHelper::MarkerCounter("marker-start", GXLineCapFlat));
    // Asking for a number also uses it up. The writes above took 0, 1 and 2, so the answers are 3
    // and then 4; an arrow start added earlier in this test would shift both.
    EXPECT_EQ(3, CXMLAnnotationHelper::MarkerCounter("marker-start", GXLineCapArrowAnchor));
    EXPECT_EQ(4, CXMLAnnotationHelper::MarkerCounter("marker-start", GXLineCapArrowAnchor));
}

TEST(MarkerCodecTest, ReadsTheKindWordAfterTheUrlPrefix)
{
    // Only the beginning of the word after "url(#" counts, so the digits do not matter, and a bare
    // Arrow is enough for either end. An unknown word or a text that stops short fails and leaves
    // the cap alone.
    struct {
        const char* text;
        HRESULT result;
        eGXLineCap cap; // GXLineCapCustom: unchanged
    } const cases[] = {
        { "url(#Square3)", S_OK, GXLineCapSquareAnchor },
        { "url(#Circle0)", S_OK, GXLineCapRoundAnchor },
        { "url(#ArrowStart7)", S_OK, GXLineCapArrowAnchor },
        { "url(#ArrowEnd3)", S_OK, GXLineCapArrowAnchor },
        { "url(#Arrow)", S_OK, GXLineCapArrowAnchor },
        { "url(#Diamond12)", S_OK, GXLineCapDiamondAnchor },
        { "url(#Cube1)", E_FAIL, GXLineCapCustom },
        { "url(", E_FAIL, GXLineCapCustom },
        { "", E_FAIL, GXLineCapCustom },
        { nullptr, E_INVALIDARG, GXLineCapCustom },
    };
    for (const auto& c : cases) {
        TiXmlElement element = elementWith("marker-end", c.text);
        // Custom is not the result of any marker word, so it reveals a reader that writes on
        // failure.
        eGXLineCap cap = GXLineCapCustom;
        EXPECT_EQ(c.result, CXMLAnnotationHelper::GetLineCapFromNode(&element, "marker-end", &cap, L""))
            << (c.text ? c.text : "(absent)");
        EXPECT_EQ(c.cap, cap) << (c.text ? c.text : "(absent)");
    }
}

TEST(PointsCodecTest, PairsCutAtSpaces)
{
    // Each piece between spaces gives one point: x from its start, y from behind its first comma.
    // In "1,2,3 4,5" the first piece gives 1 and 2, and its third number is dropped.
    struct {
        const char* text;
        std::vector<PointF> points;
    } const cases[] = {
        { "1,2 3.5,4", { PointF(1, 2), PointF(3.5f, 4) } },
        { "1,2  3,4 ", { PointF(1, 2), PointF(3, 4) } }, // doubled and trailing space
        { "1,2,3 4,5", { PointF(1, 2), PointF(4, 5) } }, // y from after the first comma
        { "7 8,9", { PointF(8, 9) } }, // no comma: skipped
        { "-1e2,+3", { PointF(-100, 3) } },
        { ",", { PointF(0, 0) } }, // no digits read as 0
        { "", {} },
    };
    for (const auto& c : cases) {
        TiXmlElement element = elementWith("points", c.text);
        CAtlArray<PointF> points;
        // This leftover point must disappear even when the text is empty, so the reader has to
        // clear the array first.
        points.Add(PointF(99, 99));
        EXPECT_EQ(S_OK, CXMLAnnotationHelper::GetPointsAttributeFromNode(&element, points)) << c.text;
        // Stops the test here on a wrong count, because the loop below indexes both arrays.
        ASSERT_EQ(c.points.size(), points.GetCount()) << c.text;
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(c.points[i], points[i]) << c.text << " #" << i;
    }

    // Without the attribute the array is not cleared, in contrast to an empty one.
    TiXmlElement absent("e");
    CAtlArray<PointF> kept;
    kept.Add(PointF(99, 99));
    EXPECT_EQ(E_INVALIDARG, CXMLAnnotationHelper::GetPointsAttributeFromNode(&absent, kept));
    EXPECT_EQ(1u, kept.GetCount());
}

TEST(PointsCodecTest, DecimalPointsWhateverTheLocale)
{
    // In a locale with a decimal comma, C functions such as strtod stop at the point and would
    // read 1.5 as 1. The file format uses the point in every locale.
    CommaLocale comma;
    // Such a locale need not be installed on the machine, and without one the test would prove
    // nothing.
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale here";
    TiXmlElement element = elementWith("points", "1.5,2.25");
    CAtlArray<PointF> points;
    EXPECT_EQ(S_OK, CXMLAnnotationHelper::GetPointsAttributeFromNode(&element, points));
    ASSERT_EQ(1u, points.GetCount());
    EXPECT_EQ(PointF(1.5f, 2.25f), points[0]);
}

TEST(BoundingBoxCodecTest, AllFourAttributesOrFalse)
{
    TiXmlElement element("rect");
    element.SetAttribute("x", "1.5");
    element.SetAttribute("y", "2");
    element.SetAttribute("width", "3");
    element.SetAttribute("height", "4.5");
    // The element stores width and height, while the caller receives edges: 1.5 + 3 gives right
    // 4.5 and 2 + 4.5 gives bottom 6.5.
    float left = 0, top = 0, right = 0, bottom = 0;
    EXPECT_TRUE(CXMLAnnotationHelper::LoadBoundingBoxFromXML(&element, left, top, right, bottom));
    EXPECT_EQ(1.5f, left);
    EXPECT_EQ(2.0f, top);
    EXPECT_EQ(4.5f, right);
    EXPECT_EQ(6.5f, bottom);

    // An attribute that is present but empty counts as missing.
    element.SetAttribute("width", "");
    right = -1;
    EXPECT_FALSE(CXMLAnnotationHelper::LoadBoundingBoxFromXML(&element, left, top, right, bottom));
    EXPECT_EQ(-1, right);

    // A box missing its height leaves every output as it was.
    element.SetAttribute("width", "3");
    element.RemoveAttribute("height");
    // The other three attributes are good here, so nothing may be stored until all four have been
    // read.
    left = top = right = bottom = -1;
    EXPECT_FALSE(CXMLAnnotationHelper::LoadBoundingBoxFromXML(&element, left, top, right, bottom));
    EXPECT_EQ(-1, left);
    EXPECT_EQ(-1, top);
    EXPECT_EQ(-1, right);
    EXPECT_EQ(-1, bottom);
    // A null element is answered with false as well.
    EXPECT_FALSE(CXMLAnnotationHelper::LoadBoundingBoxFromXML(nullptr, left, top, right, bottom));
}

TEST(TransformCodecTest, RotationAndFlips)
{
    // The first number of rotate is the angle, and a negative factor in scale means a flip on that
    // axis. Whole turns are taken off only beyond one turn: -725 becomes -5 and 1080.5 becomes
    // 0.5, but 360 stays. Numbers that are not finite, or are too large for a float, count as no
    // rotation, and the call still succeeds.
    struct {
        const char* text;
        HRESULT result;
        float rotation;
        bool flipH;
        bool flipV;
    } const cases[] = {
        { "rotate(30,50,50) scale(-1,1) translate(4,5)", S_OK, 30, true, false },
        { "scale(1,-1)", S_OK, 0, false, true },
        { "scale(-1.0,-1.0)", S_OK, 0, true, true }, // factors read as integers
        { "rotate(-12.5,0,0)", S_OK, -12.5f, false, false },
        { "translate(4,5)", S_OK, 0, false, false },
        // Bad numbers: no rotation, no flip.
        { "rotate(nan,0,0) scale(nan,1)", S_OK, 0, false, false },
        { "rotate(inf,0,0)", S_OK, 0, false, false },
        { "rotate(-inf,0,0)", S_OK, 0, false, false },
        { "rotate(1e39,0,0)", S_OK, 0, false, false }, // beyond a float
        // Within one turn, keeping the sign.
        { "rotate(-725,0,0)", S_OK, -5, false, false },
        { "rotate(1080.5,0,0)", S_OK, 0.5f, false, false },
        { "rotate(360,0,0)", S_OK, 360, false, false },
        { "rotate(,0,0) scale(,)", S_OK, 0, false, false },
        { "rotate(", S_OK, 0, false, false },
        { "scale(", S_OK, 0, false, false },
        { "", E_FAIL, 0, false, false },
        { nullptr, E_INVALIDARG, 0, false, false },
    };
    for (const auto& c : cases) {
        TiXmlElement element = elementWith("transform", c.text);
        // None of the rows expects 77 or leaves both flips unreset by accident: the outputs must
        // be set to zero and false even where the call fails.
        float rotation = 77;
        bool flipH = true, flipV = true;
        EXPECT_EQ(c.result,
            CXMLAnnotationHelper::GetTransformAttributeFromNode(
                &element, "transform", &rotation, &flipH, &flipV))
            << (c.text ? c.text : "(absent)");
        EXPECT_EQ(c.rotation, rotation) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(c.flipH, flipH) << (c.text ? c.text : "(absent)");
        EXPECT_EQ(c.flipV, flipV) << (c.text ? c.text : "(absent)");
    }
}

namespace {

// How the page lookup behaves in a case: it answers with page 7, it returns an error, or no
// provider is passed at all.
enum Provider { Succeeds, Fails, None };

struct LinkCase {
    const wchar_t* link;
    // False wraps the whole object in the link; true leaves the object alone and adds a small
    // linked picture after it.
    bool icon;
    Provider provider;
    const char* expected; // PICTURE stands for the picture's Base64 text
};

// The object's own element written between the two calls.
std::string wrap(const LinkCase& c, std::string* picture = nullptr)
{
    boost::shared_ptr<IAnnotationResource> provider;
    // The 7 is the page number seen in the expected text, so it differs from the 1 that icon links
    // fall back to.
    if (c.provider != None)
        provider = boost::make_shared<RecordingResource>(c.provider == Succeeds ? S_OK : E_FAIL, 7);
    Writer writer;
    // Both calls get the same arguments because each works out by itself whether there is a link.
    // If they disagreed, an anchor would be left open or closed twice.
    EXPECT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationLinkTagStart(
            writer, c.link, 1.5f, 2, 18, 18, c.icon, provider, 3));
    writer->startElement("rect");
    writer->endElement("rect");
    EXPECT_EQ(S_OK,
        CXMLAnnotationHelper::CreateAnnotationLinkTagEnd(
            writer, c.link, 1.5f, 2, 18, 18, c.icon, provider, 3));
    std::string text = writer.output();
    const std::string prefix = "data:;base64,";
    // Only icon links contain picture data. For the others the text is returned as written and the
    // picture argument is not set.
    const size_t at = text.find(prefix);
    if (at != std::string::npos) {
        // Base64 text contains no quotation mark, so the next one ends the attribute value.
        const size_t end = text.find('"', at);
        // The original text is copied out before the placeholder replaces it.
        if (picture)
            *picture = text.substr(at + prefix.size(), end - at - prefix.size());
        text.replace(at + prefix.size(), end - at - prefix.size(), "PICTURE");
    }
    return text;
}

class LinkWrapperTest : public ::testing::TestWithParam<LinkCase> { };

} // namespace

TEST_P(LinkWrapperTest, GoldenText)
{
    EXPECT_EQ(GetParam().expected, wrap(GetParam()));
}

// The attributes must be given as a string literal, since they are joined to the neighbouring
// literals. The rect comes before the anchor because an icon link is written as a whole after the
// object, and coordinates appear with two decimals, so 1.5 reads 1.50.
#define ICON(attributes)                                                                                     \
    "<rect/><a" attributes "><image x=\"1.50\" y=\"2.00\" width=\"18.00\" height=\"18.00\" "                 \
    "xlink:href=\"data:;base64,PICTURE\"/></a>"

// Web addresses are escaped and kept, while the file prefixes are cut off, leaving notes.pdf or
// /tmp/notes.pdf. A whole-object link to a given page, or to the first or last one, needs a page
// number and is dropped without one; previous and next need no lookup. An icon link keeps its
// picture even then, and lastPage without a provider gets an anchor with no attribute.
// Unrecognised text produces neither anchor nor picture.
INSTANTIATE_TEST_SUITE_P(Kinds, LinkWrapperTest,
    ::testing::Values(
        // Whole-object links.
        LinkCase { L"http://example.org/?a=1&b=2", false, None,
            "<a xlink:href=\"http://example.org/?a=1&amp;b=2\"><rect/></a>" },
        LinkCase { L"http://x.org/\"<b>", false, Succeeds,
            "<a xlink:href=\"http://x.org/&quot;&lt;b&gt;\"><rect/></a>" },
        LinkCase { L"file://attachments/notes.pdf", false, None, "<a xlink:href=\"notes.pdf\"><rect/></a>" },
        LinkCase { L"file:///tmp/notes.pdf", false, None, "<a xlink:href=\"/tmp/notes.pdf\"><rect/></a>" },
        LinkCase {
            L"page://{1234}", false, Succeeds, "<a onclick=\"displayPageWithUpdate(evt,7)\"><rect/></a>" },
        LinkCase { L"page://{1234}", false, Fails, "<rect/>" },
        LinkCase { L"page://{1234}", false, None, "<rect/>" },
        LinkCase {
            L"firstPage();", false, Succeeds, "<a onclick=\"displayPageWithUpdate(evt,7)\"><rect/></a>" },
        LinkCase { L"lastPage();", false, Fails, "<rect/>" },
        LinkCase { L"previousPage();", false, None, "<a onclick=\"onPagePrev(evt)\"><rect/></a>" },
        LinkCase { L"nextPage();", false, Fails, "<a onclick=\"onPageNext(evt)\"><rect/></a>" },
        LinkCase { L"not a link", false, Succeeds, "<rect/>" },
        // Icon links.
        LinkCase { L"http://example.org/", true, None, ICON(" xlink:href=\"http://example.org/\"") },
        LinkCase { L"http://x.org/\"<b>", true, None, ICON(" xlink:href=\"http://x.org/&quot;&lt;b&gt;\"") },
        LinkCase { L"file://attachments/a.doc", true, Succeeds, ICON(" xlink:href=\"a.doc\"") },
        LinkCase { L"page://{1234}", true, Succeeds, ICON(" onclick=\"displayPageWithUpdate(evt,7)\"") },
        // The answer is not consulted: the number stays 1.
        LinkCase { L"page://{1234}", true, Fails, ICON(" onclick=\"displayPageWithUpdate(evt,1)\"") },
        LinkCase { L"lastPage();", true, None, ICON("") },
        LinkCase { L"previousPage();", true, None, ICON(" onclick=\"onPagePrev(evt)\"") },
        LinkCase { L"nextPage();", true, Succeeds, ICON(" onclick=\"onPageNext(evt)\"") },
        LinkCase { L"not a link", true, Succeeds, "<rect/>" }));

TEST(LinkWrapperPictureTest, EachKindHasItsOwnEighteenPixelGif)
{
    std::string web, file, page;
    // The expected text stays empty in these cases because wrap does not look at it; only the
    // extracted picture matters.
    wrap(LinkCase { L"http://example.org/", true, None, "" }, &web);
    wrap(LinkCase { L"file://a.doc", true, None, "" }, &file);
    wrap(LinkCase { L"nextPage();", true, None, "" }, &page);
    std::string more;
    // A second page link, this time one that uses the provider, must still yield the same picture.
    wrap(LinkCase { L"firstPage();", true, Succeeds, "" }, &more);
    EXPECT_EQ(page, more) << "one picture for every page kind";
    EXPECT_NE(web, file);
    EXPECT_NE(web, page);
    EXPECT_NE(file, page);
    for (const std::string& picture : { web, file, page }) {
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(picture));
        // GIF87a and GIF89a files share these first four characters.
        EXPECT_TRUE(bytes.startsWith("GIF8"));
        // Data that cannot be decoded gives a null image of size 0 by 0, so the size check also
        // covers a broken picture.
        const QImage image = QImage::fromData(bytes, "GIF");
        EXPECT_EQ(QSize(18, 18), image.size());
    }
}

TEST(LinkWrapperPictureTest, ProviderGetsTheLinkAndTheCallersIndex)
{
    // Kept as the concrete type so that the recorded calls can be read after the helper has used
    // it through the interface.
    auto provider = boost::make_shared<RecordingResource>(S_OK, 4);
    Writer writer;
    CXMLAnnotationHelper::CreateAnnotationLinkTagStart(
        writer, L"page://{9}", 0, 0, 0, 0, false, provider, 12);
    // One lookup is expected from the start call alone; the assertion also guards the indexing
    // below.
    ASSERT_EQ(1u, provider->calls().size());
    EXPECT_EQ("GetPageNumberForLink", provider->calls()[0].name);
    // The recorder reports the index it was given in rect.X. It must be the caller's 12, not the 9
    // from the link or the page number 4.
    EXPECT_EQ(12, provider->calls()[0].rect.X);
    // A null writer is refused with an error code even when the link and the provider are usable.
    EXPECT_EQ(E_POINTER,
        CXMLAnnotationHelper::CreateAnnotationLinkTagStart(
            nullptr, L"page://{9}", 0, 0, 0, 0, false, provider, 12));
}
