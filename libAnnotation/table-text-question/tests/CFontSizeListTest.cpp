/*
 * Checks how standard font sizes are shown at a zoom and how a free size is snapped to a standard
 * one. A list is built for one zoom, pairs each original size with its displayed size, and is
 * searched from either side. Sizes found in a document can be added later. The snapping function
 * needs no list and is tested on its own.
 */
#include "CFontSizeList.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

namespace {

struct ZoomCase {
    float zoom;
    std::vector<int> standard;
    std::vector<int> shown;
};

// Google Test finds this overload through the namespace of its argument and uses it to name the
// failing case.
void PrintTo(const ZoomCase& c, std::ostream* out)
{
    *out << "zoom " << c.zoom;
}

class FontSizeZoomTest : public testing::TestWithParam<ZoomCase> { };

// Displayed sizes are rounded with halves going up and are at least 1. At 0.5, 9 gives 4.5 and
// shows as 5; 10 also shows as 5 and is dropped.
TEST_P(FontSizeZoomTest, KeepsTheFirstOfEqualDisplayedSizes)
{
    const ZoomCase& c = GetParam();
    const CFontSizeList list(c.zoom);
    ASSERT_EQ(int(c.standard.size()), list.GetCount());
    for (int i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(c.standard[i], list.GetOriginalFontSize(i)) << i;
        EXPECT_EQ(c.shown[i], list.GetScaledFontSize(i)) << i;
        EXPECT_EQ(i, list.FindScaledIndex(c.shown[i]));
        EXPECT_EQ(i, list.FindUnscaledIndex(c.standard[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(Zooms, FontSizeZoomTest,
    testing::Values(ZoomCase { 1.0f, { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 },
                        { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 } },
        ZoomCase { 0.5f, { 8, 9, 11, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 },
            { 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 24, 36 } },
        ZoomCase { 0.1f, { 8, 16, 26, 36, 48, 72 }, { 1, 2, 3, 4, 5, 7 } },
        ZoomCase { 0.01f, { 8 }, { 1 } }));

TEST(CFontSizeListTest, UnscalesDisplayedSizes)
{
    const CFontSizeList half(0.5f);
    // Both 11 and 12 show as 6 at this zoom; the answer is the one that was kept.
    EXPECT_EQ(11, half.UnScaleFontSize(6));
    EXPECT_EQ(14, half.UnScaleFontSize(7));
    EXPECT_EQ(-1, half.UnScaleFontSize(3));
    EXPECT_EQ(-1, half.FindScaledIndex(100));
    EXPECT_EQ(-1, half.FindUnscaledIndex(10));
    EXPECT_EQ(15, CFontSizeList(1).FindUnscaledIndex(72));
}

TEST(CFontSizeListTest, AddsDocumentSizesOnce)
{
    CFontSizeList list(1);
    EXPECT_TRUE(list.ManuallyAddFontSize(13));
    ASSERT_EQ(17, list.GetCount());
    // An added size goes to the end, not into numeric order, so existing indexes stay valid.
    EXPECT_EQ(13, list.GetOriginalFontSize(16));
    EXPECT_EQ(13, list.GetScaledFontSize(16));
    EXPECT_EQ(72, list.GetOriginalFontSize(15));
    EXPECT_FALSE(list.ManuallyAddFontSize(13));
    EXPECT_FALSE(list.ManuallyAddFontSize(0));
    EXPECT_FALSE(list.ManuallyAddFontSize(-4));
    EXPECT_FALSE(list.ManuallyAddFontSize(72));
    EXPECT_EQ(17, list.GetCount());
}

TEST(CFontSizeListTest, IndexBeyondTheListThrows)
{
    const CFontSizeList list(1);
    EXPECT_ANY_THROW(list.GetOriginalFontSize(16));
    EXPECT_ANY_THROW(list.GetScaledFontSize(-1));
}

TEST(CFontSizeListTest, ZoomsOutOfRangeStayDefined)
{
    // Displayed sizes beyond the int range saturate instead of overflowing.
    const CFontSizeList huge(1e30f);
    // Every size saturates to the same number, so only the first entry remains.
    EXPECT_EQ(1, huge.GetCount());
    EXPECT_EQ(std::numeric_limits<int>::max(), huge.GetScaledFontSize(0));
    const CFontSizeList nan(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(1, nan.GetCount());
    EXPECT_EQ(1, nan.GetScaledFontSize(0));
}

struct SnapCase {
    float size;
    float expected;
};

void PrintTo(const SnapCase& c, std::ostream* out)
{
    *out << c.size << " -> " << c.expected;
}

class AdjustFontHeightTest : public testing::TestWithParam<SnapCase> { };

// Sizes behave as if rounded first, and ties go down: 13.4 counts as 13, midway between 12 and 14,
// and becomes 12. A size 1000 or more outside the range 8 to 72 is returned unchanged, hence 1072
// and -992.
TEST_P(AdjustFontHeightTest, SnapsToTheStandardSizes)
{
    EXPECT_EQ(GetParam().expected, adjustFontHeight(GetParam().size)) << GetParam().size;
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdjustFontHeightTest,
    testing::Values(SnapCase { 12, 12 }, SnapCase { 13, 12 }, SnapCase { 15, 14 }, SnapCase { 11.6f, 12 },
        SnapCase { 11.4f, 11 }, SnapCase { 13.9f, 14 }, SnapCase { 13.4f, 12 }, SnapCase { 50, 48 },
        SnapCase { 60, 48 }, SnapCase { 61, 72 }, SnapCase { 0, 8 }, SnapCase { -3, 8 },
        SnapCase { 1071.9f, 72 }, SnapCase { 1072, 1072 }, SnapCase { 5000, 5000 }, SnapCase { -992, -992 },
        SnapCase { -991, 8 }, SnapCase { 1e12f, 1e12f }, SnapCase { -1e30f, -1e30f }));

TEST(CFontSizeListTest, NonFiniteSizesComeBackUnchanged)
{
    // NaN is unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(adjustFontHeight(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(
        std::numeric_limits<float>::infinity(), adjustFontHeight(std::numeric_limits<float>::infinity()));
    EXPECT_EQ(
        -std::numeric_limits<float>::infinity(), adjustFontHeight(-std::numeric_limits<float>::infinity()));
}

} // namespace
