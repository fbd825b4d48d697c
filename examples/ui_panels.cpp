// The game's panels over a board, made by the UI factory from their templates: the reward button
// online and offline, the rate panel, the settings slide-out and the pause window, the tutorial
// hand and the debug window; then the loading scene at three moments. A script taps through
// them and checks what they did. --screenshot PREFIX writes PREFIX-<panel>.png for each;
// --size WxH picks the screen (540x1170 by default).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/time.h"
#include "engine/di/container.h"
#include "engine/haptics/haptics.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/platform/url_opener.h"
#include "engine/publisher/velto.h"
#include "engine/render/render_pipeline.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/template.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "game/effects/preferences.h"
#include "game/flow/loading_scene.h"
#include "game/input/input.h"
#include "game/levels/level_provider.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"
#include "game/levels/ui_config.h"
#include "game/ui/level_ui.h"
#include "game/ui/loading_screen.h"
#include "game/ui/panel_templates.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/reward_button.h"
#include "game/ui/tutorial_ui.h"
#include "game/ui/ui_factory.h"
#include "game/ui/ui_templates.h"

using namespace cascade;

namespace {

// Drives the game's panels with scripted touches and then its loading scene with scripted
// progress, checking state after each step. The first block wires a scene, services and container
// by hand and gets each panel from one UIFactory; the second lets a SceneManager build its scenes.
// Both use the same backend, device and ScriptVelto, which is installed globally before them and
// removed after. Checks and failed screenshots clear Shots::ok, which decides the exit code. The
// order matters, since panels follow one another on one screen and the time scale is global.
constexpr Int2 kBoard{4, 5};

// Makes a new palette on each call: one goes to Settings, another supplies the loading scene's
// colours.
std::shared_ptr<Palette> DefaultPalette() {
    auto palette = std::make_shared<Palette>();
    palette->name = "Default";
    palette->environment = std::make_shared<EnvironmentColors>();
    palette->environment->platformColor = Color::FromRgb(0x3B4A6B);
    palette->environment->floorColor = Color::FromRgb(0x2E3A55);
    palette->block = std::make_shared<BlockColors>();
    for (uint32_t rgb : {0x8BD3E6u, 0x9BE3B0u, 0xFFE08Au, 0xFFB07Cu, 0xFF8A8Au, 0xE5A0F0u})
        palette->block->materials.push_back(Color::FromRgb(rgb));
    return palette;
}

void BuildBoard() {
    showcase::CreateCamera(kBoard);
    Transform& platform = showcase::CreatePlatform(kBoard).GetTransform();
    const int values[] = {1, 2, 3, 1, 4, 2, 5};
    // Paired with values by index, and the loop's length comes from values, so both arrays must
    // grow together.
    const Int2 cells[] = {{0, 0}, {2, 0}, {1, 1}, {3, 2}, {0, 3}, {2, 3}, {3, 4}};
    for (size_t i = 0; i < std::size(values); ++i) {
        showcase::Block& b = showcase::CreateBlock(values[i], &platform);
        b.GetTransform().SetLocalPosition(showcase::CellPosition(kBoard, cells[i]));
    }
}

/// Swipes pass unless a panel holds a lock.
class ScriptInput final : public IInput {
public:
    // Hands out the list itself, so a caller can remove entries as well as read them; this class
    // only adds. The shared pointers keep each restriction alive while it is listed.
    std::vector<std::shared_ptr<IInputRestriction>>& Restrictions() override { return _restrictions; }
    void AddRestriction(std::shared_ptr<IInputRestriction> r) override {
        _restrictions.push_back(std::move(r));
    }

private:
    std::vector<std::shared_ptr<IInputRestriction>> _restrictions;
};

/// The SDK with no advertisement and a progress the script sets.
class ScriptVelto final : public IVelto {
public:
    // Public so that main can change it between frames through the reference it keeps. It starts
    // at 0, and main takes it up to 1.
    float progress = 0;
    void init(const VeltoConfig&) override {}
    float initializedProgress() const override { return progress; }
    const VeltoGameConfig& gameConfig() const override { return _config; }
    bool isRewardedAvailable(std::string_view) override { return false; }
    // Answers false before returning, so the caller's handler runs inside its own call. onClose
    // must be set, as calling an empty std::function throws; showInterstitial accepts an empty
    // one.
    void showRewarded(std::string_view, std::function<void(bool)> onClose) override { onClose(false); }
    bool isInterstitialAvailable(std::string_view) override { return false; }
    void showInterstitial(std::string_view, std::function<void()> onClose) override {
        if (onClose) onClose();
    }
    void trackLevelStarted(std::string_view, int, int, std::string_view) override {}
    void trackLevelCompleted(std::string_view, int, int, std::string_view) override {}
    void showCustomRateAppPopup(int) override {}

private:
    VeltoGameConfig _config;
};

/// Answers one plain GET on the loopback with 204, so the probe finds the device online.
class ProbeServer {
public:
    // Opens the socket in the constructor and leaves only the accept to the thread. Because listen
    // has already run, a client may connect as soon as the constructor returns: the system queues
    // it until accept takes it.
    ProbeServer() {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0 and the system picks a free one at bind. Several runs can then
        // go side by side without fighting over a fixed port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(_socket, reinterpret_cast<sockaddr*>(&address), size);
        listen(_socket, 1);
        // Reads back the port chosen at bind, in network byte order, which ntohs turns round for
        // Url.
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &size);
        _port = ntohs(address.sin_port);
        // Serves a single connection and ends, so a second request to the same server gets no
        // answer.
        _thread = std::thread([this] {
            int client = accept(_socket, nullptr, nullptr);
            if (client < 0) return;
            // The request is read once and dropped, since the reply is the same whatever was
            // asked.
            char buffer[2048];
            (void)recv(client, buffer, sizeof buffer, 0);
            const char reply[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n";
            // The -1 leaves out the string's closing zero byte. MSG_NOSIGNAL turns a client that
            // has already hung up into a failed call instead of a SIGPIPE, which would end the
            // process.
            send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
            close(client);
        });
    }
    // If no client ever came, the thread is still blocked in accept; on Linux, shutdown makes that
    // call fail and the thread returns. The socket is closed only after the join, so its number
    // cannot be reused while the thread may still be using it.
    ~ProbeServer() {
        shutdown(_socket, SHUT_RDWR);
        _thread.join();
        close(_socket);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/generate_204"; }

private:
    int _socket = -1;
    int _port = 0;
    std::thread _thread;
};

// Holds the run's verdict as well as the pictures: main folds its checks into ok with &=, and once
// false it stays false.
struct Shots {
    SdlRenderDevice& device;
    std::string prefix;
    bool ok = true;
    void Save(const char* name) {
        // Without a prefix nothing is written and ok is left alone, so the script still works as a
        // plain check.
        if (prefix.empty()) return;
        // Declares two strings, path and an empty error. Prefix "out" and name "rate" give
        // "out-rate.png".
        std::string path = prefix + "-" + name + ".png", error;
        if (!device.ReadPixels().SavePng(path, &error)) {
            std::fprintf(stderr, "ui_panels: %s\n", error.c_str());
            ok = false;
            return;
        }
        std::printf("screenshot written to %s\n", path.c_str());
    }
};

// The component's object must have a RectTransform, as the result is dereferenced untested.
RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

}  // namespace

int main(int argc, char** argv) {
    std::string prefix;
    int width = 540, height = 1170;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            prefix = argv[++i];
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::fprintf(stderr, "ui_panels: --size wants WxH, got %s\n", argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("ui_panels [--headless] [--size WxH] [--screenshot PREFIX]\n");
            return 0;
        }
    }
    HeadlessBackend backend(width, height);
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(width, height, &error);
    if (!device) {
        std::fprintf(stderr, "ui_panels: cannot draw offscreen: %s\n", error.c_str());
        return 2;
    }
    auto sdk = std::make_unique<ScriptVelto>();
    // Taken before the move, because sdk is null afterwards and the script still has to set
    // progress. The reference must not be used once Replace(nullptr) has run at the end.
    ScriptVelto& velto = *sdk;
    Velto::Replace(std::move(sdk));
    Shots shots{*device, prefix};

