// The interface over the board: round icon buttons, the level caption and a filling progress bar
// across the top, and a settings panel with switches, a slider, a radial fill and a big button.
// Run with --headless: a script taps the controls and checks what they did; with
// --screenshot FILE.png it also writes a picture of the last frame.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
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
#include "examples/example_support.h"

using namespace cascade;

namespace {

constexpr Int2 kBoard{4, 5};

struct Panel {
    Button* play = nullptr;
    Button* close = nullptr;
    Toggle* vibration = nullptr;
    Toggle* sound = nullptr;
    Slider* volume = nullptr;
    Image* ring = nullptr;
    Text* ringLabel = nullptr;
    Image* progress = nullptr;
};

RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

/// The board the panel is opened over.
void BuildBoard() {
    showcase::CreateCamera(kBoard);
    Transform& platform = showcase::CreatePlatform(kBoard).GetTransform();
    const int values[] = {1, 2, 3, 1, 4, 2, 5};
    const Int2 cells[] = {{0, 0}, {2, 0}, {1, 1}, {3, 2}, {0, 3}, {2, 3}, {3, 4}};
    for (size_t i = 0; i < std::size(values); ++i) {
        showcase::Block& b = showcase::CreateBlock(values[i], &platform);
        b.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, cells[i]));
    }
}

/// A darker rounded band holding one setting: its name on the left, its control on the right.
Transform& Row(Transform& panel, const std::string& label, float y) {
    Image& band = Widgets::CreatePanel(panel, {960, 170}, Color(1, 1, 1, 0.07f), 60, false);
    Widgets::Place(band.GetRectTransform(), {0.5f, 1}, {0, y}, {960, 170});
    band.SetRaycastTarget(false);
    Text& text = Widgets::CreateLabel(band.GetTransform(), label, 76, Color::White(), TextAnchor::MiddleLeft);
    Widgets::Place(RectOf(text), {0, 0.5f}, {60, 0}, {520, 120}, {0, 0.5f});
    return band.GetTransform();
}

Panel Build(Canvas& canvas) {
    const UiStyle& style = UiStyle::Default();
    Transform& root = canvas.GetTransform();
    Panel p;

    // The HUD across the top: settings and restart in the corners, the caption between them.
    Button& settings = Widgets::CreateIconButton(root, Sprites::Icon::Gear, 190, style.panelLight);
    Widgets::Place(RectOf(settings), {0, 1}, {150, -170}, {190, 190});
    Button& restart = Widgets::CreateIconButton(root, Sprites::Icon::Restart, 190, style.panelLight);
    Widgets::Place(RectOf(restart), {1, 1}, {-150, -170}, {190, 190});
    Text& caption = Widgets::CreateLabel(root, "Level 12", 120);
    Widgets::Place(RectOf(caption), {0.5f, 1}, {0, -170}, {700, 200});
    caption.SetOutline(Color(0.05f, 0.07f, 0.16f, 0.6f), 0.05f);

    // A rounded progress bar that fills from the left.
    Image& track = Widgets::CreatePanel(root, {980, 70}, style.track, 35, false);
    Widgets::Place(track.GetRectTransform(), {0.5f, 1}, {0, -350}, {980, 70});
    RectTransform& fillRect = Widgets::CreateObject("Fill", track.GetTransform());
    Widgets::Stretch(fillRect, 10);
    p.progress = &fillRect.GetGameObject().AddComponent<Image>();
    p.progress->SetSprite(Sprites::RoundedRect(25));
    p.progress->SetType(Image::Type::Filled);
    p.progress->SetFillMethod(Image::FillMethod::Horizontal);
    p.progress->SetColor(style.accent);
    p.progress->SetFillAmount(0);

    // A dim veil over the game: the panel is modal, so the veil also takes the touches.
    RectTransform& veilRect = Widgets::CreateObject("Veil", root);
    Widgets::Stretch(veilRect);
    veilRect.GetGameObject().AddComponent<Image>().SetColor(Color(0.03f, 0.04f, 0.10f, 0.45f));

    // The panel, with a ribbon carrying its title over the top edge and a close button.
    Image& panel = Widgets::CreatePanel(root, {1120, 1640}, style.panel, 72);
    Widgets::Place(panel.GetRectTransform(), {0.5f, 0.5f}, {0, -90}, {1120, 1640});
    Transform& pt = panel.GetTransform();
    Image& ribbon = Widgets::CreatePanel(pt, {720, 190}, style.accent, 95);
    Widgets::Place(ribbon.GetRectTransform(), {0.5f, 1}, {0, 0}, {720, 190});
    Text& title = Widgets::CreateLabel(ribbon.GetTransform(), "Settings", 104);
    title.SetOutline(Color(0.16f, 0.27f, 0.55f, 0.9f), 0.06f);
    p.close = &Widgets::CreateIconButton(pt, Sprites::Icon::Close, 150, Color::FromRgb(0xFF8A8A));
    Widgets::Place(RectOf(*p.close), {1, 1}, {-30, -30}, {150, 150});

    Transform& vibrationRow = Row(pt, "Vibration", -270);
    p.vibration = &Widgets::CreateSwitch(vibrationRow, {230, 120}, style.accent);
    Widgets::Place(RectOf(*p.vibration), {1, 0.5f}, {-50, 0}, {230, 120}, {1, 0.5f});
    p.vibration->SetIsOnWithoutNotify(false);
    Transform& soundRow = Row(pt, "Sound", -470);
    p.sound = &Widgets::CreateSwitch(soundRow, {230, 120}, style.accent);
    Widgets::Place(RectOf(*p.sound), {1, 0.5f}, {-50, 0}, {230, 120}, {1, 0.5f});
    p.sound->SetIsOnWithoutNotify(false);
    Transform& volumeRow = Row(pt, "Volume", -670);
    p.volume = &Widgets::CreateSlider(volumeRow, {440, 100}, style.accent);
    Widgets::Place(RectOf(*p.volume), {1, 0.5f}, {-50, 0}, {440, 100}, {1, 0.5f});
    p.volume->SetValueWithoutNotify(0.7f);

    // A radial fill: the share of the level's swipes used.
    RectTransform& ringHolder = Widgets::CreateObject("Ring", pt);
    Widgets::Place(ringHolder, {0.5f, 0}, {0, 640}, {300, 300});
    Image& ringBack = ringHolder.GetGameObject().AddComponent<Image>();
    ringBack.SetSprite(Sprites::Ring(0.24f));
    ringBack.SetColor(style.track);
    RectTransform& ringFill = Widgets::CreateObject("Fill", ringHolder.GetTransform());
    Widgets::Stretch(ringFill);
    p.ring = &ringFill.GetGameObject().AddComponent<Image>();
    p.ring->SetSprite(Sprites::Ring(0.24f));
    p.ring->SetType(Image::Type::Filled);
    p.ring->SetFillMethod(Image::FillMethod::Radial360);
    p.ring->SetFillOrigin(Image::Origin360::Top);
    p.ring->SetColor(Color::FromRgb(0xFFB07C));
    p.ring->SetRaycastTarget(false);
    p.ringLabel = &Widgets::CreateLabel(ringHolder.GetTransform(), "0%", 80);
    Text& ringCaption =
        Widgets::CreateLabel(ringHolder.GetTransform(), "Swipes used", 60, Color(0.80f, 0.85f, 1.0f, 0.85f));
    Widgets::Place(RectOf(ringCaption), {0.5f, 0}, {0, -60}, {600, 90});

    p.play = &Widgets::CreateButton(pt, "Play", {720, 220}, Color::FromRgb(0x5CC9A7));
    Widgets::Place(RectOf(*p.play), {0.5f, 0}, {0, 200}, {720, 220});
    return p;
}

