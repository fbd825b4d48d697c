#pragma once

#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/int2.h"
#include "engine/core/vector.h"
#include "engine/storage/json_reader.h"
#include "game/levels/level.h"

namespace cascade {

class GameApp;
class HeadlessBackend;
class LevelManager;

/// Plays the running game the way a player would, through the headless backend's touches: each
/// level with the solver's fewest swipes (a tutorial with its scripted ones, a boss level one
/// swipe at a time by the greedy player of the solver's playouts, on the board as it stands),
/// and every advertisement or rate panel closed with its close button once it may be. For each
/// level it writes one line, flushed once the level's completion is in the store:
///   {"level":"Level_001","swipes":6,"won":true,"seconds":12.5}
/// (seconds of game time from the level's start to its win). A level it cannot win after
/// restarting it twice gets "won":false and ends the run as failed.
/// What a long run watches for growth: resident memory in KiB, all of it and its anonymous part
/// (heap and stacks; freed heap is handed back to the system first), live scene objects (every
/// scene), idle pooled blocks and walls, effect instances, live tweens and sequences, and flows
/// (forgotten tasks and pending waits of the main scheduler).
Json GameStats(const GameApp& app);

class Autoplayer {
public:
    enum class State { Running, Finished, Failed };

    /// With `statsEvery` > 0, every that many levels a sample follows the level's line:
    ///   {"sample":100,"rssKiB":…,"anonKiB":…,"objects":…,"pooled":…,"effects":…,"tweens":…,
    ///    "flows":…}
    Autoplayer(GameApp& app, HeadlessBackend& backend, Int2 screenSize, int levels, std::FILE* out,
               int statsEvery = 0);
    Autoplayer(const Autoplayer&) = delete;  // its subscriptions point at it
    Autoplayer& operator=(const Autoplayer&) = delete;

    /// Mixes a monkey's input into the play, drawn from `seed`: random swipes, taps on restart,
    /// reward, close and settings, Escape and Space, at random moments (around wins and level
    /// changes too). A disturbed ordinary level is restarted and played again from its plan. At
    /// every rest of the board it checks that no cell holds two blocks (the run fails naming
    /// the level and the cell), and it ends a random few frames after the last level's win, so
    /// that a run also stops in the pause after a win. The game's random generator is seeded
    /// from `seed` as well, so that a seed plays the same run again.
    void SetMonkey(uint32_t seed);

    /// Queues the input of the coming frame; `now` is the run's clock in seconds.
    State BeforeFrame(double now);
    /// Why the run failed.
    const std::string& Error() const { return _error; }
    int LevelsDone() const { return _done; }

private:
    void Listen(LevelManager& levels);
    /// A level is on the board: plan it and count from now.
    void Begin(const LevelPtr& level);
    void Tap(Vec2 at);
    void Swipe(Int2 direction);
    /// The swipes to play on `level` from its start; empty for a boss level (decided each swipe).
    std::vector<Int2> Plan(const Level& level);
    /// The boss level's next swipe on the board as it stands; nullopt when nothing moves.
    std::optional<Int2> GreedySwipe();
    /// Writes the level's line once its completion is stored (or at once when forced).
    bool Report(bool force);
    State Fail(const std::string& why);
    /// The monkey's turn, if it takes one: true when it queued input.
    bool MonkeyAct();
    /// The board at rest holds two blocks in one cell: which one, or empty.
    std::string StackedBlock() const;

    GameApp& _app;
    HeadlessBackend& _backend;
    Int2 _screen;
    int _levels;
    std::FILE* _out;
    int _statsEvery;

    LevelManager* _listening = nullptr;
    std::vector<Connection> _connections;
    State _state = State::Running;
    double _now = 0;
    int _framesLeft = 0;  // frames of queued input still to play
    int _settle = 0;      // frames the board has been at rest
    int _done = 0;
    std::string _error;

    // The level being played.
    LevelPtr _level;
    bool _started = false;
    double _startedAt = 0, _wonAt = 0;
    bool _won = false;
    bool _reported = false;
    int _swipes = 0;         // in this level, over every attempt
    int _attemptSwipes = 0;  // since the level (re)started
    int _attempts = 0;
    std::vector<Int2> _plan;
    int32_t _playedBefore = 0;  // the stored "LevelsPlayed" when the level began
    double _lastProgress = 0;

    // The monkey, when one plays along.
    std::optional<std::mt19937> _monkey;
    bool _wild = false;           // this attempt is disturbed; the others are played calmly
    bool _disturbed = false;      // a random swipe may have moved this attempt's board
    double _monkeySwipedAt = -1;  // its last random swipe, which a board going live may take
    bool _timePaused = false;     // Space pressed an odd number of times
    double _busyUntil = -1;       // the slide-out after a win, played busily
    // Where the buttons were last seen: a player taps there whether they are on or off.
    std::optional<Vec2> _restartAt, _settingsAt;
    int _wins = 0;
    std::optional<double> _finishAt;
};

}  // namespace cascade
