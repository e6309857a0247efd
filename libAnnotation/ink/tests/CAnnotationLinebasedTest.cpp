/*
 * Checks the part shared by objects drawn as a line: their stroke properties, their caps, and the
 * XML attributes and marker elements that carry them. LineForTest supplies the few methods a
 * concrete object needs and saves itself as one element followed by its markers. LineHolder owns
 * such an object for the length of a test. Most tests set properties, save to text, and parse that
 * text again to look at attributes and their order; others load an element or ISF data and read
 * the properties back. Saving also gives the object new marker ids.
 */
#include "CAnnotationLinebased.h"

#include "CBoolProp.h"
#include "CColorProp.h"
#include "CDashStyleProp.h"
#include "CLineCapProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "GXCustomLineCap.h"
#include "InkStrokeTestSupport.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

// The smallest line-drawn object: one "testline" element with the stroke
// attributes, then the markers.
class LineForTest : public CAnnotationLinebased {
public:
    LineForTest()
        : CAnnotationLinebased(nullptr)
    {
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long) override
    {
        writer->startElement("testline");
        // Attributes can only be added while the element is open, so this comes between its start
        // and its end.
        AddAttributes(flavour, writer);
        writer->endElement("testline");
        // The markers are written after the element is closed. They are its siblings, which is why
        // the tests find the first one as the second element of the saved text.
        return WriteMarkersIfNeeded(flavour, writer);
    }
    using CAnnotationLinebased::DrawAnnotation;
    // The using-declaration above keeps the base's other overloads visible, which this override
    // would hide. Drawing does nothing, since the tests look at state and XML only.
    HRESULT DrawAnnotation(const Context&, RectF, bool, float) override { return S_OK; }
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_STRAIGHTLINE; }
    // Code 19 sets the cap at the start of the line, 20 the one at its end.
    void PutCap(int code, eGXLineCap cap)
    {
        EXPECT_EQ(S_OK, PutProperty(CLineCapProp(PROPERTYID(code), cap)));
    }
};

// Gives back the reference the new object starts with, also when a failed ASSERT leaves the test
// early.
struct LineHolder {
    LineHolder()
        : line(new LineForTest)
    {
    }
    ~LineHolder() { line->Release(); }
    LineForTest* line;
};

TEST(CAnnotationLinebasedTest, ANewStrokeWritesItsDefaultsOnly)
{
    LineHolder h;
    inktest::ParsedElements saved(inktest::SavedText(h.line));
    TiXmlElement* e = saved.First();
    ASSERT_TRUE(e);
    EXPECT_EQ("3", inktest::AttributeOf(e, "stroke-width"));
    // The fade time and its switch are written even when fading is off; the attributes in the list
    // below appear only once they are set.
    EXPECT_EQ("6", inktest::AttributeOf(e, "fade-time"));
    EXPECT_EQ("0", inktest::AttributeOf(e, "fade-enable"));
    for (const char* absent :
        { "fixedratio", "stroke-dasharray", "marker-start", "marker-end", "magicpen", "shaperecognition" })
        EXPECT_EQ("<absent>", inktest::AttributeOf(e, absent)) << absent;
    // The stroke attributes come first, in their order, then the common ones.
    EXPECT_EQ(0u, inktest::AttributeNames(e).find("stroke stroke-width fade-time fade-enable"))
        << inktest::AttributeNames(e);
    // Without caps no marker element follows the stroke.
    EXPECT_EQ(nullptr, saved.Nth(1));
}

TEST(CAnnotationLinebasedTest, FlagsAndDashInTheirPlaces)
{
    LineHolder h;
    // The six attributes missing from a new stroke are all switched on, so that one look at the
    // names shows the place of each.
    h.line->SetFixedRatio(true);
    EXPECT_EQ(S_OK, h.line->PutProperty(CDashStyleProp(PROPERTYID(21), GXDashStyleDash)));
    EXPECT_EQ(S_OK, h.line->PutProperty(CBoolProp(PROPERTYID(91), true)));
    EXPECT_EQ(S_OK, h.line->PutProperty(CBoolProp(PROPERTYID(92), true)));
    h.line->PutCap(19, GXLineCapSquareAnchor);
    h.line->PutCap(20, GXLineCapRoundAnchor);
    inktest::ParsedElements saved(inktest::SavedText(h.line));
    EXPECT_EQ(0u,
        inktest::AttributeNames(saved.First())
            .find("stroke stroke-width fade-time fade-enable fixedratio stroke-dasharray marker-start "
                  "marker-end "
                  "magicpen shaperecognition"))
        << inktest::AttributeNames(saved.First());
}

