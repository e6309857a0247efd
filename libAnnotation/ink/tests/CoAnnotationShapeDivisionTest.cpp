/*
 * Checks how a shape is cut into equal parts and when a part's fraction label is drawn. Helpers
 * build a polygon from points or an ellipse from XML and give it an identity; the tests then pass
 * an array to DivideShape and inspect the parts added to it. Property 147 carries the label's
 * number as text, and dividing multiplies that number by the count of parts. The tests read a
 * refusal from an array that did not grow. The label tests draw into a recording device and count
 * text records.
 */
#include "CBoolProp.h"
#include "CStringProp.h"
#include "CoAnnotationShape.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "RecordingPaintDevice.h"
#include "RegisterInkAnnotations.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <tinyxml.h>

namespace {

using mosaiq::test::PaintRecord;

// Keeps the points in the given order and leaves the caller as owner of the shape.
std::unique_ptr<CoAnnotationShape> ShapeDivisionPolygon(std::initializer_list<PointF> points)
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    CAtlArray<PointF> list;
    for (const PointF& p : points)
        list.Add(p);
    shape->InitializeAnnotationFromVectorList(list);
    shape->GenerateGUID();
    return shape;
}

// Takes the full width and height and writes half of each as a radius: 480 x 480 becomes rx 240
// and ry 240 about (100, 100). Returns null when the XML has no root or the load fails, so callers
// assert before using the result.
std::unique_ptr<CoAnnotationShape> ShapeDivisionEllipse(float w, float h)
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    TiXmlDocument document;
    CAtlStringA xml;
    xml.Format("<ellipse cx=\"100\" cy=\"100\" rx=\"%g\" ry=\"%g\" stroke=\"#000000\" stroke-width=\"2\"/>",
        double(w / 2), double(h / 2));
    document.Parse(xml.GetString());
    if (!document.RootElement() || FAILED(shape->LoadFromXML(document.RootElement())))
        return nullptr;
    shape->GenerateGUID();
    return shape;
}

// The cast is unchecked, so the part must really be a CoAnnotationShape. The pointer adds no
// reference: it is good while the array's CComPtr still holds the part.
CoAnnotationShape* ShapeDivisionAsShape(const CComPtr<IAnnotation4Base>& part)
{
    return static_cast<CoAnnotationShape*>(part.p);
}

class CoAnnotationShapeDivisionTest : public testing::Test {
protected:
    void SetUp() override
    {
        GXBrushHelper::BeginDocument();
        RegisterInkAnnotations();
    }
};

TEST_F(CoAnnotationShapeDivisionTest, WhatMayBeDivided)
{
    struct Case {
        const char* name;
        std::unique_ptr<CoAnnotationShape> shape;
        bool allowed;
    };
    // The cases hold move-only pointers, so they are pushed one at a time; a braced initializer
    // list for the vector would need copies.
    std::vector<Case> cases;
    cases.push_back({ "circle", ShapeDivisionEllipse(100, 100), true });
    cases.push_back({ "ellipse", ShapeDivisionEllipse(100, 60), false });
    cases.push_back(
        { "square", ShapeDivisionPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }), true });
    cases.push_back(
        { "rectangle", ShapeDivisionPolygon({ { 0, 0 }, { 300, 0 }, { 300, 100 }, { 0, 100 } }), true });
    cases.push_back({ "anticlockwise rectangle",
        ShapeDivisionPolygon({ { 0, 0 }, { 0, 100 }, { 300, 100 }, { 300, 0 } }), true });
    // The slanted sides run 50 across for 100 down: opposite sides are parallel, but the corners
    // are not right angles, and that is enough to refuse.
    cases.push_back(
        { "rhombus", ShapeDivisionPolygon({ { 0, 0 }, { 100, 0 }, { 150, 100 }, { 50, 100 } }), false });
    cases.push_back({ "triangle", ShapeDivisionPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 } }), false });
    // One corner is 0.8 off, so the right side leans by about half a degree; the check has to
    // tolerate that.
    cases.push_back({ "almost square",
        ShapeDivisionPolygon({ { 0, 0 }, { 100, 0 }, { 100.8f, 100 }, { 0, 100 } }), true });
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.shape);
        EXPECT_EQ(c.allowed, c.shape->IsShapeDivisionAllowed());
        CAtlArray<CComPtr<IAnnotation4Base>> parts;
        // Called for the refused shapes too: DivideShape must make the same decision itself and
        // leave the array empty.
        c.shape->DivideShape(3, parts);
        EXPECT_EQ(c.allowed ? 3u : 0u, parts.GetCount());
    }
}

