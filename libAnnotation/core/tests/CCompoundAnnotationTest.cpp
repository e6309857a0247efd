/*
 * Tests a page object made of child objects by what it does with them: how it draws and searches
 * them, derives its bounds from them, moves them, saves them and passes properties to and from
 * them. The geometry tests add children, call RecalculateBoundingRect so that the compound's
 * rectangle becomes their union, then act on the compound and read the children back. That order
 * matters, since turning, mirroring and scaling start from the compound's rectangle. InteriorBox
 * and PropertyBox are children whose answers the tests choose.
 */
#include "CAnnotationArrayPtrProp.h"
#include "CColorProp.h"
#include "CFloatProp.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CPointBounds.h"
#include "GXGraphicsContext.h"
#include "IORVANXMLWriter.h"
#include "PixelHelpers.h"
#include "ProbeBoxes.h"
#include "TestCompound.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using mosaiq::test::makeCanvas;
using mosaiq::test::pixelAt;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

// Answers interior wherever its rectangle is.
class InteriorBox : public TestBox {
public:
    using TestBox::TestBox;
    // Takes no account of tolerance, mask or rotation, so what becomes of an interior hit is
    // decided by the compound alone. The edges belong to the rectangle.
    HITTEST HitTestAnnotationAgainstPoint(PointF p, float, unsigned long long, CAtlString&) override
    {
        const RectF& r = m_rcBounds;
        const bool inside = p.X >= r.X && p.X <= r.X + r.Width && p.Y >= r.Y && p.Y <= r.Y + r.Height;
        return inside ? HITTEST_INTERIOR : HITTEST_NONE;
    }
};

// Answers the properties the tests give it and counts what it is told.
class PropertyBox : public TestBox {
public:
    using TestBox::TestBox;
    // A chosen answer is given once its m_has flag is set; otherwise TestBox decides, so a test
    // can also show the compound's fallback. The casts go by the code: 18 must come with a
    // CFloatProp, 34 with a CLongProp and 28 with a CFontInfoProp.
    HRESULT GetProperty(CAnnProp* p) override
    {
        if (p->m_ID == 18 && m_hasInk) {
            static_cast<CFloatProp*>(p)->m_Value = m_ink;
            return S_OK;
        }
        if (p->m_ID == 34 && m_hasEnds) {
            static_cast<CLongProp*>(p)->m_Value = m_ends;
            return S_OK;
        }
        if (p->m_ID == 28 && m_hasFont) {
            static_cast<CFontInfoProp*>(p)->m_Value = m_font;
            return S_OK;
        }
        return TestBox::GetProperty(p);
    }
    HRESULT PutProperty(const CAnnProp& p) override
    {
        // Code 34 is noted and not passed on, and m_ends keeps its value, so m_putEnds shows what
        // was put and how often.
        if (p.m_ID == 34) {
            m_putEnds.push_back(static_cast<const CLongProp&>(p).m_Value);
            return S_OK;
        }
        return TestBox::PutProperty(p);
    }
    using TestBox::put_RawPosition;
    // Counts the calls of the form that takes four edges. An override hides the other overloads of
    // its name, which is why the using declaration above brings them back.
    HRESULT put_RawPosition(float l, float t, float r, float b, bool move) override
    {
        ++m_puts;
        return TestBox::put_RawPosition(l, t, r, b, move);
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        // Writes as usual and then reports the result the test chose, so a failure can be acted
        // out without changing the output.
        TestBox::SaveToXML(flavour, writer, index);
        return m_saveResult;
    }

    bool m_hasInk = false;
    float m_ink = 0;
    bool m_hasEnds = false;
    int64_t m_ends = 0;
    bool m_hasFont = false;
    CFontInfo m_font;
    std::vector<int64_t> m_putEnds;
    int m_puts = 0;
    HRESULT m_saveResult = S_OK;
};