// Marker elements follow the stroke only in the web export.
TEST(CAnnotationLinebasedTest, MarkersForTheWebExportOnly)
{
    struct Case {
        int code;
        eGXLineCap cap;
        XSAVE flavour;
        const char* idPattern;
        const char* child;
        const char* childAttribute;
        const char* childValue;
    };
    // The end arrow has its tip at (4, 2) and the start arrow is its mirror image with the tip at
    // (0, 2). The diamond uses a box of 5, the other shapes one of 4. Rows with a null child are
    // flavours that write the reference on the stroke but no marker element.
    const Case cases[] = {
        { 20, GXLineCapArrowAnchor, XSAVE_WEBEXPORT, "ArrowEnd[0-9]+", "path", "d", "M 0 0 L 4 2 L 0 4 z" },
        { 19, GXLineCapArrowAnchor, XSAVE_WEBEXPORT, "ArrowStart[0-9]+", "path", "d", "M 4 0 L 0 2 L 4 4 z" },
        { 19, GXLineCapSquareAnchor, XSAVE_WEBEXPORT, "Square[0-9]+", "path", "d",
            "M 0 0 L 4 0 L 4 4 L 0 4 z" },
        { 20, GXLineCapRoundAnchor, XSAVE_WEBEXPORT, "Circle[0-9]+", "ellipse", "rx", "2" },
        { 20, GXLineCapDiamondAnchor, XSAVE_WEBEXPORT, "Diamond[0-9]+", "path", "d",
            "M 2.5 0 L 5.0 2.5 L 2.5 5.0 L 0 2.5 z" },
        { 20, GXLineCapArrowAnchor, XSAVE_DEFAULT, "ArrowEnd[0-9]+", nullptr, nullptr, nullptr },
        { 19, GXLineCapArrowAnchor, XSAVE_GALLERYITEM, "ArrowStart[0-9]+", nullptr, nullptr, nullptr },
        { 20, GXLineCapDiamondAnchor, XSAVE_RECOVERY, "Diamond[0-9]+", nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " code " << c.code << " flavour " << c.flavour);
        LineHolder h;
        // The colour value has red in its lowest byte, so 0x00563412 is written as "#123456".
        EXPECT_EQ(S_OK, h.line->PutProperty(CColorProp(PROPERTYID(1), 0x00563412u)));
        h.line->PutCap(c.code, c.cap);
        inktest::ParsedElements saved(inktest::SavedText(h.line, c.flavour));
        const char* attribute = c.code == 19 ? "marker-start" : "marker-end";
        // Kept in a named string because the match results point into it and are read further
        // down.
        const std::string reference = inktest::AttributeOf(saved.First(), attribute);
        std::smatch found;
        ASSERT_TRUE(
            std::regex_match(reference, found, std::regex(std::string("url\\(#(") + c.idPattern + ")\\)")))
            << reference;
        // The object remembers the id it wrote last, and the reference, the object and the marker
        // element must agree on it, or the line would point to no marker.
        EXPECT_EQ(found[1].str(),
            c.code == 19 ? h.line->GetStartMarkerId().GetString() : h.line->GetEndMarkerId().GetString());
        TiXmlElement* marker = saved.Nth(1);
        if (!c.child) {
            EXPECT_EQ(nullptr, marker);
            continue;
        }
        ASSERT_TRUE(marker);
        EXPECT_STREQ("marker", marker->Value());
        EXPECT_EQ(found[1].str(), inktest::AttributeOf(marker, "id"));
        EXPECT_EQ("strokeWidth", inktest::AttributeOf(marker, "markerUnits"));
        EXPECT_EQ("auto", inktest::AttributeOf(marker, "orient"));
        // The reference point is the middle of the marker's box: 2 of 4, or 2.5 of 5 for the
        // diamond.
        EXPECT_EQ(c.cap == GXLineCapDiamondAnchor ? "2.50" : "2.00", inktest::AttributeOf(marker, "refX"));
        EXPECT_EQ(c.cap == GXLineCapDiamondAnchor ? "5" : "4", inktest::AttributeOf(marker, "markerWidth"));
        TiXmlElement* child = marker->FirstChildElement();
        ASSERT_TRUE(child);
        EXPECT_STREQ(c.child, child->Value());
        EXPECT_EQ(c.childValue, inktest::AttributeOf(child, c.childAttribute));
        // The stroke's own colour.
        EXPECT_EQ("#123456", inktest::AttributeOf(child, "fill"));
    }
}

