#pragma once

// Shortening with an ellipsis of text that does not fit its layout box.

#include "RectF.h"

class GXStringFormat;
class QFont;
class QString;

// The text as drawn into the box with the format: unchanged unless the
// format trims with an ellipsis (3, 4 or 5) and the lines Qt would break it
// into do not all fit. Trimming 3 and 4 keep the longest start that fits
// with "..." into the width of the lines that fit (at least the first
// character); 5 keeps the lines before the last one that fits and shortens
// the rest in its middle.
QString TrimmedText(
    const QString& text, const QFont& font, const RectF& layout, const GXStringFormat& format);
