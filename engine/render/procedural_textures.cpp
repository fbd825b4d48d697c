#include "engine/render/procedural_textures.h"

#include <algorithm>
#include <cmath>

namespace cascade {
namespace {
float Smoothstep(float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance from a point to a rounded square centred at 0 with half size h and radius r.
float RoundedSquareDistance(float x, float y, float h, float r) {
    float qx = std::abs(x) - (h - r), qy = std::abs(y) - (h - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

TexturePtr SoftShadowTexture() {
    static TexturePtr texture = [] {
        constexpr int kSize = 64;
        Image image(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                // A dense core and a long soft tail, like a blurred contact shadow.
                float a = std::pow(std::max(0.0f, 1 - r * r), 1.6f);
                image.At(x, y) = {255, 255, 255, Byte(a)};
            }
        return std::make_shared<Texture>(std::move(image), true, "SoftShadow");
    }();
    return texture;
}

Image MakeTileImage(const TileLook& look) {
    int n = std::max(8, look.size);
    Image image(n, n);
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