// Makes a child of type T in the compound at (x, y, w, h); the compound
// holds the only reference.
template <class T = TestBox>
T* AddChild(
    TestCompound& compound, float x, float y, float w, float h, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    T* child = new T(type);
    SetRect(*child, x, y, w, h);
    compound.Add(child);
    // Add takes a reference of its own, so the one from new is given up here. The returned pointer
    // is borrowed: it is good while the child stays in the compound.
    child->Release();
    return child;
}

BoxPtr<TestCompound> MakeCompound(ANNOTATION_TYPE type = ANNOTATION_COLLECTION)
{
    return BoxPtr<TestCompound>(new TestCompound(type));
}

RectF Raw(IAnnotation4Base& object)
{
    RectF r;
    object.get_RawPosition(&r);
    return r;
}

void ExpectNear(const RectF& expected, const RectF& actual, float tolerance = 0.001f)
{
    EXPECT_NEAR(expected.X, actual.X, tolerance);
    EXPECT_NEAR(expected.Y, actual.Y, tolerance);
    EXPECT_NEAR(expected.Width, actual.Width, tolerance);
    EXPECT_NEAR(expected.Height, actual.Height, tolerance);
}

bool Finite(const RectF& r)
{
    // A division by a width or height of 0 would show here as infinity or NaN.
    return std::isfinite(r.X) && std::isfinite(r.Y) && std::isfinite(r.Width) && std::isfinite(r.Height);
}

} // namespace

// Drawing

TEST(CompoundDrawingTest, TurnedAndMirroredCompoundDrawsItsChildrenTurnedAndMirrored)
{
    auto compound = MakeCompound();
    AddChild(*compound, 40, 95, 120, 10);
    // A marker above the bar's left end tells mirroring from turning.
    AddChild(*compound, 40, 60, 10, 10);
    // The bounds become 40..160 by 60..105, hence the centre (100, 82.5) about which the compound
    // mirrors and turns.
    compound->RecalculateBoundingRect(false);
    compound->put_Rotation(30, nullptr);
    compound->PutProperty(CBoolProp(PROPERTYID(50), true));

    QImage image = makeCanvas(200, 200);
    {
        // The painter must be gone before the pixels are read, so it lives in this inner block.
        boost::shared_ptr<QPainter> painter(new QPainter(&image));
        boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
        EXPECT_EQ(S_OK, compound->DrawAnnotation(gc, RectF(0, 0, 200, 200), false, 1));
    }
    // The marker, mirrored to the right end, then turned 30 degrees about
    // the centre (100, 82.5).
    EXPECT_EQ(kBlack, pixelAt(image, 156, 95));
    // Turned only, or mirrored only, it would lie here.
    EXPECT_EQ(kWhite, pixelAt(image, 61, 40));
    EXPECT_EQ(kWhite, pixelAt(image, 155, 65));
    // The bar runs through its turned centre.
    EXPECT_EQ(kBlack, pixelAt(image, 91, 98));
}

TEST(CompoundDrawingTest, ChildrenOutsideTheClipAreNotAskedToDraw)
{
    auto compound = MakeCompound();
    TestBox* inside = AddChild(*compound, 10, 10, 20, 20);
    TestBox* outside = AddChild(*compound, 500, 500, 20, 20);
    // The compound's own rectangle, 10..520, meets the clip, so the far child has to be left out
    // by itself. Pixels could not tell, as (500, 500) is off the canvas too; hence the draw
    // counts.
    compound->RecalculateBoundingRect(false);
    QImage image = makeCanvas(100, 100);
    boost::shared_ptr<QPainter> painter(new QPainter(&image));
    boost::shared_ptr<GXGraphicsContext> gc(new GXGraphicsContext(painter));
    compound->DrawAnnotation(gc, RectF(0, 0, 100, 100), false, 1);
    EXPECT_EQ(1, inside->DrawCount());
    EXPECT_EQ(0, outside->DrawCount());
}

// Searches

