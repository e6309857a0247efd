/*
 * Checks geometry helpers and one shared factory with boxes whose rectangles are known beforehand.
 * FixedBox answers redraw queries with the values it was built with, so a wrong union points at
 * CAnnotationArray and not at the box. The add helper hands such boxes to an array, which unites
 * them as integers or floats, scaled or tight. Further tests cover CFloatBox, the order of data
 * points and the CDisguiseFactory instance, whose test needs no instance at its start and leaves
 * none behind.
 */
#include "AnnotationHelpers.h"
#include "CAnnotationArray.h"
#include "CDisguiseFactory.h"
#include "CFloatBox.h"
#include "CRect.h"
#include "TestBox.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// A box whose redraw rectangles are given outright: the extended one at
// scale 1 is `wide`, and each scale other than 1 shifts it right by 1000.
class FixedBox : public TestBox {
public:
    FixedBox(tagRECT tight, tagRECT wide, RectF floatRect)
        : m_tight(tight)
        , m_wide(wide)
        , m_float(floatRect)
    {
    }
    tagRECT get_RedrawRect(bool extendAbove, float scale) override
    {
        tagRECT r = extendAbove ? m_wide : m_tight;
        if (scale != 1.0f) {
            r.left += 1000;
            r.right += 1000;
        }
        return r;
    }
    RectF get_RedrawRectF(bool) override { return m_float; }

private:
    tagRECT m_tight;
    tagRECT m_wide;
    RectF m_float;
};

// Gives a newly created object to the array. The array's CComPtr must take its own reference
// before Release drops the one from new; the other way round the object could be destroyed before
// it is stored. The caller must not release it again.
void add(CAnnotationArray& array, IAnnotation4Base* object)
{
    array.Add(CComPtr<IAnnotation4Base>(object));
    object->Release();
}

tagRECT rect(int l, int t, int r, int b)
{
    return CRect(l, t, r, b);
}

} // namespace

TEST(CFloatBoxTest, RotatesAboutAnyCentreAndBack)
{
    CFloatBox box;
    box.m_corner[0] = PointF(1, 0);
    box.m_corner[1] = PointF(3, 2);
    box.m_corner[2] = PointF(-1, 5);
    box.m_corner[3] = PointF(4, 4);
    const CFloatBox original = box;

    // A positive angle turns +x towards +y: (1, 0) becomes (0, 1).
    box.RotateAroundArbitraryCenter(90, PointF(0, 0));
    EXPECT_NEAR(0, box.m_corner[0].X, 1e-5);
    EXPECT_NEAR(1, box.m_corner[0].Y, 1e-5);

    // Undoes the first turn, so the second half starts from the original corners apart from
    // rounding.
    box.RotateAroundArbitraryCenter(-90, PointF(0, 0));
    CFloatBox about = box;
    about.RotateAroundArbitraryCenter(90, PointF(2, 3));
    // (4, 4) turns about (2, 3) to (1, 5).
    EXPECT_NEAR(1, about.m_corner[3].X, 1e-5);
    EXPECT_NEAR(5, about.m_corner[3].Y, 1e-5);
    about.RotateAroundArbitraryCenter(-90, PointF(2, 3));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(original.m_corner[i].X, about.m_corner[i].X, 1e-5) << i;
        EXPECT_NEAR(original.m_corner[i].Y, about.m_corner[i].Y, 1e-5) << i;
    }
}

// The inside test orders the two corners itself: x runs from 10 up to but not including 20, y from
// 5 up to but not including 30.
TEST(CFloatBoxTest, InsideIsHalfOpenWhicheverCornerComesFirst)
{
    CFloatBox box;
    // Corner 0 below and right of corner 3.
    box.m_corner[0] = PointF(20, 30);
    box.m_corner[3] = PointF(10, 5);
    box.m_corner[1] = PointF(1000, 1000); // not consulted
    box.m_corner[2] = PointF(-1000, -1000);

    EXPECT_TRUE(box.IsInside(PointF(10, 5))) << "near corner";
    EXPECT_TRUE(box.IsInside(PointF(15, 29.9f)));
    EXPECT_FALSE(box.IsInside(PointF(20, 10))) << "far x edge";
    EXPECT_FALSE(box.IsInside(PointF(15, 30))) << "far y edge";
    EXPECT_FALSE(box.IsInside(PointF(9.9f, 10)));
    // Lies between corners 1 and 2, so it would count as inside if those were consulted.
    EXPECT_FALSE(box.IsInside(PointF(500, 500)));
}

