#pragma once

#include "engine/core/int2.h"
#include "engine/render/texture.h"

namespace cascade {

/// A black disc whose opacity falls off smoothly to nothing at its rim: the soft shadow under
/// things that stand on the floor. Shared; its vertex colours' alpha sets how dark it is.
TexturePtr SoftShadowTexture();
/// The same shadow at an exact size in pixels with its opacity baked in, so that a software
/// renderer copies it without scaling or tinting. Kept per size and opacity step.
TexturePtr SoftShadowTexture(Int2 pixels, float opacity);

/// A white dot whose opacity falls off smoothly from its centre to its rim: the default look of
/// particles and glows, tinted by their colour.
TexturePtr SoftDotTexture();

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
PixelImage MakeTileImage(const TileLook& look = {});
/// The shared texture of the default tile.
TexturePtr FloorTileTexture();

}  // namespace cascade
