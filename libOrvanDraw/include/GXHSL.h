#pragma once

// Hue, saturation and luminance of a colour, each a double in 0 to 1 (hue is
// the fraction of a full turn: 0 red, 1/3 green, 2/3 blue). Going back to
// bytes truncates, so a round trip may lose one step per channel.

#include "Color.h"

class GXHSL {
public:
    GXHSL() = default;
    explicit GXHSL(const Color& color);
    GXHSL& operator=(const Color& color);

    static void RGBtoHSL(unsigned char r, unsigned char g, unsigned char b, double& h, double& s, double& l);
    static void RGBtoHSL(unsigned char r, unsigned char g, unsigned char b, GXHSL& hsl);
    static void ColortoHSL(const Color& color, GXHSL& hsl);

    static double HuetoColorValue(double p, double q, double t);
    // Channels outside 0 to 1 (or NaN) are held to 0 to 255 as bytes.
    static void HSLtoRGB(double h, double s, double l, unsigned char& r, unsigned char& g, unsigned char& b);
    static void HSLtoRGB(const GXHSL& hsl, unsigned char& r, unsigned char& g, unsigned char& b);
    // Sets red, green and blue; the alpha byte of the colour stays.
    static void HSLtoColor(double h, double s, double l, Color& color);
    static void HSLtoColor(const GXHSL& hsl, Color& color);

    // Always opaque.
    Color GetColor() const;

    double Hue = 0;
    double Saturation = 0;
    double Luminance = 0;
};
