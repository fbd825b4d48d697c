/*
 * A small value type for colours, with arithmetic that runs at compile time and conversion to
 * bytes. The channels are stored as given; only the 8-bit getters clamp, so sums and products may
 * leave the 0 to 1 range in between.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace cascade {

/// A colour with float channels in [0, 1].
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// From 0xRRGGBB.
    static constexpr Color FromRgb(uint32_t rgb, float alpha = 1.0f) {
        // Bits above the lowest 24 are masked away.
        return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
                alpha};
    }
    /// Parses "#RRGGBB" or "#RRGGBBAA" (the # is optional); false when the text is not a colour.
    static bool TryParseHex(std::string_view text, Color& out);

    // t is not clamped: values outside 0 to 1 extrapolate.
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales the brightness only and keeps alpha, unlike the product of two colours.
    constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a}; }
    constexpr bool operator==(const Color&) const = default;

    /// 8-bit channels, clamped.
    uint8_t R8() const { return To8(r); }
    uint8_t G8() const { return To8(g); }
    uint8_t B8() const { return To8(b); }
    uint8_t A8() const { return To8(a); }

private:
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, where plain truncation would give
    // 127.
    static uint8_t To8(float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.0f + 0.5f)); }
};

}  // namespace cascade
