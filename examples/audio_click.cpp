// A button that plays a click. Run with --headless: the button is tapped by a script, the sound
// plays (silently when there is no sound card) and the program ends when the sound has; with
// --screenshot FILE.png it writes the frame in which the button is pressed.
#include <cstdio>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/core/time.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/render/render_pipeline.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/widgets.h"
#include "examples/example_support.h"

using namespace cascade;

int main(int argc, char** argv) {
    std::optional<std::string> flag = example::ScreenshotFlag(
        argc, argv,
        "audio_click [--headless] [--screenshot FILE.png]\n  Taps a button that plays a synthesised "
        "click.");
    if (!flag) return 0;
    const std::string screenshot = *flag;
    // Without a device the mixer stays silent and the source still keeps the sound's time.
    bool sound = AudioDevice::Shared().Open();

    HeadlessBackend backend(example::kWidth, example::kHeight);
    auto device = example::CreateDevice("audio_click");
    if (!device) return 2;
    Scene scene;
    FrameLoop loop(backend, scene);
    RenderPipeline pipeline(*device);
    UIRenderer::Attach(pipeline, scene);
    loop.SetRenderer([&] { pipeline.Render(scene); });
    Canvas& canvas = Widgets::CreateCanvas(scene);
    Button& button =
        Widgets::CreateButton(canvas.GetTransform(), "Click", {700, 220}, UiStyle::Default().accent);
    auto& speaker = button.GetGameObject().AddComponent<AudioSource>();
    speaker.SetClip(GameSounds::Click());
    speaker.SetVolume(0.8f);
    int clicks = 0;
    Connection clicked = button.Clicked.Subscribe([&] {
        ++clicks;
        speaker.Play();
        std::printf("click at %.3f s: playing %s (%.0f ms, peak %.2f)\n", Time::UnscaledElapsed(),
                    speaker.Clip()->Name().c_str(), speaker.Clip()->Length() * 1000, speaker.Clip()->Peak());
    });

    Rect r = button.GetGameObject().GetComponent<RectTransform>()->WorldRect();
    loop.RunFrames(2);
    backend.TouchDown(r.Center());
    loop.RunFrames(8);
    if (!screenshot.empty() && !example::SaveScreenshot(*device, screenshot, "audio_click")) return 1;
    backend.TouchUp(r.Center());
    loop.RunFrames(1);
    int frames = 0;
    while (speaker.IsPlaying() && frames < 600) {
        loop.RunFrames(1);
        ++frames;
    }
    std::printf("sound %s after %d more frames (%s)\n", speaker.IsPlaying() ? "still playing" : "ended",
                frames, sound ? "device open" : "no device, silent");
    AudioDevice::Shared().Close();
    return clicks == 1 && !speaker.IsPlaying() ? 0 : 1;
}
