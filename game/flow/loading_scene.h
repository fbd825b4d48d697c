#pragma once

#include <vector>

#include "engine/core/color.h"

namespace cascade {

struct BuildContext;

/// The first scene: the game's name over the background gradient and the loading screen's
/// marker travelling its path through blobs of the block palette's colours, while the game
/// scene loads behind it and the publisher SDK starts.
void BuildLoadingScene(const BuildContext& context, const std::vector<Color>& blobColors);

}  // namespace cascade
