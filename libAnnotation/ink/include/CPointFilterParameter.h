#pragma once

// One tunable value of a point filter: none, an integer or a float, with an
// allowed range. The value setters ignore values outside the range; the
// range setters pull the value into the new range. Nothing here fails.

#include <cstdint>

class CPointFilterParameter {
public:
    enum PointFilterParamType : int32_t {
        POINT_FILTER_PARAM_NONE = 0,
        POINT_FILTER_PARAM_INT = 1,
        POINT_FILTER_PARAM_FLOAT = 2,
    };

    CPointFilterParameter() = default;
    CPointFilterParameter(int value, int min, int max);
    CPointFilterParameter(float value, float min, float max);
    CPointFilterParameter(const CPointFilterParameter&) = default;
    // By the source's type: its extents, then its value, each through the
    // setters (so an integer range is applied before the value is taken).
    CPointFilterParameter& operator=(const CPointFilterParameter& other);
    ~CPointFilterParameter() = default;

    // Back to type none.
    void Initialize();
    PointFilterParamType GetValueType() const { return m_type; }

    // On another type: becomes an integer with the whole int range.
    void SetIntValue(int value);
    void SetIntExtents(int min, int max);
    // A float rounds half up (2.5 gives 3, -2.5 gives -2); beyond the int
    // range it saturates and a NaN gives 0. Type none: 0, and the whole
    // int range for the extents.
    int GetIntValue() const;
    int GetMinIntValue() const;
    int GetMaxIntValue() const;

    // On another type: becomes a float with the whole finite float range.
    void SetFloatValue(float value);
    void SetFloatExtents(float min, float max);
    float GetFloatValue() const;
    float GetMinFloatValue() const;
    float GetMaxFloatValue() const;

    // Same type and same value; extents are not compared. A NaN never
    // equals; two parameters of type none are equal.
    bool operator==(const CPointFilterParameter& other) const;
    bool operator!=(const CPointFilterParameter& other) const { return !(*this == other); }

private:
    union Cell {
        int32_t i;
        float f;
    };
    void BecomeInt(int value, int min, int max);
    void BecomeFloat(float value, float min, float max);
    static int RoundToInt(float value);

    PointFilterParamType m_type = POINT_FILTER_PARAM_NONE;
    Cell m_value { 0 };
    Cell m_min { 0 };
    Cell m_max { 0 };
};
