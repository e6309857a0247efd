/*
 * Checks a filter parameter, a value that is an int, a float or nothing yet, together with its
 * lowest and highest allowed value. Setting a value of the current type outside the extents leaves
 * the old value, while setting new extents clamps it. Setting a value or extents of the other type
 * changes the type. The tests read values and extents back through the getters, also across types,
 * and check that assignment carries the extents while equality leaves them out.
 */
#include "CPointFilterParameter.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

const int kIntMin = std::numeric_limits<int>::min();
const int kIntMax = std::numeric_limits<int>::max();
// The lowest float is the negative of this; numeric_limits<float>::min() is the smallest positive
// normal value, not the lowest.
const float kFloatMax = std::numeric_limits<float>::max();

TEST(CPointFilterParameterTest, TypeNoneReadsAsZeroWithTheWholeRange)
{
    // Const, so the readings below cannot turn it into an int or a float.
    const CPointFilterParameter none;
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_NONE, none.GetValueType());
    EXPECT_EQ(0, none.GetIntValue());
    EXPECT_EQ(kIntMin, none.GetMinIntValue());
    EXPECT_EQ(kIntMax, none.GetMaxIntValue());
    EXPECT_EQ(0.0f, none.GetFloatValue());
    EXPECT_EQ(-kFloatMax, none.GetMinFloatValue());
    EXPECT_EQ(kFloatMax, none.GetMaxFloatValue());
}

TEST(CPointFilterParameterTest, AValueOfAnotherTypeChangesTypeWithTheWholeRange)
{
    CPointFilterParameter p(2.5f, 0.0f, 3.0f);
    // Lies below the float extents [0, 3] but is still taken, because the change of type replaces
    // those extents with the whole int range.
    p.SetIntValue(-40);
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_INT, p.GetValueType());
    EXPECT_EQ(-40, p.GetIntValue());
    EXPECT_EQ(kIntMin, p.GetMinIntValue());
    EXPECT_EQ(kIntMax, p.GetMaxIntValue());

    // The same in the other direction, with a value no int could hold.
    p.SetFloatValue(1e30f);
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_FLOAT, p.GetValueType());
    EXPECT_EQ(1e30f, p.GetFloatValue());
    EXPECT_EQ(-kFloatMax, p.GetMinFloatValue());
    EXPECT_EQ(kFloatMax, p.GetMaxFloatValue());
}

TEST(CPointFilterParameterTest, FloatsReadAsIntsRoundHalfUp)
{
    // The expected values follow from adding 0.5 and cutting towards zero: 2.49 gives 2.99 and so
    // 2, while -2.5 gives -2.0 and so -2. Below zero this is not rounding to the nearest, as -2.51
    // shows.
    struct Case {
        float value;
        int expected;
    };
    const Case cases[] = {
        { 2.5f, 3 },
        { -2.5f, -2 },
        { 2.49f, 2 },
        { -2.51f, -2 }, // -2.01 truncated towards zero
        { 0.0f, 0 },
        // Beyond the int range the value saturates rather than overflow.
        { 1e30f, kIntMax },
        { -1e30f, kIntMin },
        { std::numeric_limits<float>::infinity(), kIntMax },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CPointFilterParameter p;
        p.SetFloatValue(c.value);
        EXPECT_EQ(c.expected, p.GetIntValue());
    }
    // The extents of a fresh float are the whole float range.
    CPointFilterParameter p;
    p.SetFloatValue(1);
    // The float extents lie far outside the int range, so they saturate to its ends when read as
    // ints.
    EXPECT_EQ(kIntMin, p.GetMinIntValue());
    EXPECT_EQ(kIntMax, p.GetMaxIntValue());
}

TEST(CPointFilterParameterTest, IntValuesOutsideTheExtentsAreIgnored)
{
    CPointFilterParameter p(5, 0, 10);
    struct Step {
        int set;
        int expected;
    };
    // The steps run on one parameter, so each expected value depends on those before: 11 and -1
    // are refused and leave 5. Both ends of the range are allowed, so 10 and 0 are taken.
    const Step steps[] = { { 11, 5 }, { -1, 5 }, { 10, 10 }, { 0, 0 }, { 7, 7 } };
    for (const Step& s : steps) {
        p.SetIntValue(s.set);
        EXPECT_EQ(s.expected, p.GetIntValue()) << "after setting " << s.set;
    }
}

TEST(CPointFilterParameterTest, FloatValuesOutsideTheExtentsAreIgnored)
{
    CPointFilterParameter p(0.5f, -1.0f, 1.0f);
    // Ignored, not clamped: the value stays 0.5 and does not become 1.0.
    p.SetFloatValue(1.5f);
    EXPECT_EQ(0.5f, p.GetFloatValue());
    p.SetFloatValue(-1.0f);
    EXPECT_EQ(-1.0f, p.GetFloatValue());
}

