// What the interface and the effects cost a frame on SDL's software renderer offscreen, the
// slowest place the game draws: building a settings panel's draw list, drawing it, and a merge
// burst with a trail drawn into the world.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/random.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/widgets.h"

namespace cascade {
namespace {

// Measures three parts of a frame separately: making a panel's draw list, drawing that panel, and
// rendering particles with a trail. PanelScene lays out the interface once; the list benchmark
// needs no device, and the two drawing ones get theirs from Device. Scenes are set up before the
// timed loops and no frame loop runs inside them, so the iterations repeat the same work on the
// same content.
constexpr Int2 kScreen{540, 1170};

// The component's object must have a RectTransform, as the result is dereferenced unchecked.
RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

/// A HUD and a settings panel: icon buttons, a caption, a progress bar, three rows with
/// switches and a slider, a radial fill with its label, and a big button.
struct PanelScene {
    // Declared before the scene, so it is constructed first and destroyed last and exists for the
    // scene's whole life.
    HeadlessBackend backend{kScreen.x, kScreen.y};
    Scene scene;

    PanelScene() {
        const UiStyle& style = UiStyle::Default();
        Canvas& canvas = Widgets::CreateCanvas(scene);
        Transform& root = canvas.GetTransform();
        Widgets::Place(RectOf(Widgets::CreateIconButton(root, Sprites::Icon::Gear, 190, style.panelLight)),
                       {0, 1}, {150, -170}, {190, 190});
        Widgets::Place(RectOf(Widgets::CreateIconButton(root, Sprites::Icon::Restart, 190, style.panelLight)),
                       {1, 1}, {-150, -170}, {190, 190});
        Widgets::Place(RectOf(Widgets::CreateLabel(root, "Level 12", 120)), {0.5f, 1}, {0, -170}, {700, 200});
        Image& track = Widgets::CreatePanel(root, {980, 70}, style.track, 35, false);
        Widgets::Place(track.GetRectTransform(), {0.5f, 1}, {0, -350}, {980, 70});
        Image& panel = Widgets::CreatePanel(root, {1120, 1640}, style.panel, 72);
        Transform& pt = panel.GetTransform();
        const char* rows[] = {"Vibration", "Sound", "Volume"};
        for (int i = 0; i < 3; ++i) {
            // The rows sit 200 apart, at -270, -470 and -670.
            float y = -270.0f - 200.0f * float(i);
            Widgets::Place(
                RectOf(Widgets::CreateLabel(pt, rows[i], 76, Color::White(), TextAnchor::MiddleLeft)), {0, 1},
                {100, y}, {520, 120}, {0, 0.5f});
            // The first two rows are on/off settings and get a switch; the last, Volume, gets the
            // slider.
            if (i < 2)
                Widgets::Place(RectOf(Widgets::CreateSwitch(pt, {230, 120}, style.accent)), {1, 1}, {-100, y},
                               {230, 120}, {1, 0.5f});
            else
                Widgets::Place(RectOf(Widgets::CreateSlider(pt, {440, 100}, style.accent)), {1, 1}, {-100, y},
                               {440, 100}, {1, 0.5f});
        }
        RectTransform& ring = Widgets::CreateObject("Ring", pt);
        Widgets::Place(ring, {0.5f, 0}, {0, 640}, {300, 300});
        Image& fill = ring.GetGameObject().AddComponent<Image>();
        fill.SetSprite(Sprites::Ring(0.24f));
        // Drawn as a partial ring, not a whole image; the 0.65 set below agrees with the "65%"
        // label.
        fill.SetType(Image::Type::Filled);
        fill.SetFillMethod(Image::FillMethod::Radial360);
        fill.SetFillAmount(0.65f);
        Widgets::CreateLabel(ring.GetTransform(), "65%", 80);
        Widgets::Place(RectOf(Widgets::CreateButton(pt, "Play", {720, 220}, Color::FromRgb(0x5CC9A7))),
                       {0.5f, 0}, {0, 200}, {720, 220});
    }
};

// On failure it marks the benchmark as skipped and returns null, and the caller must then return
// without entering its timing loop.
std::unique_ptr<SdlRenderDevice> Device(benchmark::State& state) {
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(kScreen.x, kScreen.y, &error);
    if (!device) state.SkipWithError(("no offscreen renderer: " + error).c_str());
    return device;
}

void BuildPanelDrawList(benchmark::State& state) {
    PanelScene panel;
    BuildUIDrawList(panel.scene);  // texts rasterised once, as on every frame after the first
    // DoNotOptimize keeps the compiler from dropping a list that nothing reads.
    for (auto _ : state) benchmark::DoNotOptimize(BuildUIDrawList(panel.scene));
}
BENCHMARK(BuildPanelDrawList)->Unit(benchmark::kMicrosecond);

void DrawPanel(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    PanelScene panel;
    UIRenderer renderer;
    for (auto _ : state) {
        device->Clear(Color(0.1f, 0.1f, 0.2f, 1));
        renderer.Draw(panel.scene, *device);
        // Present belongs in the timed part because SDL may queue draw commands until then;
        // without it, some of the drawing could go unmeasured.
        device->Present();
    }
    // These describe the last frame only, which stands for the rest because the panel doesn't
    // change.
    state.counters["draw calls"] = renderer.LastStats().drawCalls;
    state.counters["triangles"] = renderer.LastStats().triangles;
}
BENCHMARK(DrawPanel)->Unit(benchmark::kMillisecond);

/// A burst of particles and a trail seen by the game's camera, drawn with the world.
void DrawBurstAndTrail(benchmark::State& state) {
    auto device = Device(state);
    if (!device) return;
    HeadlessBackend backend(kScreen.x, kScreen.y);
    Scene scene;
    // A fixed seed gives the burst the same random positions and sizes in each run, so timings can
    // be compared.
    Random::SetState(Random::StateFromSeed(5));
    GameObject& cameraObject = GameObject::Create("Camera");
    // Tilted 80 degrees down from a height of 9, the view reaches the ground 9 / tan 80, about
    // 1.6, further on. Starting from z = -1.6, it is centred on the origin, where the burst is.
    cameraObject.GetTransform().SetPosition({0, 9, -1.6f});
    cameraObject.GetTransform().SetRotation(Quat::Euler(80, 0, 0));
    cameraObject.AddComponent<Camera>();
    GameObject& fx = GameObject::Create("Burst");
    // Kept inactive during setup, so the system can't wake before playOnAwake is off and its
    // settings are in place.
    fx.SetActive(false);
    auto& burst = fx.AddComponent<ParticleSystem>();
    burst.Main().playOnAwake = false;
    // A long life and no speed hold the particles in place, so the number drawn doesn't fall while
    // the benchmark runs.
    burst.Main().startLifetime = 100;
    burst.Main().startSpeed = 0;
    burst.Main().startSize = MinMaxCurve::TwoConstants(0.2f, 0.5f);
    burst.Shape().shapeType = ParticleSystem::ShapeType::Sphere;
    burst.Shape().radius = 1.2f;
    fx.SetActive(true);
    burst.Emit(int(state.range(0)));
    GameObject& mover = GameObject::Create("Mover");
    auto& trail = mover.AddComponent<TrailRenderer>();
    trail.SetTime(100);
    trail.SetWidth(0.8f, 0.1f);
    // No frame loop moves the trail here, so it is stepped by hand. The mover goes from x = -2 to
    // 1 in 31 steps of 1/60 s, about half a second in all, far below the trail time of 100, so no
    // part of it expires.
    for (int i = 0; i <= 30; ++i) {
        mover.GetTransform().SetPosition({-2.0f + 0.1f * float(i), 0.4f, 0});
        trail.Step(1.0f / 60);
    }
    RenderPipeline pipeline(*device);
    for (auto _ : state) {
        pipeline.Render(scene);
        device->Present();
    }
    state.counters["pieces"] = pipeline.Stats().items;
}
BENCHMARK(DrawBurstAndTrail)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cascade

BENCHMARK_MAIN();