Vec2 CentreOf(Component& c) {
    return RectOf(c).WorldRect().Center();
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> flag =
        example::ScreenshotFlag(argc, argv, "ui_panel [--headless] [--screenshot FILE.png]");
    if (!flag) return 0;
    const std::string screenshot = *flag;
    HeadlessBackend backend(example::kWidth, example::kHeight);
    auto device = example::CreateDevice("ui_panel");
    if (!device) return 2;
    Scene scene;
    FrameLoop loop(backend, scene);
    RenderPipeline pipeline(*device);
    UIRenderer::Attach(pipeline, scene);
    loop.SetRenderer([&] { pipeline.Render(scene); });

    BuildBoard();
    Canvas& canvas = Widgets::CreateCanvas(scene);
    Panel panel = Build(canvas);

    int plays = 0, closes = 0;
    std::vector<bool> vibration;
    Connection played = panel.play->Clicked.Subscribe([&] { ++plays; });
    Connection closed = panel.close->Clicked.Subscribe([&] { ++closes; });
    Connection vibrationSet =
        panel.vibration->ValueChanged.Subscribe([&](bool on) { vibration.push_back(on); });

    // The fills run up over half a second, as the game would tween them.
    for (int frame = 1; frame <= 30; ++frame) {
        float t = float(frame) / 30;
        panel.progress->SetFillAmount(0.62f * t);
        panel.ring->SetFillAmount(0.65f * t);
        panel.ringLabel->SetText(std::to_string(int(65 * t + 0.5f)) + "%");
        loop.RunFrames(1);
    }
    auto tap = [&](Vec2 at) {
        backend.TouchDown(at);
        loop.RunFrames(2);
        backend.TouchUp(at);
        loop.RunFrames(2);
    };
    tap(CentreOf(*panel.play));
    tap(CentreOf(*panel.vibration));
    // Once the close button is switched off, a tap on it reaches nothing below the panel.
    panel.close->SetInteractable(false);
    tap(CentreOf(*panel.close));
    panel.close->SetInteractable(true);
    loop.RunFor(0.3);
    UIRenderer::Stats stats;
    {
        UIRenderer probe;
        probe.Draw(scene, *device);
        stats = probe.LastStats();
    }
    std::printf(
        "play clicked %d time(s); vibration %s; ring %.0f%%; interface in %d draw calls (%d from halved "
        "textures), %d triangles\n",
        plays, panel.vibration->IsOn() ? "on" : "off", panel.ring->FillAmount() * 100, stats.drawCalls,
        stats.downsampled, stats.triangles);
    bool ok = plays == 1 && closes == 0 && vibration == std::vector<bool>{true} && panel.vibration->IsOn();
    if (!screenshot.empty()) {
        loop.RunFrames(1);  // the probe drew over the last frame
        if (!example::SaveScreenshot(*device, screenshot, "ui_panel")) return 1;
    }
    return ok ? 0 : 1;
}
