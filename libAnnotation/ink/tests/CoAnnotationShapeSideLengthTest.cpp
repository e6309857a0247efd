/*
 * Checks how a side's length label is turned into an editable text object and how an edited number
 * changes the shape's scale. A record carries a packed point to the shape; GetProperty fills in a
 * text object when the point lies on a label, and PutProperty takes the record back. The text
 * objects come from functions registered with CShapeTextHooks, so registration has to precede
 * these calls. The last test checks the scale calculation on its own.
 */
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CShapeTextHooks.h"
#include "CSideLengthProperty.h"
#include "CoAnnotationShape.h"
#include "GXBrushHelper.h"
#include "GXGraphicsContext.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Copies the point's bytes unchanged into the integer that the record carries; the coordinates are
// not rounded or converted. PointF has to fit in eight bytes.
uint64_t ShapeSideLengthPack(PointF p)
{
    uint64_t packed = 0;
    std::memcpy(&packed, &p, sizeof(p));
    return packed;
}

// A 150 square showing its side lengths, with its label rectangles stored.
std::unique_ptr<CoAnnotationShape> ShapeSideLengthSquare()
{
    std::unique_ptr<CoAnnotationShape> shape(new CoAnnotationShape(nullptr));
    CAtlArray<PointF> list;
    for (const PointF& p : { PointF(100, 100), PointF(250, 100), PointF(250, 250), PointF(100, 250) })
        list.Add(p);
    shape->InitializeAnnotationFromVectorList(list);
    // Has to come before DrawAnnotationRegionStuff, which stores no labels while the display is
    // off.
    shape->ToggleSideLengthsDisplay();
    QImage image(400, 400, QImage::Format_ARGB32);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
    shape->DrawAnnotationRegionStuff(gc, 1, 0, false, false);
    // The context goes first, then the painter, so that painting has ended before the image it
    // paints on is destroyed. The stored labels stay with the shape.
    gc.reset();
    painter.reset();
    return shape;
}

// Takes the first label. The shape must have its labels stored already; at() throws on an empty
// list.
PointF ShapeSideLengthLabelCentre(const CoAnnotationShape& shape)
{
    const RectF r = shape.GetSideLengthLabels().at(0).m_Rect;
    return PointF(r.X + r.Width / 2, r.Y + r.Height / 2);
}

class CoAnnotationShapeSideLengthTest : public testing::Test {
protected:
    void SetUp() override
    {
        GXBrushHelper::BeginDocument();
        // Repeated before each test, because one of them takes the registered functions away.
        RegisterTextTableQuestionAnnotations();
    }
};

TEST_F(CoAnnotationShapeSideLengthTest, ALabelGivesATextObject)
{
    std::unique_ptr<CoAnnotationShape> square = ShapeSideLengthSquare();
    ASSERT_EQ(4u, square->GetSideLengthLabels().size());
    CSideLengthProperty record;
    // The point selects the label, so it has to be set before GetProperty is called.
    record.m_Point = ShapeSideLengthPack(ShapeSideLengthLabelCentre(*square));
    EXPECT_EQ(S_OK, square->GetProperty(&record));
    ASSERT_TRUE(record.m_pText);
    EXPECT_EQ(ANNOTATION_TEXT, record.m_pText->GetAnnotationType());
    EXPECT_EQ(CAtlString(L"5"), record.m_pText->getPlainText());
    CFontInfoProp font;
    ASSERT_EQ(S_OK, record.m_pText->GetProperty(&font));
    EXPECT_EQ(CAtlString(L"Arial"), font.m_Value.m_Face);
    EXPECT_FLOAT_EQ(10, font.m_Value.m_Size);

    // Elsewhere: no text object.
    CSideLengthProperty elsewhere;
    // The middle of the square, inside the shape but off its labels. The return value is left open
    // here; what counts is that no text object appears.
    elsewhere.m_Point = ShapeSideLengthPack(PointF(175, 175));
    square->GetProperty(&elsewhere);
    EXPECT_FALSE(elsewhere.m_pText);
}

TEST_F(CoAnnotationShapeSideLengthTest, NothingWithoutTheTextLibrary)
{
    std::unique_ptr<CoAnnotationShape> square = ShapeSideLengthSquare();
    // Takes the text functions away for the whole program, not just for this square, which is why
    // they are registered again at the end.
    CShapeTextHooks::Register(nullptr, nullptr);
    CSideLengthProperty record;
    record.m_Point = ShapeSideLengthPack(ShapeSideLengthLabelCentre(*square));
    square->GetProperty(&record);
    EXPECT_FALSE(record.m_pText);
    // Putting a record without a text succeeds and changes nothing: the scale stays at 5 / 150,
    // about 0.0333.
    EXPECT_EQ(S_OK, square->PutProperty(record));
    EXPECT_FLOAT_EQ(0.033333335f, square->GetSideLengthScale());
    RegisterTextTableQuestionAnnotations();
}

TEST_F(CoAnnotationShapeSideLengthTest, PuttingKeepsTheScaleWhenTheTextIsNoNumber)
{
    std::unique_ptr<CoAnnotationShape> square = ShapeSideLengthSquare();
    for (const wchar_t* typed : { L"0", L"abc", L"" }) {
        SCOPED_TRACE(CAtlStringA(typed).GetString());
        CSideLengthProperty record;
        record.m_Point = ShapeSideLengthPack(ShapeSideLengthLabelCentre(*square));
        ASSERT_EQ(S_OK, square->GetProperty(&record));
        ASSERT_TRUE(record.m_pText);
        CAtlString text(typed);
        CShapeTextHooks::MakeTextFunction make = CShapeTextHooks::GetMakeText();
        ASSERT_TRUE(make);
        // Stands in for the user's typing: the text object from GetProperty is replaced by one
        // holding the new text. PutProperty still returns S_OK, so a refused text shows up solely
        // in the unchanged scale.
        record.m_pText = make(text, nullptr, nullptr, 800, 400, true);
        EXPECT_EQ(S_OK, square->PutProperty(record));
        EXPECT_FLOAT_EQ(0.033333335f, square->GetSideLengthScale());
    }
}

TEST_F(CoAnnotationShapeSideLengthTest, QuotientRule)
{
    struct Case {
        double number;
        float length;
        bool taken;
        float scale;
    };
    // The scale is number divided by length: 10 / 100 = 0.1. Zero, negative numbers and a length
    // of 0 are refused, and so is a quotient that is too large: 42949.6 passes and 42949.671875
    // does not.
    const Case cases[] = {
        { 5, 150, true, 5.0f / 150 },
        { 10, 100, true, 0.1f },
        { 0, 150, false, 0 },
        { -3, 150, false, 0 },
        { 50000, 1, false, 0 },
        { 42949.6, 1, true, 42949.6f },
        { 42949.671875, 1, false, 0 },
        { 5, 0, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Accepted scales are positive, so -1 surviving the call shows that a refusal leaves the
        // caller's value untouched.
        float scale = -1;
        EXPECT_EQ(c.taken, CoAnnotationShape::SideLengthScaleFor(c.number, c.length, scale));
        if (c.taken)
            EXPECT_FLOAT_EQ(c.scale, scale);
        else
            EXPECT_FLOAT_EQ(-1, scale);
    }
}

} // namespace
