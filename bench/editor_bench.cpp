// How soon the editor's live solver answers after a change: every shipped level but the boss
// levels, each started afresh and polled once a frame (60 a second) as the editor does, until the
// par is on the status line, and until the piece check has followed it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/editor/live_solver.h"
#include "game/levels/level_file.h"

namespace cascade {
namespace {

void BM_LiveSolverAnswer(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    std::vector<DataProblem> problems;
    std::vector<LevelPtr> levels =
        LoadLevelDirectory(std::filesystem::path(CASCADE_SOURCE_DIR) / "assets" / "levels", problems);
    double worstPar = 0, worstAll = 0;
    std::string slowest, slowestAll;
    for (auto _ : state) {
        for (const LevelPtr& level : levels) {
            if (level->LevelType() == LevelType::Boss) continue;
            LiveSolver solver;
            const Clock::time_point start = Clock::now();
            solver.Start(*level);
            double par = -1;
            while (solver.Running()) {
                std::this_thread::sleep_for(std::chrono::microseconds(16667));
                solver.Poll();
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                if (par < 0 && solver.Result()) par = seconds;
            }
            const double all = std::chrono::duration<double>(Clock::now() - start).count();
            if (par < 0) par = all;
            if (par > worstPar) worstPar = par, slowest = level->name;
            if (all > worstAll) worstAll = all, slowestAll = level->name;
        }
    }
    state.counters["worst_par_s"] = worstPar;
    state.counters["worst_all_s"] = worstAll;
    state.SetLabel("par: " + slowest + ", with pieces: " + slowestAll);
}
BENCHMARK(BM_LiveSolverAnswer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cascade

BENCHMARK_MAIN();
