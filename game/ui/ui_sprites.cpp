/*
 * Draws white interface pictures from signed distances, negative inside a shape and positive
 * outside. Each picture's function hands Unit a name and a shape in unit space; Unit paints it on
 * the first call and returns the cached sprite afterwards. Union joins shapes, Subtract cuts one
 * out of another, and taking a constant off a distance swells the shape and rounds its corners.
 */
#include "game/ui/ui_sprites.h"

#include <cmath>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/ui/sprite.h"
#include "engine/ui/sprites.h"

namespace cascade::ui_sprites {
namespace {

constexpr int kSize = 128;
constexpr float kPi = 3.14159265f;

/// A square picture of a shape given in unit space (0..1, y up), cached under its name.
std::shared_ptr<const Sprite> Unit(const char* name, const std::function<float(Vec2)>& shape) {
    // The name alone is the key: another shape under a used name would get the first one's
    // picture. Entries are never removed.
    static std::unordered_map<std::string, std::shared_ptr<const Sprite>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    ShapePainter painter(kSize, kSize);
    float n = float(kSize);
    // Points are scaled down to unit space and distances back up to pixels: 64 becomes 0.5, and a
    // distance of 0.01 becomes 1.28.
    painter.Fill([&](Vec2 p) { return shape(p / n) * n; }, Color::White());
    std::shared_ptr<const Sprite> sprite = Sprite::FromTexture(painter.Finish(name), name, 1.0f);
    cache[name] = sprite;
    return sprite;
}

}  // namespace

std::shared_ptr<const Sprite> Magnet() {
    return Unit("ui:magnet", [](Vec2 q) {
        // A horseshoe standing on its bend, with the poles cut off by a narrow gap.
        float bend = sdf::Arc(q, {0.5f, 0.46f}, 0.2f, 0.16f, 180.0f, 180.0f);
        // The legs continue the bend: its centre 0.5 and radius 0.2 put them at x 0.3 and 0.7, and
        // they start at its centre height, 0.6 - 0.14 = 0.46.
        float legs =
            sdf::Union(sdf::Box(q, {0.3f, 0.6f}, {0.08f, 0.14f}), sdf::Box(q, {0.7f, 0.6f}, {0.08f, 0.14f}));
        float body = sdf::Union(bend, legs);
        float gap = sdf::Box(q, {0.5f, 0.66f}, {0.3f, 0.025f});
        float poles = sdf::Union(sdf::Box(q, {0.3f, 0.76f}, {0.08f, 0.07f}, 0.02f),
                                 sdf::Box(q, {0.7f, 0.76f}, {0.08f, 0.07f}, 0.02f));
        // The gap is cut before the poles are joined, so it cannot bite into them.
        return sdf::Union(sdf::Subtract(body, gap), poles);
    });
}

std::shared_ptr<const Sprite> MovingWall() {
    return Unit("ui:movingWall", [](Vec2 q) {
        // A stone block with grooves, and arrows either side saying it slides.
        float block = sdf::Box(q, {0.5f, 0.5f}, {0.2f, 0.2f}, 0.05f);
        float grooves =
            sdf::Union(sdf::Box(q, {0.5f, 0.5f}, {0.2f, 0.018f}), sdf::Box(q, {0.5f, 0.6f}, {0.018f, 0.1f}));
        // The lower joint is at x 0.42 and the upper one at 0.5, staggered as in brickwork.
        grooves = sdf::Union(grooves, sdf::Box(q, {0.42f, 0.4f}, {0.018f, 0.1f}));
        float arrows = sdf::Union(sdf::Polygon(q, {{0.06f, 0.5f}, {0.22f, 0.36f}, {0.22f, 0.64f}}),
                                  sdf::Polygon(q, {{0.94f, 0.5f}, {0.78f, 0.64f}, {0.78f, 0.36f}}));
        return sdf::Union(sdf::Subtract(block, grooves), arrows - 0.01f);
    });
}

std::shared_ptr<const Sprite> MathGate() {
    return Unit("ui:mathGate", [](Vec2 q) {
        float ring = sdf::Arc(q, {0.5f, 0.5f}, 0.34f, 0.08f);
        float plus = sdf::Union(sdf::Capsule(q, {0.36f, 0.5f}, {0.64f, 0.5f}, 0.055f),
                                sdf::Capsule(q, {0.5f, 0.36f}, {0.5f, 0.64f}, 0.055f));
        return sdf::Union(ring, plus);
    });
}

std::shared_ptr<const Sprite> Crown() {
    return Unit("ui:crown", [](Vec2 q) {
        float band = sdf::Box(q, {0.5f, 0.3f}, {0.3f, 0.08f}, 0.03f);
        // The base of the spikes, at 0.34, lies inside the band, so no seam shows between them.
        float spikes = sdf::Polygon(q, {{0.2f, 0.34f},
                                        {0.16f, 0.74f},
                                        {0.36f, 0.52f},
                                        {0.5f, 0.82f},
                                        {0.64f, 0.52f},
                                        {0.84f, 0.74f},
                                        {0.8f, 0.34f}}) -
                       0.015f;
        float jewels =
            sdf::Union(sdf::Circle(q, {0.16f, 0.76f}, 0.05f), sdf::Circle(q, {0.84f, 0.76f}, 0.05f));
        jewels = sdf::Union(jewels, sdf::Circle(q, {0.5f, 0.84f}, 0.055f));
        return sdf::Union(sdf::Union(band, spikes), jewels);
    });
}

std::shared_ptr<const Sprite> Rosette() {
    return Unit("ui:rosette", [](Vec2 q) {
        float d = sdf::Circle(q, {0.5f, 0.5f}, 0.4f);
        // Twelve bumps sit on the rim, 30 degrees apart. Neighbouring centres are about 0.207
        // apart and two radii make 0.17, so notches remain between them. The outer edge, 0.4 +
        // 0.085 = 0.485 from the centre, stays inside the picture.
        for (int i = 0; i < 12; ++i) {
            float a = float(i) * 2 * kPi / 12;
            d = sdf::Union(d, sdf::Circle(q, {0.5f + std::cos(a) * 0.4f, 0.5f + std::sin(a) * 0.4f}, 0.085f));
        }
        return d;
    });
}

}  // namespace cascade::ui_sprites
