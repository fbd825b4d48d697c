#include "engine/render/contact_shadow.h"

#include <array>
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
    if (_hasGround) {
        float height = std::max(0.0f, origin.y - _ground);
        spread = 1 + height * 0.35f;
        opacity /= 1 + height * 1.5f;
        origin.y = _ground;
    }
    origin.y += 0.004f;  // just above the floor it lies on
    Vec3 right = Vec3::Right() * (_size.x * 0.5f * std::abs(scale.x) * spread);
    Vec3 forward = Vec3::Forward() * (_size.y * 0.5f * std::abs(scale.z) * spread);
    if (right.SqrLength() < 1e-10f || forward.SqrLength() < 1e-10f) return;
    Color tint(0, 0, 0, opacity);
    std::array<WorldVertex, 4> quad{{
        {origin - right - forward, tint, {0, 1}},
        {origin + right - forward, tint, {1, 1}},
        {origin + right + forward, tint, {1, 0}},
        {origin - right + forward, tint, {0, 0}},
    }};
    static constexpr uint32_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    context.DrawTriangles(quad, kIndices, SoftShadowTexture().get(), BlendMode::Alpha, SortingOrder(), DepthBias(), false);
}

}  // namespace cascade
