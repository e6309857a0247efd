#pragma once

// The input pointer (pen, finger, mouse) on whose behalf something is done.
// All bits set (-1) names no particular pointer: document-level commands and
// the selection shared by every user. A class of its own, so that a pointer
// is never mistaken for another 32-bit identifier such as an object's.

#include <cstdint>

class POINTER_ID {
public:
    constexpr POINTER_ID() = default;
    explicit constexpr POINTER_ID(uint32_t value)
        : m_value(value)
    {
    }

    constexpr uint32_t GetValue() const { return m_value; }

private:
    uint32_t m_value = 0xFFFFFFFFu;
};

// Compared as unsigned numbers: no pointer sorts after every other.
constexpr bool operator==(POINTER_ID a, POINTER_ID b)
{
    return a.GetValue() == b.GetValue();
}
constexpr bool operator!=(POINTER_ID a, POINTER_ID b)
{
    return a.GetValue() != b.GetValue();
}
constexpr bool operator<(POINTER_ID a, POINTER_ID b)
{
    return a.GetValue() < b.GetValue();
}
