#pragma once

#include <cstdint>

#include "engine/core/color.h"

namespace cascade {

class Settings;

/// The colour of the special levels: the block colour at `specialLevelsPlayed` in the current
/// palette, wrapping around its list. `fallback` when the palette has no block colours.
Color SpecialLevelColor(const Settings& settings, int32_t specialLevelsPlayed, Color fallback);

}  // namespace cascade