TEST(CAnnotationArrayTest, EmptyArraysGiveEmptyRectangles)
{
    // With no object to unite, the start values of +-10000 must not come through as a rectangle;
    // the answer is zero instead.
    const CAnnotationArray empty;
    EXPECT_EQ(CRect(0, 0, 0, 0), empty.GetArrayBoundingRect());
    EXPECT_EQ(CRect(0, 0, 0, 0), empty.GetArrayBoundingRect(2.0f));
    EXPECT_EQ(CRect(0, 0, 0, 0), empty.GetTightArrayBoundingRect());
    EXPECT_EQ(CRect(0, 0, 0, 0), empty.GetArrayBoundingRect(AnnotationsBoundsRawPosition, 1));
    EXPECT_EQ(RectF(0, 0, 0, 0), empty.GetTightArrayBoundingRectF());
}

TEST(CAnnotationArrayTest, UnionsOfTheRedrawRectangles)
{
    CAnnotationArray one;
    add(one, new FixedBox(rect(10, 20, 30, 40), rect(5, 3, 35, 45), RectF(1.5f, 2.5f, 10, 20)));
    EXPECT_EQ(CRect(5, 3, 35, 45), one.GetArrayBoundingRect());
    EXPECT_EQ(CRect(10, 20, 30, 40), one.GetTightArrayBoundingRect());
    EXPECT_EQ(RectF(1.5f, 2.5f, 10, 20), one.GetTightArrayBoundingRectF());

    CAnnotationArray two;
    add(two, new FixedBox(rect(10, 20, 30, 40), rect(5, 3, 35, 45), RectF(1.5f, 2.5f, 10, 20)));
    add(two, new FixedBox(rect(-50, 25, 0, 60), rect(-55, 20, 5, 65), RectF(-4, 0, 2, 30)));
    // The edges come from whichever box reaches further: left and bottom from the second, top and
    // right from the first.
    EXPECT_EQ(CRect(-55, 3, 35, 65), two.GetArrayBoundingRect());
    EXPECT_EQ(CRect(945, 3, 1035, 65), two.GetArrayBoundingRect(2.0f)) << "the scale is passed on";
    EXPECT_EQ(CRect(-50, 20, 30, 60), two.GetTightArrayBoundingRect());
    EXPECT_EQ(CRect(-55, 3, 35, 65), two.GetArrayBoundingRect(AnnotationsBoundsRedrawExtended, 1));
    EXPECT_EQ(CRect(-50, 20, 30, 60), two.GetArrayBoundingRect(AnnotationsBoundsRedraw, 1));
    // Width and height come from the united edges: right is max(1.5 + 10, -4 + 2) = 11.5, and 11.5
    // - (-4) = 15.5.
    EXPECT_EQ(RectF(-4, 0, 15.5f, 30), two.GetTightArrayBoundingRectF());
}

TEST(CAnnotationArrayTest, StartValuesClipOnlyTheScaledUnion)
{
    // Beyond +-10000 the first union is held at its start values; the
    // unions that start from the first object are not.
    CAnnotationArray far;
    add(far, new FixedBox(rect(20000, 20000, 30000, 30000), rect(20000, 20000, 30000, 30000), RectF()));
    // Left and top are min(10000, 20000) = 10000, while right and bottom pass their start values
    // and reach 30000.
    EXPECT_EQ(CRect(10000, 10000, 30000, 30000), far.GetArrayBoundingRect());
    EXPECT_EQ(CRect(20000, 20000, 30000, 30000), far.GetTightArrayBoundingRect());

    CAnnotationArray small;
    add(small, new FixedBox(rect(1, 2, 3, 4), rect(1, 2, 3, 4), RectF(20000, 20000, 1, 1)));
    // The float union is held too: X stays 10000 and the right edge is 20000 + 1, so the width is
    // 10001.
    EXPECT_EQ(RectF(10000, 10000, 10001, 10001), small.GetTightArrayBoundingRectF());
}

