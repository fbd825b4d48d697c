#pragma once

#include "engine/core/color.h"
#include "engine/core/vector.h"

namespace cascade {

/// The one light of the world and the ambient light around it.
struct Lighting {
    /// Unit vector pointing towards the light: from the upper left, a little in front.
    Vec3 towardLight = Vec3(-0.42f, 1.0f, -0.5f).Normalized();
    Color lightColor = Color::White();
    float ambient = 0.56f;
    float diffuse = 0.48f;
    Color specularColor = Color::White();
};

/// Settings shared by everything drawn.
class RenderSettings {
public:
    static Lighting& Light();
    /// Back to the defaults (tests).
    static void Reset();
};

}  // namespace cascade
