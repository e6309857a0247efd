#pragma once

// Number texts of ink data (path commands, point lists) always use a decimal
// point. Qt sets the process locale from the environment, so plain printf
// and strtod would write "12,50" and read "12.50" as 12 under a German
// locale. These format and parse in the C locale whatever the process
// locale is, and leave it as it was.

#include "CAtlStringA.h"

#include <cstdarg>

class CInkNumberText {
public:
    // CAtlStringA::Format and AppendFormat in the C locale.
    static void Format(CAtlStringA& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void AppendFormat(CAtlStringA& text, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    static void FormatV(CAtlStringA& text, const char* format, va_list args);
    // Appends value as "%.<decimals>f" writes it in the C locale, without
    // going through printf: point lists hold thousands of numbers.
    static void AppendFixed(CAtlStringA& text, double value, int decimals);

    // strtod in the C locale. end, when given, is set just past the number,
    // or to text when no number starts there (the result is then 0).
    static double ToDouble(const char* text, const char** end = nullptr);
    // The same narrowed to float: values beyond the float range become
    // infinite, as the conversion does.
    static float ToFloat(const char* text, const char** end = nullptr);
};