TEST(CompoundSearchTest, TopmostBodyWinsAndInteriorNeedsItsMaskBit)
{
    struct Case {
        const char* name;
        bool interior; // children answer interior instead of body
        int children;
        unsigned long long mask;
        HITTEST hit;
        int index; // -1: no child
    };
    // The point (30, 30) lies in both children. Of two bodies the last added is found, of two
    // interiors the first. S_OK comes back without a hit too.
    const Case cases[] = {
        { "overlapping bodies", false, 2, HITTEST_BODY, HITTEST_BODY, 1 },
        { "two interiors, mask with 0x8", true, 2, HITTEST_BODY | HITTEST_INTERIOR, HITTEST_INTERIOR, 0 },
        { "two interiors, mask without 0x8", true, 2, HITTEST_BODY, HITTEST_NONE, -1 },
        { "empty compound", false, 0, HITTEST_BODY | HITTEST_INTERIOR, HITTEST_NONE, -1 },
    };
    for (const Case& c : cases) {
        auto compound = MakeCompound();
        std::vector<IAnnotation4Base*> kids;
        for (int i = 0; i < c.children; ++i) {
            if (c.interior)
                kids.push_back(AddChild<InteriorBox>(*compound, 10.0f + i * 5, 10, 40, 40));
            else
                kids.push_back(AddChild(*compound, 10.0f + i * 5, 10, 40, 40));
        }
        HITTEST hit = 0;
        IAnnotation4Base* found = nullptr;
        EXPECT_EQ(S_OK, compound->GetSubAnnotationByPoint(PointF(30, 30), 1, c.mask, &hit, &found)) << c.name;
        EXPECT_EQ(c.hit, hit) << c.name;
        EXPECT_EQ(c.index < 0 ? nullptr : kids[size_t(c.index)], found) << c.name;
        // found comes with a reference of its own, unlike the borrowed pointers in kids.
        if (found)
            found->Release();
    }
}

TEST(CompoundSearchTest, SearchByTypeTurnsThePointBackAndEntersNestedGroups)
{
    auto outer = MakeCompound();
    auto inner = MakeCompound();
    TestBox* target = AddChild(*inner, 90, 40, 20, 20, ANNOTATION_SHAPE);
    inner->RecalculateBoundingRect(false);
    outer->Add(inner.get());
    AddChild(*outer, 90, 140, 20, 20, ANNOTATION_RASTERIMAGE);
    outer->RecalculateBoundingRect(false);
    // Centre (100, 100): turned by 90 degrees the shape shows left of it.
    outer->put_Rotation(90, nullptr);

    // Turned back by 90 degrees about (100, 100), the point (150, 100) becomes (100, 50), the
    // middle of the shape in the inner group. The shape itself is found, not the group holding it.
    HITTEST hit = 0;
    CComPtr<IAnnotation4Base> found
        = outer->GetSubAnnotationByPoint(PointF(150, 100), 1, HITTEST_BODY, &hit, ANNOTATION_SHAPE);
    EXPECT_EQ(target, found.p);
    EXPECT_EQ(HITTEST_BODY, hit);

    // The unturned place of the shape is empty on the page.
    found = outer->GetSubAnnotationByPoint(PointF(100, 50), 1, HITTEST_BODY, &hit, ANNOTATION_SHAPE);
    // Turned back, (100, 50) becomes (50, 100), where no child is.
    EXPECT_EQ(nullptr, found.p);
}

// Inflation and bounds

TEST(CompoundBoundsTest, InflationFollowsTheChildTypes)
{
    struct Case {
        ANNOTATION_TYPE type;
        float expected;
    };
    const Case cases[] = {
        { ANNOTATION_TEXT, 8.0f },
        { ANNOTATION_PEN, 1.0f }, // no ink inflation answered: the record's 1.0
        { ANNOTATION_SHAPE, 1.5f }, // no line width answered: half of 3
        { ANNOTATION_RASTERIMAGE, 0.0f },
    };
    for (const Case& c : cases) {
        auto compound = MakeCompound();
        AddChild(*compound, 10, 10, 20, 10, c.type);
        EXPECT_FLOAT_EQ(c.expected, compound->GetLineThicknessInflation()) << c.type;
        // The value worked out by the call above is read back through property 17; a -1 left in
        // place would show that nothing was written.
        CFloatProp cached(PROPERTYID(17), -1);
        EXPECT_EQ(S_OK, compound->GetProperty(&cached));
        EXPECT_FLOAT_EQ(c.expected, cached.m_Value);
    }
    // A pen answering its own ink inflation; the largest value counts.
    auto compound = MakeCompound();
    AddChild<PropertyBox>(*compound, 0, 0, 5, 5, ANNOTATION_PEN)->m_hasInk = true;
    static_cast<PropertyBox*>(compound->Children()[0].p)->m_ink = 6;
    AddChild(*compound, 0, 0, 5, 5, ANNOTATION_SHAPE);
    // The pen's 6 counts in full and beats the shape's 1.5.
    EXPECT_FLOAT_EQ(6.0f, compound->GetLineThicknessInflation());
}

