#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>

#include "engine/core/int2.h"
#include "engine/render/texture.h"

namespace cascade {

/// A black disc whose opacity falls off smoothly to nothing at its rim: the soft shadow under
/// things that stand on the floor. Shared; its vertex colours' alpha sets how dark it is.
TexturePtr SoftShadowTexture();
/// The same shadow at an exact size in pixels with its opacity baked in, so that a software
/// renderer copies it without scaling or tinting. Kept per size and opacity step in
/// ShadowTextureCache::Shared(). A caller that draws with it keeps the pointer until its frame is
/// drawn: the cache may let it go on the next call.
TexturePtr SoftShadowTexture(Int2 pixels, float opacity);

/// Shadows at their drawn size, kept while their pixels fit in a budget of bytes (the device
/// holds one more copy of each once drawn); the least recently used go first. A board sliding in
/// or out asks for a new size every frame, so a cache bounded by count alone filled with large
/// shadows no frame would ask for again.
class ShadowTextureCache {
public:
    static constexpr size_t kDefaultBudgetBytes = size_t(1) << 20;
    static ShadowTextureCache& Shared();
    explicit ShadowTextureCache(size_t budgetBytes = kDefaultBudgetBytes) : _budget(budgetBytes) {}

    /// Sides clamped to 2..1024 pixels, opacity to 33 steps. A shadow larger than the whole
    /// budget is made and not kept.
    TexturePtr Get(Int2 pixels, float opacity);
    /// Bytes of the pixels kept.
    size_t Bytes() const { return _bytes; }
    size_t Size() const { return _entries.size(); }
    /// Shadows drawn since the start, for checking that a board at rest draws none.
    uint64_t Misses() const { return _misses; }

private:
    struct Entry {
        TexturePtr texture;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    size_t _budget;
    size_t _bytes = 0;
    uint64_t _clock = 0;
    uint64_t _misses = 0;
    std::map<std::tuple<int, int, int>, Entry> _entries;
};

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
