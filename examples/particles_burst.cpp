// A merge on the board: a block slides across with a trail in its colour, absorbs its equal and
// pops in a burst of puffs with sparkles as a child system. Run with --headless: the effect plays
// until it is over and the program checks that the burst ended and switched itself off and that
// the trail shrank back into the block; with --screenshot FILE.png it writes the frame where the
// burst is at its fullest.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/sprites.h"
#include "examples/example_support.h"

using namespace cascade;

namespace {

constexpr Int2 kBoard{4, 5};

/// Puffs thrown out in the floor plane, slowing and shrinking; sparkles rising above them.
ParticleSystem& CreateBurst(Color color, Vec3 at) {
    GameObject& root = GameObject::Create("Burst");
    root.SetActive(false);
    root.GetTransform().SetPosition(at);
    // The effect's plane is the floor: its local z (the shapes' forward) points up.
    root.GetTransform().SetLocalEulerAngles({-90, 0, 0});
    auto& puffs = root.AddComponent<ParticleSystem>();
    auto& main = puffs.Main();
    main.duration = 0.4f;
    main.startLifetime = MinMaxCurve::TwoConstants(0.45f, 0.7f);
    main.startSpeed = MinMaxCurve::TwoConstants(6.0f, 9.5f);
    main.startSize = MinMaxCurve::TwoConstants(0.22f, 0.4f);
    main.startColor = MinMaxGradient::TwoColors(color, Color::Lerp(color, Color::White(), 0.55f));
    main.stopAction = ParticleSystem::StopAction::Disable;
    puffs.Emission().rateOverTime = 0;
    puffs.Emission().bursts = {{0, MinMaxCurve::TwoConstants(22, 26)}};
    puffs.Shape().shapeType = ParticleSystem::ShapeType::Circle;
    puffs.Shape().radius = 0.3f;
    puffs.LimitVelocityOverLifetime() = {true, 8.0f};
    puffs.Renderer().texture = Sprites::Circle()->texture;  // crisp discs read as confetti
    puffs.SizeOverLifetime().enabled = true;
    puffs.SizeOverLifetime().size = MinMaxCurve::FromCurve(LinearCurve({{0, 0.6f}, {0.25f, 1}, {1, 0}}));
    puffs.ColorOverLifetime().enabled = true;
    puffs.ColorOverLifetime().color =
        Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {1, 0.6f}, {0, 1}});

    GameObject& sparkleObject = GameObject::Create("Sparkles", &root.GetTransform());
    auto& sparkles = sparkleObject.AddComponent<ParticleSystem>();
    auto& sm = sparkles.Main();
    sm.duration = 0.4f;
    sm.startLifetime = MinMaxCurve::TwoConstants(0.5f, 0.9f);
    sm.startSpeed = MinMaxCurve::TwoConstants(1.5f, 3.5f);
    sm.startSize = MinMaxCurve::TwoConstants(0.25f, 0.42f);
    sm.startRotation = MinMaxCurve::TwoConstants(0, 90);
    sm.startColor = Color(1, 0.97f, 0.85f, 1);
    sm.gravityModifier = 0.35f;
    sparkles.Emission().rateOverTime = 0;
    sparkles.Emission().bursts = {{0.02f, 14}};
    sparkles.Shape().shapeType = ParticleSystem::ShapeType::Hemisphere;
    sparkles.Shape().radius = 0.3f;
    sparkles.RotationOverLifetime() = {true, MinMaxCurve::TwoConstants(-180, 180)};
    sparkles.ColorOverLifetime().enabled = true;
    sparkles.ColorOverLifetime().color =
        Gradient({{Color::White(), 0}, {Color::White(), 1}}, {{1, 0}, {0, 1}});
    sparkles.Renderer().texture = Sprites::Sparkle()->texture;
    sparkles.Renderer().blend = BlendMode::Additive;
    return puffs;
}

/// The trail's colour for a block: light at the block, the block's own colour towards the tail.
void ColorTrail(TrailRenderer& trail, int value) {
    Color c = showcase::BlockColor(value);
    trail.SetColorGradient(
        Gradient({{Color::Lerp(c, Color::White(), 0.35f), 0}, {c, 1}}, {{1, 0}, {0.8f, 0.5f}, {0, 1}}));
}