TEST(CompoundBoundsTest, NearlyUnturnedChildrenAreWidenedTurnedOnesAreNot)
{
    auto compound = MakeCompound();
    EXPECT_EQ(S_OK, compound->RecalculateBoundingRect(false));
    EXPECT_EQ(RectF(0, 0, 0, 0), Raw(*compound));

    TestBox* pen = AddChild(*compound, 10, 10, 20, 10, ANNOTATION_PEN);
    pen->put_Rotation(0.00005f, nullptr);
    compound->RecalculateBoundingRect(false);
    // The pen's inflation of 1 is shared between the two sides: 10 - 0.5 = 9.5 and 20 + 1 = 21. A
    // rotation of 0.00005 still counts as none; 0.0002 does not, and the rectangle below stays at
    // 20 by 10.
    ExpectNear(RectF(9.5f, 9.5f, 21, 11), Raw(*compound));

    pen->put_Rotation(0.0002f, nullptr);
    compound->RecalculateBoundingRect(false);
    ExpectNear(RectF(10, 10, 20, 10), Raw(*compound), 0.01f);

    // Turned by 90 degrees the box stands upright about its centre.
    pen->put_Rotation(90, nullptr);
    compound->RecalculateBoundingRect(true);
    ExpectNear(RectF(15, 5, 10, 20), Raw(*compound));
}

TEST(CPointBoundsTest, StartsEmptyAndWidensFromTheFirstPoint)
{
    CPointBounds bounds;
    EXPECT_EQ(RectF(0, 0, 0, 0), bounds.GetRectF());
    bounds.AddPoint(5, -2);
    // The first point alone makes a rectangle without size at that point, not one reaching from
    // the origin.
    EXPECT_EQ(RectF(5, -2, 0, 0), bounds.GetRectF());
    CAtlArray<PointF> points;
    points.Add(PointF(-1, 4));
    points.Add(PointF(3, 1));
    bounds.AddPoints(points);
    EXPECT_EQ(RectF(-1, -2, 6, 6), bounds.GetRectF());
    EXPECT_FLOAT_EQ(6, bounds.GetWidth());
    bounds.Empty();
    EXPECT_EQ(RectF(0, 0, 0, 0), bounds.GetRectF());
}

// Moving and resizing

TEST(CompoundMoveTest, SameRectangleMovesNoChildAndAMoveScalesThem)
{
    auto compound = MakeCompound();
    PropertyBox* child = AddChild<PropertyBox>(*compound, 10, 10, 20, 20);
    AddChild(*compound, 30, 30, 10, 10);
    compound->RecalculateBoundingRect(false);
    // Setting up the child may have counted already, so later counts are compared with this value
    // and not with 0.
    const int before = child->m_puts;
    compound->put_RawPosition(10, 10, 40, 40, true);
    EXPECT_EQ(before, child->m_puts);

    // Twice as wide, moved by (100, 0).
    compound->put_RawPosition(110, 10, 170, 40, true);
    // The edges 110..170 make 60 out of 30, a factor of 2: the child starts at 110 + (10 - 10) * 2
    // and is 20 * 2 = 40 wide. The height factor is 1.
    EXPECT_EQ(RectF(110, 10, 40, 20), Raw(*child));
    EXPECT_EQ(RectF(110, 10, 60, 30), Raw(*compound));
}

