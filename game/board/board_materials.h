#pragma once

#include "engine/core/color.h"
#include "engine/render/material.h"

namespace cascade {

/// A shared material with the surface of `look` (shine, shading, texture) in `color`. The same
/// look and colour always give the same material, so recolouring a board allocates nothing after
/// the first time; without a look the material is a plain lit one.
MaterialPtr TintedMaterial(const MaterialPtr& look, Color color);

}  // namespace cascade
