// The Cascade app. Until the game lands it shows the engine demo: a board of numbered blocks
// that slide, bend and merge.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/cascade/demo_board.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/command_line.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/publisher/velto_sdk.h"
#include "engine/render/render_pipeline.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/ui_renderer.h"

namespace {
using namespace cascade;

struct Options {
    std::string dataDir;
    Int2 size{540, 1170};
    bool fullscreen = false;
    bool headless = false;
    bool software = false;
    int frames = 0;
    std::string screenshot;
    std::string appId;
    std::string remoteConfig;
    std::string ads;
};

constexpr int kDefaultHeadlessFrames = 120;

bool EndsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "cascade: %s\n", message.c_str());
    return 2;
}

bool WriteScreenshot(const PixelImage& image, const std::string& path) {
    std::string error;
    if (!image.SavePng(path, &error)) {
        Log::Error("Screenshot not written: ", error);
        return false;
    }
    Log::Info("Screenshot written to ", path, " (", image.Width(), "x", image.Height(), ")");
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Options o;
    CommandLine flags("cascade",
                      "Cascade, a puzzle of sliding, merging numbered blocks (engine demo for now).");
    flags.AddString("--data-dir", "DIR", "where the game keeps its files (default $XDG_DATA_HOME/cascade)",
                    &o.dataDir);
    flags.AddSize("--size", "window size in points, or the frame size with --headless (default 540x1170)",
                  &o.size, 64, 8192);
    flags.AddSwitch("--fullscreen", "fill the screen", &o.fullscreen);
    flags.AddSwitch("--headless", "no window: fixed 1/60 s steps drawn offscreen in software", &o.headless);
    flags.AddSwitch("--software", "draw with SDL's software renderer even where a GPU renderer exists",
                    &o.software);
    flags.AddInt("--frames", "N", "stop after N frames (headless default 120)", &o.frames, 1, 100000000);
    flags.AddOption("--screenshot", "FILE.png", "write the last frame as a PNG",
                    [&](std::string_view v) -> std::string {
                        std::string path(v);
                        if (!EndsWithPng(path)) return "\"" + path + "\" must name a .png file";
                        o.screenshot = path;
                        return {};
                    });
    flags.AddOption(
        "--app-id", "ID", "the application identifier of the store page (default com.cascade.game)",
        [&](std::string_view v) -> std::string {
            if (!Application::IsValidIdentifier(v)) {
                std::string message(v);
                return message.insert(0, 1, '"').append("\" is not an identifier like com.cascade.game");
            }
            o.appId = std::string(v);
            return {};
        });
    flags.AddString(
        "--remote-config", "FILE|URL",
        "the remote game configuration: a file or an http(s) address (default: the one in the data "
        "folder's velto.json, if any)",
        &o.remoteConfig);
    flags.AddChoice("--ads", {"always", "never", "random"},
                    "whether advertisements are there when the game asks (default random)", &o.ads);
    if (!flags.Parse(argc, argv)) return Fail(flags.Error());
    if (flags.HelpRequested()) {
        std::fputs(flags.Help().c_str(), stdout);
        return 0;
    }
    if (!o.dataDir.empty()) {
        SetDataFolder(o.dataDir);
        std::string error;
        if (!EnsureDataFolder(&error)) return Fail("--data-dir: " + error);
    }

    if (!o.appId.empty()) Application::SetIdentifier(o.appId);

    // The publisher SDK starts with the application; the loading screen waits on its progress.
    VeltoSdk::Options publisher;
    std::string dataError;
    if (EnsureDataFolder(&dataError))
        publisher.dataFolder = DataFolder();
    else
        Log::Warning("No data folder (", dataError, "): no analytics and no cached remote configuration");
    publisher.remoteConfig = o.remoteConfig;
    publisher.ads = ParseAdAvailability(o.ads);
    Velto::Replace(std::make_unique<VeltoSdk>(publisher));
    VeltoConfig veltoConfig;
    veltoConfig.appKey = std::string(VeltoConfig::BuildAppKey());
    Velto::init(veltoConfig);
    // Its flows and panels go before the frame loop and the scenes do.
    struct SdkShutdown {
        ~SdkShutdown() { Velto::Replace(nullptr); }
    } sdkShutdown;
    Application::SetPlatform(o.headless ? RuntimePlatform::Headless : RuntimePlatform::LinuxPlayer);

    SceneManager scenes;
    scenes.Register("Demo", [](const BuildContext&) { BuildDemoScene({5, 5}, 20240607); });
    scenes.LoadScene("Demo");  // activates with the first frame
    auto activeScene = [&scenes]() -> const Scene& { return scenes.ActiveScene(); };

    if (o.headless) {
        HeadlessBackend backend(o.size.x, o.size.y);
        std::string error;
        auto device = SdlRenderDevice::CreateOffscreen(o.size.x, o.size.y, &error);
        if (!device) return Fail("cannot draw offscreen: " + error);
        RenderPipeline pipeline(*device);
        pipeline.SetSharedScene(&scenes.PersistentScene());
        UIRenderer::Attach(pipeline, activeScene);
        FrameLoop loop(backend, scenes);
        loop.SetRenderer([&] { pipeline.Render(loop.GetScene()); });
        loop.RunFrames(o.frames > 0 ? o.frames : kDefaultHeadlessFrames, 1.0 / 60.0);
        loop.Shutdown();
        if (!o.screenshot.empty() && !WriteScreenshot(device->ReadPixels(), o.screenshot)) return 1;
        return 0;
    }

    SdlBackendOptions window;
    window.title = "Cascade \xE2\x80\x94 engine demo";
    window.size = o.size;
    window.fitToDisplay = !flags.Given("--size");
    window.fullscreen = o.fullscreen;
    window.software = o.software;
    std::string error;
    auto backend = SdlBackend::Create(window, &error);
    if (!backend) return Fail(error);
    AudioDevice::Shared().Open();

    RenderPipeline pipeline(backend->Device());
    pipeline.SetSharedScene(&scenes.PersistentScene());
    UIRenderer::Attach(pipeline, activeScene);
    FrameLoop loop(*backend, scenes);
    PixelImage shot;
    int64_t frame = 0;
    loop.SetRenderer([&] {
        pipeline.Render(loop.GetScene());
        ++frame;
        if (Input::GetKeyDown(KeyCode::Escape)) backend->RequestQuit();
        // The window's frame is gone once presented, so the shot is read before.
        bool last = (o.frames > 0 && frame >= o.frames) || backend->QuitRequested();
        if (last && !o.screenshot.empty()) shot = pipeline.Device().ReadPixels();
    });
    Time::SetTargetFrameRate(60);
    // A shot after N frames shows the same moment on every machine: each frame is exactly 1/60 s.
    if (o.frames > 0 && !o.screenshot.empty()) Time::SetCaptureFrameRate(60);
    loop.Run(o.frames);
    loop.Shutdown();
    AudioDevice::Shared().Close();
    if (!o.screenshot.empty() && !WriteScreenshot(shot, o.screenshot)) return 1;
    return 0;
}