/// A ribbon at half the block's height, wide at the block and thin at its tail.
TrailRenderer& AddTrail(showcase::Block& block) {
    GameObject& holder = GameObject::Create("Trail", &block.GetTransform());
    holder.GetTransform().SetLocalPosition({0, 0.42f, 0});
    auto& trail = holder.AddComponent<TrailRenderer>();
    trail.SetTime(0.4f);
    trail.SetMinVertexDistance(0.04f);
    trail.SetWidth(0.8f, 0.15f);
    ColorTrail(trail, block.Value());
    return trail;
}

float OutQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> flag =
        example::ScreenshotFlag(argc, argv, "particles_burst [--headless] [--screenshot FILE.png]");
    if (!flag) return 0;
    const std::string screenshot = *flag;
    Random::SetState(Random::StateFromSeed(2024));  // the same burst every run
    HeadlessBackend backend(example::kWidth, example::kHeight);
    auto device = example::CreateDevice("particles_burst");
    if (!device) return 2;
    Scene scene;
    FrameLoop loop(backend, scene);
    RenderPipeline pipeline(*device);
    loop.SetRenderer([&] { pipeline.Render(scene); });

    showcase::CreateCamera(kBoard);
    Transform& platform = showcase::CreatePlatform(kBoard).GetTransform();
    auto place = [&](int value, Int2 cell) -> showcase::Block& {
        showcase::Block& b = showcase::CreateBlock(value, &platform);
        b.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, cell));
        return b;
    };
    place(1, {0, 0});
    place(2, {3, 0});
    place(5, {1, 1});
    place(2, {0, 4});
    place(1, {3, 4});
    showcase::Block& target = place(4, {2, 2});
    showcase::Block& mover = place(4, {0, 2});
    TrailRenderer& trail = AddTrail(mover);
    Vec3 from = mover.GetTransform().Position(), to = target.GetTransform().Position();
    ParticleSystem& burst = CreateBurst(showcase::BlockColor(5), to + Vec3{0, 0.5f, 0});

    // The block slides two cells in a fifth of a second and merges into its equal.
    loop.RunFrames(2);
    constexpr int kSlideFrames = 12;
    for (int frame = 1; frame <= kSlideFrames; ++frame) {
        float t = OutQuad(float(frame) / kSlideFrames);
        mover.GetTransform().SetPosition(Vec3::Lerp(from, to, t));
        mover.SetBend(0, -14 * (1 - t));  // leans into the motion
        loop.RunFrames(1);
    }
    float trailLength = trail.Length();
    Destroy(&target.GetGameObject());
    mover.SetValue(5);
    ColorTrail(trail, 5);  // recolouring keeps the fade
    burst.GetGameObject().SetActive(true);
    burst.Play();
    int peak = 0;
    constexpr int kPopFrames = 6;
    for (int frame = 1; frame <= kPopFrames; ++frame) {
        // A squash-and-pop of the merged block.
        float t = float(frame) / kPopFrames, pop = 1 + 0.22f * std::sin(t * 3.14159f) * (1 - 0.5f * t);
        mover.GetTransform().SetLocalScale({pop, 2 - pop, pop});
        loop.RunFrames(1);
        int count = 0;
        for (ParticleSystem* s : burst.SelfAndChildren()) count += s->ParticleCount();
        peak = std::max(peak, count);
    }
    mover.GetTransform().SetLocalScale(Vec3::One());
    std::printf("trail %.2f units long as the block arrives; burst of %d particles; %d pieces drawn\n",
                trailLength, peak, pipeline.Stats().items);
    if (!screenshot.empty()) {
        if (!example::SaveScreenshot(*device, screenshot, "particles_burst")) return 1;
    }

    int frames = 0;
    while (burst.IsAlive() && frames < 300) {
        loop.RunFrames(1);
        ++frames;
    }
    std::printf("burst over after %d more frames; object %s; trail %.2f units long\n", frames,
                burst.GetGameObject().ActiveSelf() ? "still active" : "switched off by its stop action",
                trail.Length());
    bool ok = !burst.IsAlive() && !burst.GetGameObject().ActiveSelf() && trailLength > 1.5f && peak > 20 &&
              trail.Length() == 0;
    return ok ? 0 : 1;
}
