/*
 * Checks how shapes are read from XML elements and written back as text. ReadAll passes fill
 * definitions to GXBrushHelper and other elements to the XML helper, AsShape gives the concrete
 * shape, and SavedText gives what the shape writes. Golden rows compare that text with a fixed
 * string once Masked has blanked the object ids, then read it again to see that it stays the same.
 * The remaining tests cover stored edge cases, fill identifiers, shared definitions and refused
 * input. Definitions and the identifier counter are shared state, so a row that depends on them
 * must begin a new document first.
 */
#include "CoAnnotationShape.h"

#include "AnnotationFactory.h"
#include "CBrushConfigureProp.h"
#include "CColorProp.h"
#include "CLongProp.h"
#include "CommaLocale.h"
#include "GXBrushHelper.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <regex>
#include <stdexcept>
#include <string>

namespace {

// Gives null for an empty pointer or another annotation type, so callers can assert on it. The
// result is borrowed: it is valid only as long as the smart pointer passed in, or another one,
// holds the object.
CoAnnotationShape* AsShape(const CComPtr<IAnnotation4Base>& object)
{
    return object && object->GetAnnotationType() == ANNOTATION_SHAPE
        ? static_cast<CoAnnotationShape*>(object.p)
        : nullptr;
}

// The object ids differ with every run.
std::string Masked(const std::string& text)
{
    // The pattern stops at the next quotation mark, so just the id is replaced and the attributes
    // after it stay comparable.
    return std::regex_replace(text, std::regex("xml:id=\"[^\"]*\""), "xml:id=\"#\"");
}

// The common attributes every shape below ends with.
std::string Tail(const char* stroke, const char* width, const char* centre)
{
    // The centre is that of the shape's box: a rect at 10, 20 that is 30 wide and 40 high gives
    // 25.00,40.00. The inputs give no rotation point, which is why the same one stands in every
    // expected text.
    return std::string(" stroke=\"") + stroke + "\" stroke-width=\"" + width
        + "\" fade-time=\"6\" fade-enable=\"0\" RotationPoint=\"(320.000000,240.000000)\" "
          "transform=\"rotate(0.00,"
        + centre + ")\" xml:id=\"#\" visible=\"1\"/>";
}

// Reads every element of the text (fill definitions first) and gives the
// last one read as an object.
CComPtr<IAnnotation4Base> ReadAll(const std::string& text)
{
    // Owns the parsed elements, so it has to outlive the loop that walks through them.
    inktest::ParsedElements parsed(text);
    CComPtr<IAnnotation4Base> last;
    for (TiXmlElement* e = parsed.First(); e; e = e->NextSiblingElement()) {
        if (std::string(e->Value()) == "defs") {
            // Definitions have to be known before the shape that refers to them by url(#id) is
            // read. They make no object, so the last result stays as it is.
            GXBrushHelper::LoadFromXML(e);
            continue;
        }
        IAnnotation4Base* raw = nullptr;
        // The helper hands over a reference through the raw pointer. Attach takes it without
        // adding another; a plain assignment would add one, and the object would never be freed.
        if (SUCCEEDED(CXMLAnnotationHelper::CreateAnnotationFromXMLNode(e, nullptr, &raw, false, false)))
            last.Attach(raw);
    }
    return last;
}

// Each test gets the registered types and a document of its own, which is ended afterwards so that
// its brushes do not reach the next test.
class CoAnnotationShapeXMLTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The XML helper creates objects by element, so the ink types must be known before
        // anything is read.
        RegisterInkAnnotations();
        GXBrushHelper::BeginDocument();
    }
    void TearDown() override { GXBrushHelper::EndDocument(); }
};

// Written without the x1, y1, x2 and y2 attributes. The saved form adds them, so the golden row
// spells out its expected definition instead of using this text again.
const char* const kGradientDefs
    = "<defs class=\"st_brush\"><linearGradient id=\"5\" st_lgmode=\"1\" "
      "st_lgcolors=\"2\"><stop offset=\"0%\" "
      "style=\"stop-color:rgb(255,0,0);stop-opacity:1.000000\"/><stop offset=\"100%\" "
      "style=\"stop-color:rgb(0,0,255);stop-opacity:1.000000\"/></linearGradient></defs>";
// Already in the form the writer produces, so the golden row uses it both as input and as the
// start of the expected text.
const char* const kHatchDefs = "<defs class=\"st_brush\"><pattern class=\"st_pattern\" id=\"6\" "
                               "patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" "
                               "st_hbfgcolor=\"#000000\" st_hbbkcolor=\"#ffff00\" st_hbstyle=\"5\"/></defs>";

