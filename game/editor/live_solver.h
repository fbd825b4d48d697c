#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "game/levels/level.h"
#include "game/solver/solver.h"

namespace cascade {

/// The solver of the editor: searches the level on a worker thread so that no frame waits for
/// it. A new level cancels the search running for the old one and starts another; the answer is
/// taken on the main thread by Poll().
class LiveSolver {
public:
    /// What the status line says while the search runs.
    static constexpr const char* kRunning = "not solved yet";

    explicit LiveSolver(SolveOptions options = {});
    ~LiveSolver();
    LiveSolver(const LiveSolver&) = delete;  // the worker points at it
    LiveSolver& operator=(const LiveSolver&) = delete;

    /// Cancels the search under way, if any, and searches `level`.
    void Start(const Level& level);
    /// Cancels the search under way; the answer stays as it was.
    void Stop();
    /// Takes the worker's answer once it is there; true when the status changed.
    bool Poll();
    /// Waits for the running search to end, then takes its answer (scripts and tests).
    void Wait();

    bool Running() const { return _worker.joinable() && !_answered; }
    /// SolveLine of the answer (with the pieces it needs, as `cascade-levels solve` adds them),
    /// kRunning while searching, or why the level cannot be searched.
    const std::string& Status() const { return _status; }
    /// The answer of the last finished search.
    const std::optional<SolveResult>& Result() const { return _result; }

private:
    void Join();

    SolveOptions _options;
    std::thread _worker;
    std::atomic<bool> _cancel{false};
    std::atomic<bool> _done{false};
    bool _answered = true;
    std::mutex _mutex;  // guards the two below between the worker and Poll
    std::optional<SolveResult> _found;
    std::string _foundStatus;

    std::string _status;
    std::optional<SolveResult> _result;
};

}  // namespace cascade
