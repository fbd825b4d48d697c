#pragma once

#include "engine/core/vector.h"

namespace cascade {

/// A half line: an origin and a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction = Vec3::Forward();

    constexpr Ray() = default;
    Ray(Vec3 o, Vec3 d) : origin(o), direction(d.Normalized()) {}
    constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace cascade