// The input as read and the exact text expected from saving it, with the object id masked.
struct GoldenCase {
    const char* name;
    std::string input;
    std::string expected;
};

// The element written follows the kind of shape, not the element read: a rect and a polygon both
// come back as a path with shapename 3. Lengths are written with two decimals, while the pie's
// path and the side-length scale have six.
std::vector<GoldenCase> GoldenCases()
{
    // The arc's box takes in the centre of its ellipse: from 45 to 135 degrees x runs from 14.64
    // to 85.36, and y from the centre at 50 to 100. The pie's angles are true directions from the
    // centre. At 200 degrees the side meets the 100 by 50 ellipse at (9.576, 10.287), and the
    // large-arc flag is 1 because 200 is over 180. Its box then runs from 10.29 to 50, which puts
    // the centre at 30.14.
    return {
        { "rect, solid fill",
            "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" stroke=\"#ff0000\" stroke-width=\"3\" "
            "fill=\"#00ff00\" st_id=\"7\" slscaler=\"0.5\"/>",
            "<path fill-rule=\"evenodd\" slscaler=\"0.500000\" d=\"M10.00 20.00 L40.00 20.00 L40.00 60.00 "
            "L10.00 "
            "60.00 z\" shapename=\"3\" fill=\"#00ff00\" st_id=\"7\""
                + Tail("#ff0000", "3", "25.00,40.00") },
        { "ellipse, no fill, flags and label",
            "<ellipse cx=\"50.5\" cy=\"60\" rx=\"30\" ry=\"20.25\" stroke=\"#000000\" stroke-width=\"2\" "
            "fill=\"none\" st_id=\"8\" shapename=\"0\" showVertex=\"1\" constrain=\"1\" "
            "shapeDivisionLabel=\"4\"/>",
            "<ellipse cx=\"50.50\" cy=\"60.00\" rx=\"30.00\" ry=\"20.25\" constrain=\"1\" showVertex=\"1\" "
            "shapename=\"0\" fill=\"none\" st_id=\"8\" shapeDivisionLabel=\"4\""
                + Tail("#000000", "2", "50.50,60.00") },
        { "arc",
            "<arc start-angle=\"45\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"100\" ellipsRectHeight=\"100\" angleLimitFrom=\"10\" angleLimitTo=\"200\" "
            "shapename=\"4\" stroke=\"#0000ff\" stroke-width=\"4\" fill=\"none\" st_id=\"9\"/>",
            "<arc pointx=\"14.64\" pointy=\"50.00\" width=\"70.71\" height=\"50.00\" ellipsRectX=\"0.00\" "
            "ellipsRectY=\"0.00\" ellipsRectWidth=\"100.00\" ellipsRectHeight=\"100.00\" start-angle=\"45\" "
            "sweep-angle=\"90\" angleLimitFrom=\"10.00\" angleLimitTo=\"200.00\" shapename=\"4\" "
            "fill=\"none\" "
            "st_id=\"9\""
                + Tail("#0000ff", "4", "50.00,75.00") },
        { "pie, solid fill",
            "<path shapename=\"8\" d=\"ignored\" startAngle=\"0\" sweepAngle=\"200\" ellipsRectX=\"0\" "
            "ellipsRectY=\"0\" ellipsRectWidth=\"100\" ellipsRectHeight=\"50\" stroke=\"#000000\" "
            "stroke-width=\"2\" fill=\"#0000ff\" st_id=\"11\"/>",
            "<path d=\"M50.000000,25.000000 L100.000000,25.000000 A50.000000,25.000000 0 1,1 "
            "9.576054,10.286876 z\" ellipsRectX=\"0.00\" ellipsRectY=\"0.00\" ellipsRectWidth=\"100.00\" "
            "ellipsRectHeight=\"50.00\" startAngle=\"0.00\" sweepAngle=\"200.00\" shapename=\"8\" "
            "fill=\"#0000ff\" st_id=\"11\""
                + Tail("#000000", "2", "50.00,30.14") },
        { "two outlines, no fill given",
            "<path d=\"M0 0 L10 0 L10 10 M20 20 L30 20 L30 30 z\" stroke=\"#000000\" stroke-width=\"2\"/>",
            "<path fill-rule=\"evenodd\" slscaler=\"0.033333\" d=\"M0.00 0.00 L10.00 0.00 L10.00 10.00 "
            "M20.00 "
            "20.00 L30.00 20.00 L30.00 30.00 z\" shapename=\"3\" fill=\"none\" st_id=\"2\""
                + Tail("#000000", "2", "15.00,15.00") },
        { "polygon, gradient fill",
            std::string(kGradientDefs)
                + "<polygon points=\"0,0 100,0 50,80\" stroke=\"#000000\" stroke-width=\"2\" "
                  "style=\"fill:url(#5)\"/>",
            std::string("<defs class=\"st_brush\"><linearGradient id=\"5\" x1=\"0%\" y1=\"0%\" x2=\"0%\" "
                        "y2=\"100%\" st_lgmode=\"1\" st_lgcolors=\"2\"><stop offset=\"0%\" "
                        "style=\"stop-color:rgb(255,0,0);stop-opacity:1.000000\"/><stop offset=\"100%\" "
                        "style=\"stop-color:rgb(0,0,255);stop-opacity:1.000000\"/></linearGradient></defs>")
                + "<path fill-rule=\"evenodd\" slscaler=\"0.033333\" d=\"M0.00 0.00 L100.00 0.00 L50.00 "
                  "80.00 "
                  "z\" shapename=\"3\" style=\"fill:url(#5)\""
                + Tail("#000000", "2", "50.00,40.00") },
        { "ellipse, hatch fill, marked",
            std::string(kHatchDefs)
                + "<ellipse cx=\"10\" cy=\"10\" rx=\"5\" ry=\"5\" stroke=\"#000000\" stroke-width=\"1\" "
                  "style=\"fill:url(#6)\" PicFill=\"1\"/>",
            std::string(kHatchDefs)
                + "<ellipse cx=\"10.00\" cy=\"10.00\" rx=\"5.00\" ry=\"5.00\" shapename=\"3\" PicFill=\"1\" "
                  "style=\"fill:url(#6)\""
                + Tail("#000000", "1", "10.00,10.00") },
    };
}

