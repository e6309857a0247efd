/*
 * Converts a pen stroke into a filled shape and breaks an erased stroke into fragments, checking
 * results, flags and return codes. The tests start from the same bent stroke and compare objects
 * through their XML text, which shows both the fill written and whether the source ink was
 * altered. Null and unsupported objects are covered too.
 */
#include "CAnnotationArray.h"
#include "CAnnotationManipulator.h"
#include "CRect.h"
#include "CXMLAnnotationHelper.h"
#include "CoAnnotationPen.h"
#include "ITempFileManager.h"
#include "RegisterInkAnnotations.h"
#include "TestBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Registration comes before the pen is made. Attach takes over the reference that new starts with,
// so nothing has to be released here. The points run 100 to the right and then 80 down.
CComPtr<IAnnotation4Base> InkConversionStroke()
{
    RegisterInkAnnotations();
    CComPtr<IAnnotation4Base> pen;
    pen.Attach(new CoAnnotationPen(nullptr));
    CAtlArray<PointF> points;
    for (const PointF& p : { PointF(0, 0), PointF(50, 0), PointF(100, 0), PointF(100, 80) })
        points.Add(p);
    pen->InitializeAnnotationFromVectorList(points);
    return pen;
}

std::string InkConversionXml(IAnnotation4Base* object)
{
    CAtlStringA xml;
    EXPECT_EQ(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT), S_OK);
    return std::string(xml.GetString());
}

TEST(InkConversionTest, InkBecomesAFilledShape)
{
    // The lowest byte is red, so 0x00563412 becomes #123456. The two highest values mean no fill,
    // while 0xFFFFFFFD, just below them, is still an ordinary colour whose top byte is dropped.
    const struct {
        unsigned int colour;
        const char* fill;
    } cases[] = {
        { 0x000000FFu, "fill=\"#ff0000\"" },
        { 0x00563412u, "fill=\"#123456\"" },
        { 0xFFFFFFFDu, "fill=\"#fdffff\"" },
        { 0xFFFFFFFEu, "fill=\"none\"" },
        { 0xFFFFFFFFu, "fill=\"none\"" },
    };
    CComPtr<IAnnotation4Base> pen = InkConversionStroke();
    // Taken before the five conversions and compared after them, to show that converting leaves
    // the ink as it was.
    const std::string before = InkConversionXml(pen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fill);
        CComPtr<IAnnotation4Base> shape
            = CAnnotationManipulator::ConvertInkToShape(pen, c.colour, boost::shared_ptr<ITempFileManager>());
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->GetAnnotationType(), ANNOTATION_SHAPE);
        const std::string xml = InkConversionXml(shape);
        EXPECT_NE(xml.find(c.fill), std::string::npos) << xml;
        EXPECT_NE(xml.find("evenodd"), std::string::npos) << xml;
        RectF bounds;
        shape->get_RawPosition(&bounds);
        // The stroke spans 100 units across, so a shape much narrower than that has lost part of
        // it.
        EXPECT_GT(bounds.Width, 90);
    }
    EXPECT_EQ(InkConversionXml(pen), before);
}

TEST(InkConversionTest, NullInkGivesNoShape)
{
    EXPECT_FALSE(
        CAnnotationManipulator::ConvertInkToShape(nullptr, 0, boost::shared_ptr<ITempFileManager>()));
}

TEST(InkConversionTest, AnErasedStrokeBreaksIntoFragments)
{
    CComPtr<IAnnotation4Base> pen = InkConversionStroke();
    CRect rect;
    // The eraser sits at the middle point of the level run, so ink remains on both sides.
    ASSERT_EQ(pen->EraseCircle(tagPOINT { 50, 0 }, 10, &rect), S_OK);
    CAnnotationArray fragments;
    bool changed = false;
    ASSERT_EQ(CAnnotationManipulator::TurnErasedAnnotationIntoFragments(pen, fragments, &changed), S_OK);
    EXPECT_TRUE(changed);
    EXPECT_GE(fragments.GetCount(), 1u);
    for (size_t i = 0; i < fragments.GetCount(); ++i)
        EXPECT_EQ(fragments[i]->GetAnnotationType(), ANNOTATION_PEN);
}

TEST(InkConversionTest, FragmentsOfObjectsThatCannotBeErased)
{
    CAnnotationArray fragments;
    // Starts as true so that a call which gives up early and clears the flag would be noticed.
    bool changed = true;
    // S_FALSE is a success code, so SUCCEEDED alone does not tell null ink from a real result; the
    // TestBox below gives a true failure code.
    EXPECT_EQ(
        CAnnotationManipulator::TurnErasedAnnotationIntoFragments(nullptr, fragments, &changed), S_FALSE);
    EXPECT_TRUE(changed);

    CComPtr<IAnnotation4Base> box;
    box.Attach(new TestBox);
    EXPECT_EQ(CAnnotationManipulator::TurnErasedAnnotationIntoFragments(box, fragments, &changed), E_NOTIMPL);
    EXPECT_TRUE(changed);
    EXPECT_EQ(fragments.GetCount(), 0u);
}

} // namespace
