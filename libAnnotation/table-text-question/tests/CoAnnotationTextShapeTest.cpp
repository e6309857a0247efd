// Text in a shape: the ink library's shape object as the frame.

#include "CBoolProp.h"
#include "CLongProp.h"
#include "CTextHelper.h"
#include "CTextPropertiesPtr.h"
#include "CTextShape.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationText.h"
#include "IAnnotation4List.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"
#include "RichTextBuilder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <regex>
#include <string>

using namespace ttqtest;

namespace {

// Both registrations run on every call, so a test needs no setup of its own and registering again
// has to be harmless. The pointer starts null and stays so when nothing is built, so callers
// assert it before use; pass result to see the code as well.
CComPtr<IAnnotation4Base> ShapeTextFromXml(const std::string& xml, HRESULT* result = nullptr)
{
    RegisterInkAnnotations();
    RegisterTextTableQuestionAnnotations();
    CComPtr<IAnnotation4Base> object;
    const HRESULT hr
        = CXMLAnnotationHelper::CreateAnnotationFromXMLText(xml.c_str(), nullptr, &object, false);
    if (result)
        *result = hr;
    return object;
}

// The cast is unchecked, so the object must be a text and not, say, the ellipse. The pointer holds
// no reference and is good only while the object lives.
CoAnnotationText* ShapeText(const CComPtr<IAnnotation4Base>& object)
{
    return static_cast<CoAnnotationText*>(object.p);
}

// Takes a plain pointer so that it also accepts what GetShape() returns.
RectF ShapeTextBox(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

// "Label" in an ellipse at (100, 100, 300, 200), the text box its middle
// half.
CComPtr<IAnnotation4Base> LabelInEllipse()
{
    // Centre minus and plus radius gives the edges: 200 -/+ 100 is 100 to 300 across, 150 -/+ 50
    // is 100 to 200 down, the corners put_RawPosition gets below.
    CComPtr<IAnnotation4Base> shape
        = ShapeTextFromXml("<ellipse cx=\"200\" cy=\"150\" rx=\"100\" ry=\"50\"/>");
    EXPECT_TRUE(shape);
    CComPtr<IAnnotation4Base> text = CoAnnotationText::CreateInstance(nullptr);
    CAtlString words(L"Label in a shape");
    CFontInfo font = Arial(12);
    CTextHelper::SetText(text, words, &font, 0, 1000, false);
    CTextShape record;
    record.m_pShape = shape;
    // Fractions of the shape's box, not units. On the 200 by 100 ellipse the text starts at 100 +
    // 0.25 * 200 = 150 and 100 + 0.25 * 100 = 125 and is 100 wide.
    record.m_TextRect = RectF(0.25f, 0.25f, 0.5f, 0.5f);
    // The record and the local shape pointer both end with this function, yet the tests go on
    // using GetShape(), so the text has to keep its own hold on the shape.
    EXPECT_EQ(S_OK, text->PutProperty(record));
    text->put_RawPosition(100, 100, 300, 200, true);
    return text;
}

// The translate is the corner of the layout rectangle, (150, 125), while the rotate centre 100,50
// is half the whole 200 by 100 shape. The edit width times the scale, 98 * 1.020, gives about the
// 100 units the layout allows.
const char* const kTextShapeGolden
    = "<g class=\"textshape\" layoutx=\"0.25\" layouty=\"0.25\" layoutwidth=\"0.50\" layoutheight=\"0.50\">"
      "<ellipse cx=\"200.00\" cy=\"150.00\" rx=\"100.00\" ry=\"50.00\" shapename=\"3\" fill=\"none\" "
      "st_id=\"#\" "
      "stroke=\"none\" stroke-width=\"0\" fade-time=\"6\" fade-enable=\"0\" RotationPoint=\"#\" "
      "transform=\"rotate(0.00,200.00,150.00)\" visible=\"1\"/>"
      "<text transform=\"translate(150,125) rotate(0,100,50) scale(1.020,1.020)\" theme_anno_style=\"0\" "
      "language_direction=\"1\" RotationPoint=\"#\" visible=\"1\" editwidth=\"98.00\" editheight=\"#\" "
      "forcewidth=\"1\" textdirection=\"0\">";

// Ids, brush numbers and engine-measured sizes blanked, the spans cut off.
std::string ShapeTextComparable(std::string xml)
{
    xml = std::regex_replace(xml, std::regex(" xml:id=\"[^\"]*\""), "");
    // Only the value is blanked. The captured name is written back, so the golden still proves
    // that the attribute is there and in its place.
    xml = std::regex_replace(xml, std::regex("(st_id|RotationPoint|editheight)=\"[^\"]*\""), "$1=\"#\"");
    const size_t spans = xml.find("<tspan");
    return spans == std::string::npos ? xml : xml.substr(0, spans);
}

TEST(CoAnnotationTextShape, ResizeRewrapsAndGroupGolden)
{
    CComPtr<IAnnotation4Base> text = LabelInEllipse();
    // Used only up to the first resize. Later checks ask for the model again, so they hold even if
    // a resize puts another one in its place.
    const CTextProperties* model = ShapeText(text)->GetTextProperties();
    EXPECT_TRUE(model->m_ForceWidth);
    EXPECT_NEAR(100, model->GetControlWidth(), 3);
    // The text reports the box of the whole shape, 100 high, not the 50 of its layout rectangle.
    EXPECT_FLOAT_EQ(100, ShapeTextBox(text).Height);
    EXPECT_FLOAT_EQ(100, ShapeTextBox(ShapeText(text)->GetShape()).Height);

    // Saved before the resizes below, because the reading at the end expects the 200 by 100 box.
    const std::string saved = ShapeText(text)->SaveToXMLString().GetString();
    EXPECT_EQ(kTextShapeGolden, ShapeTextComparable(saved));

    // Narrower: the text rewraps, the box takes the height given.
    text->put_RawPosition(100, 100, 180, 260, true);
    // Half of the new width: 0.5 * (180 - 100) = 40.
    EXPECT_NEAR(40, ShapeText(text)->GetTextProperties()->GetControlWidth(), 3);
    EXPECT_GT(ShapeText(text)->GetTextProperties()->GetTotalLineCount(), 1);
    EXPECT_FLOAT_EQ(160, ShapeTextBox(text).Height);
    EXPECT_FLOAT_EQ(80, ShapeTextBox(ShapeText(text)->GetShape()).Width);

    // A page's absurd width reaches the edit control held to Qt's limit.
    text->put_RawPosition(0, 0, 1e30f, 100, true);
    EXPECT_TRUE(std::isfinite(ShapeText(text)->GetTextProperties()->GetControlWidth()));
    EXPECT_EQ(std::wstring(L"Label in a shape"), text->getPlainText().GetString());

    // Read back: the shape first, the text's box from it.
    HRESULT hr = E_FAIL;
    CComPtr<IAnnotation4Base> back = ShapeTextFromXml(saved, &hr);
    ASSERT_EQ(S_OK, hr);
    ASSERT_TRUE(back);
    // The "g" element comes back as one text object that owns a shape, not as a list of two.
    EXPECT_EQ(ANNOTATION_TEXT, back->GetAnnotationType());
    EXPECT_TRUE(ShapeText(back)->GetShape());
    EXPECT_FLOAT_EQ(0.25f, ShapeText(back)->GetLayoutRect().X);
    EXPECT_FLOAT_EQ(200, ShapeTextBox(back).Width);
    EXPECT_FLOAT_EQ(100, ShapeTextBox(back).Height);
    EXPECT_EQ(std::wstring(L"Label in a shape"), back->getPlainText().GetString());
}

TEST(CoAnnotationTextShape, FlipsMarginsAndForwarding)
{
    CComPtr<IAnnotation4Base> text = LabelInEllipse();
    // Borrowed from the text. Detaching below may drop the last reference to the shape, so nothing
    // may use this pointer after that.
    IAnnotation4Base* shape = ShapeText(text)->GetShape();
    EXPECT_EQ(S_OK, text->PutProperty(CBoolProp(PROPERTYID(50), true)));
    CBoolProp flipped { PROPERTYID(50) };
    shape->GetProperty(&flipped);
    EXPECT_TRUE(flipped.m_Value);
    text->GetProperty(&flipped);
    EXPECT_TRUE(flipped.m_Value);
    // The same value again changes nothing.
    EXPECT_EQ(S_OK, text->PutProperty(CBoolProp(PROPERTYID(50), true)));
    // If the text toggled the shape instead of comparing values first, the second put would have
    // turned the mirroring off.
    shape->GetProperty(&flipped);
    EXPECT_TRUE(flipped.m_Value);
    EXPECT_EQ(S_OK, text->PutProperty(CBoolProp(PROPERTYID(50), false)));
    shape->GetProperty(&flipped);
    EXPECT_FALSE(flipped.m_Value);

    // The shape's line width, when above 16, is the selection margin.
    EXPECT_EQ(S_OK, text->PutProperty(CLongProp(PROPERTYID(3), 20)));
    RectF r(0, 0, 100, 100);
    text->AdjustBoundingRectToSelectionRect(r, 1);
    EXPECT_FLOAT_EQ(-20, r.X);
    CLongProp width { PROPERTYID(3) };
    EXPECT_EQ(S_OK, text->GetProperty(&width));
    EXPECT_EQ(20, width.m_Value);

    text->put_Rotation(30, nullptr);
    EXPECT_FLOAT_EQ(30, shape->get_Rotation());

    // Detaching makes it a free text again.
    CTextShape none;
    // A record without a shape is the way to detach. The line width then has no shape to go to,
    // hence E_NOTIMPL below.
    EXPECT_EQ(S_OK, text->PutProperty(none));
    EXPECT_FALSE(ShapeText(text)->GetShape());
    CLongProp again { PROPERTYID(3) };
    EXPECT_EQ(E_NOTIMPL, text->GetProperty(&again));
}

TEST(CoAnnotationTextShape, BadGroups)
{
    const struct {
        const char* name;
        const char* xml;
        // False where the failure comes from reading the child: its code is passed on, so only the
        // fact of failing is checked.
        bool expectInvalidArg;
    } cases[] = {
        { "one child", "<g class=\"textshape\" locked=\"4\"><text editwidth=\"10\"/></g>", true },
        { "no children", "<g class=\"textshape\"/>", true },
        { "a shape child that fails", "<g class=\"textshape\"><path/><text editwidth=\"10\"/></g>", false },
        { "short answer without its group", "<g class=\"shortanswer\"><text/></g>", true },
    };
    // LoadFromXML is called directly here, without ShapeTextFromXml, so the shape classes have to
    // be registered first.
    RegisterInkAnnotations();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument document;
        document.Parse(c.xml);
        ASSERT_TRUE(document.RootElement());
        CComPtr<IAnnotation4Base> text = CoAnnotationText::CreateInstance(nullptr);
        const HRESULT hr = text->LoadFromXML(document.RootElement());
        EXPECT_TRUE(FAILED(hr));
        if (c.expectInvalidArg) {
            EXPECT_EQ(E_INVALIDARG, hr);
        }
        // Base attributes stay unread.
        EXPECT_TRUE(text->AllowResize());
    }

    // A layout width of 1.5 falls back to the whole shape.
    CComPtr<IAnnotation4Base> wide
        = ShapeTextFromXml("<g class=\"textshape\" layoutx=\"0.2\" layoutwidth=\"1.5\" layoutheight=\"0.5\">"
                           "<ellipse cx=\"50\" cy=\"50\" rx=\"40\" ry=\"20\"/><text "
                           "transform=\"translate(10,30) rotate(0,40,20) "
                           "scale(1,1)\" editwidth=\"80\" "
                           "editheight=\"40\"><tspan><tspan><tspan>Hi</tspan></tspan></tspan></text></g>");
    ASSERT_TRUE(wide);
    // One bad value discards the whole rectangle: the 0.2 and the height of 0.5 are in range, yet
    // they become 0 and 1 as well.
    const RectF layout = ShapeText(wide)->GetLayoutRect();
    EXPECT_FLOAT_EQ(0, layout.X);
    EXPECT_FLOAT_EQ(1, layout.Width);
    EXPECT_FLOAT_EQ(1, layout.Height);
    EXPECT_FLOAT_EQ(80, ShapeTextBox(wide).Width);
}

// A shape that is an empty group saves as nothing a reader takes back (an
// empty "group" is refused): the text is then saved on its own, where it
// was drawn, so that it is not lost.
TEST(CoAnnotationTextShape, EmptyGroupShapeSavesWhatReloads)
{
    const std::string xml
        = "<g class=\"textshape\" layoutx=\"0.25\" layouty=\"0.5\" layoutwidth=\"0.5\" layoutheight=\"0.5\">"
          "<g class=\"frame\"/><text transform=\"translate(10,30) rotate(0,40,20) scale(1,1)\" "
          "editwidth=\"80\" "
          "editheight=\"20\"><tspan><tspan><tspan>Hi there</tspan></tspan></tspan></text></g>";
    CComPtr<IAnnotation4Base> read = ShapeTextFromXml(xml);
    ASSERT_TRUE(read);
    ASSERT_TRUE(ShapeText(read)->GetShape());
    // Moved after reading, so the saved place has to come from the layout in the new box and not
    // from the old translate: 100 + 0.25 * 200 = 150 across, 100 + 0.5 * 100 = 150 down, 0.5 * 200
    // = 100 wide.
    read->put_RawPosition(100, 100, 300, 200, true);
    const float scale = ShapeText(read)->GetScaling();
    CAtlStringA saved;
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(read, saved, XSAVE_DEFAULT));
    HRESULT hr = E_FAIL;
    CComPtr<IAnnotation4Base> again = ShapeTextFromXml(saved.GetString(), &hr);
    ASSERT_EQ(S_OK, hr) << saved.GetString();
    ASSERT_TRUE(again);
    EXPECT_STREQ(L"Hi there", again->getPlainText().GetString());
    // Drawn where and as large as before: the layout rectangle's place.
    const RectF box = ShapeTextBox(again);
    EXPECT_NEAR(150, box.X, 1);
    EXPECT_NEAR(150, box.Y, 1);
    EXPECT_NEAR(100, box.Width, 1);
    EXPECT_NEAR(scale, ShapeText(again)->GetScaling(), 0.01);

    // The same inside a short-answer box.
    CComPtr<IAnnotation4Base> box2
        = ShapeTextFromXml("<g class=\"shortanswer\" language_direction=\"1\">" + xml + "</g>");
    ASSERT_TRUE(box2);
    ASSERT_EQ(S_OK, CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(box2, saved, XSAVE_DEFAULT));
    CComPtr<IAnnotation4Base> box2Again = ShapeTextFromXml(saved.GetString());
    ASSERT_TRUE(box2Again);
    // Null unless the box was read back as a list, so it is asserted before its parts are used.
    IAnnotation4List* parts = dynamic_cast<IAnnotation4List*>(box2Again.p);
    ASSERT_TRUE(parts);
    EXPECT_STREQ(L"Hi there", parts->GetSubAnnotationByIndex(1)->getPlainText().GetString())
        << saved.GetString();
}

} // namespace
