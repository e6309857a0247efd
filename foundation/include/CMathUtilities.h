#pragma once

// Rounding, number texts and number parsing, the locale-aware ones following
// the interface language's ICU locale.

#include "CAtlString.h"

class CMathUtilities {
public:
    // Half away from zero.
    static float Round(float x);
    static double Round(double x);

    static bool IsNumericalChar(unsigned int ch);
    // printf text of x with the given decimals (the process's numeric locale);
    // trimZeros drops trailing zeros and a bare decimal mark.
    static CAtlString NumberToString(double x, int precision, bool trimZeros);
    static void RemoveSignForZero(CAtlString& text);

    static CAtlString NumberToStringBasedOnLocale(double x, CAtlString locale);
    static CAtlString NumberToStringBasedOnLocale(double x);
    // Not available on this platform: always false, x unchanged.
    static bool StringToNumberBasedOnLocale(CAtlString text, double& x, CAtlString locale);
    static bool StringToNumberBasedOnLocale(CAtlString text, double& x);

    // Comma-separated numbers into values; true when count values were found.
    static bool StringToFloats(const CAtlStringA& text, float* values, unsigned int count);

    static CAtlString GetCurrentDecimalSeparatorSymbol();
    static CAtlString GetCurrentGroupingSeparatorSymbol();
    // Whether the text is a number in the interface locale's notation.
    static bool IsNumericalString(const CAtlString& text);
    // Digits after the decimal separator; -1 for a text that is not a number.
    static int GetPrecision(const CAtlString& text);
};