TEST(CompoundMoveTest, WithoutWidthChildrenGoToTheLeftEdgeWithNoWidth)
{
    auto compound = MakeCompound();
    TestBox* child = AddChild(*compound, 10, 10, 0, 20);
    compound->RecalculateBoundingRect(false);
    compound->put_RawPosition(50, 50, 100, 90, true);
    // There is no width to divide by, so x becomes the new left edge and the width stays 0. The
    // height grows from 20 to 40, a factor of 2.
    EXPECT_EQ(RectF(50, 50, 0, 40), Raw(*child));
}

TEST(CompoundMoveTest, ChildOfAnotherParentStaysAndLineEndsAreKept)
{
    auto compound = MakeCompound();
    auto owner = MakeBox();
    TestBox* foreign = AddChild(*compound, 10, 10, 10, 10);
    foreign->SetAnnotationParent(CComPtr<IAnnotation4Base>(owner.get()));
    // A raster type adds no ink inflation to the compound's rectangle.
    PropertyBox* line = AddChild<PropertyBox>(*compound, 20, 20, 10, 10);
    line->m_hasEnds = true;
    line->m_ends = 3;
    // The foreign child still counts for the bounds, 10..30, which is why the line goes from 20 to
    // 110 + (20 - 10) = 120 below, while the foreign child itself is not moved.
    compound->RecalculateBoundingRect(false);

    compound->put_RawPosition(110, 10, 130, 30, true);
    EXPECT_EQ(RectF(10, 10, 10, 10), Raw(*foreign));
    EXPECT_EQ(RectF(120, 20, 10, 10), Raw(*line));
    // The value read through property 34 is put back once, along with the move.
    ASSERT_EQ(1u, line->m_putEnds.size());
    EXPECT_EQ(3, line->m_putEnds[0]);

    compound->OffsetBoundingRect(5, 5);
    EXPECT_EQ(RectF(10, 10, 10, 10), Raw(*foreign));
    EXPECT_EQ(RectF(125, 25, 10, 10), Raw(*line));
    foreign->SetAnnotationParent(CComPtr<IAnnotation4Base>());
}

TEST(CompoundMoveTest, ZeroSizeCompoundsStayFinite)
{
    auto compound = MakeCompound();
    TestBox* child = AddChild(*compound, 10, 10, 0, 0);
    compound->RecalculateBoundingRect(false);

    // A resize without width or height is refused.
    EXPECT_EQ(S_OK, compound->PositionHandle(HITTEST_RESIZE, 1, 80, 80, false, nullptr, nullptr));
    EXPECT_EQ(RectF(10, 10, 0, 0), Raw(*compound));

    // A size of 0 by 0 gives no factors to scale by; the compound takes the new rectangle all the
    // same, and the child must not end up with NaN or infinity.
    compound->ScaleToNewBoundingRect(RectF(20, 20, 30, 40));
    EXPECT_EQ(RectF(20, 20, 30, 40), Raw(*compound));
    EXPECT_TRUE(Finite(Raw(*child)));

    auto empty = MakeCompound();
    AddChild(*empty, 10, 10, 0, 0);
    empty->RecalculateBoundingRect(false);
    EXPECT_EQ(S_OK, empty->OnCreateButtonDown(IAnnotation4Base::Context(), 50, 60, 0, 1));
    // No proportion to keep: a 20 by 20 square.
    EXPECT_EQ(RectF(50, 60, 20, 20), Raw(*empty));
    EXPECT_TRUE(Finite(Raw(*empty->Children()[0])));
}

TEST(CompoundMoveTest, ResizeHandleScalesChildren)
{
    auto compound = MakeCompound();
    TestBox* child = AddChild(*compound, 0, 0, 40, 20);
    compound->RecalculateBoundingRect(false);
    PointF corner;
    // The handle sits 10 + 3.5 outside the corner; drag it 40 further right.
    EXPECT_EQ(S_OK,
        compound->PositionHandle(HITTEST_RESIZE, 1, 40 + 10 + 3 + 40, 20 + 10 + 3, false, nullptr, &corner));
    // The exact size is left open. The child fills the compound, so the two must match, and the
    // corner handed out lies on the new right edge.
    const RectF r = Raw(*compound);
    EXPECT_GT(r.Width, 40);
    ExpectNear(r, Raw(*child));
    EXPECT_FLOAT_EQ(r.X + r.Width, corner.X);
}