TEST_F(CoAnnotationShapeDivisionTest, StripsWithNewIdentities)
{
    std::unique_ptr<CoAnnotationShape> rect
        = ShapeDivisionPolygon({ { 0, 0 }, { 300, 0 }, { 300, 60 }, { 0, 60 } });
    rect->PutProperty(CStringProp(PROPERTYID(147), CAtlString(L"2")));
    const CAtlString ownId = rect->GetId();
    ASSERT_FALSE(ownId.IsEmpty());
    CAtlArray<CComPtr<IAnnotation4Base>> parts;
    rect->DivideShape(3, parts);
    ASSERT_EQ(3u, parts.GetCount());
    // The shape keeps its identity; every part has a new one of its own.
    EXPECT_EQ(ownId, rect->GetId());
    std::set<CAtlString> ids;
    for (size_t i = 0; i < parts.GetCount(); ++i) {
        SCOPED_TRACE(i);
        CoAnnotationShape* part = ShapeDivisionAsShape(parts[i]);
        EXPECT_EQ(ANNOTATION_SHAPE, part->GetAnnotationType());
        EXPECT_EQ(CoAnnotationShape::ShapeNamePolygon, part->GetShapeName());
        // A third of a half is a sixth.
        EXPECT_EQ(CAtlString(L"6"), part->GetDivisionLabel());
        EXPECT_NE(ownId, part->GetId());
        ids.insert(part->GetId());
        RectF r;
        part->get_RawPosition(&r);
        EXPECT_NEAR(0, r.X, 0.01f);
        // The height of 60 is shared out as 20 each, giving tops at 0, 20 and 40, while the full
        // width of 300 stays.
        EXPECT_NEAR(20 * float(i), r.Y, 0.01f);
        EXPECT_NEAR(300, r.Width, 0.01f);
        EXPECT_NEAR(20, r.Height, 0.01f);
    }
    EXPECT_EQ(3u, ids.size());
}

TEST_F(CoAnnotationShapeDivisionTest, ATurnedSquare)
{
    std::unique_ptr<CoAnnotationShape> square
        = ShapeDivisionPolygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } });
    square->put_Rotation(30, nullptr);
    EXPECT_TRUE(square->IsShapeDivisionAllowed());
    CAtlArray<CComPtr<IAnnotation4Base>> parts;
    square->DivideShape(2, parts);
    ASSERT_EQ(2u, parts.GetCount());
    for (size_t i = 0; i < parts.GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(30, parts[i]->get_Rotation(), 0.01f);
        // The strips' corners lie where the square's do, turned.
        CoAnnotationShape* part = ShapeDivisionAsShape(parts[i]);
        // A strip turns about its own centre, not the square's. The first strip's is (50, 25)
        // before any shift, and turning (0, 0) by 30 degrees about it gives about (19.2, -21.7),
        // whereas the square's corner lies at about (31.7, -18.3). The strip therefore has to be
        // moved as well as turned.
        const PointF corner = part->GetPoint(0, 0, true, false);
        const PointF expected = square->GetPoint(0, 0, true, false);
        // The second strip begins halfway down the square, so its first point has no counterpart
        // at the square's first corner.
        if (i == 0) {
            EXPECT_NEAR(expected.X, corner.X, 0.05f);
            EXPECT_NEAR(expected.Y, corner.Y, 0.05f);
        }
    }
}

TEST_F(CoAnnotationShapeDivisionTest, CircleSlicesClearFlips)
{
    std::unique_ptr<CoAnnotationShape> circle = ShapeDivisionEllipse(100, 100);
    ASSERT_TRUE(circle);
    circle->PutProperty(CBoolProp(PROPERTYID(50), true));
    CAtlArray<CComPtr<IAnnotation4Base>> parts;
    circle->DivideShape(4, parts);
    ASSERT_EQ(4u, parts.GetCount());
    std::set<CAtlString> ids;
    for (size_t i = 0; i < parts.GetCount(); ++i) {
        SCOPED_TRACE(i);
        CoAnnotationShape* part = ShapeDivisionAsShape(parts[i]);
        EXPECT_EQ(CoAnnotationShape::KindPie, part->GetKind());
        EXPECT_EQ(CoAnnotationShape::ShapeNamePie, part->GetShapeName());
        // A circle without a label counts as one whole, so four slices give 1 x 4.
        EXPECT_EQ(CAtlString(L"4"), part->GetDivisionLabel());
        ASSERT_TRUE(part->GetPie());
        EXPECT_FLOAT_EQ(90.0f * float(i), part->GetPie()->m_fStartAngle);
        EXPECT_FLOAT_EQ(90, part->GetPie()->m_fSweepAngle);
        // Starts as true, so a read that left the value untouched would fail the check.
        CBoolProp flipped(PROPERTYID(50), true);
        part->GetProperty(&flipped);
        EXPECT_FALSE(flipped.m_Value);
        ids.insert(part->GetId());
    }
    EXPECT_EQ(4u, ids.size());
    EXPECT_EQ(0u, ids.count(circle->GetId()));
}

