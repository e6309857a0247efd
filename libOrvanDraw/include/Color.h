#pragma once

// A 32-bit ARGB colour: alpha in bits 24-31, then red, green and blue. Alpha
// 255 is opaque. The channels live only in the one value.

#include <cstdint>

class Color {
public:
    // Opaque black.
    constexpr Color() = default;
    constexpr Color(uint32_t argb)
        : m_value(argb)
    {
    }
    constexpr Color(uint8_t r, uint8_t g, uint8_t b)
        : m_value(MakeARGB(255, r, g, b))
    {
    }
    constexpr Color(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
        : m_value(MakeARGB(a, r, g, b))
    {
    }

    static constexpr uint32_t MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }

    constexpr uint32_t GetValue() const { return m_value; }
    constexpr void SetValue(uint32_t argb) { m_value = argb; }
    constexpr uint8_t GetA() const { return uint8_t(m_value >> 24); }
    constexpr uint8_t GetR() const { return uint8_t(m_value >> 16); }
    constexpr uint8_t GetG() const { return uint8_t(m_value >> 8); }
    constexpr uint8_t GetB() const { return uint8_t(m_value); }

    constexpr bool operator==(const Color& other) const { return m_value == other.m_value; }
    constexpr bool operator!=(const Color& other) const { return m_value != other.m_value; }

private:
    uint32_t m_value = 0xFF000000u;
};