TEST(CompoundMoveTest, DrawingOutKeepsTheProportion)
{
    auto compound = MakeCompound();
    TestBox* child = AddChild(*compound, 0, 0, 40, 20);
    compound->RecalculateBoundingRect(false);
    // Pressing gives a first width of 20, and the height follows from the proportion 40 to 20: 20
    // * 20 / 40 = 10.
    compound->OnCreateButtonDown(IAnnotation4Base::Context(), 100, 100, 0, 1);
    ExpectNear(RectF(100, 100, 20, 10), Raw(*compound));
    tagRECT redraw {};
    compound->OnCreateMouseMove(IAnnotation4Base::Context(), 160, 130, 0, 1, &redraw);
    ExpectNear(RectF(100, 100, 60, 30), Raw(*compound));
    ExpectNear(RectF(100, 100, 60, 30), Raw(*child));
    // The area to redraw reaches 15 beyond the rectangle's edges at 100 and 160.
    EXPECT_EQ(85, redraw.left);
    EXPECT_EQ(175, redraw.right);
}

// Saving

TEST(CompoundSaveTest, TurnedCompoundWritesTurnedChildrenAndKeepsThemUnturned)
{
    auto compound = MakeCompound();
    TestBox* a = AddChild(*compound, 0, 0, 20, 20);
    TestBox* b = AddChild(*compound, 80, 0, 20, 20);
    SetText(*a, 71, L"a");
    SetText(*b, 71, L"b");
    compound->RecalculateBoundingRect(false);
    compound->put_Rotation(30, nullptr);

    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    EXPECT_EQ(S_OK, compound->SaveSubAnnotationsToXML(XSAVE_DEFAULT, writer));
    // The centre of the first child, (10, 10), is 40 left of (50, 10); turned by 30 degrees it
    // lies at (50 - 34.64, 10 - 20) = (15.36, -10), the last two numbers of its rotate().
    const std::string xml = writer->get_output().GetString();
    // Each child turned by 30 degrees about the compound's centre (50, 10).
    EXPECT_EQ("<testbox RotationPoint=\"(50.000000,10.000000)\" transform=\"rotate(30.00,15.36,-10.00)\" "
              "xml:id=\"a\" visible=\"1\"/>"
              "<testbox RotationPoint=\"(50.000000,10.000000)\" transform=\"rotate(30.00,84.64,30.00)\" "
              "xml:id=\"b\" visible=\"1\"/>",
        xml);

    ExpectNear(RectF(0, 0, 20, 20), Raw(*a));
    ExpectNear(RectF(80, 0, 20, 20), Raw(*b));
    // The turn was for writing alone. The tolerance here would let rounding pass, which the next
    // test does not.
    EXPECT_NEAR(0, a->get_Rotation(), 0.001f);
    EXPECT_NEAR(0, b->get_Rotation(), 0.001f);
}

