#pragma once

// One selection set on a page. -1 names no set; where a set is being chosen
// it asks for a new one. Compared as signed numbers.

#include <cstdint>

class SELECTION_ID {
public:
    constexpr SELECTION_ID() = default;
    explicit constexpr SELECTION_ID(int32_t value)
        : m_value(value)
    {
    }

    constexpr int32_t GetValue() const { return m_value; }

private:
    int32_t m_value = -1;
};

constexpr bool operator==(SELECTION_ID a, SELECTION_ID b)
{
    return a.GetValue() == b.GetValue();
}
constexpr bool operator!=(SELECTION_ID a, SELECTION_ID b)
{
    return a.GetValue() != b.GetValue();
}
constexpr bool operator<(SELECTION_ID a, SELECTION_ID b)
{
    return a.GetValue() < b.GetValue();
}
