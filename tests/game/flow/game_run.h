#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/publisher/velto_sdk.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "game/board/block.h"
#include "game/board/entities_manager.h"
#include "game/board/entity.h"
#include "game/flow/game_app.h"
#include "game/flow/game_installer.h"
#include "game/flow/game_script.h"
#include "game/flow/level_manager.h"

namespace cascade::test {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary one, removed at the end.
class TempFolder {
public:
    TempFolder() {
        static int count = 0;
        _path = fs::temp_directory_path() /
                ("cascade-flow-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        fs::remove_all(_path);
        fs::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(_path, ignored);
    }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

/// The remote configuration a test runs with: every feature, skipping as asked, and optionally
/// a levels text that lowers the reward threshold of easy levels.
inline std::string RemoteConfig(bool allowSkip, int easySwipesTillReward = 0) {
    std::string text = R"({"gameMode":0,"featureLevel":2,"allowSkip":)" + std::to_string(allowSkip ? 1 : 0);
    if (easySwipesTillReward > 0)
        text +=
            R"(,"levelsConfig":{"defaultLevels":"","specialLevels":"","specialLevelIn":{"x":2,"y":4},"easySwipesTillReward":)" +
            std::to_string(easySwipesTillReward) +
            R"(,"mediumSwipesTillReward":30,"hardSwipesTillReward":45,"satisfySwipesTillReward":12,)"
            R"("buildTime":0.5,"disappearTime":0.5,"animateDelay":0.25,"timeOut":0.4,"easeOut":26,)"
            R"("timeIn":0.45,"easeIn":27,"horizontal":0.7,"vertical":0.45})";
    return text + "}";
}

/// The whole game, headless, driven by scripts through the real input path, the way
/// `cascade --headless --script` runs it, without drawing.
class GameRun {
public:
    /// `adPacing`: the seconds between interstitials (none: the SDK's own pacing).
    GameRun(const fs::path& data, const std::string& remoteConfig, AdAvailability ads,
            std::optional<float> adPacing = std::nullopt, Int2 size = {540, 1170})
        : _size(size), _backend(size.x, size.y) {
        fs::create_directories(data);
        std::ofstream(data / "remote.json") << remoteConfig;
        GameApp::Options options;
        options.dataFolder = data;
        options.remoteConfig = (data / "remote.json").string();
        options.ads = ads;
        options.adSeed = 7;
        options.adPacing = adPacing;
        _analytics = data / VeltoSdk::kAnalyticsFile;
        _app = std::make_unique<GameApp>(std::move(options));
        _loop = std::make_unique<FrameLoop>(_backend, _app->Scenes());
        _app->Start();
    }
    ~GameRun() { _loop->Shutdown(); }

    GameApp& App() { return *_app; }
    HeadlessBackend& Backend() { return _backend; }
    /// The run's clock: frames played, at 60 a second.
    double Now() const { return double(_frame) / 60.0; }

    /// Plays the script to its end; a failing command fails the test.
    void Play(const std::string& text) {
        std::vector<std::string> errors;
        std::optional<GameScript> script = GameScript::Parse(text, "scenario", errors);
        ASSERT_TRUE(script) << errors.front();
        ScriptRunner::Hooks hooks;
        hooks.levelPlayed = [this] { return _app->LevelPlayed(); };
        hooks.findButton = [this](const std::string& name) { return _app->FindButton(name); };
        ScriptRunner runner(std::move(*script), _backend, _size, std::move(hooks));
        for (;;) {
            ScriptRunner::State state = runner.BeforeFrame(double(_frame) / 60.0);
            ASSERT_NE(state, ScriptRunner::State::Failed) << runner.Error();
            if (state != ScriptRunner::State::Running) return;
            Frame();
        }
    }

    /// Queues a drag with the left mouse button (the platform's finger 0) from one pixel to
    /// another over `frames` frames; a following Play runs it.
    void MouseDrag(Vec2 from, Vec2 to, int frames) {
        _backend.Schedule(0, [from](InputState& input) { input.MouseButton(0, true, from); });
        for (int k = 1; k < frames - 1; ++k) {
            Vec2 at = from + (to - from) * (float(k) / float(frames - 2));
            _backend.Schedule(k, [at](InputState& input) { input.MouseMove(at); });
        }
        _backend.Schedule(frames - 1, [to](InputState& input) { input.MouseButton(0, false, to); });
    }

    /// The level manager's events heard since the game scene started, in order.
    const std::vector<std::string>& Events() const { return _events; }
    void ClearEvents() { _events.clear(); }

    /// The names of the "Started level " lines, in order.
    std::vector<std::string> StartedLevels() const {
        std::vector<std::string> names;
        const std::string prefix = "Started level ";
        for (const auto& [level, line] : _log.Lines())
            if (line.starts_with(prefix)) names.push_back(line.substr(prefix.size()));
        return names;
    }

    /// The analytics lines of one event that mention `text`.
    int AnalyticsCount(const std::string& event, const std::string& text = {}) const {
        std::ifstream in(_analytics);
        int count = 0;
        for (std::string line; std::getline(in, line);)
            if (line.find("\"" + event + "\"") != std::string::npos && line.find(text) != std::string::npos)
                ++count;
        return count;
    }

    std::string Analytics() const {
        std::ifstream in(_analytics);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /// Every entity on the board as "Name(x,y)=value", sorted: what a player sees of it.
    std::string Board() const {
        auto* board = Service<EntitiesManager>();
        if (!board) return "no board";
        std::vector<std::string> cells;
        for (Entity* entity : board->Entities()) {
            std::ostringstream cell;
            Int2 at = entity->PositionInGrid();
            cell << entity->GetGameObject().Name() << "(" << at.x << "," << at.y << ")";
            if (auto* block = dynamic_cast<Block*>(entity)) cell << "=" << block->Value();
            cells.push_back(cell.str());
        }
        std::sort(cells.begin(), cells.end());
        std::string joined;
        for (const std::string& c : cells) joined += (joined.empty() ? "" : " ") + c;
        return joined;
    }

    /// The cells of the board that hold more than one block, as "(x,y)", or empty.
    std::string StackedBlocks() const {
        auto* board = Service<EntitiesManager>();
        if (!board) return {};
        std::map<std::pair<int, int>, int> blocks;
        for (Block* block : board->Blocks()) ++blocks[{block->PositionInGrid().x, block->PositionInGrid().y}];
        std::string stacked;
        for (const auto& [cell, count] : blocks)
            if (count > 1)
                stacked += "(" + std::to_string(cell.first) + "," + std::to_string(cell.second) + ")";
        return stacked;
    }

    /// A tap at a point of the screen in pixels (origin bottom left), as a script line.
    std::string TapLine(Vec2 pixels) const {
        std::ostringstream line;
        line << "tap " << pixels.x / 540.0f << " " << 1.0f - pixels.y / 1170.0f << "\n";
        return line.str();
    }

    /// How many live components of T the running scenes hold.
    template <typename T>
    size_t Count() const {
        size_t n = 0;
        for (T* t : _app->Scenes().ActiveScene().FindComponents<T>())
            if (!dynamic_cast<Component*>(t)->Destroyed()) ++n;
        return n;
    }

    template <typename T>
    T* Service() const {
        GameInstaller* installer = _app->Installer();
        return installer ? installer->GetContainer()->Find<T>() : nullptr;
    }

    /// Runs `count` frames of the game.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

private:
    void Frame() {
        _loop->RunFrames(1, 1.0 / 60.0);
        ++_frame;
        LevelManager* levels = _app->Levels();
        if (levels && levels != _heard) {
            _heard = levels;
            _connections.clear();
            for (auto [event, name] :
                 {std::pair{&levels->Completed, "Completed"},
                  std::pair{&levels->LevelStarted, "LevelStarted"},
                  std::pair{&levels->Restarted, "Restarted"}, std::pair{&levels->LevelHidden, "LevelHidden"}})
                _connections.push_back(
                    event->Subscribe([this, name = std::string(name)] { _events.push_back(name); }));
        }
    }

    LogCapture _log{LogLevel::Info};
    Int2 _size;
    HeadlessBackend _backend;
    std::unique_ptr<GameApp> _app;
    std::unique_ptr<FrameLoop> _loop;
    fs::path _analytics;
    int64_t _frame = 0;
    LevelManager* _heard = nullptr;
    std::vector<Connection> _connections;
    std::vector<std::string> _events;
};

/// Swipes that win the first levels of a fresh install, each waiting for the board to rest.
inline std::string Solve(const std::string& level, const std::string& swipes) {
    std::string text = "until-level " + level + "\n";
    for (char s : swipes) text += std::string("swipe ") + s + "\nwait 0.8\n";
    return text;
}

}  // namespace cascade::test
