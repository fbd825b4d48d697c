#pragma once

#include "engine/core/color.h"
#include "engine/render/material.h"

namespace cascade {

/// A shared material with the surface of `look` (shine, shading, texture) in `color`. The same
/// look and colour give the same material while it is in use, so recolouring a board allocates
/// nothing after the first time; a tint nothing uses any more is let go in time, with its look.
/// Without a look the material is a plain lit one.
MaterialPtr TintedMaterial(const MaterialPtr& look, Color color);

}  // namespace cascade