TEST_F(CoAnnotationShapeDivisionTest, RefusedDivisions)
{
    std::unique_ptr<CoAnnotationShape> rect
        = ShapeDivisionPolygon({ { 0, 0 }, { 300, 0 }, { 300, 60 }, { 0, 60 } });
    CAtlArray<CComPtr<IAnnotation4Base>> parts;
    rect->DivideShape(0, parts);
    EXPECT_EQ(0u, parts.GetCount());
    // 2^30 x 2 leaves the long range: nothing is appended.
    rect->PutProperty(CStringProp(PROPERTYID(147), CAtlString(L"1073741824")));
    rect->DivideShape(2, parts);
    EXPECT_EQ(0u, parts.GetCount());
    // 2 x 1073741823 is 2147483646, one below the top of a 32-bit long, so this division is
    // accepted.
    rect->PutProperty(CStringProp(PROPERTYID(147), CAtlString(L"1073741823")));
    rect->DivideShape(2, parts);
    EXPECT_EQ(2u, parts.GetCount());

    // An unlabelled shape is not cut into more parts than a page can hold.
    rect->PutProperty(CStringProp(PROPERTYID(147), CAtlString()));
    // The two parts from the accepted division are still in the array, and the loop expects a
    // count of zero.
    parts.RemoveAll();
    // One past the limit, the largest signed value and the largest unsigned one, which would read
    // as -1 if narrowed to int.
    for (unsigned int n : { CoAnnotationShape::MaxDivisionParts + 1, 2147483647u, 4294967295u }) {
        rect->DivideShape(n, parts);
        EXPECT_EQ(0u, parts.GetCount()) << n;
    }
    rect->DivideShape(CoAnnotationShape::MaxDivisionParts, parts);
    EXPECT_EQ(CoAnnotationShape::MaxDivisionParts, parts.GetCount());
}

TEST_F(CoAnnotationShapeDivisionTest, LabelThresholds)
{
    struct Case {
        const char* name;
        float width;
        float height;
        bool drawn;
    };
    // min(w / 20, h / 30) x 0.5 must reach 0.5.
    const Case cases[] = {
        { "big enough", 20, 30, true },
        { "too narrow", 19.9f, 30, false },
        { "too low", 20, 29.9f, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CoAnnotationShape> rect
            = ShapeDivisionPolygon({ { 0, 0 }, { c.width, 0 }, { c.width, c.height }, { 0, c.height } });
        rect->PutProperty(CStringProp(PROPERTYID(147), CAtlString(L"3")));
        // The device is declared before the painter and the context, so it is destroyed after
        // them; a QPainter must not outlive the device it paints on.
        mosaiq::test::RecordingPaintDevice device { QSize(200, 200) };
        boost::shared_ptr<QPainter> painter(new QPainter(&device));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        rect->ShowShapeDivisionLabel(gc);
        int texts = 0;
        for (const PaintRecord& r : device.engine().draws())
            texts += r.kind == PaintRecord::Text ? 1 : 0;
        EXPECT_EQ(c.drawn ? 3 : 0, texts);
    }
    // A slice narrower than 30 degrees gets no label.
    std::unique_ptr<CoAnnotationShape> circle = ShapeDivisionEllipse(480, 480);
    ASSERT_TRUE(circle);
    // Twelve slices span exactly 30 degrees and keep the label; thirteen span about 27.7 and lose
    // it.
    for (unsigned int n : { 12u, 13u }) {
        SCOPED_TRACE(n);
        CAtlArray<CComPtr<IAnnotation4Base>> parts;
        circle->DivideShape(n, parts);
        ASSERT_EQ(n, parts.GetCount());
        mosaiq::test::RecordingPaintDevice device { QSize(600, 600) };
        boost::shared_ptr<QPainter> painter(new QPainter(&device));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        ShapeDivisionAsShape(parts[0])->ShowShapeDivisionLabel(gc);
        int texts = 0;
        for (const PaintRecord& r : device.engine().draws())
            texts += r.kind == PaintRecord::Text ? 1 : 0;
        EXPECT_EQ(n == 12 ? 3 : 0, texts);
    }
}

} // namespace
