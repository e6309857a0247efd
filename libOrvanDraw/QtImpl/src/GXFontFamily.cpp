/*
 * Answers ascent, descent and line spacing by measuring the font handed to Init(), and gives 0
 * when that font is null. The font is kept as a plain pointer, so it has to outlive these calls.
 */
#include "GXFontFamily.h"

#include "GXFont.h"

#include <QFont>
#include <QFontMetrics>

GXFontFamily::GXFontFamily()
    : m_data(new GXFontFamilyData)
{
}

GXFontFamily::~GXFontFamily() = default;

void GXFontFamily::Init(const GXFont* font)
{
    m_data->font = font;
}

const GXFontFamilyData* GXFontFamily::GetRawFontFamily() const
{
    return m_data.get();
}

int GXFontFamily::GetCellAscent(eGXFontStyle) const
{
    return m_data->font ? QFontMetrics(*m_data->font->GetRawFont()).ascent() : 0;
}

int GXFontFamily::GetCellDescent(eGXFontStyle) const
{
    return m_data->font ? QFontMetrics(*m_data->font->GetRawFont()).descent() : 0;
}

int GXFontFamily::GetLineSpacing(eGXFontStyle) const
{
    return m_data->font ? QFontMetrics(*m_data->font->GetRawFont()).lineSpacing() : 0;
}
