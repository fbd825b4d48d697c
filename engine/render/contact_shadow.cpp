/*
 * Draws a soft dark quad flat on the floor, once per frame, through the render context. The quad
 * is built in world space from the object's position and scale, then faded and widened with height
 * when a ground plane is set. When flat shapes are enabled, its size on screen picks a texture
 * made to measure instead.
 */
#include "engine/render/contact_shadow.h"

#include <array>
#include <algorithm>
#include <cmath>

#include "engine/render/procedural_textures.h"
#include "engine/render/render_context.h"
#include "engine/scene/transform.h"

namespace cascade {

ContactShadow::ContactShadow() { SetSortingOrder(kShadowOrder); }

void ContactShadow::Render(RenderContext& context) {
    if (_opacity <= 0) return;
    const Transform& t = GetTransform();
    Vec3 origin = t.Position();
    Vec3 scale = t.LossyScale();
    float opacity = _opacity;
    float spread = 1;
    // At 2 units above the ground, spread is 1.7 and the opacity is divided by 4. An object below
    // the plane counts as height 0.
    if (_hasGround) {
        float height = std::max(0.0f, origin.y - _ground);
        spread = 1 + height * 0.35f;
        opacity /= 1 + height * 1.5f;
        origin.y = _ground;
    }
    origin.y += 0.004f;  // just above the floor it lies on
    origin.x += _offset.x * std::abs(scale.x);
    origin.z += _offset.y * std::abs(scale.z);
    // World axes are used, so turning the object does not turn its shadow.
    Vec3 right = Vec3::Right() * (_size.x * 0.5f * std::abs(scale.x) * spread);
    Vec3 forward = Vec3::Forward() * (_size.y * 0.5f * std::abs(scale.z) * spread);
    if (right.SqrLength() < 1e-10f || forward.SqrLength() < 1e-10f) return;
    Color tint(1, 1, 1, opacity);
    std::array<WorldVertex, 4> quad{{
        {origin - right - forward, tint, {0, 1}},
        {origin + right - forward, tint, {1, 1}},
        {origin + right + forward, tint, {1, 0}},
        {origin - right + forward, tint, {0, 0}},
    }};
    static constexpr uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    TexturePtr texture = SoftShadowTexture();
    if (context.FlatShapes().enabled) {
        // A soft blob loses nothing when copied as the rectangle around it; at its size on screen
        // and with its opacity baked in, the copy needs no scaling and no tint.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const WorldVertex& v : quad) {
            Vec2 p;
            if (!context.ProjectToScreen(v.position, p)) return;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        // Each edge is rounded before subtracting: 10.4 to 20.6 gives 21 - 10 = 11 pixels, where
        // rounding the width would give 10.
        Int2 pixels{int(std::lround(hi.x)) - int(std::lround(lo.x)), int(std::lround(hi.y)) - int(std::lround(lo.y))};
        if (pixels.x < 2 || pixels.y < 2) return;
        texture = SoftShadowTexture(pixels, opacity);
        _drawn = texture;
        for (WorldVertex& v : quad) v.color = Color::White();
    }
    context.DrawTriangles(quad, kIndices, texture.get(), BlendMode::Alpha, SortingOrder(), DepthBias(), false, 8.0f);
}

}  // namespace cascade
