#pragma once

// The input through which pointers select: pointers that report the same
// input share one selection bin. All bits set (-1) names no input.

#include <cstdint>

class INPUT_ID {
public:
    constexpr INPUT_ID() = default;
    explicit constexpr INPUT_ID(uint32_t value)
        : m_value(value)
    {
    }

    constexpr uint32_t GetValue() const { return m_value; }

private:
    uint32_t m_value = 0xFFFFFFFFu;
};

constexpr bool operator==(INPUT_ID a, INPUT_ID b)
{
    return a.GetValue() == b.GetValue();
}
constexpr bool operator!=(INPUT_ID a, INPUT_ID b)
{
    return a.GetValue() != b.GetValue();
}
constexpr bool operator<(INPUT_ID a, INPUT_ID b)
{
    return a.GetValue() < b.GetValue();
}
