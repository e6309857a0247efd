/*
 * Checks GXMatrix against numbers worked out by hand. A matrix is read through its six elements
 * (elementsOf, expectElements) or through where it sends points (map), and both helpers also
 * require the call itself to return S_OK. Points are row vectors, so elements a, b, c, d, dx, dy
 * give x' = a*x + c*y + dx and y' = b*x + d*y + dy. The tests also fix which calls refuse bad
 * arguments and that copies share no state.
 */
#include "GXMatrix.h"

#include <QTransform>
#include <array>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

typedef std::array<float, 6> Elements;

Elements elementsOf(const GXMatrix& matrix)
{
    Elements e;
    // A value no test expects, so an element that GetElements fails to write shows up as a
    // mismatch.
    e.fill(-99);
    EXPECT_EQ(matrix.GetElements(e.data(), e.size()), S_OK);
    return e;
}

void expectElements(const GXMatrix& matrix, const Elements& expected)
{
    const Elements actual = elementsOf(matrix);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5) << "element " << i;
}

// Takes the point by value because TransformPoints overwrites its input; the caller's point stays
// as it was.
PointF map(const GXMatrix& matrix, PointF point)
{
    EXPECT_EQ(matrix.TransformPoints(&point, 1), S_OK);
    return point;
}

} // namespace

