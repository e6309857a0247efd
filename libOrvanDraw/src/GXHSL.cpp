/*
 * Converts colors between 8-bit RGB and hue, saturation and luminance held as doubles, with hue as
 * a fraction of a full turn. The overloads that take objects unpack them and end in the two
 * functions on plain numbers, which do the arithmetic. Channels stay doubles until channelByte
 * turns them into bytes at the very end.
 */
#include "GXHSL.h"

#include <algorithm>

namespace {

// Truncates toward zero; a value outside the byte range (or NaN) would make
// the conversion undefined, so it is held to the nearest end first.
unsigned char channelByte(double value)
{
    const double scaled = value * 255.0;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<unsigned char>(scaled);
}

} // namespace

GXHSL::GXHSL(const Color& color)
{
    ColortoHSL(color, *this);
}

GXHSL& GXHSL::operator=(const Color& color)
{
    ColortoHSL(color, *this);
    return *this;
}

void GXHSL::RGBtoHSL(unsigned char r8, unsigned char g8, unsigned char b8, double& h, double& s, double& l)
{
    const double r = r8 / 255.0;
    const double g = g8 / 255.0;
    const double b = b8 / 255.0;
    const double max = std::max({ r, g, b });
    const double min = std::min({ r, g, b });
    l = (max + min) / 2;
    if (max == min) {
        h = 0;
        s = 0;
        return;
    }
    const double d = max - min;
    // Neither divisor can be 0: that needs black or white, and both returned above with max ==
    // min.
    s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
    // Ties go to red, then green.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    // Reddish colors with more blue than green come out negative: for 255, 0, 51 the hue is -0.2 /
    // 6 = -0.033, which becomes 0.967.
    if (h < 0)
        h += 1;
}

void GXHSL::RGBtoHSL(unsigned char r, unsigned char g, unsigned char b, GXHSL& hsl)
{
    RGBtoHSL(r, g, b, hsl.Hue, hsl.Saturation, hsl.Luminance);
}

void GXHSL::ColortoHSL(const Color& color, GXHSL& hsl)
{
    RGBtoHSL(color.GetR(), color.GetG(), color.GetB(), hsl);
}

double GXHSL::HuetoColorValue(double p, double q, double t)
{
    // One wrap is enough for a hue from 0 to 1 moved by a third either way. Over the turn the
    // result then rises from p to q, holds q, falls back and holds p.
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (6 * t < 1)
        return p + (q - p) * 6 * t;
    if (2 * t < 1)
        return q;
    if (3 * t < 2)
        return p + (q - p) * (2.0 / 3.0 - t) * 6;
    return p;
}

void GXHSL::HSLtoRGB(double h, double s, double l, unsigned char& r, unsigned char& g, unsigned char& b)
{
    double red = l;
    double green = l;
    double blue = l;
    if (s != 0) {
        const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        red = HuetoColorValue(p, q, h + 1.0 / 3.0);
        green = HuetoColorValue(p, q, h);
        blue = HuetoColorValue(p, q, h - 1.0 / 3.0);
    }
    r = channelByte(red);
    g = channelByte(green);
    b = channelByte(blue);
}

void GXHSL::HSLtoRGB(const GXHSL& hsl, unsigned char& r, unsigned char& g, unsigned char& b)
{
    HSLtoRGB(hsl.Hue, hsl.Saturation, hsl.Luminance, r, g, b);
}

void GXHSL::HSLtoColor(double h, double s, double l, Color& color)
{
    unsigned char r, g, b;
    HSLtoRGB(h, s, l, r, g, b);
    color = Color(color.GetA(), r, g, b);
}

void GXHSL::HSLtoColor(const GXHSL& hsl, Color& color)
{
    HSLtoColor(hsl.Hue, hsl.Saturation, hsl.Luminance, color);
}

Color GXHSL::GetColor() const
{
    // HSLtoColor keeps the alpha of the color passed in, so this starting value sets the alpha of
    // the result.
    Color color(0xFF000000u);
    HSLtoColor(*this, color);
    return color;
}
