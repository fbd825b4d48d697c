/*
 * Runs the search of one level at a time on a worker thread and brings its answer to the thread
 * that owns the object. Start ends the older search before it launches the next; the worker stores
 * each answer under the mutex with a stage number, and Poll copies it when that number differs
 * from the one last taken. Stage 1 is the par with its pieces still unchecked; stage 2 is the
 * final answer or an error, and only then does Poll join the worker.
 */
#include "game/editor/live_solver.h"

namespace cascade {

LiveSolver::LiveSolver(SolveOptions options) : _options(options) {
    _options.cancel = &_cancel;
}

LiveSolver::~LiveSolver() {
    Stop();
}

void LiveSolver::Join() {
    if (_worker.joinable()) _worker.join();
}

void LiveSolver::Stop() {
    _cancel = true;
    Join();
    _searching = false;
    if (_status == kRunning) _status.clear();
}

void LiveSolver::Publish(int stage, std::optional<SolveResult> found, std::string status) {
    std::lock_guard lock(_mutex);
    _found = std::move(found);
    _foundStatus = std::move(status);
    // Set after the answer, so a Poll that sees the stage finds that answer, or a later one.
    _published = stage;
}

void LiveSolver::Start(const Level& level) {
    // The old worker must be joined first: assigning over a joinable std::thread ends the program.
    Stop();
    _cancel = false;
    _published = 0;
    _taken = 0;
    _searching = true;
    _status = kRunning;
    _result.reset();
    _worker = std::thread([this, level] {
        // A cancelled search ends early as if capped: what it found is not told, a newer level is wanted.
        try {
            SolveResult r = Solve(level, _options);
            if (_cancel) return;
            const std::string line = SolveLine(r, _options.maxSwipes, false);
            if (!r.par || SpecialPieces(level).empty()) return Publish(2, std::move(r), line);
            Publish(1, r, line + ", " + kPiecesRunning);
            const std::vector<PieceNeed> needs = CheckPiecesNeeded(level, *r.par, _options);
            if (_cancel) return;
            Publish(2, std::move(r), line + ", needs its piece: " + PieceNeedsText(needs));
        } catch (const std::exception& e) {
            if (!_cancel) Publish(2, std::nullopt, level.name + ": " + e.what());
        }
    });
}

bool LiveSolver::Poll() {
    const int published = _published;
    if (!_searching || published == _taken) return false;
    {
        std::lock_guard lock(_mutex);
        _result = _found;
        _status = _foundStatus;
    }
    _taken = published;
    if (published == 2) {
        Join();
        _searching = false;
    }
    return true;
}

void LiveSolver::Wait() {
    if (!_searching) return;
    Join();
    Poll();
    _searching = false;  // a cancelled search ends without its last stage
}

}  // namespace cascade
