#include "CAnnotationManipulator.h"

#include "CColorProp.h"
#include "IAnnotation4Base.h"
#include "InkStrokeTestSupport.h"
#include "RegisterInkAnnotations.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

typedef CAnnotationManipulator Toolbox;

struct TextAreaLook {
    RectF position;
    uint32_t fill = 0;
    std::string saved;
};

TextAreaLook TextAreaLookOf(IAnnotation4Base* object)
{
    TextAreaLook look;
    object->get_RawPosition(&look.position);
    CColorProp fill(PROPERTYID(2), 0x12345678u);
    object->GetProperty(&fill);
    look.fill = fill.m_Value;
    look.saved = inktest::SavedText(object);
    return look;
}

} // namespace

class CAnnotationManipulatorTextAreaTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterInkAnnotations(); }
};

TEST_F(CAnnotationManipulatorTextAreaTest, TextAreasOfShapes)
{
    struct Case {
        const char* name;
        const char* xml;
        RectF expected;
    };
    const Case cases[] = {
        // A polygon's outline answers as body within 5 units (half of at
        // least 10) in the 100-unit copy: growth stops there.
        { "thin-outlined rectangle",
            "<polygon points=\"20,30 420,30 420,230 20,230\" stroke=\"#000000\" stroke-width=\"1\" "
            "fill=\"none\"/>",
            RectF(0.05f, 0.05f, 0.89f, 0.89f) },
        // An ellipse's inside starts 7.5 units in (radius 42.5 in the copy):
        // the centred 60-unit square's corners lie 42.4 from the centre.
        { "ellipse", "<ellipse cx=\"200\" cy=\"100\" rx=\"150\" ry=\"80\" stroke-width=\"1\" fill=\"none\"/>",
            RectF(0.2f, 0.2f, 0.6f, 0.6f) },
        // A filled shape gets the same area as an unfilled one.
        { "filled ellipse",
            "<ellipse cx=\"200\" cy=\"100\" rx=\"150\" ry=\"80\" stroke-width=\"1\" fill=\"#ff0000\" "
            "fill-opacity=\"1\"/>",
            RectF(0.2f, 0.2f, 0.6f, 0.6f) },
        // The gap of the C runs through its centre.
        { "C shape",
            "<polygon points=\"0,0 100,0 100,30 30,30 30,70 100,70 100,100 0,100\" stroke-width=\"1\" "
            "fill=\"none\"/>",
            RectF(0, 0, 1, 1) },
        { "open line", "<line x1=\"0\" y1=\"0\" x2=\"200\" y2=\"100\" stroke-width=\"3\"/>",
            RectF(0, 0, 1, 1) },
        // Only a thin rectangle fits in either arm.
        { "cross of thin arms",
            "<polygon points=\"45,0 55,0 55,45 100,45 100,55 55,55 55,100 45,100 45,55 0,55 0,45 45,45\" "
            "stroke-width=\"1\" fill=\"none\"/>",
            RectF(0, 0, 1, 1) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CComPtr<IAnnotation4Base> shape = inktest::ReadObject(c.xml);
        ASSERT_TRUE(shape);
        const TextAreaLook before = TextAreaLookOf(shape);
        if (std::string(c.name) == "filled ellipse") {
            CAtlString target;
            ASSERT_EQ(HITTEST_BODY,
                shape->HitTestAnnotationAgainstPoint(
                    PointF(200, 100), 1.0f, HITTEST_NONE | HITTEST_BODY | HITTEST_INTERIOR, target));
        }
        const RectF area = Toolbox::FindBestTextEditRect(shape);
        EXPECT_NEAR(c.expected.X, area.X, 1e-5);
        EXPECT_NEAR(c.expected.Y, area.Y, 1e-5);
        EXPECT_NEAR(c.expected.Width, area.Width, 1e-5);
        EXPECT_NEAR(c.expected.Height, area.Height, 1e-5);
        const TextAreaLook after = TextAreaLookOf(shape);
        EXPECT_EQ(before.position, after.position);
        EXPECT_EQ(before.fill, after.fill);
        EXPECT_EQ(before.saved, after.saved);
    }
    EXPECT_EQ(RectF(0, 0, 1, 1), Toolbox::FindBestTextEditRect(nullptr));
}