TEST(CompoundSaveTest, SavingATurnedCompoundLeavesEveryChildExactlyAsItStood)
{
    auto compound = MakeCompound();
    // Fractions that a float cannot hold exactly, so that turning there and back would leave a
    // trace.
    TestBox* a = AddChild(*compound, 10.1f, 0.3f, 20, 20);
    TestBox* b = AddChild(*compound, 110.3f, 33.3f, 200, 20);
    a->PutAnnotationRotationPoint(PointF(1.5f, 2.5f));
    b->put_Rotation(5, nullptr);
    compound->RecalculateBoundingRect(false);
    compound->put_Rotation(38.4f, nullptr);
    const RectF aStood = Raw(*a);
    const RectF bStood = Raw(*b);

    std::string saved[2];
    for (std::string& xml : saved) {
        CComPtr<IORVANXMLWriter> writer;
        ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
        EXPECT_EQ(S_OK, compound->SaveSubAnnotationsToXML(XSAVE_DEFAULT, writer));
        xml = writer->get_output().GetString();
    }
    // Turning back after writing would leave rounding (and the compound's
    // centre as rotation point) behind, and the next save would differ.
    EXPECT_EQ(saved[0], saved[1]);
    for (const auto& [child, stood] : { std::make_pair(a, aStood), std::make_pair(b, bStood) }) {
        const RectF now = Raw(*child);
        // EXPECT_EQ on floats is exact, so a difference in the last place fails.
        EXPECT_EQ(stood.X, now.X);
        EXPECT_EQ(stood.Y, now.Y);
        EXPECT_EQ(stood.Width, now.Width);
        EXPECT_EQ(stood.Height, now.Height);
    }
    EXPECT_EQ(0.0f, a->get_Rotation());
    EXPECT_EQ(5.0f, b->get_Rotation());
    EXPECT_EQ(1.5f, a->GetAnnotationRotationPoint().X);
    EXPECT_EQ(2.5f, a->GetAnnotationRotationPoint().Y);
}

TEST(CompoundSaveTest, ResultsCombineFailuresAndFalse)
{
    struct Case {
        HRESULT first;
        HRESULT second;
        HRESULT expected;
    };
    // S_FALSE from a child wins wherever it comes, even over a failure; otherwise the first
    // failure stays. The row with E_FAIL before S_FALSE shows that saving goes on after a failed
    // child.
    const Case cases[] = {
        { S_OK, S_OK, S_OK },
        { S_OK, E_FAIL, E_FAIL },
        { S_FALSE, E_FAIL, S_FALSE },
        { E_FAIL, S_FALSE, S_FALSE },
        { E_INVALIDARG, E_FAIL, E_INVALIDARG },
    };
    for (const Case& c : cases) {
        auto compound = MakeCompound();
        AddChild<PropertyBox>(*compound, 0, 0, 5, 5)->m_saveResult = c.first;
        AddChild<PropertyBox>(*compound, 0, 0, 5, 5)->m_saveResult = c.second;
        CComPtr<IORVANXMLWriter> writer;
        ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
        EXPECT_EQ(c.expected, compound->SaveSubAnnotationsToXML(XSAVE_DEFAULT, writer));
    }
    auto empty = MakeCompound();
    CComPtr<IORVANXMLWriter> writer;
    ASSERT_EQ(S_OK, IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer));
    EXPECT_EQ(S_OK, empty->SaveSubAnnotationsToXML(XSAVE_DEFAULT, writer));
    EXPECT_EQ("", std::string(writer->get_output().GetString()));
}

// Properties

TEST(CompoundPropertyTest, CombinedColourDisagreesAtTheThirdChild)
{
    auto compound = MakeCompound();
    CColorProp colour(PROPERTYID(1));
    EXPECT_EQ(E_NOTIMPL, compound->GetCombinedProperty(&colour));

    for (uint32_t value : { 0x0000FFu, 0x0000FFu, 0x00FF00u }) {
        TestBox* child = AddChild(*compound, 0, 0, 5, 5);
        child->PutProperty(CColorProp(PROPERTYID(1), value));
    }
    // Two children agree and the third differs, so an agreeing first pair must not settle it. On
    // disagreement the value is overwritten with 0xFFFFFFFE besides the E_FAIL.
    EXPECT_EQ(E_FAIL, compound->GetCombinedProperty(&colour));
    EXPECT_EQ(0xFFFFFFFEu, colour.m_Value);

    compound->Children()[2]->PutProperty(CColorProp(PROPERTYID(1), 0x0000FFu));
    // The same object is passed again: its 0xFFFFFFFE is replaced, not taken as a first value to
    // compare with.
    EXPECT_EQ(S_OK, compound->GetCombinedProperty(&colour));
    EXPECT_EQ(0x0000FFu, colour.m_Value);

    // A code nobody answers.
    CLongProp unknown(PROPERTYID(150), 7);
    EXPECT_EQ(E_NOTIMPL, compound->GetCombinedProperty(&unknown));
}

