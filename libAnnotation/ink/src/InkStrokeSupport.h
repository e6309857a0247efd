#pragma once

// Small helpers shared by the stroke classes: typed property records and
// number conversions that never overflow.

#include "CAnnProp.h"
#include "Color.h"
#include "TruncateSaturated.h"
#include "WinTypes.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace InkStrokeSupport {

// The record as the kind a code needs, or null.
template <class Record> const Record* RecordAs(const CAnnProp& property)
{
    return dynamic_cast<const Record*>(&property);
}
template <class Record> Record* RecordAs(CAnnProp* property)
{
    return dynamic_cast<Record*>(property);
}

template <class Record, class Field> HRESULT PutRecord(const CAnnProp& property, Field& field)
{
    const Record* record = RecordAs<Record>(property);
    if (!record)
        return E_INVALIDARG;
    field = record->m_Value;
    return S_OK;
}

template <class Record, class Field> HRESULT GetRecord(CAnnProp* property, const Field& field)
{
    Record* record = RecordAs<Record>(property);
    if (!record)
        return E_INVALIDARG;
    record->m_Value = field;
    return S_OK;
}

// Toward zero, held within the 64-bit range; NaN gives 0.
inline int64_t WholeInt64(double value)
{
    return TruncateSaturated<int64_t>(value);
}

// Toward zero, held within the 32-bit range; NaN gives 0.
inline int32_t WholeInt32(double value)
{
    return TruncateSaturated<int32_t>(value);
}

// A Win32 colour (0x00BBGGRR) with the alpha given.
inline Color ColorFromColorRef(uint32_t colour, int alpha)
{
    const int a = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    return Color(
        uint8_t(a), uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF));
}

} // namespace InkStrokeSupport
