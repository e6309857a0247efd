/*
 * Owns a copy of a QBrush, lent out by GetRawBrush and overwritten in place by SetRawBrush.
 */
#include "GXBrush.h"

#include <QBrush>

GXBrush::GXBrush(const QBrush& brush)
    : m_brush(new QBrush(brush))
{
}

GXBrush::~GXBrush() = default;

QBrush* GXBrush::GetRawBrush() const
{
    return m_brush.get();
}

void GXBrush::SetRawBrush(const QBrush& brush)
{
    *m_brush = brush;
}

void GXBrush::SetID(int id)
{
    m_id = id;
}