TEST(GXMatrixTest, ElementsReadBackInOrderAfterEachOperation)
{
    static const float six[] = { 1, 2, 3, 4, 5, 6 };
    // Each case starts from a fresh identity matrix, applies its operations and compares all six
    // elements. The lambdas capture nothing, which lets them convert to plain function pointers;
    // six is static so that they can still name it.
    struct Case {
        const char* name;
        void (*apply)(GXMatrix&);
        Elements expected;
    } cases[] = {
        { "identity", [](GXMatrix&) {}, { 1, 0, 0, 1, 0, 0 } },
        { "translate", [](GXMatrix& m) { m.Translate(10, 20); }, { 1, 0, 0, 1, 10, 20 } },
        { "scale", [](GXMatrix& m) { m.Scale(2, 3); }, { 2, 0, 0, 3, 0, 0 } },
        // Clockwise on the y-down surface: +x turns toward +y.
        { "rotate", [](GXMatrix& m) { m.Rotate(90); }, { 0, 1, -1, 0, 0, 0 } },
        // The new operation acts on points first, so the translation is scaled.
        { "scale then translate",
            [](GXMatrix& m) {
                m.Scale(2, 3);
                // The offset passes through the scale already present: 10 * 2 = 20 and 20 * 3 =
                // 60. In the opposite order below it stays 10, 20.
                m.Translate(10, 20);
            },
            { 2, 0, 0, 3, 20, 60 } },
        { "translate then scale",
            [](GXMatrix& m) {
                m.Translate(10, 20);
                m.Scale(2, 3);
            },
            { 2, 0, 0, 3, 10, 20 } },
        { "rotate at", [](GXMatrix& m) { m.RotateAt(90, PointF(10, 0)); }, { 0, 1, -1, 0, 10, -10 } },
        { "reset",
            [](GXMatrix& m) {
                m.Rotate(33);
                m.Reset();
            },
            { 1, 0, 0, 1, 0, 0 } },
        { "set", [](GXMatrix& m) { m.setMatrix(QTransform(1, 2, 3, 4, 5, 6)); }, { 1, 2, 3, 4, 5, 6 } },
        { "copy", [](GXMatrix& m) { m = GXMatrix(six); }, { 1, 2, 3, 4, 5, 6 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GXMatrix matrix;
        c.apply(matrix);
        expectElements(matrix, c.expected);
    }
    expectElements(GXMatrix(six), { 1, 2, 3, 4, 5, 6 });
    expectElements(GXMatrix(1, 2, 3, 4, 5, 6), { 1, 2, 3, 4, 5, 6 });
    // A null element array is accepted and yields the identity.
    expectElements(GXMatrix(nullptr), { 1, 0, 0, 1, 0, 0 });
}

TEST(GXMatrixTest, MapsPoints)
{
    GXMatrix rotation;
    rotation.RotateAt(90, PointF(10, 10));
    EXPECT_EQ(map(rotation, PointF(20, 10)), PointF(10, 20));
    EXPECT_EQ(map(rotation, PointF(10, 10)), PointF(10, 10));

    // Unequal off-diagonal elements reveal swapped rows and columns: (1, 1) must go to x = 1 + 2 +
    // 3 = 6 and y = 0.5 + 1 + 4 = 5.5.
    GXMatrix shear(1, 0.5f, 2, 1, 3, 4);
    PointF points[] = { { 1, 1 }, { -2, 0.5f }, { 7, 7 } };
    // Only two of the three points are passed; the third guards against writing past the count.
    EXPECT_EQ(shear.TransformPoints(points, 2), S_OK);
    EXPECT_EQ(points[0], PointF(1 + 2 + 3, 0.5f + 1 + 4));
    EXPECT_EQ(points[1], PointF(-2 + 1 + 3, -1 + 0.5f + 4));
    EXPECT_EQ(points[2], PointF(7, 7));

    // A count of zero is a valid request that does nothing, while a negative count or a null array
    // is refused.
    EXPECT_EQ(shear.TransformPoints(points, 0), S_OK);
    EXPECT_EQ(shear.TransformPoints(points, -1), E_INVALIDARG);
    EXPECT_EQ(shear.TransformPoints(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(points[2], PointF(7, 7));
}

TEST(GXMatrixTest, MultiplyAppliesTheOtherMatrixAfterThisOne)
{
    auto scale = boost::make_shared<GXMatrix>();
    scale->Scale(2, 2);
    auto translation = boost::make_shared<GXMatrix>();
    translation->Translate(10, 0);

    // (1, 1) is first scaled to (2, 2), then moved to (12, 2). The argument must not change, so
    // the translation alone still maps (1, 1) to (11, 1).
    EXPECT_EQ(scale->Multiply(translation), S_OK);
    EXPECT_EQ(map(*scale, PointF(1, 1)), PointF(12, 2));
    EXPECT_EQ(map(*translation, PointF(1, 1)), PointF(11, 1));

    // The argument may be the matrix itself: two shifts of 10 make 20.
    EXPECT_EQ(translation->Multiply(translation), S_OK);
    EXPECT_EQ(map(*translation, PointF(0, 0)), PointF(20, 0));

    // A refused call leaves the matrix as it was, which the repeated mapping confirms.
    EXPECT_EQ(scale->Multiply(boost::shared_ptr<GXMatrix>()), E_INVALIDARG);
    EXPECT_EQ(map(*scale, PointF(1, 1)), PointF(12, 2));
}

TEST(GXMatrixTest, Inverse)
{
    GXMatrix matrix;
    matrix.Scale(2, 4);
    matrix.Translate(1, 1);
    // Starts with ones rather than the identity, so that an output left unwritten cannot pass.
    GXMatrix inverse(1, 1, 1, 1, 1, 1);
    EXPECT_EQ(matrix.GetInverse(inverse), S_OK);
    EXPECT_EQ(map(inverse, map(matrix, PointF(3, 5))), PointF(3, 5));

    // Singular: the identity, as Qt inverts.
    GXMatrix flat;
    flat.Scale(0, 1);
    auto out = boost::make_shared<GXMatrix>(5, 5, 5, 5, 5, 5);
    EXPECT_EQ(flat.GetInverse(out), S_OK);
    expectElements(*out, { 1, 0, 0, 1, 0, 0 });

    // Into itself.
    EXPECT_EQ(matrix.GetInverse(matrix), S_OK);
    // The matrix maps x to 2(x + 1) and y to 4(y + 1), so its inverse is x / 2 - 1 and y / 4 - 1.
    expectElements(matrix, { 0.5f, 0, 0, 0.25f, -1, -1 });

    boost::shared_ptr<GXMatrix> empty;
    EXPECT_EQ(matrix.GetInverse(empty), E_INVALIDARG);
}

TEST(GXMatrixTest, CopiesAreIndependent)
{
    GXMatrix original;
    original.Translate(1, 2);
    const boost::shared_ptr<GXMatrix> clone = original.Clone();
    const GXMatrix copy(original);
    // Changes the original after copying; a clone or copy sharing its state would show the factor
    // 5.
    original.Scale(5, 5);
    expectElements(*clone, { 1, 0, 0, 1, 1, 2 });
    expectElements(copy, { 1, 0, 0, 1, 1, 2 });
    EXPECT_TRUE(copy.GetRawMatrix() == QTransform::fromTranslate(1, 2));

    GXMatrix& self = original;
    original = self;
    expectElements(original, { 5, 0, 0, 5, 1, 2 });
}

TEST(GXMatrixTest, ElementsNeedRoomForSix)
{
    GXMatrix matrix(1, 2, 3, 4, 5, 6);
    float e[6] = { 9, 9, 9, 9, 9, 9 };
    // Room for five is refused outright rather than filled in part, so the first element keeps its
    // 9.
    EXPECT_EQ(matrix.GetElements(e, 5), E_INVALIDARG);
    EXPECT_EQ(e[0], 9);
    EXPECT_EQ(matrix.GetElements(nullptr, 6), E_INVALIDARG);
}
