/*
 * Turns the live particles of the ParticleSystem on the same object into textured quads in the
 * interface's mesh. The system is looked up afresh on each call, so every method copes with it
 * being absent. Enabling and each Update mark it as drawn elsewhere, and disabling takes the mark
 * back.
 */
#include "engine/ui/ui_particle_renderer.h"

#include <cmath>
#include <numbers>

#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/ui/sprites.h"

namespace cascade {

ParticleSystem* UIParticleRenderer::System() const {
    return GetGameObject().GetComponent<ParticleSystem>();
}

TexturePtr UIParticleRenderer::MainTexture() const {
    ParticleSystem* ps = System();
    if (ps && ps->Renderer().texture) return ps->Renderer().texture;
    return Sprites::SoftDot()->texture;
}

void UIParticleRenderer::OnEnable() {
    if (ParticleSystem* ps = System()) ps->SetDrawnElsewhere(true);
}

void UIParticleRenderer::OnDisable() {
    if (ParticleSystem* ps = System()) ps->SetDrawnElsewhere(false);
}

void UIParticleRenderer::Update() {
    Graphic::Update();
    // The system may have been added after this renderer.
    if (ParticleSystem* ps = System()) ps->SetDrawnElsewhere(true);
}

BlendMode UIParticleRenderer::Blend() const {
    ParticleSystem* ps = System();
    return ps ? ps->Renderer().blend : Graphic::Blend();
}

void UIParticleRenderer::PopulateMesh(UIMesh& mesh) const {
    ParticleSystem* ps = System();
    if (!ps || !ps->Renderer().enabled) return;
    const Transform& t = GetTransform();
    Vec3 origin = t.Position();
    // The object's turn on screen (about the view axis) turns the whole effect.
    Vec3 right = t.Rotation() * Vec3::Right();
    // Only the x and y of the turned right axis count. With an axis of (0, 1) the turn is 90
    // degrees, and a particle at (1, 0) with scale 100 lands 100 above the origin.
    float turn = std::atan2(right.y, right.x);
    float cs = std::cos(turn), sn = std::sin(turn);
    Color tint = DrawColor();
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    for (const ParticleSystem::Particle& p : ps->Particles()) {
        Vec2 local{p.position.x * _scale, p.position.y * _scale};
        Vec2 centre{origin.x + local.x * cs - local.y * sn, origin.y + local.x * sn + local.y * cs};
        float half = ps->CurrentSize(p) * _scale * 0.5f;
        if (half <= 0) continue;
        Color c = ps->CurrentColor(p) * tint;
        // The half size is already multiplied in, so ax and ay reach from the centre to the middle
        // of two sides.
        float a = p.rotation * kDegToRad + turn, ca = std::cos(a) * half, sa = std::sin(a) * half;
        Vec2 ax{ca, sa}, ay{-sa, ca};
        // v is 1 at the bottom. This corner order is also the one FindUprightQuad in the UI
        // renderer recognises, so unturned particles can become rectangle copies.
        uint32_t base = mesh.AddVertex(centre - ax - ay, c, {0, 1});
        mesh.AddVertex(centre - ax + ay, c, {0, 0});
        mesh.AddVertex(centre + ax + ay, c, {1, 0});
        mesh.AddVertex(centre + ax - ay, c, {1, 1});
        mesh.AddTriangle(base, base + 1, base + 2);
        mesh.AddTriangle(base + 2, base + 3, base);
    }
}

}  // namespace cascade