// Shared by the two tests below, so the same rows run under the normal locale and under one with a
// decimal comma.
void CheckGoldenTexts()
{
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        // Begun for each row because identifiers are counted per document. The row without a fill
        // expects st_id 2, although rows before it have read numbers up to 11.
        GXBrushHelper::BeginDocument();
        CoAnnotationShape* shape = nullptr;
        // This pointer keeps the object alive; the plain pointer taken from it on the next line
        // does not.
        CComPtr<IAnnotation4Base> read = ReadAll(c.input);
        shape = AsShape(read);
        ASSERT_TRUE(shape);
        // A definition is written once between these two calls. Each text compared here therefore
        // needs its own pair, or the second one would lack its defs element.
        GXBrushHelper::BeginSaveSVG();
        const std::string saved = inktest::SavedText(shape);
        GXBrushHelper::EndSaveSVG();
        EXPECT_EQ(c.expected, Masked(saved));

        // Read back, the same text again.
        GXBrushHelper::BeginDocument();
        // Read in a new document, so the gradient and hatch rows depend on the definitions in the
        // saved text itself.
        CComPtr<IAnnotation4Base> again = ReadAll(saved);
        ASSERT_TRUE(AsShape(again));
        // A pie and a polygon are both written as a path element, so equal text alone would not
        // show that the right kind came back.
        EXPECT_EQ(shape->GetKind(), AsShape(again)->GetKind());
        GXBrushHelper::BeginSaveSVG();
        EXPECT_EQ(Masked(saved), Masked(inktest::SavedText(again)));
        GXBrushHelper::EndSaveSVG();

        // And through the core's XML helper.
        CAtlStringA text;
        ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(again, text, XSAVE_DEFAULT));
        // Searching backwards for the last opening bracket picks out the shape's own element and
        // skips a definition in front of it. A search is used instead of an equality test because
        // the helper's text may hold more than that element.
        EXPECT_NE(
            std::string::npos, Masked(text.GetString()).find(Masked(saved).substr(Masked(saved).rfind('<'))));
    }
}

TEST_F(CoAnnotationShapeXMLTest, GoldenTextsAndRoundTrips)
{
    CheckGoldenTexts();
}

// Path data, pie data and the side-length scale keep their decimal point
// under a locale whose decimal mark is a comma.
TEST_F(CoAnnotationShapeXMLTest, GoldenTextsUnderACommaLocale)
{
    // Holds the changed C locale for the rest of the test, so it has to stay in scope until the
    // last check.
    CommaLocale comma;
    // The system may not have such a locale installed. Skipping then says so, where a pass would
    // claim something that was not tested.
    if (!comma.available())
        GTEST_SKIP() << "no decimal-comma locale";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Proves that the comma is really in force. Without this the golden rows could pass under an
    // unchanged locale and show nothing.
    ASSERT_STREQ("0,5", probe);
    // The C++ global locale too, where the system has it.
    const std::locale previous;
    // The constructor throws runtime_error when the system does not know the name. The test then
    // goes on with just the C locale changed, which is still worth checking.
    try {
        std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::runtime_error&) {
    }
    // A failed assertion in there returns from that function only, so the line below still runs
    // and puts the global locale back.
    CheckGoldenTexts();
    std::locale::global(previous);
}