TEST(CAnnotationLinebasedTest, MarkerIdsAreNewOnEverySave)
{
    LineHolder h;
    h.line->PutCap(20, GXLineCapArrowAnchor);
    inktest::SavedText(h.line);
    // Copied into a string of its own, because the next save replaces the id held by the object.
    const std::string first = h.line->GetEndMarkerId().GetString();
    inktest::SavedText(h.line);
    EXPECT_NE(first, h.line->GetEndMarkerId().GetString());
}

TEST(CAnnotationLinebasedTest, EveryCapChangeRebuildsTheDrawableCap)
{
    LineHolder h;
    EXPECT_FALSE(h.line->GetStartCustomCap());
    h.line->PutCap(19, GXLineCapArrowAnchor);
    // Holding this pointer keeps the first cap alive. If it were freed, the next one could be
    // created at the same address and the comparison below would mean nothing.
    const boost::shared_ptr<GXCustomLineCap> arrow = h.line->GetStartCustomCap();
    ASSERT_TRUE(arrow);
    EXPECT_EQ(GXLineCapArrowAnchor, arrow->GetRawCap()->baseCap);
    h.line->PutCap(19, GXLineCapArrowAnchor);
    // Putting the same kind again still builds a new cap object, so a pointer fetched earlier is
    // no longer the one in use.
    EXPECT_NE(arrow, h.line->GetStartCustomCap());
    h.line->PutCap(19, GXLineCapNoAnchor);
    EXPECT_FALSE(h.line->GetStartCustomCap());
    h.line->PutCap(20, GXLineCapDiamondAnchor);
    ASSERT_TRUE(h.line->GetEndCustomCap());
    EXPECT_EQ(GXLineCapDiamondAnchor, h.line->GetEndCustomCap()->GetRawCap()->baseCap);
    // A kind without a drawable cap.
    h.line->PutCap(20, GXLineCapRound);
    // The diamond set before is dropped and not kept as a leftover, while the plain cap value is
    // still stored.
    EXPECT_FALSE(h.line->GetEndCustomCap());
    EXPECT_EQ(GXLineCapRound, h.line->GetEndCap());
}

TEST(CAnnotationLinebasedTest, PropertiesTable)
{
    LineHolder h;
    // Code 3 is the line width, 163 the fade time and 168 the fade switch.
    EXPECT_EQ(S_OK, h.line->PutProperty(CLongProp(PROPERTYID(3), 9)));
    EXPECT_EQ(S_OK, h.line->PutProperty(CLongProp(PROPERTYID(163), 12)));
    EXPECT_EQ(S_OK, h.line->PutProperty(CBoolProp(PROPERTYID(168), true)));
    CLongProp width(PROPERTYID(3));
    CLongProp fade(PROPERTYID(163));
    CBoolProp enabled(PROPERTYID(168));
    // This record and the dash record start with values other than the expected ones, so the
    // checks show that GetProperty filled them in.
    CBoolProp magic(PROPERTYID(91), true);
    CDashStyleProp dash(PROPERTYID(21), GXDashStyleDot);
    CLineCapProp end(PROPERTYID(20));
    EXPECT_EQ(S_OK, h.line->GetProperty(&width));
    EXPECT_EQ(S_OK, h.line->GetProperty(&fade));
    EXPECT_EQ(S_OK, h.line->GetProperty(&enabled));
    EXPECT_EQ(S_OK, h.line->GetProperty(&magic));
    EXPECT_EQ(S_OK, h.line->GetProperty(&dash));
    EXPECT_EQ(S_OK, h.line->GetProperty(&end));
    EXPECT_EQ(9, width.m_Value);
    EXPECT_EQ(12, fade.m_Value);
    EXPECT_TRUE(enabled.m_Value);
    EXPECT_FALSE(magic.m_Value);
    EXPECT_EQ(GXDashStyleSolid, dash.m_Value);
    EXPECT_EQ(GXLineCapNoAnchor, end.m_Value);
    // A record of the wrong kind changes nothing.
    EXPECT_EQ(E_INVALIDARG, h.line->PutProperty(CBoolProp(PROPERTYID(3), true)));
    EXPECT_EQ(9, h.line->GetLineWidth());
    // Other codes are the base's.
    EXPECT_EQ(S_OK, h.line->PutProperty(CLongProp(PROPERTYID(4), 77)));
    CLongProp opacity(PROPERTYID(4));
    EXPECT_EQ(S_OK, h.line->GetProperty(&opacity));
    EXPECT_EQ(77, opacity.m_Value);
}

