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
    _answered = true;
    if (_status == kRunning) _status.clear();
}

void LiveSolver::Start(const Level& level) {
    Stop();
    _cancel = false;
    _done = false;
    _answered = false;
    _status = kRunning;
    _result.reset();
    _worker = std::thread([this, level] {
        std::optional<SolveResult> found;
        std::string status;
        try {
            SolveResult r = Solve(level, _options);
            status = SolveLine(r, _options.maxSwipes, false);
            if (r.par)
                if (const std::vector<PieceNeed> needs = CheckPiecesNeeded(level, *r.par, _options); !needs.empty())
                    status += ", needs its piece: " + PieceNeedsText(needs);
            found = std::move(r);
        } catch (const SolveCancelled&) {
            return;  // a newer level is wanted; nothing to tell
        } catch (const std::exception& e) {
            status = level.name + ": " + e.what();
        }
        std::lock_guard lock(_mutex);
        _found = std::move(found);
        _foundStatus = std::move(status);
        _done = true;
    });
}

bool LiveSolver::Poll() {
    if (_answered || !_done) return false;
    Join();
    std::lock_guard lock(_mutex);
    _result = std::move(_found);
    _status = std::move(_foundStatus);
    _found.reset();
    _answered = true;
    return true;
}

void LiveSolver::Wait() {
    if (_answered) return;
    Join();
    Poll();
}

}  // namespace cascade
