/*
 * Pins the layout of a Color value, from alpha in the top byte to blue in the lowest, by unpacking
 * and repacking each table row. It also checks that RectF stores a negative size as given.
 */
#include "Color.h"
#include "RectF.h"

#include <gtest/gtest.h>

TEST(ValueTypesTest, ColorChannelsComeFromTheArgbBits)
{
    struct Case {
        uint32_t value;
        uint8_t a, r, g, b;
    } cases[] = {
        { 0x00000000u, 0, 0, 0, 0 },
        { 0xFFFFFFFFu, 255, 255, 255, 255 },
        { 0x80FF1493u, 0x80, 0xFF, 0x14, 0x93 },
        { 0x01020304u, 1, 2, 3, 4 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Color color(c.value);
        EXPECT_EQ(color.GetA(), c.a);
        EXPECT_EQ(color.GetR(), c.r);
        EXPECT_EQ(color.GetG(), c.g);
        EXPECT_EQ(color.GetB(), c.b);
        EXPECT_EQ(Color(c.a, c.r, c.g, c.b).GetValue(), c.value);
    }
    // Without an alpha argument a colour is opaque.
    EXPECT_EQ(Color().GetValue(), 0xFF000000u);
    EXPECT_EQ(Color(1, 2, 3).GetValue(), 0xFF010203u);
}

TEST(ValueTypesTest, RectangleKeepsANegativeSize)
{
    const RectF rect(10, 20, -4, -6);
    EXPECT_EQ(rect.Width, -4);
    EXPECT_EQ(rect.Height, -6);
    // 10 + -4 = 6, which puts the right edge left of X.
    EXPECT_EQ(rect.GetRight(), 6);
    EXPECT_LT(rect.GetRight(), rect.X);
    EXPECT_EQ(rect.GetBottom(), 14);
}