    UIConfig uiConfig;
    uiConfig.root = ui_paths::Root;
    uiConfig.levelUI = ui_paths::LevelHud;
    uiConfig.progressBar = ui_paths::ProgressBar;
    uiConfig.gameSettingsUI = ui_paths::SettingsSlider;
    uiConfig.debugGameSettingsUI = ui_paths::DebugSettings;
    uiConfig.tutorialUI = ui_paths::TutorialHand;
    uiConfig.rateUs = ui_paths::RateUs;
    uiConfig.rewardButton = ui_paths::RewardButton;
    uiConfig.debugWindow = ui_paths::DebugWindow;
    ui_templates::Register();
    panel_templates::Register();

    {
        // Locals go in reverse order at the end of this block, so the factory goes before the
        // container and the scene goes last. All of them are gone before the loading scene starts.
        Scene scene;
        FrameLoop loop(backend, scene);
        RenderPipeline pipeline(*device);
        UIRenderer::Attach(pipeline, scene);
        loop.SetRenderer([&] { pipeline.Render(scene); });
        // Press and release each get a frame of their own. The centre is taken once, from the
        // layout at the moment of the call, so the release lands where the press did even if the
        // control moves in between.
        auto tap = [&](Component& c) {
            Vec2 at = RectOf(c).WorldRect().Center();
            backend.TouchDown(at);
            loop.RunFrames(1);
            backend.TouchUp(at);
            loop.RunFrames(1);
        };

        MemoryStore store;
        auto settings =
            std::make_unique<Settings>(DefaultPalette(), nullptr, GameMode::Default, Features::Full, true);
        LevelsConfig config;
        LevelProvider provider(config, *settings, store);
        RecordingHaptics haptics;
        ScriptInput input;
        RecordingUrlOpener opener;
        Container container("scene 'Game'", nullptr, &scene);
        container.BindInstance<KeyValueStore>(store);
        container.BindInstance(*settings);
        container.BindInstance(provider);
        container.BindInstance<IHaptics>(haptics);
        container.BindInstance<IInput>(input);
        container.BindInstance<IUrlOpener>(opener);
        Preferences preferences(store, AudioMixer::Instance());
        container.BindInstance(preferences);
        UIFactory factory(container, uiConfig);
        // Bound under the interface, because the deduced type would be UIFactory.
        container.BindInstance<IUIFactory>(factory);
        container.Start();
        BuildBoard();
        factory.SpawnRoot();
        // Comes before UpdateText so that the caption is made with the count in place.
        provider.SetLevelsPlayed(12);
        // The reference form throws std::bad_cast when the object is of another class, so a wrong
        // template stops the run here. The casts below do the same.
        auto& hud = dynamic_cast<LevelUI&>(factory.GetLevelUI());
        auto level = std::make_shared<Level>();
        hud.UpdateText(*level);
        loop.RunFor(0.3);

        // The reward button: online once the local probe answers, calm and spinning without one.
        {
            ProbeServer server;
            auto& reward = dynamic_cast<RewardButton&>(factory.GetRewardButton());
            // Set before any further frame runs; the script counts on the probe not having read
            // its address yet.
            reward.probeAddress = server.Url();
            // The probe needs real time, which the sleep gives it, while the frames let the button
            // carry on. The wait is capped at 300 rounds of 5 ms, about 1.5 s plus the frames; if
            // it runs out, the Online check below decides.
            for (int i = 0; i < 300 && !reward.ProbeDone(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                loop.RunFrames(1);
            }
            loop.RunFor(0.4);
            shots.ok &= reward.Online();
            shots.Save("reward-online");
            reward.Hide();
        }
        {
            auto& reward = dynamic_cast<RewardButton&>(factory.GetRewardButton());
            reward.probeAddress = "http://127.0.0.1:9/";  // the discard port: nothing listens
            for (int i = 0; i < 300 && !reward.ProbeDone(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                loop.RunFrames(1);
            }
            loop.RunFor(0.45);
            shots.ok &= !reward.Online();
            shots.Save("reward-offline");
            // A list rather than a flag, so that comparing with {false} demands exactly one event:
            // a missing one, a second one or a true all fail. It is declared before the connection
            // and so outlives the handler that writes to it.
            std::vector<bool> watched;
            Connection c = reward.RewardWatched.Subscribe([&](bool w) { watched.push_back(w); });
            tap(*reward.button);
            shots.ok &= watched == std::vector<bool>{false};
            reward.Hide();
        }
        loop.RunFrames(1);

        // The rate panel with four stars chosen.
        {
            auto& rate = dynamic_cast<RateUsUI&>(factory.GetRateUs());
            loop.RunFrames(1);
            // Indices start at 0, so this is the fourth star.
            tap(*rate.stars[3]);
            loop.RunFor(0.2);
            shots.Save("rate");
            tap(*rate.rateButton);
            // The opener counts from its creation, so this also requires that no earlier step
            // opened an address.
            shots.ok &= opener.Opened().size() == 1;
        }

        // The settings slide-out from the HUD's button, with the sound off, closed by a press beside it.
        preferences.SetSoundOn(false);
        tap(*hud.settingsButton);
        loop.RunFor(0.5);
        shots.Save("settings-slider");
        // Given as a share of the screen so that it holds for any --size; the default 540x1170
        // gives (270, 585).
        backend.TouchDown({float(width) * 0.5f, float(height) * 0.5f});
        loop.RunFrames(1);
        backend.TouchUp({float(width) * 0.5f, float(height) * 0.5f});
        // Gives the slide-out time to close before SettingsOpen is read; a single frame may catch
        // it still moving.
        loop.RunFor(0.6);
        shots.ok &= !hud.SettingsOpen();

        // The pause window in its place.
        uiConfig.gameSettingsUI = ui_paths::SettingsWindow;
        // The factory was built on this same uiConfig, and the script relies on it reading the new
        // path now. The slide-out has to be closed first, or the same button would not open the
        // window afresh.
        tap(*hud.settingsButton);
        loop.RunFrames(2);
        // The window must stop game time while open, and the check after closing wants it back at
        // exactly 1. The scale is global, so a leftover 0 would also hold up the steps that
        // follow.
        shots.ok &= Time::TimeScale() == 0;
        shots.Save("settings-window");
        backend.TouchDown({10, 10});
        loop.RunFrames(1);
        backend.TouchUp({10, 10});
        loop.RunFor(0.6);
        shots.ok &= Time::TimeScale() == 1 && !hud.SettingsOpen();

        // The tutorial hand showing a swipe up, mid-press.
        {
            auto& tutorial = dynamic_cast<TutorialUI&>(factory.GetTutorial({0, 1}));
            // Scaled by the hand's own duration, so the shot stays at 30% of the gesture if its
            // length changes: 0.3 s for a gesture of one second.
            loop.RunFor(tutorial.duration * 0.3f);
            shots.Save("tutorial");
            tutorial.Hide();
            loop.RunFrames(1);
        }

        // The debug window as it opens; it removes itself on its first frame.
        factory.GetDebugWindow();
        // Draws without running a frame, since the window would be gone after one. The frame after
        // the shot then lets it remove itself.
        pipeline.Render(scene);
        shots.Save("debug-window");
        loop.RunFrames(1);
    }

    // The game's loading scene at three moments: setting out, halfway with blobs taken, almost
    // there.
    {
        SceneManager scenes;
        scenes.Register("Loading", [](const BuildContext& context) {
            // The palette is a temporary that lasts until this statement ends, so its colours are
            // there for the whole call but not beyond it.
            BuildLoadingScene(context, DefaultPalette()->block->Materials());
        });
        scenes.Register("Game", [](const BuildContext&) { BuildBoard(); });
        scenes.LoadScene("Loading");
        FrameLoop loop(backend, scenes);
        RenderPipeline pipeline(*device);
        // Asks for the active scene at each call, because Loading gives way to Game during this
        // block. The written return type matters: a deduced one would return a Scene by value.
        UIRenderer::Attach(pipeline, [&scenes]() -> const Scene& { return scenes.ActiveScene(); });
        loop.SetRenderer([&] { pipeline.Render(loop.GetScene()); });
        loop.RunFor(0.35);
        // Set after the frames have run, so the first shot still shows progress 0; 0.2 counts from
        // the next RunFor on.
        velto.progress = 0.2f;
        shots.Save("loading-start");
        loop.RunFor(0.9);
        velto.progress = 0.5f;
        // One frame with 0.5 reported, so that the new value has been through the scene before the
        // shot.
        loop.RunFrames(1);
        shots.Save("loading-middle");
        velto.progress = 0.8f;
        loop.RunFor(1.4);
        shots.Save("loading-end");
        // Over 2.6 seconds have run by now, yet at 0.8 the scene must not have changed. With the
        // check after progress reaches 1, this shows that the switch waits for full progress and
        // not just for time.
        shots.ok &= scenes.ActiveSceneName() == "Loading";
        velto.progress = 1;
        loop.RunFor(0.5);
        shots.ok &= scenes.ActiveSceneName() == "Game";
    }
    // Both blocks have ended, so the scenes that could ask for the script's SDK are gone before it
    // is taken away.
    Velto::Replace(nullptr);
    std::printf("panels %s\n", shots.ok ? "behaved" : "misbehaved");
    return shots.ok ? 0 : 1;
}
