/*
 * Gives the drawing code one shared palette, whose values are wrapped in Color where used. Names
 * in Top and Bottom are the two ends of a vertical gradient.
 */
#pragma once

// The colours of the browser object's frame, bar and error screen (ARGB).

#include <cstdint>

namespace BrowserColors {
constexpr uint32_t ChromeFill = 0xFFF0F0F0;
constexpr uint32_t ChromeFillWhenOnTop = 0xFFA0A0A0;
constexpr uint32_t ChromeStroke = 0xFF4D4D4D;
constexpr uint32_t SeparatorLight = 0xFFF0F0F0;
constexpr uint32_t HoverOutline = 0x66000000;
// Alpha falls from B3 (179 of 255, about 70%) to 37 (55, about 22%), so what lies underneath shows
// more towards the bottom.
constexpr uint32_t HoverTop = 0xB3FFFFFF;
constexpr uint32_t HoverBottom = 0x37FFFFFF;
constexpr uint32_t PressedOutline = 0xFF3E81DB;
constexpr uint32_t PressedTop = 0xFFBDD8FB;
constexpr uint32_t PressedBottom = 0xFF7BA8E8;
constexpr uint32_t AddressTop = 0xB2FFFFFF;
constexpr uint32_t AddressBottom = 0x33FFFFFF;
constexpr uint32_t AddressOutline = 0x66000000;
constexpr uint32_t ProgressTop = 0x80D1FF78;
constexpr uint32_t ProgressBottom = 0x805AC824;
constexpr uint32_t Text = 0xFF000000;
constexpr uint32_t Veil = 0x80808080;
constexpr uint32_t RefreshTop = 0xFFA2D17D;
constexpr uint32_t RefreshBottom = 0xFF5DA22C;
// Equal to RefreshBottom, so the outline merges with the fill's lower edge.
constexpr uint32_t RefreshOutline = 0xFF5DA22C;
constexpr uint32_t RefreshText = 0xFFFFFFFF;
} // namespace BrowserColors
