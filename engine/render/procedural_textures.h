#pragma once

#include "engine/render/texture.h"

namespace cascade {

/// A white disc whose opacity falls off smoothly to nothing at its rim: the soft shadow under
/// things that stand on the floor. Shared; tint it through vertex colours.
TexturePtr SoftShadowTexture();

struct TileLook {
    int size = 64;            ///< pixels per side
    float inset = 0.05f;      ///< gap around the tile, in tile sizes
    float radius = 0.16f;     ///< corner radius, in tile sizes
    float face = 0.97f;       ///< brightness of the tile's face
    float gap = 0.80f;        ///< brightness between tiles
    float rim = 0.06f;        ///< width of the inset rim, in tile sizes
};
/// One floor tile: a slightly inset rounded square, shaded as if the light came from the upper
/// left (a darker inner rim at the top left, a lighter one at the bottom right). Grey levels, so
/// a material colour tints it.
Image MakeTileImage(const TileLook& look = {});
/// The shared texture of the default tile.
TexturePtr FloorTileTexture();

}  // namespace cascade
