#pragma once

// A brush of one of Qt's fixed patterns in the fore colour; the gaps stay
// unpainted (the back colour is not used). The styles also map onto a
// catalogue of 14 patterns that a fill-pattern chooser lists.

#include "GXBrush.h"

class GXHatchBrush : public GXBrush {
public:
    // Styles 18 to 52 draw a diagonal cross, 53 solid, others nothing.
    GXHatchBrush(eGXHatchStyle style, const Color& foreColor, const Color& backColor);
    explicit GXHatchBrush(const QBrush& brush);

    HRESULT SetColor(const Color& color) override;
    HRESULT TranslateTransform(float dx, float dy) override;
    eGXBrushType GetBrushType() const override;

    // The number of catalogue entries.
    static int GetSupportPatterns();
    // The catalogue's style that draws like the given one; solid for
    // values outside 0 to 53.
    static eGXHatchStyle GetCompatibleStyle(eGXHatchStyle style);
    // Its catalogue index; -1 for values outside 0 to 53.
    static int GetCompatibleStyleIndex(eGXHatchStyle style);
    // The style at a catalogue index; solid for an index outside 0 to 12.
    static eGXHatchStyle GetStyle(int index);
};
