/*
 * Exact integer vector arithmetic, usable in constant expressions, plus a hash consistent with its
 * equality so pairs can key unordered containers.
 */
#pragma once

#include <cstdint>
#include <functional>

namespace cascade {

/// An integer pair: grid cells, grid sizes and swipe directions.
struct Int2 {
    int32_t x = 0;
    int32_t y = 0;

    constexpr Int2() = default;
    constexpr Int2(int32_t x_, int32_t y_) : x(x_), y(y_) {}

    static constexpr Int2 Zero() { return {0, 0}; }
    static constexpr Int2 One() { return {1, 1}; }
    static constexpr Int2 Up() { return {0, 1}; }
    static constexpr Int2 Right() { return {1, 0}; }
    static constexpr Int2 Down() { return {0, -1}; }
    static constexpr Int2 Left() { return {-1, 0}; }

    // Components are plain int32_t, so callers must keep results in range: signed overflow is
    // undefined.
    constexpr Int2 operator+(Int2 o) const { return {x + o.x, y + o.y}; }
    constexpr Int2 operator-(Int2 o) const { return {x - o.x, y - o.y}; }
    constexpr Int2 operator-() const { return {-x, -y}; }
    constexpr Int2 operator*(int32_t k) const { return {x * k, y * k}; }
    constexpr Int2& operator+=(Int2 o) { x += o.x; y += o.y; return *this; }
    constexpr Int2& operator-=(Int2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Int2&) const = default;
};

constexpr Int2 operator*(int32_t k, Int2 v) { return v * k; }

}  // namespace cascade

template <>
struct std::hash<cascade::Int2> {
    size_t operator()(cascade::Int2 v) const noexcept {
        // Packs x into the high 32 bits and y into the low 32. Going through uint32_t stops a
        // negative y from sign-extending over x: (1, -1) packs to 0x00000001FFFFFFFF.
        return std::hash<uint64_t>{}((uint64_t(uint32_t(v.x)) << 32) | uint32_t(v.y));
    }
};
