/*
 * Holds one number that is an int, a float or not set, together with the range it may take. The
 * value and its two limits change type together, in BecomeInt and BecomeFloat, so m_type tells
 * which member of all three to read. Setting limits pulls the value into them, while setting a
 * value outside them leaves the old one in place. The getters convert to the type asked for and
 * leave the parameter as it was.
 */
#include "CPointFilterParameter.h"

#include <cmath>
#include <limits>

namespace {

const int kIntMin = std::numeric_limits<int>::min();
const int kIntMax = std::numeric_limits<int>::max();
// numeric_limits<float>::min() is the smallest positive normal value, so the lower limit has to be
// the negated maximum.
const float kFloatMin = -std::numeric_limits<float>::max();
const float kFloatMax = std::numeric_limits<float>::max();

} // namespace

CPointFilterParameter::CPointFilterParameter(int value, int min, int max)
{
    // Limits go first: on a parameter that is not yet an int, SetIntValue would open the range to
    // all ints and skip the range test.
    SetIntExtents(min, max);
    SetIntValue(value);
}

CPointFilterParameter::CPointFilterParameter(float value, float min, float max)
{
    SetFloatExtents(min, max);
    SetFloatValue(value);
}

CPointFilterParameter& CPointFilterParameter::operator=(const CPointFilterParameter& other)
{
    if (&other == this)
        return *this;
    switch (other.m_type) {
    case POINT_FILTER_PARAM_INT:
        // Limits before value, so the value is tested against the copied range. An int 5 in 0..10
        // assigned 25 in 20..30 is first clamped to 20, then takes 25; the other way round 25
        // would be refused.
        SetIntExtents(other.m_min.i, other.m_max.i);
        SetIntValue(other.m_value.i);
        break;
    case POINT_FILTER_PARAM_FLOAT:
        SetFloatExtents(other.m_min.f, other.m_max.f);
        SetFloatValue(other.m_value.f);
        break;
    default:
        Initialize();
        break;
    }
    return *this;
}

void CPointFilterParameter::Initialize()
{
    m_type = POINT_FILTER_PARAM_NONE;
    m_value.i = m_min.i = m_max.i = 0;
}

void CPointFilterParameter::BecomeInt(int value, int min, int max)
{
    m_type = POINT_FILTER_PARAM_INT;
    m_value.i = value;
    m_min.i = min;
    m_max.i = max;
}

void CPointFilterParameter::BecomeFloat(float value, float min, float max)
{
    m_type = POINT_FILTER_PARAM_FLOAT;
    m_value.f = value;
    m_min.f = min;
    m_max.f = max;
}

// 2.5 gives 3, but -2.7 gives -2, since the cast cuts towards zero after the shift. A double holds
// kIntMax exactly, which a float cannot.
int CPointFilterParameter::RoundToInt(float value)
{
    // Truncating value + 0.5 as the stored filters expect, but without the
    // undefined conversion of a value the int cannot hold.
    const double shifted = double(value) + 0.5;
    // A NaN would fail both range tests below and reach the cast.
    if (std::isnan(shifted))
        return 0;
    if (shifted <= double(kIntMin))
        return kIntMin;
    if (shifted >= double(kIntMax))
        return kIntMax;
    return static_cast<int>(shifted);
}

void CPointFilterParameter::SetIntValue(int value)
{
    if (m_type != POINT_FILTER_PARAM_INT) {
        BecomeInt(value, kIntMin, kIntMax);
        return;
    }
    if (m_min.i <= value && value <= m_max.i && value != m_value.i)
        m_value.i = value;
}

void CPointFilterParameter::SetIntExtents(int min, int max)
{
    // A float is rounded before it is clamped and an unset parameter counts as 0: float 2.6 given
    // the limits 0..2 becomes 3, then 2.
    int value = m_type == POINT_FILTER_PARAM_INT ? m_value.i : GetIntValue();
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
    BecomeInt(value, min, max);
}

int CPointFilterParameter::GetIntValue() const
{
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return m_value.i;
    case POINT_FILTER_PARAM_FLOAT:
        return RoundToInt(m_value.f);
    default:
        return 0;
    }
}

int CPointFilterParameter::GetMinIntValue() const
{
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return m_min.i;
    case POINT_FILTER_PARAM_FLOAT:
        return RoundToInt(m_min.f);
    default:
        return kIntMin;
    }
}

int CPointFilterParameter::GetMaxIntValue() const
{
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return m_max.i;
    case POINT_FILTER_PARAM_FLOAT:
        return RoundToInt(m_max.f);
    default:
        return kIntMax;
    }
}

void CPointFilterParameter::SetFloatValue(float value)
{
    if (m_type != POINT_FILTER_PARAM_FLOAT) {
        BecomeFloat(value, kFloatMin, kFloatMax);
        return;
    }
    if (!(value < m_min.f) && !(value > m_max.f) && value != m_value.f)
        m_value.f = value;
}

void CPointFilterParameter::SetFloatExtents(float min, float max)
{
    float value = m_type == POINT_FILTER_PARAM_FLOAT ? m_value.f : GetFloatValue();
    if (value < min)
        value = min;
    else if (value > max)
        value = max;
    BecomeFloat(value, min, max);
}

float CPointFilterParameter::GetFloatValue() const
{
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return float(m_value.i);
    case POINT_FILTER_PARAM_FLOAT:
        return m_value.f;
    default:
        return 0;
    }
}

float CPointFilterParameter::GetMinFloatValue() const
{
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return float(m_min.i);
    case POINT_FILTER_PARAM_FLOAT:
        return m_min.f;
    default:
        return kFloatMin;
    }
}

float CPointFilterParameter::GetMaxFloatValue() const
{
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return float(m_max.i);
    case POINT_FILTER_PARAM_FLOAT:
        return m_max.f;
    default:
        return kFloatMax;
    }
}

bool CPointFilterParameter::operator==(const CPointFilterParameter& other) const
{
    // The limits take no part: int 5 in 0..10 equals int 5 in 0..100, but not float 5.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case POINT_FILTER_PARAM_INT:
        return m_value.i == other.m_value.i;
    case POINT_FILTER_PARAM_FLOAT:
        return m_value.f == other.m_value.f;
    default:
        return true;
    }
}