TEST(CAnnotationLinebasedTest, IsfAttributesTable)
{
    struct Case {
        float width;
        long transparency;
        int64_t lineWidth;
        long opacity;
    };
    // The width is divided by 30 and the fraction dropped: 95 gives 3, 29.9 gives 0 and 600 gives
    // 20. The opacity is 255 less the transparency, so 55 gives 200; a transparency of 300 is out
    // of range and gives a fully opaque 255.
    const Case cases[]
        = { { 95, 55, 3, 200 }, { 30, 0, 1, 255 }, { 29.9f, 255, 0, 0 }, { 600, 300, 20, 255 } };
    for (const Case& c : cases) {
        LineHolder h;
        long points[] = { 1, 2 };
        EXPECT_EQ(S_OK, h.line->LoadFromISF(points, 1, 0x00FF0000, c.width, c.transparency));
        EXPECT_EQ(c.lineWidth, h.line->GetLineWidth()) << c.width;
        CLongProp opacity(PROPERTYID(4));
        h.line->GetProperty(&opacity);
        EXPECT_EQ(c.opacity, opacity.m_Value) << c.transparency;
        CColorProp colour(PROPERTYID(1));
        h.line->GetProperty(&colour);
        // Unlike width and transparency, the colour is taken over as it is.
        EXPECT_EQ(0x00FF0000u, colour.m_Value);
    }
}

TEST(CAnnotationLinebasedTest, LoadingReadsTheAttributesBack)
{
    LineHolder h;
    TiXmlDocument doc;
    doc.Parse(
        "<testline stroke=\"#102030\" stroke-width=\"7\" fade-time=\"9\" fade-enable=\"1\" fixedratio=\"1\" "
        "stroke-dasharray=\"7,7\" marker-start=\"url(#Diamond4)\" marker-end=\"url(#ArrowEnd2)\" "
        "magicpen=\"1\" shaperecognition=\"1\" opacity=\"0.5\"/>");
    ASSERT_EQ(S_OK, h.line->LoadFromXML(doc.RootElement()));
    EXPECT_EQ(7, h.line->GetLineWidth());
    CColorProp colour(PROPERTYID(1));
    h.line->GetProperty(&colour);
    // Red is the lowest byte here too, so "#102030" is read as 0x00302010.
    EXPECT_EQ(0x00302010u, colour.m_Value);
    EXPECT_TRUE(h.line->IsFixedRatio());
    EXPECT_NE(GXDashStyleSolid, h.line->GetDashStyle());
    // The kind of cap is read from the letters of the marker id; the number after them differs
    // from save to save and does not matter.
    EXPECT_EQ(GXLineCapDiamondAnchor, h.line->GetStartCap());
    ASSERT_TRUE(h.line->GetStartCustomCap());
    // Loading has to build the drawable cap as well as store its kind, just as setting the
    // property does.
    EXPECT_EQ(GXLineCapDiamondAnchor, h.line->GetStartCustomCap()->GetRawCap()->baseCap);
    EXPECT_EQ(GXLineCapArrowAnchor, h.line->GetEndCap());
    CBoolProp magic(PROPERTYID(91));
    CBoolProp shapes(PROPERTYID(92));
    CBoolProp fade(PROPERTYID(168));
    CLongProp fadeTime(PROPERTYID(163));
    h.line->GetProperty(&magic);
    h.line->GetProperty(&shapes);
    h.line->GetProperty(&fade);
    h.line->GetProperty(&fadeTime);
    EXPECT_TRUE(magic.m_Value && shapes.m_Value && fade.m_Value);
    EXPECT_EQ(9, fadeTime.m_Value);
}

