/*
 * Provides a box kept as centre and half sizes, with corners derived on demand; growing it goes
 * through the corners, while containment and transforms work on the stored form.
 */
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/mat4.h"

namespace cascade {

/// An axis-aligned box: centre and half sizes.
struct Bounds {
    Vec3 center;
    Vec3 extents;

    constexpr Bounds() = default;
    // Takes the full size, not the half sizes it stores.
    constexpr Bounds(Vec3 c, Vec3 size) : center(c), extents(size * 0.5f) {}
    static Bounds MinMax(Vec3 min, Vec3 max) { return Bounds((min + max) * 0.5f, max - min); }

    Vec3 Size() const { return extents * 2.0f; }
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    void Encapsulate(Vec3 p) {
        Vec3 lo = Min(), hi = Max();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        *this = MinMax(lo, hi);
    }
    bool Contains(Vec3 p) const {
        Vec3 d = p - center;
        // Points exactly on a face count as inside.
        return std::abs(d.x) <= extents.x && std::abs(d.y) <= extents.y && std::abs(d.z) <= extents.z;
    }
    /// The axis-aligned box around this box carried through a matrix.
    Bounds Transformed(const Mat4& m) const {
        Vec3 c = m.MultiplyPoint3x4(center);
        Vec3 e;
        for (int row = 0; row < 3; ++row) {
            // Absolute values add up the furthest reach of any corner along this axis. Half sizes
            // (1, 2, 3) turned 90 degrees about z give (2, 1, 3).
            float s = std::abs(m.At(row, 0)) * extents.x + std::abs(m.At(row, 1)) * extents.y +
                      std::abs(m.At(row, 2)) * extents.z;
            (row == 0 ? e.x : row == 1 ? e.y : e.z) = s;
        }
        // Filled in directly, because the constructor would halve the extents again.
        Bounds b;
        b.center = c;
        b.extents = e;
        return b;
    }
};

}  // namespace cascade