TEST(CAnnotationArrayTest, AnnotationBoundsByKind)
{
    CComPtr<IAnnotation4Base> fixed(new FixedBox(rect(10, 20, 30, 40), rect(5, 3, 35, 45), RectF()));
    fixed->Release();
    EXPECT_EQ(CRect(5, 3, 35, 45), CAnnotationArray::GetAnnotationBounds(fixed, AnnotationsBoundsEnum(0), 1));
    EXPECT_EQ(
        CRect(10, 20, 30, 40), CAnnotationArray::GetAnnotationBounds(fixed, AnnotationsBoundsEnum(1), 1));
    EXPECT_EQ(CRect(0, 0, 0, 0), CAnnotationArray::GetAnnotationBounds(fixed, AnnotationsBoundsEnum(3), 1));

    // The edges are summed first and truncated afterwards: 5.7 + 10.6 = 16.3 gives 16, where
    // truncating the parts would give 15. A right or bottom edge that lands on its opposite is
    // moved out by one, except at the top of the int range, where there is no room for it.
    struct {
        RectF raw;
        CRect expected;
    } const cases[] = {
        { RectF(5.7f, 3.2f, 10.6f, 20.1f), CRect(5, 3, 16, 23) },
        { RectF(5.7f, 3.2f, 0, 20), CRect(5, 3, 6, 23) }, // zero width: one unit wide
        { RectF(5.2f, 3.2f, 0.5f, 0.1f), CRect(5, 3, 6, 4) }, // truncated to equal edges
        { RectF(-5.7f, -3.2f, 2, 2), CRect(-5, -3, -3, -1) }, // toward zero
        { RectF(3e9f, 0, 1, 1), CRect(2147483647, 0, 2147483647, 1) }, // beyond int: held
    };
    for (const auto& c : cases) {
        CComPtr<IAnnotation4Base> box(new TestBox);
        box->Release();
        box->put_RawPosition(c.raw);
        EXPECT_EQ(c.expected, CAnnotationArray::GetAnnotationBounds(box, AnnotationsBoundsRawPosition, 1))
            << c.raw.X << " " << c.raw.Width;
    }
}

TEST(MathPointLessThanTest, SortsByXThenYStrictly)
{
    std::vector<IMathDataSet::DataPoint> points = { { 1, 2 }, { 1, 1 }, { 0, 5 }, { 1, 1 } };
    std::sort(points.begin(), points.end(), MathPointLessThan);
    const std::vector<std::pair<double, double>> expected = { { 0, 5 }, { 1, 1 }, { 1, 1 }, { 1, 2 } };
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(expected[i].first, points[i].x) << i;
        EXPECT_EQ(expected[i].second, points[i].y) << i;
    }
    const IMathDataSet::DataPoint p { 3, 4 };
    // std::sort needs a strict order, so a point must not compare less than itself; the repeated
    // (1, 1) above relies on that.
    EXPECT_FALSE(MathPointLessThan(p, p));
}

TEST(CDisguiseFactoryTest, TenColoursInACycleAndNoCovers)
{
    EXPECT_EQ(nullptr, CDisguiseFactory::GetDisguiseFactory());
    CDisguiseFactory* factory = CDisguiseFactory::CreateDisguiseFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(factory, CDisguiseFactory::CreateDisguiseFactory());
    EXPECT_EQ(factory, CDisguiseFactory::GetDisguiseFactory());

    const uint32_t colours[] = { 0xFFFF0000, 0xFF0000FF, 0xFFFFFF00, 0xFF00FF00, 0xFF660099, 0xFF6699FF,
        0xFFFF6600, 0xFFFF00FF, 0xFF00FFFF, 0xFFFF9999 };
    // Each call advances a position kept in the factory, so the order of these calls matters.
    for (uint32_t colour : colours)
        EXPECT_EQ(colour, factory->GetNextColor().GetValue());
    EXPECT_EQ(0xFFFF0000, factory->GetNextColor().GetValue()) << "the eleventh is red again";

    EXPECT_EQ(nullptr, factory->GetDefaultDisguise());
    EXPECT_EQ(nullptr, factory->GetRandomDisguise());
    EXPECT_EQ(nullptr, factory->GetDisguise(IDisguise::eDisguiseNone));

    CDisguiseFactory::CleanUp();
    EXPECT_EQ(nullptr, CDisguiseFactory::GetDisguiseFactory());
    // A new instance starts again at red.
    EXPECT_EQ(0xFFFF0000, CDisguiseFactory::CreateDisguiseFactory()->GetNextColor().GetValue());
    // Removes the instance made in the line above, so that later tests find none.
    CDisguiseFactory::CleanUp();
}
