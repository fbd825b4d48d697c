#pragma once

#include "engine/core/int2.h"
#include "engine/core/vector.h"
#include "game/levels/built_level.h"

namespace cascade {

/// Stateless conversions between the board's vector forms: grid pairs on the floor plane (x, z),
/// and the plane seen from above (x, y).
struct VectorUtils {
    static Vec3 XZY(Vec3 a) { return {a.x, a.z, a.y}; }
    static Vec3 XZ0(Vec3 a) { return {a.x, a.z, 0}; }
    static Vec3 X0Z(Vec3 a) { return {a.x, 0, a.z}; }
    static Vec3 Z0X(Vec3 a) { return {a.z, 0, a.x}; }
    static Vec3 X0Y(Vec2 a) { return {a.x, 0, a.y}; }
    static Vec3 X0Y(Int2 a) { return {float(a.x), 0, float(a.y)}; }
    static Vec3 Divide(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }
    static Vec2 Divide(Vec2 a, Vec2 b) { return {a.x / b.x, a.y / b.y}; }
    /// (length of dimension 0, length of dimension 1): (width, height) of a grid.
    static Int2 GetSize(const CellGrid& array) { return array.Size(); }
    static Vec3 XY1(Int2 vector) { return {float(vector.x), float(vector.y), 1}; }
    static Vec3 XY1(Vec2 vector) { return {vector.x, vector.y, 1}; }
};

}  // namespace cascade