// Without a readable "stroke-width" nothing else is read, the common
// attributes neither.
TEST(CAnnotationLinebasedTest, AStrokeWidthThatDoesNotReadStopsTheLoad)
{
    struct Case {
        const char* width;
        HRESULT expected;
    };
    // A missing attribute and an empty one give different errors, but both stop the load at the
    // same point.
    const Case cases[] = { { "", E_INVALIDARG }, { " stroke-width=\"\"", E_FAIL } };
    for (const Case& c : cases) {
        LineHolder h;
        TiXmlDocument doc;
        doc.Parse((std::string("<testline") + c.width
            + " stroke=\"#102030\" fade-time=\"9\" marker-start=\"url(#Square1)\" opacity=\"0.5\" "
              "comment=\"kept out\"/>")
                      .c_str());
        EXPECT_EQ(c.expected, h.line->LoadFromXML(doc.RootElement())) << c.width;
        CColorProp colour(PROPERTYID(1));
        h.line->GetProperty(&colour);
        // The checks from here on expect the values the object had before the load, although the
        // element offers a readable colour, fade time, marker and comment.
        EXPECT_EQ(0xFFFFFFFEu, colour.m_Value);
        CLongProp fadeTime(PROPERTYID(163));
        h.line->GetProperty(&fadeTime);
        EXPECT_EQ(6, fadeTime.m_Value);
        EXPECT_EQ(GXLineCapNoAnchor, h.line->GetStartCap());
        CStringProp comment(PROPERTYID(8));
        EXPECT_EQ(E_NOTIMPL, h.line->GetProperty(&comment));
        EXPECT_EQ(3, h.line->GetLineWidth());
    }
}

TEST(CAnnotationLinebasedTest, AnUnknownMarkerLeavesTheCap)
{
    LineHolder h;
    // The end cap is set before loading, so that a cap left alone can be told from one reset to
    // none.
    h.line->PutCap(20, GXLineCapSquareAnchor);
    TiXmlDocument doc;
    // Neither reference names a known kind, and neither makes the load fail. Each end keeps what
    // it had: the square at the end, nothing at the start.
    doc.Parse("<testline stroke-width=\"2\" marker-end=\"url(#Star3)\" marker-start=\"none\"/>");
    EXPECT_EQ(S_OK, h.line->LoadFromXML(doc.RootElement()));
    EXPECT_EQ(GXLineCapSquareAnchor, h.line->GetEndCap());
    EXPECT_TRUE(h.line->GetEndCustomCap());
    EXPECT_EQ(GXLineCapNoAnchor, h.line->GetStartCap());
}

TEST(CAnnotationLinebasedTest, MarkerElementOfAKindWithoutOne)
{
    IORVANXMLWriter* raw = nullptr;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&raw));
    CComPtr<IORVANXMLWriter> writer;
    // The created writer arrives with a reference that belongs to the caller; Attach takes it over
    // without adding another.
    writer.Attach(raw);
    // The path expected below is the one the start arrow has in the marker table, so an arrow id
    // that does not name the end is drawn as a start arrow.
    EXPECT_EQ(S_OK, WriteMarkerElement(writer, "Arrow", GXLineCapArrowAnchor, 0));
    const CAtlStringA text = writer->get_output();
    // An id too short to name its end points back.
    EXPECT_NE(-1, text.Find("M 4 0 L 0 2 L 4 4 z")) << text.GetString();
    // A null writer is refused with an error code and is not used.
    EXPECT_EQ(E_INVALIDARG, WriteMarkerElement(nullptr, "x", GXLineCapArrowAnchor, 0));
}

} // namespace
