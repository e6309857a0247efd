/*
 * Presents a one-colour QBrush as a GXBrush whose colour can be changed in place.
 */
#include "GXSolidBrush.h"

#include "GXQtConversions.h"

#include <QBrush>

GXSolidBrush::GXSolidBrush(Color color)
    : GXBrush(QBrush(ConvertColorToQColor(color), Qt::SolidPattern))
{
}

GXSolidBrush::GXSolidBrush(const QBrush& brush)
    : GXBrush(brush)
{
}

HRESULT GXSolidBrush::SetColor(const Color& color)
{
    // Only the colour changes. A wrapped brush keeps its pattern.
    GetRawBrush()->setColor(ConvertColorToQColor(color));
    return S_OK;
}

HRESULT GXSolidBrush::TranslateTransform(float, float)
{
    return S_FALSE;
}

QBrush* GXSolidBrush::GetRawBrush() const
{
    return GXBrush::GetRawBrush();
}

eGXBrushType GXSolidBrush::GetBrushType() const
{
    return GXBrushTypeSolidColor;
}
