/*
 * Computes its textures pixel by pixel from distance formulas, so no image files are read. The
 * default dot, shadow and tile are function-local statics, built on first call and shared from
 * then on. Shadows of an exact size go through ShadowTextureCache, which looks up a key of clamped
 * size and opacity step, draws on a miss, and evicts by a use counter to stay within its byte
 * budget.
 */
#include "engine/render/procedural_textures.h"

#include <algorithm>
#include <cmath>

namespace cascade {
namespace {
// The limits must differ, since their difference is the divisor.
float Smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance from a point to a rounded square centred at 0 with half size h and radius r.
float RoundedSquareDistance(float x, float y, float h, float r) {
    // qx and qy measure how far the point lies beyond the inner square that holds the corner
    // centres. With h 0.45 and r 0.16, the point (0.45, 0) gives qx 0.16 and qy -0.29, so the
    // result is 0.16 + 0 - 0.16 = 0, on the edge.
    float qx = std::abs(x) - (h - r), qy = std::abs(y) - (h - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

PixelImage ShadowImage(Int2 size, float opacity) {
    PixelImage image(size.x, size.y);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // Samples at pixel centres, with each axis scaled by its own side, so an image that is
            // not square holds an ellipse.
            float dx = (float(x) + 0.5f) / float(size.x) * 2 - 1, dy = (float(y) + 0.5f) / float(size.y) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            // A dense core and a soft tail, like a blurred contact shadow.
            float a = 1 - Smoothstep(0.25f, 1.0f, r);
            image.At(x, y) = {0, 0, 0, Byte(a * opacity)};
        }
    return image;
}
}  // namespace

TexturePtr SoftDotTexture() {
    static TexturePtr texture = [] {
        constexpr int kSize = 64;
        PixelImage image(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
                float k = 1 - Smoothstep(0, 1, std::sqrt(dx * dx + dy * dy));
                image.At(x, y) = {255, 255, 255, Byte(k)};
            }
        return std::make_shared<Texture>(std::move(image), true, "SoftDot");
    }();
    return texture;
}

TexturePtr SoftShadowTexture() {
    static TexturePtr texture = std::make_shared<Texture>(ShadowImage({64, 64}, 1), true, "SoftShadow");
    return texture;
}

TexturePtr SoftShadowTexture(Int2 pixels, float opacity) {
    return ShadowTextureCache::Shared().Get(pixels, opacity);
}

ShadowTextureCache& ShadowTextureCache::Shared() {
    static ShadowTextureCache cache;
    return cache;
}

TexturePtr ShadowTextureCache::Get(Int2 pixels, float opacity) {
    Int2 size{std::clamp(pixels.x, 2, 1024), std::clamp(pixels.y, 2, 1024)};
    // The step, not the opacity asked for, is what gets drawn: 0.51 gives step 16 and draws 0.5,
    // so callers sharing a key get the same picture.
    int step = std::clamp(int(std::lround(opacity * 32)), 0, 32);
    auto key = std::make_tuple(size.x, size.y, step);
    auto it = _entries.find(key);
    if (it != _entries.end()) {
        it->second.lastUse = ++_clock;
        return it->second.texture;
    }
    ++_misses;
    auto texture = std::make_shared<Texture>(ShadowImage(size, float(step) / 32), false, "SoftShadow");
    const size_t bytes = size_t(size.x) * size_t(size.y) * sizeof(Rgba8);
    // Tested before evicting; otherwise an oversized shadow would empty the cache and still not
    // fit.
    if (bytes > _budget) return texture;
    while (!_entries.empty() && _bytes + bytes > _budget) {
        auto oldest = std::min_element(_entries.begin(), _entries.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        _bytes -= oldest->second.bytes;
        _entries.erase(oldest);
    }
    _entries.emplace(key, Entry{texture, bytes, ++_clock});
    _bytes += bytes;
    return texture;
}

PixelImage MakeTileImage(const TileLook& look) {
    int n = std::max(8, look.size);
    PixelImage image(n, n);
    float h = 0.5f - look.inset;
    float r = std::min(look.radius, h);
    float px = 1.0f / float(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float u = (float(x) + 0.5f) * px - 0.5f;
            float v = 0.5f - (float(y) + 0.5f) * px;  // up is positive
            float d = RoundedSquareDistance(u, v, h, r);
            float inside = 1 - Smoothstep(-px, px, d);
            // The rim: shade by which side of the tile the point is near.
            float rimWeight = 1 - Smoothstep(-look.rim, 0.0f, d);
            // With the default look the top left corner gives 0.9 / 0.9 = 1, so a full rim there
            // darkens the face from 0.97 to 0.88.
            float side = std::clamp((v - u) / (2 * h), -1.0f, 1.0f);  // +1 top left, -1 bottom right
            float face = look.face - rimWeight * side * 0.09f;
            float value = look.gap + (face - look.gap) * inside;
            uint8_t b = Byte(value);
            image.At(x, y) = {b, b, b, 255};
        }
    return image;
}

TexturePtr FloorTileTexture() {
    static TexturePtr texture = std::make_shared<Texture>(MakeTileImage(), true, "FloorTile");
    return texture;
}

}  // namespace cascade
