// A merge burst: a ring of coloured puffs with sparkles as a child system, and a block sliding
// in with a trail behind it. Run with --headless: the effect plays until it is over; with
// --screenshot FILE.png it also writes a picture of the burst at its fullest.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless_backend.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/sprites.h"

using namespace cascade;

namespace {

const Color kBlockColor = Color::FromRgb(0xFFB07C);

/// The burst: puffs thrown out in the floor plane, slowing and shrinking; sparkles above them.
ParticleSystem& CreateBurst(Scene& scene) {
    GameObject& root = scene.CreateObject("Burst");
    root.SetActive(false);
    // The effect's plane is the floor: its local z (the shapes' forward) points up.
    root.GetTransform().SetLocalEulerAngles({-90, 0, 0});
    auto& puffs = root.AddComponent<ParticleSystem>();
    auto& main = puffs.Main();
    main.duration = 0.4f;
    main.startLifetime = MinMaxCurve::TwoConstants(0.45f, 0.7f);
    main.startSpeed = MinMaxCurve::TwoConstants(2.5f, 4.5f);
    main.startSize = MinMaxCurve::TwoConstants(0.25f, 0.45f);
    main.startColor = MinMaxGradient::TwoColors(kBlockColor, Color::Lerp(kBlockColor, Color::White(), 0.5f));
    main.stopAction = ParticleSystem::StopAction::Disable;
    puffs.Emission().rateOverTime = 0;
    puffs.Emission().bursts = {{0, MinMaxCurve::TwoConstants(22, 26)}};
    puffs.Shape().shapeType = ParticleSystem::ShapeType::Circle;
    puffs.Shape().radius = 0.25f;
    puffs.LimitVelocityOverLifetime() = {true, 4.5f};
    puffs.SizeOverLifetime().enabled = true;
    puffs.SizeOverLifetime().size = MinMaxCurve::FromCurve(LinearCurve({{0, 0.6f}, {0.25f, 1}, {1, 0}}));
    puffs.ColorOverLifetime().enabled = true;
    puffs.ColorOverLifetime().color = Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 0.6f}, {0, 1}});

    GameObject& sparkleObject = scene.CreateObject("Sparkles", &root.GetTransform());
    auto& sparkles = sparkleObject.AddComponent<ParticleSystem>();
    auto& sm = sparkles.Main();
    sm.duration = 0.4f;
    sm.startLifetime = MinMaxCurve::TwoConstants(0.5f, 0.9f);
    sm.startSpeed = MinMaxCurve::TwoConstants(1.5f, 3.5f);
    sm.startSize = MinMaxCurve::TwoConstants(0.12f, 0.22f);
    sm.startRotation = MinMaxCurve::TwoConstants(0, 90);
    sm.startColor = Color(1, 0.97f, 0.85f, 1);
    sm.gravityModifier = 0.35f;
    sparkles.Emission().rateOverTime = 0;
    sparkles.Emission().bursts = {{0.02f, 14}};
    sparkles.Shape().shapeType = ParticleSystem::ShapeType::Hemisphere;
    sparkles.Shape().radius = 0.3f;
    sparkles.RotationOverLifetime() = {true, MinMaxCurve::TwoConstants(-180, 180)};
    sparkles.ColorOverLifetime().enabled = true;
    sparkles.ColorOverLifetime().color = Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {0, 1}});
    sparkles.Renderer().texture = Sprites::Sparkle()->texture;
    sparkles.Renderer().blend = BlendMode::Additive;
    return puffs;
}

TrailRenderer& CreateSlidingBlock(Scene& scene) {
    GameObject& block = scene.CreateObject("Block");
    auto& trail = block.AddComponent<TrailRenderer>();
    trail.SetTime(0.25f);
    trail.SetMinVertexDistance(0.05f);
    trail.SetWidth(0.7f, 0.1f);
    trail.SetColorGradient(Gradient({{kBlockColor, 0}, {kBlockColor, 1}}, {{0.8f, 0}, {0, 1}}));
    block.GetTransform().SetPosition({-2.5f, 0.1f, 0});
    return trail;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("particles_burst [--headless] [--screenshot FILE.png]\n");
            return 0;
        }
    }
    Random::SetState(Random::StateFromSeed(2024));  // the same burst every run
    HeadlessBackend backend(540, 1170);
    Scene scene;
    FrameLoop loop(backend, scene);
    ParticleSystem& burst = CreateBurst(scene);
    TrailRenderer& trail = CreateSlidingBlock(scene);

    // The block slides in from the left over a third of a second and merges at the centre.
    loop.RunFrames(1);
    for (int frame = 1; frame <= 20; ++frame) {
        float t = float(frame) / 20;
        trail.GetTransform().SetPosition({-2.5f + 2.5f * (1 - (1 - t) * (1 - t)), 0.1f, 0});
        loop.RunFrames(1);
    }
    float trailLength = trail.Length();
    burst.GetGameObject().SetActive(true);
    burst.Play();
    loop.RunFor(0.12);
    auto children = burst.SelfAndChildren();
    int peak = 0;
    for (ParticleSystem* s : children) peak += s->ParticleCount();
    std::printf("trail %.2f units long as the block arrives; burst of %d particles\n", trailLength, peak);
    if (!screenshot.empty()) Log::Warning("--screenshot needs the renderer; nothing written");

    int frames = 0;
    while (burst.IsAlive() && frames < 300) {
        loop.RunFrames(1);
        ++frames;
    }
    trail.Clear();
    std::printf("burst over after %d more frames; object %s; trail %s\n", frames,
                burst.GetGameObject().ActiveSelf() ? "still active" : "switched off by its stop action",
                trail.Points().empty() ? "cleared" : "left");
    return !burst.IsAlive() && !burst.GetGameObject().ActiveSelf() && trailLength > 0.5f && peak > 20 ? 0 : 1;
}
