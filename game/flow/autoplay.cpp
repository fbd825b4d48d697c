#include "game/flow/autoplay.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/async/task_scheduler.h"
#include "engine/core/random.h"
#include "engine/di/container.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/publisher/ad_panel.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/json_store.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/tween_manager.h"
#include "game/board/block.h"
#include "game/board/board_json.h"
#include "game/board/entities_manager.h"
#include "game/construction/block_pool.h"
#include "game/construction/wall_pool.h"
#include "game/effects/effects.h"
#include "game/flow/game_app.h"
#include "game/flow/game_installer.h"
#include "game/flow/game_script.h"
#include "game/flow/level_manager.h"
#include "game/input/swipe_letters.h"
#include "game/levels/level_type.h"
#include "game/solver/board_model.h"
#include "game/solver/solver.h"

namespace cascade {
namespace {

constexpr Int2 kDirections[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
// A playout of the solver gives up after as many; a boss level that long is restarted.
constexpr int kBossSwipeLimit = 300;
// Restarts of one level before the run is called failed.
constexpr int kAttempts = 3;
// Game time without a win after which the run is called stuck.
constexpr double kStuckSeconds = 600;

// Reverses EntityTypeName for the listed types; another name gives nullopt, and GreedySwipe then
// makes no move.
std::optional<EntityTypes> TypeNamed(const std::string& name) {
    for (EntityTypes type :
         {EntityTypes::Wall, EntityTypes::Block, EntityTypes::Magnet, EntityTypes::MovingWall,
          EntityTypes::Lock, EntityTypes::MathGate, EntityTypes::Boss, EntityTypes::Key})
        if (EntityTypeName(type) == name) return type;
    return std::nullopt;
}

// True even while the panel has no close button yet, so BeforeFrame holds its swipes until the
// advertisement is gone.
bool AdShown(const SceneManager& scenes) {
    for (const Scene* scene : {&scenes.ActiveScene(), &scenes.PersistentScene()})
        for (AdPanel* panel : scene->FindComponents<AdPanel>())
            if (!panel->Closed() && !panel->Destroyed()) return true;
    return false;
}

}  // namespace

Json GameStats(const GameApp& app) {
    Json stats = Json::object();
#if defined(__GLIBC__)
    // Freed heap is handed back first: the figure is the memory in use, not the allocator's
    // high-water mark, which swings by megabytes from sample to sample.
    ::malloc_trim(0);
#endif
    long pages = 0, resident = 0, shared = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld %ld", &pages, &resident, &shared) != 3) resident = 0;
        std::fclose(statm);
    }
    stats["rssKiB"] = int64_t(resident) * int64_t(::sysconf(_SC_PAGESIZE)) / 1024;
    // Without the file-backed pages: library code read in on its first use (a one-off step of some
    // 3 MB that comes at a different level from run to run) is no growth; a leak is heap.
    stats["anonKiB"] = int64_t(resident - shared) * int64_t(::sysconf(_SC_PAGESIZE)) / 1024;
    const SceneManager& scenes = app.Scenes();
    stats["objects"] = scenes.ActiveScene().ObjectCount() + scenes.PersistentScene().ObjectCount();
    size_t pooled = 0;
    if (GameInstaller* installer = app.Installer()) {
        if (auto* blocks = installer->GetContainer()->Find<BlockPool>()) pooled += blocks->IdleCount();
        if (auto* walls = installer->GetContainer()->Find<WallPool>()) pooled += walls->IdleCount();
    }
    stats["pooled"] = pooled;
    size_t effects = 0;
    for (const Scene* scene : {&scenes.ActiveScene(), &scenes.PersistentScene()})
        for (Effects* pool : scene->FindComponents<Effects>())
            effects += pool->GetGameObject().GetTransform().ChildCount();
    stats["effects"] = effects;
    stats["tweens"] = TweenManager::Instance().ActiveTweens() + TweenManager::Instance().ActiveSequences();
    stats["flows"] = TaskScheduler::Main().ForgottenTasks() + TaskScheduler::Main().PendingWaits();
    return stats;
}

Autoplayer::Autoplayer(GameApp& app, HeadlessBackend& backend, Int2 screenSize, int levels, std::FILE* out,
                       int statsEvery)
    : _app(app),
      _backend(backend),
      _screen(screenSize),
      _levels(levels),
      _out(out),
      _statsEvery(statsEvery) {}

void Autoplayer::Listen(LevelManager& levels) {
    _listening = &levels;
    _connections.clear();
    _connections.push_back(levels.LevelStarted.Subscribe([this] { Begin(_listening->CurrentLevel()); }));
    _connections.push_back(levels.Completed.Subscribe([this] {
        if (!_started || _won) return;
        _won = true;
        _wonAt = _now;
        if (!_monkey) return;
        _wild = true;  // the moments after a win are the monkey's to play with, busily
        _busyUntil = _now + 1.5;
        if (++_wins >= _levels && !_finishAt)
            _finishAt = _now + std::uniform_int_distribution<int>(0, 45)(*_monkey) / 60.0;
    }));
    _connections.push_back(levels.Restarted.Subscribe([this] {
        _attemptSwipes = 0;
        _settle = 0;
        _disturbed = false;
        _wild = _monkey && std::bernoulli_distribution(0.3)(*_monkey);
    }));
}

void Autoplayer::Begin(const LevelPtr& level) {
    if (_won && !_reported) Report(true);
    _level = level;
    _started = _level != nullptr;
    _startedAt = _now;
    _lastProgress = _now;
    _won = false;
    _reported = false;
    _swipes = _attemptSwipes = _attempts = 0;
    _settle = 0;
    // A random swipe made just before the board went live may have been taken by it.
    _disturbed = _monkey && _monkeySwipedAt >= 0 && _now - _monkeySwipedAt < 0.3;
    // Half the levels are played calmly, so that long plans get through.
    _wild = _monkey && std::bernoulli_distribution(0.5)(*_monkey);
    _playedBefore = _app.Store().GetInt("LevelsPlayed", 1);
    _plan = _level ? Plan(*_level) : std::vector<Int2>{};
}

std::vector<Int2> Autoplayer::Plan(const Level& level) {
    if (level.LevelType() == LevelType::Boss) return {};
    std::vector<Int2> plan;
    try {
        // A plan needs one shortest win, not the whole graph the level's measures are taken
        // from: the search keeps far fewer boards, and they are gone once the plan is made.
        SolveOptions options;
        options.shortestWinOnly = true;
        SolveResult result = Solve(level, options);
        for (char letter : result.solution)
            if (std::optional<Int2> d = SwipeFromLetter(letter)) plan.push_back(*d);
    } catch (const std::exception& e) {
        _error = level.name + ": the solver cannot take the level: " + e.what();
    }
    return plan;
}

// Rebuilds the model from the live board on each call, so what the last swipe did to the board is
// taken into account.
std::optional<Int2> Autoplayer::GreedySwipe() {
    GameInstaller* installer = _app.Installer();
    auto* board = installer ? installer->GetContainer()->Find<EntitiesManager>() : nullptr;
    if (!board || !_level) return std::nullopt;
    // Stays 0 when the level has no boss entity.
    int32_t target = 0;
    for (const Level::EntityDescription& d : _level->entities)
        if (d.type == EntityTypes::Boss) target = d.extraValue;
    BoardModel model(_level->Size());
    try {
        for (const Json& e : BoardEntitiesJson(board->Entities())) {
            std::optional<EntityTypes> type = TypeNamed(e.at("type").get<std::string>());
            if (!type) return std::nullopt;
            int32_t value = e.contains("value") ? e.at("value").get<int32_t>() : 0;
            bool frozen = e.contains("frozen") && e.at("frozen").get<bool>();
            model.Add(*type, {e.at("x").get<int>(), e.at("y").get<int>()}, value, frozen);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The solver's simple player: the swipe that makes the target, else the largest block, then
    // the fewest blocks; the first of equals.
    std::optional<Int2> best;
    int bestScore = -1;
    for (Int2 d : kDirections) {
        BoardModel trial = model;
        // Each direction is tried on its own copy; one that moves nothing is not a candidate.
        if (!trial.Swipe(d).moved) continue;
        int score = SimplePlayerScore(trial, target);
        if (score > bestScore) best = d, bestScore = score;
    }
    return best;
}

// The finger goes down on the coming frame and up on the one after. The next four BeforeFrame
// calls only count down, and the fifth may act again.
void Autoplayer::Tap(Vec2 at) {
    _backend.Schedule(0, [at](InputState& input) { input.TouchDown(0, at); });
    _backend.Schedule(1, [at](InputState& input) { input.TouchUp(0, at); });
    // The next touch begins a frame after the finger is lifted.
    _framesLeft = 4;
}

void Autoplayer::Swipe(Int2 direction) {
    _framesLeft = QueueSwipe(_backend, {float(_screen.x) * 0.5f, float(_screen.y) * 0.5f}, direction);
}

bool Autoplayer::Report(bool force) {
    if (!force && _app.Store().GetInt("LevelsPlayed", 1) == _playedBefore) return false;
    Json line = Json::object();
    line["level"] = _level ? _level->name : std::string();
    line["swipes"] = _swipes;
    line["won"] = _won;
    // Rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
    line["seconds"] = std::round((_wonAt - _startedAt) * 100) / 100;
    // The replace handler substitutes invalid UTF-8 in a level name, where the default would
    // throw.
    std::fputs((line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n").c_str(), _out);
    std::fflush(_out);
    _reported = true;
    ++_done;
    // With 100, samples follow levels 100, 200 and so on; the first test also keeps a zero out of
    // the modulo.
    if (_statsEvery > 0 && _done % _statsEvery == 0) {
        Json sample = Json::object();
        sample["sample"] = _done;
        const Json stats = GameStats(_app);
        for (const auto& [name, value] : stats.items()) sample[name] = value;
        std::fputs((sample.dump() + "\n").c_str(), _out);
        std::fflush(_out);
    }
    return true;
}

Autoplayer::State Autoplayer::Fail(const std::string& why) {
    _error = why;
    _state = State::Failed;
    return _state;
}

void Autoplayer::SetMonkey(uint32_t seed) {
    _monkey.emplace(seed);
    // The game's own draws (the blocks a boss level spawns) from the seed too: a seed is a run.
    Random::SetState(Random::StateFromSeed(int32_t(seed)));
}

std::string Autoplayer::StackedBlock() const {
    GameInstaller* installer = _app.Installer();
    auto* board = installer ? installer->GetContainer()->Find<EntitiesManager>() : nullptr;
    if (!board) return {};
    std::vector<Int2> cells;
    for (Block* block : board->Blocks()) {
        const Int2 cell = block->PositionInGrid();
        if (std::find(cells.begin(), cells.end(), cell) != cells.end())
            return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
        cells.push_back(cell);
    }
    return {};
}

bool Autoplayer::MonkeyAct() {
    std::mt19937& rng = *_monkey;
    auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    // Now and then, a few times a second; a game time it paused comes back soon.
    if (!_wild && !_timePaused) return false;
    if (!chance(_timePaused || _now < _busyUntil ? 0.2 : 0.06)) return false;
    auto key = [this](KeyCode code) {
        _backend.KeyPress(code);
        if (code == KeyCode::Space) _timePaused = !_timePaused;
        _framesLeft = 3;
        return true;
    };
    if (_timePaused) return key(KeyCode::Space);
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:
        case 1:
        case 2:
        case 3:
            Swipe(kDirections[std::uniform_int_distribution<int>(0, 3)(rng)]);
            _monkeySwipedAt = _now;
            if (_started && !_won) _disturbed = true;
            return true;
        case 4:
        case 5:
            // Where the button was: a player taps it whether it is on or off.
            if (!_restartAt) return false;
            Tap(*_restartAt);
            return true;
        case 6:
            if (std::optional<Vec2> reward = _app.FindButton("reward")) {
                Tap(*reward);
                return true;
            }
            return false;
        case 7:
            if (!_settingsAt) return false;
            Tap(*_settingsAt);
            return true;
        case 8:
            return key(chance(0.5) ? KeyCode::Escape : KeyCode::Space);
        default:
            if (std::optional<Vec2> close = _app.FindButton("close")) {
                Tap(*close);
                return true;
            }
            return false;
    }
}

Autoplayer::State Autoplayer::BeforeFrame(double now) {
    if (_state != State::Running) return _state;
    _now = now;
    LevelManager* levels = _app.Levels();
    if (levels && levels != _listening) Listen(*levels);
    // A level on the board that no start was heard for (it began before the first frame here).
    if (levels && levels->CurrentLevel() && levels->CurrentLevel() != _level && !_app.LevelPlayed().empty())
        Begin(levels->CurrentLevel());
    if (_won && !_reported) Report(false);
    if (_monkey) {
        if (_finishAt && now >= *_finishAt) return _state = State::Finished;
        if (!_app.LevelPlayed().empty())
            if (std::string cell = StackedBlock(); !cell.empty())
                return Fail((_level ? _level->name : std::string("the board")) + ": two blocks in the cell " +
                            cell + " of the board at rest");
        if (std::optional<Vec2> restart = _app.FindButton("restart")) _restartAt = restart;
        if (std::optional<Vec2> settings = _app.FindButton("settings")) _settingsAt = settings;
    } else if (_done >= _levels) {
        return _state = State::Finished;
    }
    if (_framesLeft > 0) {
        --_framesLeft;
        return _state;
    }
    // The loading screen may wait on the network in real time, however fast the frames run.
    if (_started && now - _lastProgress > kStuckSeconds)
        return Fail("no level was won in " + std::to_string(int(kStuckSeconds)) + " s of game time" +
                    (_level ? " (on " + _level->name + ")" : std::string()));
    if (_monkey && MonkeyAct()) return _state;
    // Panels first, as a player would: an advertisement once it may be closed, a rate panel.
    const bool ad = AdShown(_app.Scenes());
    if (std::optional<Vec2> close = _app.FindButton("close")) {
        Tap(*close);
        return _state;
    }
    if (ad || !_started || _won) return _state;
    if (_app.LevelPlayed().empty()) {
        _settle = 0;
        return _state;
    }
    if (++_settle < 2) return _state;  // at rest for a frame before the next swipe

    const bool boss = _level->LevelType() == LevelType::Boss;
    // The monkey moved the board off the plan: the level is played again from its start.
    if (_disturbed && !boss) {
        if (std::optional<Vec2> restart = _app.FindButton("restart")) Tap(*restart);
        return _state;
    }
    std::optional<Int2> next;
    if (boss) {
        if (_attemptSwipes < kBossSwipeLimit) next = GreedySwipe();
    } else if (size_t(_attemptSwipes) < _plan.size()) {
        next = _plan[size_t(_attemptSwipes)];
    }
    if (!next) {
        if (!boss && _plan.empty() && _error.empty()) _error = _level->name + ": the solver found no win";
        if (++_attempts >= kAttempts || (!boss && _plan.empty())) {
            _wonAt = now;
            Report(true);
            return Fail(_error.empty()
                            ? _level->name + " was not won in " + std::to_string(kAttempts) + " attempts"
                            : _error);
        }
        if (std::optional<Vec2> restart = _app.FindButton("restart")) Tap(*restart);
        _attemptSwipes = 0;
        return _state;
    }
    Swipe(*next);
    ++_swipes;
    ++_attemptSwipes;
    _settle = 0;
    return _state;
}

}  // namespace cascade