TEST(CPointFilterParameterTest, ExtentsClampTheValue)
{
    CPointFilterParameter p;
    p.SetIntValue(20);
    // Here 20 is pulled down to 10, where SetIntValue would have ignored a value out of range.
    p.SetIntExtents(0, 10);
    EXPECT_EQ(10, p.GetIntValue());
    // The new range lies wholly above the current 10, so the value rises to its lower end.
    p.SetIntExtents(12, 30);
    EXPECT_EQ(12, p.GetIntValue());
    EXPECT_EQ(12, p.GetMinIntValue());
    EXPECT_EQ(30, p.GetMaxIntValue());

    CPointFilterParameter f;
    f.SetFloatValue(-3.0f);
    f.SetFloatExtents(-1.0f, 1.0f);
    EXPECT_EQ(-1.0f, f.GetFloatValue());
}

TEST(CPointFilterParameterTest, ExtentsOfAnotherTypeConvertTheValue)
{
    // A float of 2.5 becomes the int 3, then clamped into [0, 2].
    CPointFilterParameter p(2.5f, 0.0f, 10.0f);
    p.SetIntExtents(0, 2);
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_INT, p.GetValueType());
    EXPECT_EQ(2, p.GetIntValue());

    CPointFilterParameter i(7, 0, 10);
    // The int 7 becomes 7.0 and lies within the new extents, so no clamping takes place.
    i.SetFloatExtents(0.0f, 100.0f);
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_FLOAT, i.GetValueType());
    EXPECT_EQ(7.0f, i.GetFloatValue());
}

TEST(CPointFilterParameterTest, ConstructorsTakeTheValueOnlyWithinTheExtents)
{
    EXPECT_EQ(4, CPointFilterParameter(4, 0, 10).GetIntValue());
    // The value comes after the extents and is ignored outside them.
    EXPECT_EQ(0, CPointFilterParameter(20, 0, 10).GetIntValue());
    EXPECT_EQ(5.0f, CPointFilterParameter(5.0f, 0.0f, 100.0f).GetFloatValue());
}

TEST(CPointFilterParameterTest, AssignmentTakesTypeExtentsAndValue)
{
    const CPointFilterParameter source(-0.975f, -1.0f, 1.0f);
    // Differs from the source in type, extents and value. Its range [0, 5] would refuse -0.975, so
    // the assignment must not check the new value against the old extents.
    CPointFilterParameter target(3, 0, 5);
    target = source;
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_FLOAT, target.GetValueType());
    EXPECT_EQ(-0.975f, target.GetFloatValue());
    EXPECT_EQ(-1.0f, target.GetMinFloatValue());
    EXPECT_EQ(1.0f, target.GetMaxFloatValue());
    // Equality does not look at the extents, which is why they are compared one by one above.
    EXPECT_TRUE(target == source);

    target = CPointFilterParameter(8, 2, 9);
    EXPECT_EQ(8, target.GetIntValue());
    EXPECT_EQ(2, target.GetMinIntValue());

    target = CPointFilterParameter();
    EXPECT_EQ(CPointFilterParameter::POINT_FILTER_PARAM_NONE, target.GetValueType());
    EXPECT_EQ(kIntMax, target.GetMaxIntValue());
}

TEST(CPointFilterParameterTest, EqualityComparesTypeAndValueOnly)
{
    // NaN is unequal even to itself, so a parameter holding it is not equal to its own copy.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CPointFilterParameter nanParameter;
    nanParameter.SetFloatValue(nan);
    // A type that differs is enough to make two parameters unequal, even where both read as the
    // same number: none and int 0 both read as 0.
    struct Case {
        const char* name;
        CPointFilterParameter a;
        CPointFilterParameter b;
        bool equal;
    };
    const Case cases[] = {
        { "none and none", CPointFilterParameter(), CPointFilterParameter(), true },
        { "ints, other extents", CPointFilterParameter(3, 0, 5), CPointFilterParameter(3, -9, 9), true },
        { "ints, other values", CPointFilterParameter(3, 0, 5), CPointFilterParameter(4, 0, 5), false },
        { "int and float of one value", CPointFilterParameter(3, 0, 5),
            CPointFilterParameter(3.0f, 0.0f, 5.0f), false },
        { "floats", CPointFilterParameter(0.5f, 0.0f, 1.0f), CPointFilterParameter(0.5f, -1.0f, 1.0f), true },
        { "none and int 0", CPointFilterParameter(), CPointFilterParameter(0, 0, 0), false },
        { "NaN", nanParameter, nanParameter, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.equal, c.a == c.b);
        // Both operators are checked, so that != stays the exact opposite of ==, for NaN as well.
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

} // namespace