TEST(CompoundPropertyTest, FontsAreMergedNotRefused)
{
    auto compound = MakeCompound();
    PropertyBox* a = AddChild<PropertyBox>(*compound, 0, 0, 5, 5);
    PropertyBox* b = AddChild<PropertyBox>(*compound, 0, 0, 5, 5);
    a->m_hasFont = b->m_hasFont = true;
    a->m_font = CFontInfo(L"Arial", 1, 14, false, false, false, 0);
    b->m_font = CFontInfo(L"Arial", 1, 20, false, false, false, 0);
    CFontInfoProp font;
    // Unlike colours, fonts that differ still give S_OK; a part the children disagree on loses its
    // bit in m_Mask. Here sizes 14 and 20 clear FIM_SIZE and the other bits stay.
    EXPECT_EQ(S_OK, compound->GetCombinedProperty(&font));
    // Only the size is in dispute.
    EXPECT_EQ(0u, font.m_Value.m_Mask & FIM_SIZE);
    EXPECT_EQ(FIM_FACE, font.m_Value.m_Mask & FIM_FACE);
    EXPECT_EQ(FIM_ALL & ~FIM_SIZE, font.m_Value.m_Mask);
}

TEST(CompoundPropertyTest, OpacitySkipsTheFirstChildAndTheListIsHandedOut)
{
    auto compound = MakeCompound();
    TestBox* kids[3];
    for (TestBox*& kid : kids)
        kid = AddChild(*compound, 0, 0, 5, 5);
    EXPECT_EQ(S_OK, compound->PutProperty(CLongProp(PROPERTYID(4), 100)));
    // The first child keeps the 255 it answers when nothing was put, while the other two take 100
    // and the compound itself also answers 100.
    const int64_t expected[] = { 255, 100, 100 };
    for (int i = 0; i < 3; ++i) {
        CLongProp opacity(PROPERTYID(4));
        kids[i]->GetProperty(&opacity);
        EXPECT_EQ(expected[i], opacity.m_Value) << i;
    }
    CLongProp own(PROPERTYID(4));
    compound->GetProperty(&own);
    EXPECT_EQ(100, own.m_Value);

    CAnnotationArrayPtrProp list(PROPERTYID(60));
    EXPECT_EQ(S_OK, compound->GetProperty(&list));
    // The pointer is to the compound's own array, not to a copy, so a change made through it
    // changes the compound.
    EXPECT_EQ(&compound->Children(), list.m_pArray);
    // Compounds are read-only in the sense of property 15.
    CBoolProp readOnly(PROPERTYID(15), false);
    compound->GetProperty(&readOnly);
    EXPECT_TRUE(readOnly.m_Value);
}

TEST(CompoundPropertyTest, HasAnnotationSearchesNestedListsNotTheirOwnIds)
{
    auto outer = MakeCompound();
    auto inner = MakeCompound();
    TestBox* deep = AddChild(*inner, 0, 0, 5, 5);
    SetLong(*deep, 7, 77);
    SetLong(*inner, 7, 55);
    outer->Add(inner.get());
    TestBox* direct = AddChild(*outer, 0, 0, 5, 5);
    SetLong(*direct, 7, 12);
    EXPECT_TRUE(outer->HasAnnotation(77));
    EXPECT_TRUE(outer->HasAnnotation(12));
    // 55 belongs to the nested group itself: its members are searched, but its own id is passed
    // over.
    EXPECT_FALSE(outer->HasAnnotation(55));
    EXPECT_FALSE(outer->HasAnnotation(99));
}

TEST(CompoundPropertyTest, RemoveAllReleasesEveryChild)
{
    auto compound = MakeCompound();
    AddChild(*compound, 0, 0, 5, 5);
    AddChild(*compound, 0, 0, 5, 5);
    // Destroyed() counts boxes in general, not those of this compound, so it is the difference
    // that tells. It can reach 2 because AddChild left no other references.
    const int before = TestBox::Destroyed();
    compound->RemoveAll();
    EXPECT_EQ(before + 2, TestBox::Destroyed());
    EXPECT_EQ(0u, compound->GetCount());
}