// The edge cases of the stored form, one row each.
TEST_F(CoAnnotationShapeXMLTest, EdgeCases)
{
    // Each row brings its own check, which gets the shape after reading and the text it saved.
    struct Case {
        const char* name;
        std::string xml;
        std::function<void(CoAnnotationShape*, const std::string& saved)> check;
    };
    // Some checks look at the shape in memory, others at the saved text, because the two are
    // allowed to differ. White on an invisible shape, for example, stays solid in memory but is
    // written as none.
    const Case cases[] = {
        { "a rect without width and with negative height is the unit square",
            "<rect x=\"10\" y=\"20\" width=\"0\" height=\"-5\" stroke-width=\"1\" stroke=\"#000000\"/>",
            [](CoAnnotationShape* s, const std::string&) {
                RectF r;
                s->get_RawPosition(&r);
                EXPECT_FLOAT_EQ(10, r.X);
                EXPECT_FLOAT_EQ(20, r.Y);
                // A width of 0 and a height of -5 both become 1, so the outline still has four
                // separate corners and is not reduced to a dot.
                EXPECT_FLOAT_EQ(1, r.Width);
                EXPECT_FLOAT_EQ(1, r.Height);
                ASSERT_EQ(1, s->GetOutlineCount());
                EXPECT_EQ(4, s->GetOutlinePointCount(0));
            } },
        { "fill none keeps the opacity written and saves none with its id",
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" stroke=\"#000000\" "
            "opacity=\"0.5\" "
            "fill=\"none\" st_id=\"40\"/>",
            [](CoAnnotationShape* s, const std::string& saved) {
                CLongProp opacity(PROPERTYID(4), 0);
                EXPECT_EQ(S_OK, s->GetProperty(&opacity));
                // 0.5 * 255 = 127.5 is cut to 127. Saving gives 127 / 255 = 0.498, which two
                // decimals turn back into 0.50, so repeated saves do not drift.
                EXPECT_EQ(127, opacity.m_Value);
                // The temporary parser lives until the end of this statement, long enough for the
                // attribute to be read from it.
                EXPECT_EQ("0.50", inktest::AttributeOf(inktest::ParsedElements(saved).First(), "opacity"));
                EXPECT_EQ(GXBrushConfigure::Transparent, s->GetFillStyle().GetActiveBrushType());
                inktest::ParsedElements e(saved);
                EXPECT_EQ("none", inktest::AttributeOf(e.First(), "fill"));
                // The identifier is written even when there is no fill, so the shape has the same
                // number after it is read again.
                EXPECT_EQ("40", inktest::AttributeOf(e.First(), "st_id"));
            } },
        { "opaque white on an invisible shape saves as none",
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" stroke=\"#000000\" "
            "opacity=\"0\" "
            "fill=\"#ffffff\" st_id=\"41\"/>",
            [](CoAnnotationShape* s, const std::string& saved) {
                EXPECT_EQ(GXBrushConfigure::Solid, s->GetFillStyle().GetActiveBrushType());
                // The value that stands for no colour. The writer puts it out as none, though the
                // brush in memory is still solid, as the line above checks.
                EXPECT_EQ(0xFFFFFFFFu, s->GetLegacyFillCOLORREF());
                inktest::ParsedElements e(saved);
                EXPECT_EQ("none", inktest::AttributeOf(e.First(), "fill"));
                EXPECT_EQ("41", inktest::AttributeOf(e.First(), "st_id"));
            } },
        { "without stroke the outline is the fill colour at width 0",
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"3\" fill=\"#102030\"/>",
            [](CoAnnotationShape* s, const std::string& saved) {
                // The stroke-width of 3 in the input does not count, because no stroke colour is
                // given.
                EXPECT_EQ(0, s->GetLineWidth());
                CColorProp stroke(PROPERTYID(1), 0);
                EXPECT_EQ(S_OK, s->GetProperty(&stroke));
                // The fill #102030 in COLORREF order, with red in the lowest byte.
                EXPECT_EQ(0x00302010u, stroke.m_Value);
                inktest::ParsedElements e(saved);
                EXPECT_EQ("#102030", inktest::AttributeOf(e.First(), "stroke"));
                EXPECT_EQ("0", inktest::AttributeOf(e.First(), "stroke-width"));
            } },
        { "two outlines in one path text",
            "<path d=\"M0 0 L10 0 L10 10 M20 20 L30 20 L30 30 z\" stroke-width=\"1\" stroke=\"#000000\"/>",
            [](CoAnnotationShape* s, const std::string& saved) {
                // Every M starts an outline, and the closing z stands once at the very end, not
                // after each outline.
                EXPECT_EQ(2, s->GetOutlineCount());
                inktest::ParsedElements e(saved);
                EXPECT_EQ("M0.00 0.00 L10.00 0.00 L10.00 10.00 M20.00 20.00 L30.00 20.00 L30.00 30.00 z",
                    inktest::AttributeOf(e.First(), "d"));
            } },
        { "code 2 on a gradient is not answered",
            std::string(kGradientDefs)
                + "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" "
                  "stroke=\"#000000\" style=\"fill:url(#5)\"/>",
            [](CoAnnotationShape* s, const std::string&) {
                EXPECT_EQ(GXBrushConfigure::LinearGradient, s->GetFillStyle().GetActiveBrushType());
                EXPECT_EQ(5, s->GetFillStyle().m_ID);
                CColorProp fill(PROPERTYID(2), 0);
                // A gradient has no single colour to give, so the get declines where a caller
                // might otherwise take a made-up value for the real fill.
                EXPECT_EQ(E_NOTIMPL, s->GetProperty(&fill));
            } },
        { "an unknown fill definition gives white",
            "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" stroke=\"#000000\" "
            "style=\"fill:url(#nothing)\"/>",
            [](CoAnnotationShape* s, const std::string&) {
                EXPECT_EQ(GXBrushConfigure::Solid, s->GetFillStyle().GetActiveBrushType());
                // Plain white, with a zero top byte. That differs from 0xFFFFFFFF, which would
                // mean no fill.
                EXPECT_EQ(0x00FFFFFFu, s->GetLegacyFillCOLORREF());
            } },
        { "an arc keeps its opacity",
            "<arc start-angle=\"0\" sweep-angle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"100\" "
            "ellipsRectHeight=\"100\" stroke-width=\"1\" stroke=\"#000000\" opacity=\"0.5\"/>",
            [](CoAnnotationShape* s, const std::string& saved) {
                CLongProp opacity(PROPERTYID(4), 0);
                EXPECT_EQ(S_OK, s->GetProperty(&opacity));
                // The same cut from 127.5 to 127 as for the ellipse above, here on an arc, which
                // has its own element.
                EXPECT_EQ(127, opacity.m_Value);
                inktest::ParsedElements e(saved);
                EXPECT_EQ("0.50", inktest::AttributeOf(e.First(), "opacity"));
            } },
        { "huge angles load at once as the whole ellipse",
            "<arc start-angle=\"1e10\" sweep-angle=\"1e10\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"100\" ellipsRectHeight=\"50\" stroke-width=\"1\" stroke=\"#000000\"/>",
            [](CoAnnotationShape* s, const std::string&) {
                RectF r;
                s->get_RawPosition(&r);
                // A sweep of 1e10 is far beyond a full turn, so the box is that of the whole 100
                // by 50 ellipse. Bringing the angle into range by taking off 360 at a time would
                // take millions of steps.
                EXPECT_NEAR(0, r.X, 0.01f);
                EXPECT_NEAR(100, r.Width, 0.01f);
                EXPECT_NEAR(50, r.Height, 0.01f);
            } },
        { "a polygon never saves the pie name",
            "<polygon points=\"0,0 10,0 10,10\" shapename=\"8\" stroke-width=\"1\" stroke=\"#000000\"/>",
            [](CoAnnotationShape* s, const std::string& saved) {
                // The name read stays 8 in memory but is saved as 3. A path element with shapename
                // 8 is read as a pie, so writing 8 here would change the kind on the next load.
                EXPECT_EQ(8, s->GetShapeName());
                inktest::ParsedElements e(saved);
                EXPECT_EQ("3", inktest::AttributeOf(e.First(), "shapename"));
                CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
                ASSERT_TRUE(AsShape(back));
                EXPECT_EQ(CoAnnotationShape::KindPolygon, AsShape(back)->GetKind());
            } },
        { "a pie always saves the pie name",
            "<path shapename=\"8\" startAngle=\"0\" sweepAngle=\"90\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"100\" ellipsRectHeight=\"50\" stroke-width=\"1\" stroke=\"#000000\"/>",
            [](CoAnnotationShape* s, const std::string&) {
                // The opposite case: the name is changed to 3, and the writer still puts 8,
                // because 3 would make the path come back as a polygon.
                s->SetShapeName(3);
                // Saved again here, since the text passed in was made before the name changed.
                const std::string saved = inktest::SavedText(s);
                inktest::ParsedElements e(saved);
                EXPECT_EQ("8", inktest::AttributeOf(e.First(), "shapename"));
                CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
                ASSERT_TRUE(AsShape(back));
                EXPECT_EQ(CoAnnotationShape::KindPie, AsShape(back)->GetKind());
            } },
        { "a pie resized keeps its aspect",
            "<path shapename=\"8\" startAngle=\"0\" sweepAngle=\"360\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"100\" ellipsRectHeight=\"50\" stroke-width=\"1\" stroke=\"#000000\"/>",
            [](CoAnnotationShape* s, const std::string&) {
                EXPECT_TRUE(s->IsResizeAlwayConstrained());
                // Asks for 200 by 10. The pie is 2 to 1, so the width decides and the height
                // becomes 100, with the top left corner kept at (10, 20).
                s->put_RawPosition(10, 20, 210, 30, true);
                RectF r;
                s->get_RawPosition(&r);
                EXPECT_FLOAT_EQ(10, r.X);
                EXPECT_FLOAT_EQ(20, r.Y);
                EXPECT_NEAR(200, r.Width, 0.01f);
                EXPECT_NEAR(100, r.Height, 0.01f);
                // The ellipse has to grow with the box, from 100 by 50 to 200 by 100. With a sweep
                // of 360 the two have the same size, which makes this easy to compare.
                EXPECT_NEAR(200, s->GetPie()->m_EllipseRect.Width, 0.01f);
                EXPECT_NEAR(100, s->GetPie()->m_EllipseRect.Height, 0.01f);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Definitions and identifiers from the row before must not decide what this row reads.
        GXBrushHelper::BeginDocument();
        CComPtr<IAnnotation4Base> read = ReadAll(c.xml);
        CoAnnotationShape* shape = AsShape(read);
        ASSERT_TRUE(shape);
        // The saved text is an argument, so the save has already taken place when the check starts
        // to look at the shape.
        c.check(shape, inktest::SavedText(shape));
    }
}

// A fill identifier read from a page is taken, raises a lower counter and
// is never handed out again; one out of range gets a new identifier.
TEST_F(CoAnnotationShapeXMLTest, FillIdentifiersFollowTheRegistry)
{
    // Reads a red ellipse and gives the fill identifier it ended up with; a null argument leaves
    // the attribute out. The answer -100 marks a failed read and cannot be taken for one of the
    // expected numbers.
    auto idOf = [](const char* stId) {
        std::string xml = "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" fill=\"#ff0000\"";
        if (stId)
            xml += std::string(" st_id=\"") + stId + "\"";
        CComPtr<IAnnotation4Base> read = inktest::ReadObject(xml + "/>");
        return AsShape(read) ? AsShape(read)->GetFillStyle().m_ID : -100;
    };
    // Set by hand to a known value below 500, so the next lines can show the read number pushing
    // it up.
    GXBrushHelper::m_IDCounter = 10;
    EXPECT_EQ(500, idOf("500"));
    EXPECT_EQ(500, GXBrushHelper::m_IDCounter);
    // Now above the number read: 500 is still accepted, and the counter must not fall back to it,
    // or numbers already given out could come round again.
    GXBrushHelper::m_IDCounter = 900;
    EXPECT_EQ(500, idOf("500"));
    EXPECT_EQ(900, GXBrushHelper::m_IDCounter);

    // Counter near the top: a read identifier is not handed out again.
    GXBrushHelper::BeginDocument();
    // The largest number accepted, one below the top of a 32-bit int. The counter now has almost
    // no room left to count upwards.
    EXPECT_EQ(2147483646, idOf("2147483646"));
    EXPECT_EQ(2, idOf("2"));
    // No st_id, so one is handed out. Counting on from the top would overflow, so the search has
    // to go on among lower numbers and pass over 2, which was just read.
    const int fresh = idOf(nullptr);
    EXPECT_NE(2, fresh);
    EXPECT_NE(2147483646, fresh);
    EXPECT_GT(fresh, 0);
    // The top int value, one too large for an int, zero, a negative number and plain text. None of
    // them stops the shape from loading.
    for (const char* bad : { "2147483647", "99999999999", "0", "-4", "x" }) {
        SCOPED_TRACE(bad);
        const int id = idOf(bad);
        EXPECT_GT(id, 0);
        EXPECT_LT(id, 2147483647);
        // The number 2 is still held by the shape read earlier in this document, so a replacement
        // must not reuse it.
        EXPECT_NE(2, id);
    }
}

// A shape as the factory and the drawing tools make it has no fill
// identifier; its first save gives it the one it keeps, so that reading it
// back and saving again writes the same bytes, and saving it again too.
TEST_F(CoAnnotationShapeXMLTest, ANewShapeReopenedSavesTheSameBytes)
{
    // Both ways of making a shape go through the same steps, since a new object must behave alike
    // whichever one was used.
    const struct {
        const char* name;
        std::function<CComPtr<IAnnotation4Base>()> make;
    } cases[] = {
        { "made by type", [] { return CreateAnnotationObject(ANNOTATION_SHAPE, nullptr); } },
        { "made by its class", [] { return CoAnnotationShape::CreateInstance(nullptr); } },
    };
    // The corners are clockwise already, so the shape keeps them in this order.
    const auto rectangle = [](const CComPtr<IAnnotation4Base>& shape) {
        CAtlArray<PointF> corners;
        for (const PointF& p : { PointF(10, 20), PointF(130, 20), PointF(130, 90), PointF(10, 90) })
            corners.Add(p);
        EXPECT_EQ(S_OK, shape->InitializeAnnotationFromVectorList(corners));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> shape = c.make();
        ASSERT_TRUE(AsShape(shape));
        rectangle(shape);
        // Saving is what gives the fill its identifier, so the number may be read only after this
        // line.
        const std::string saved = inktest::SavedText(shape);
        const int id = AsShape(shape)->GetFillStyle().m_ID;
        EXPECT_GT(id, 0);
        EXPECT_LT(id, 2147483647);
        EXPECT_NE(std::string::npos, saved.find(" st_id=\"" + std::to_string(id) + "\"")) << saved;
        // The texts are compared without masking, so the object id has to stay the same as well as
        // the fill identifier.
        EXPECT_EQ(saved, inktest::SavedText(shape));
        CComPtr<IAnnotation4Base> back = inktest::ReadObject(saved);
        ASSERT_TRUE(AsShape(back));
        // The object read back writes the same xml:id too, so the id is taken from the page and
        // not made anew.
        EXPECT_EQ(saved, inktest::SavedText(back));
        // Another new shape never takes the same identifier.
        CComPtr<IAnnotation4Base> other = c.make();
        rectangle(other);
        // Called for its effect only: without a save this shape would not yet have an identifier
        // to compare.
        inktest::SavedText(other);
        EXPECT_NE(id, AsShape(other)->GetFillStyle().m_ID);
    }
}

// Two shapes sharing a gradient write its definition once per save.
TEST_F(CoAnnotationShapeXMLTest, ASharedFillDefinitionIsWrittenOncePerSave)
{
    // Refers to gradient 5 but does not define it, so something read earlier has to have supplied
    // the definition.
    const std::string shape
        = "<ellipse cx=\"5\" cy=\"5\" rx=\"5\" ry=\"5\" stroke-width=\"1\" style=\"fill:url(#5)\"/>";
    // The order matters: this read brings in the definition, and the second shape finds it in the
    // shared registry.
    CComPtr<IAnnotation4Base> a = ReadAll(std::string(kGradientDefs) + shape);
    CComPtr<IAnnotation4Base> b = ReadAll(shape);
    ASSERT_TRUE(AsShape(a) && AsShape(b));
    // Counts opening tags only, since a closing tag has a slash before the name and does not
    // match.
    auto countDefs = [](const std::string& text) {
        int n = 0;
        for (size_t at = text.find("<defs"); at != std::string::npos; at = text.find("<defs", at + 1))
            ++n;
        return n;
    };
    // The second round shows that the note of what was already written starts afresh with each
    // save. If it did not, the second text would hold no definition at all.
    for (int save = 0; save < 2; ++save) {
        GXBrushHelper::BeginSaveSVG();
        // Both shapes are saved within one pair of calls, as the objects on one page would be.
        const std::string both = inktest::SavedText(a) + inktest::SavedText(b);
        GXBrushHelper::EndSaveSVG();
        EXPECT_EQ(1, countDefs(both)) << both;
    }
}

// Bad input: each fails with the reader's code, keeping what was read.
TEST_F(CoAnnotationShapeXMLTest, BadInput)
{
    // The element to read and the exact code its reader must return.
    struct Case {
        const char* name;
        const char* xml;
        HRESULT expected;
    };
    // A missing attribute and a number that is not finite both give E_INVALIDARG, while an
    // attribute that is present but empty gives E_FAIL. The value 1e99 is fine as a double but
    // beyond the float range, so it is refused like infinity. A path or polygon that yields no
    // usable point is refused too.
    const Case cases[] = {
        { "rect without height", "<rect x=\"1\" y=\"2\" width=\"3\" stroke-width=\"1\"/>", E_INVALIDARG },
        { "rect with empty width", "<rect x=\"1\" y=\"2\" width=\"\" height=\"3\" stroke-width=\"1\"/>",
            E_FAIL },
        { "ellipse without ry", "<ellipse cx=\"1\" cy=\"2\" rx=\"3\" stroke-width=\"1\"/>", E_INVALIDARG },
        { "ellipse with an infinite radius",
            "<ellipse cx=\"1\" cy=\"2\" rx=\"inf\" ry=\"3\" stroke-width=\"1\"/>", E_INVALIDARG },
        { "ellipse with nan", "<ellipse cx=\"nan\" cy=\"2\" rx=\"3\" ry=\"3\" stroke-width=\"1\"/>",
            E_INVALIDARG },
        { "arc beyond the float range",
            "<arc start-angle=\"1e99\" sweep-angle=\"9\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"9\" "
            "ellipsRectHeight=\"9\" stroke-width=\"1\"/>",
            E_INVALIDARG },
        { "arc without its rectangle", "<arc start-angle=\"1\" sweep-angle=\"9\" stroke-width=\"1\"/>",
            E_INVALIDARG },
        { "pie without sweep",
            "<path shapename=\"8\" startAngle=\"0\" ellipsRectX=\"0\" ellipsRectY=\"0\" "
            "ellipsRectWidth=\"9\" "
            "ellipsRectHeight=\"9\" stroke-width=\"1\"/>",
            E_INVALIDARG },
        { "path without d", "<path stroke-width=\"1\"/>", E_INVALIDARG },
        { "path without outline", "<path d=\"z\" stroke-width=\"1\"/>", E_INVALIDARG },
        { "path with a pair before M", "<path d=\"10 10 M1 1 L5 5 z\" stroke-width=\"1\"/>", E_INVALIDARG },
        { "path of numbers that are none", "<path d=\"Mx y Lnan 3 z\" stroke-width=\"1\"/>", E_INVALIDARG },
        { "polygon without points", "<polygon stroke-width=\"1\"/>", E_INVALIDARG },
        { "polygon without usable points", "<polygon points=\"a b\" stroke-width=\"1\"/>", E_INVALIDARG },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded directly instead of through the XML helper, so the test sees the code itself and
        // can look at the object after the failure.
        CoAnnotationShape shape(nullptr);
        TiXmlDocument document;
        document.Parse(c.xml);
        // Shows that the text itself is well formed, so the refusal comes from the shape and not
        // from the parser.
        ASSERT_TRUE(document.RootElement());
        EXPECT_EQ(c.expected, shape.LoadFromXML(document.RootElement()));
        // The fill was read before the geometry and stays read.
        EXPECT_EQ(GXBrushConfigure::Transparent, shape.GetFillStyle().GetActiveBrushType());
    }
    // A field read before the failure keeps its new value.
    CoAnnotationShape shape(nullptr);
    TiXmlDocument document;
    document.Parse(
        "<ellipse cx=\"1\" rx=\"3\" ry=\"3\" stroke-width=\"1\" shapename=\"0\" fill=\"#ff0000\"/>");
    // The attribute cy is missing. The name 0 and the red fill were read before that was noticed,
    // and they stay; a failed load is not rolled back.
    EXPECT_EQ(E_INVALIDARG, shape.LoadFromXML(document.RootElement()));
    EXPECT_EQ(0, shape.GetShapeName());
    EXPECT_EQ(0x000000FFu, shape.GetLegacyFillCOLORREF());
}

// A side-length scale that is no finite number above 0 is ignored.
TEST_F(CoAnnotationShapeXMLTest, SideLengthScale)
{
    // The text of the attribute and the scale expected after reading. Where the text is rejected,
    // the expected value is the default of 1/30.
    const struct {
        const char* text;
        float expected;
    } cases[] = { { "0.5", 0.5f }, { "0", 0.033333335f }, { "-2", 0.033333335f }, { "inf", 0.033333335f },
        { "nan", 0.033333335f }, { "1e300", 0.033333335f }, { "", 0.033333335f }, { "abc", 0.033333335f } };
    // 1e300 belongs with the rejected values because it does not fit into a float. Zero is
    // rejected as well, since the scale has to be above it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string xml
            = std::string("<path d=\"M0 0 L5 0 L5 5 z\" stroke-width=\"1\" slscaler=\"") + c.text + "\"/>";
        CComPtr<IAnnotation4Base> read = inktest::ReadObject(xml);
        // A bad scale does not make the load fail, unlike bad geometry: the shape is still there
        // and keeps its default.
        ASSERT_TRUE(AsShape(read));
        EXPECT_FLOAT_EQ(c.expected, AsShape(read)->GetSideLengthScale());
    }
}

} // namespace
