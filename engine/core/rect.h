/*
 * Rectangle geometry with half-open edges: the minimum edges belong to the rectangle, the maximum
 * edges do not.
 */
#pragma once

#include "engine/core/vector.h"

namespace cascade {

/// An axis-aligned rectangle: x and y of its minimum corner, then its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    // The corners are not sorted; swapped ones give a negative size, and Contains is then false
    // for every point.
    static constexpr Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    constexpr Vec2 Min() const { return {x, y}; }
    constexpr Vec2 Max() const { return {x + width, y + height}; }
    constexpr Vec2 Size() const { return {width, height}; }
    constexpr Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // A point on the border between two adjoining rectangles belongs to just one of them.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    constexpr bool Overlaps(const Rect& o) const {
        // Strict comparisons, so rectangles that merely share an edge do not overlap.
        return o.x < x + width && x < o.x + o.width && o.y < y + height && y < o.y + o.height;
    }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace cascade
