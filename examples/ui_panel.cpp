// A settings-style panel: round icon buttons, a caption, a filling progress bar, switches, a
// slider, a radial fill and a big button. Run with --headless: a script taps the controls and
// checks what they did; with --screenshot FILE.png it also writes a picture of the panel.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_scene.h"
#include "engine/ui/widgets.h"

using namespace cascade;

namespace {

struct Panel {
    Button* play = nullptr;
    Button* settings = nullptr;
    Toggle* vibration = nullptr;
    Toggle* sound = nullptr;
    Slider* volume = nullptr;
    Image* ring = nullptr;
    Text* ringLabel = nullptr;
    Image* progress = nullptr;
};

Text& Row(Transform& parent, const std::string& label, float y) {
    Text& text = Widgets::CreateLabel(parent, label, 76, Color::White(), TextAnchor::MiddleLeft);
    RectTransform& r = *text.GetGameObject().GetComponent<RectTransform>();
    Widgets::Place(r, {0, 1}, {90, y}, {520, 120}, {0, 0.5f});
    return text;
}

Panel Build(Canvas& canvas) {
    const UiStyle& style = UiStyle::Default();
    Transform& root = canvas.GetTransform();
    Panel p;

    // The HUD across the top: settings and restart in the corners, the caption between them.
    p.settings = &Widgets::CreateIconButton(root, Sprites::Icon::Gear, 190, style.panelLight);
    Widgets::Place(*p.settings->GetGameObject().GetComponent<RectTransform>(), {0, 1}, {150, -170},
                   {190, 190});
    Button& restart = Widgets::CreateIconButton(root, Sprites::Icon::Restart, 190, style.panelLight);
    Widgets::Place(*restart.GetGameObject().GetComponent<RectTransform>(), {1, 1}, {-150, -170}, {190, 190});
    Text& caption = Widgets::CreateLabel(root, " 12", 150);
    Widgets::Place(*caption.GetGameObject().GetComponent<RectTransform>(), {0.5f, 1}, {0, -170}, {600, 200});

    // A rounded progress bar that fills from the left.
    Image& track = Widgets::CreatePanel(root, {980, 70}, style.track, 35, false);
    Widgets::Place(track.GetRectTransform(), {0.5f, 1}, {0, -360}, {980, 70});
    RectTransform& fillRect = Widgets::CreateObject("Fill", track.GetTransform());
    Widgets::Stretch(fillRect, 10);
    p.progress = &fillRect.GetGameObject().AddComponent<Image>();
    p.progress->SetSprite(Sprites::RoundedRect(25));
    p.progress->SetType(Image::Type::Filled);
    p.progress->SetFillMethod(Image::FillMethod::Horizontal);
    p.progress->SetColor(style.accent);
    p.progress->SetFillAmount(0);

    // The panel.
    Image& panel = Widgets::CreatePanel(root, {1120, 1500}, style.panel);
    Widgets::Place(panel.GetRectTransform(), {0.5f, 0.5f}, {0, -80}, {1120, 1500});
    Transform& pt = panel.GetTransform();
    Text& title = Widgets::CreateLabel(pt, "Settings", 110);
    Widgets::Place(*title.GetGameObject().GetComponent<RectTransform>(), {0.5f, 1}, {0, -130}, {900, 160});

    Row(pt, "Vibration", -330);
    p.vibration = &Widgets::CreateSwitch(pt, {250, 130}, style.accent);
    Widgets::Place(*p.vibration->GetGameObject().GetComponent<RectTransform>(), {1, 1}, {-90, -330},
                   {250, 130}, {1, 0.5f});
    Row(pt, "Sound", -500);
    p.sound = &Widgets::CreateSwitch(pt, {250, 130}, style.accent);
    Widgets::Place(*p.sound->GetGameObject().GetComponent<RectTransform>(), {1, 1}, {-90, -500}, {250, 130},
                   {1, 0.5f});
    p.sound->SetIsOnWithoutNotify(false);
    Row(pt, "Volume", -670);
    p.volume = &Widgets::CreateSlider(pt, {520, 110}, style.accent);
    Widgets::Place(*p.volume->GetGameObject().GetComponent<RectTransform>(), {1, 1}, {-90, -670}, {520, 110},
                   {1, 0.5f});
    p.volume->SetValueWithoutNotify(0.7f);

    // A radial fill: the share of the level's swipes used.
    RectTransform& ringHolder = Widgets::CreateObject("Ring", pt);
    Widgets::Place(ringHolder, {0.5f, 0}, {0, 560}, {300, 300});
    Image& ringBack = ringHolder.GetGameObject().AddComponent<Image>();
    ringBack.SetSprite(Sprites::Ring(0.22f));
    ringBack.SetColor(style.track);
    RectTransform& ringFill = Widgets::CreateObject("Fill", ringHolder.GetTransform());
    Widgets::Stretch(ringFill);
    p.ring = &ringFill.GetGameObject().AddComponent<Image>();
    p.ring->SetSprite(Sprites::Ring(0.22f));
    p.ring->SetType(Image::Type::Filled);
    p.ring->SetFillMethod(Image::FillMethod::Radial360);
    p.ring->SetFillOrigin(Image::Origin360::Top);
    p.ring->SetColor(Color::FromRgb(0xFFB07C));
    p.ring->SetRaycastTarget(false);
    p.ringLabel = &Widgets::CreateLabel(ringHolder.GetTransform(), "0%", 78);

    p.play = &Widgets::CreateButton(pt, "Play", {720, 210}, Color::FromRgb(0x6FD5C4));
    Widgets::Place(*p.play->GetGameObject().GetComponent<RectTransform>(), {0.5f, 0}, {0, 200}, {720, 210});
    return p;
}

Vec2 CentreOf(Component& c) {
    return c.GetGameObject().GetComponent<RectTransform>()->WorldRect().Center();
}

}  // namespace

int main(int argc, char** argv) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            screenshot = argv[++i];
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("ui_panel [--headless] [--screenshot FILE.png]\n");
            return 0;
        }
    }
    HeadlessBackend backend(540, 1170);
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(540, 1170, &error);
    if (!device) {
        std::fprintf(stderr, "ui_panel: cannot draw offscreen: %s\n", error.c_str());
        return 2;
    }
    Scene scene;
    FrameLoop loop(backend, scene);
    RenderPipeline pipeline(*device);
    UIRenderer::Attach(pipeline, scene);
    loop.SetRenderer([&] { pipeline.Render(scene); });
    Canvas& canvas = Widgets::CreateCanvas(scene);
    Panel panel = Build(canvas);

    int plays = 0;
    std::vector<bool> vibration;
    panel.play->OnClick.Subscribe([&] { ++plays; });
    panel.vibration->OnValueChanged.Subscribe([&](bool on) { vibration.push_back(on); });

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
    loop.RunFor(0.3);
    UIDrawList list = BuildUIDrawList(scene);
    std::printf("play clicked %d time(s); vibration %s; ring %.0f%%; %zu draw batches, %.0f px² covered\n",
                plays, panel.vibration->IsOn() ? "on" : "off", panel.ring->FillAmount() * 100,
                list.commands.size(), list.Area());
    bool ok = plays == 1 && vibration == std::vector<bool>{false} && !panel.vibration->IsOn();
    if (!screenshot.empty()) {
        if (!device->ReadPixels().SavePng(screenshot, &error)) {
            std::fprintf(stderr, "ui_panel: %s\n", error.c_str());
            return 1;
        }
        std::printf("screenshot written to %s\n", screenshot.c_str());
    }
    return ok ? 0 : 1;
}
