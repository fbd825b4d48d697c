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
/// taken on the main thread by Poll(). The par comes first; whether a special level needs its
/// piece, which takes another search or more, follows it.
class LiveSolver {
public:
    /// What the status line says while the search runs.
    static constexpr const char* kRunning = "not solved yet";
    /// What the status line says of the pieces while they are being checked.
    static constexpr const char* kPiecesRunning = "needs its piece: not checked yet";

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

    /// Searching, or checking the pieces of the answer found.
    bool Running() const { return _searching; }
    /// SolveLine of the answer (with the pieces it needs, as `cascade-levels solve` adds them),
    /// kRunning while searching, or why the level cannot be searched.
    const std::string& Status() const { return _status; }
    /// The answer of the last finished search.
    const std::optional<SolveResult>& Result() const { return _result; }

private:
    void Join();
    void Publish(int stage, std::optional<SolveResult> found, std::string status);

    SolveOptions _options;
    std::thread _worker;
    std::atomic<bool> _cancel{false};
    std::atomic<int> _published{0};  ///< 1 once the par is there, 2 once everything is
    int _taken = 0;
    bool _searching = false;
    std::mutex _mutex;  // guards the two below between the worker and Poll
    std::optional<SolveResult> _found;
    std::string _foundStatus;

    std::string _status;
    std::optional<SolveResult> _result;
};

}  // namespace cascade
