#pragma once

namespace cascade {

struct BuildContext;

/// The loading scene: the game's name over the background, and the marker's path of waypoints
/// through coloured blobs in the block palette. Registered first, so it has build index 0.
void BuildLoadingScene(const BuildContext& context);

}  // namespace cascade
