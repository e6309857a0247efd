/*
 * Pins the conversion between byte RGB and HSL in both directions, with hue, saturation and
 * luminance on a scale of 0 to 1. One table goes to HSL, through the static function and through
 * the Color constructor; a second comes back, and a sweep chains the two. The way back truncates,
 * which is why the sweep allows a difference of one step.
 */
#include "GXHSL.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

TEST(GXHSLTest, RgbToHsl)
{
    struct Case {
        unsigned char r, g, b;
        double h, s, l;
    } cases[] = {
        { 255, 0, 0, 0, 1, 0.5 },
        { 0, 255, 0, 1.0 / 3, 1, 0.5 },
        { 0, 0, 255, 2.0 / 3, 1, 0.5 },
        { 128, 128, 128, 0, 0, 128.0 / 255 },
        // Red is the maximum: (0 - 1) / 1 / 6 + 1.
        { 255, 0, 255, 5.0 / 6, 1, 0.5 },
        // Red and green tie: red wins, h = (1 - 0) / 1 / 6.
        { 255, 255, 0, 1.0 / 6, 1, 0.5 },
        { 0, 0, 0, 0, 0, 0 },
        { 255, 255, 255, 0, 0, 1 },
        // Luminance above one half takes the other saturation formula.
        { 255, 128, 128, 0, 1, (255 + 128) / 510.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        double h, s, l;
        GXHSL::RGBtoHSL(c.r, c.g, c.b, h, s, l);
        EXPECT_DOUBLE_EQ(h, c.h);
        EXPECT_DOUBLE_EQ(s, c.s);
        EXPECT_DOUBLE_EQ(l, c.l);

        // An alpha of 0 must not change the hue or the luminance.
        const GXHSL fromColor(Color(0x00, c.r, c.g, c.b));
        EXPECT_DOUBLE_EQ(fromColor.Hue, c.h);
        EXPECT_DOUBLE_EQ(fromColor.Luminance, c.l);
    }
}

TEST(GXHSLTest, HslToRgbTruncates)
{
    // By the usual HSL formula the last row gives 0.9 + 5 - 4.5 = 1.4 for red, held to 255, and
    // 1.8 - 1.4 = 0.4 for the others: just under 102, so 101.
    struct Case {
        double h, s, l;
        unsigned char r, g, b;
    } cases[] = {
        // 0.5 x 255 = 127.5 truncates.
        { 0, 0, 0.5, 127, 127, 127 },
        { 0, 1, 0.5, 255, 0, 0 },
        { 1.0 / 3, 1, 0.5, 0, 255, 0 },
        { 2.0 / 3, 1, 0.5, 0, 0, 255 },
        // Blue comes out a hair below 1 and loses a step.
        { 5.0 / 6, 1, 0.5, 255, 0, 254 },
        { 0, 0, 1, 255, 255, 255 },
        // Out of range or NaN is held to the byte range.
        { 0, 0, 2, 255, 255, 255 },
        { 0, 0, -1, 0, 0, 0 },
        { 0, 0, NAN, 0, 0, 0 },
        { 0, 5, 0.9, 255, 101, 101 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
        unsigned char r, g, b;
        GXHSL::HSLtoRGB(c.h, c.s, c.l, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

TEST(GXHSLTest, RoundTripLosesAtMostOneStepPerChannel)
{
    // Red and green reach 255, as 3 and 5 divide it; blue stops at 252.
    for (int r = 0; r < 256; r += 3) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 7) {
                const Color color(0xFF, r, g, b);
                const Color back = GXHSL(color).GetColor();
                ASSERT_LE(std::abs(back.GetR() - r), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(back.GetG() - g), 1) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(back.GetB() - b), 1) << r << "," << g << "," << b;
            }
        }
    }
}

TEST(GXHSLTest, AlphaIsKeptOrMadeOpaque)
{
    GXHSL hsl;
    hsl.Hue = 2.0 / 3;
    hsl.Saturation = 1;
    hsl.Luminance = 0.5;

    // HSLtoColor overwrites the RGB but keeps the target's alpha of 0x80; GetColor has no target
    // and gives 0xFF.
    Color color(0x80123456u);
    GXHSL::HSLtoColor(hsl, color);
    EXPECT_EQ(color.GetValue(), 0x800000FFu);
    EXPECT_EQ(hsl.GetColor().GetValue(), 0xFF0000FFu);

    // Raising the luminance gives a lighter partner colour.
    hsl = Color(0xFF0000FFu);
    // Red and green rise to 0.5, and 127.5 truncates to 0x7F.
    hsl.Luminance = 0.75;
    EXPECT_EQ(hsl.GetColor().GetValue(), 0xFF7F7FFFu);
}
