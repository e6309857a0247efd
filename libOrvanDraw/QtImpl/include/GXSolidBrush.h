/*
 * Presents a Color or an existing QBrush through the GXBrush interface.
 */
#pragma once

// A brush of one colour.

#include "GXBrush.h"

class GXSolidBrush : public GXBrush {
public:
    explicit GXSolidBrush(Color color);
    explicit GXSolidBrush(const QBrush& brush);

    HRESULT SetColor(const Color& color) override;
    HRESULT TranslateTransform(float dx, float dy) override;
    // The hatch, gradient and texture brushes keep the base version.
    QBrush* GetRawBrush() const override;
    eGXBrushType GetBrushType() const override;
};
