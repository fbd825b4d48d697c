// The board model against the real engine on the same boards with every mechanic (blocks,
// walls, moving walls, keys and locks, magnets, gates), and the solver on the shipped level that
// has the most reachable boards. The engine runs as `cascade-levels simulate` does: the real
// builder, pools, manager and handler on a manual clock, one frame a step.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

#include "game/levels/entity_paths.h"
#include "game/levels/level_file.h"
#include "game/solver/board_model.h"
#include "game/solver/solver.h"
#include "game/tools/level_simulator.h"

namespace cascade {
namespace {

// Times swipes on the board model and on the engine simulator, then a full solve of one shipped
// level. The two swipe benchmarks use the same 32 seeded boards per size and the same repeating
// order of directions, so their times per swipe can be compared. The solver benchmark first solves
// the shipped levels, bosses aside, to find the one with the most states, and only then times that
// one.
constexpr Int2 kDirections[4] = {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()};
// After this many swipes the loops move to a fresh board: swipes 0 to 15 use the first, 16 to 31
// the second, and swipe 512 is back at the first.
constexpr int kSwipesPerBoard = 16;

/// About half the cells filled: blocks of values 1 to 4, a few of every other kind.
Level MixedLevel(int n, uint32_t seed) {
    // The standard fixes this generator's output, and plain remainders are used instead of library
    // distributions, whose results may differ, so a seed gives the same board on any platform.
    std::mt19937 random(seed);
    Level level;
    level.name = "Bench";
    level.SetSize({n, n});
    const EntityTypes others[] = {EntityTypes::Wall, EntityTypes::MovingWall, EntityTypes::Key,
                                  EntityTypes::Lock, EntityTypes::Magnet,     EntityTypes::MathGate};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int roll = int(random() % 100);
            // Rolls 0 to 37 make a block, 38 to 55 one of the six other kinds, and 56 to 99 leave
            // the cell empty. That fills about 56 percent, or some 36 of the 64 cells on an 8 x 8
            // board.
            if (roll < 38)
                level.entities.push_back({EntityTypes::Block, {x, y}, 1 + int(random() % 4)});
            else if (roll < 56)
                level.entities.push_back({others[random() % 6], {x, y}, 1 + int(random() % 2)});
        }
    level.minValue = 1;
    level.maxValue = 4;
    return level;
}

void BM_ModelSwipe(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<BoardModel> boards;
    for (uint32_t s = 1; s <= 32; ++s) boards.push_back(BoardModel::FromLevel(MixedLevel(n, s)));
    BoardModel board = boards[0];
    size_t i = 0;
    int steps = 0;
    for (auto _ : state) {
        // Assigning a copy leaves the stored board untouched for its next turn. The copy is timed,
        // but its cost is spread over 16 swipes.
        if (i % kSwipesPerBoard == 0) board = boards[(i / kSwipesPerBoard) % boards.size()];
        steps += board.Swipe(kDirections[i % 4]).steps;
        benchmark::DoNotOptimize(board);
        ++i;
    }
    state.SetItemsProcessed(int64_t(i));
    // The lower bound of 1 prevents a division by zero if the loop never ran.
    state.counters["steps/swipe"] = double(steps) / double(std::max<size_t>(1, i));
}
BENCHMARK(BM_ModelSwipe)->Arg(5)->Arg(8);

void BM_EngineSwipe(benchmark::State& state) {
    const int n = int(state.range(0));
    EntitiesConfig config;
    entity_paths::UseShippedNames(config);
    config.timePerCell = 1.0f / 120.0f;
    config.maxMoveTime = 1;
    std::vector<Level> levels;
    for (uint32_t s = 1; s <= 32; ++s) levels.push_back(MixedLevel(n, s));
    std::unique_ptr<LevelSimulator> engine;
    size_t i = 0;
    for (auto _ : state) {
        if (i % kSwipesPerBoard == 0) {
            state.PauseTiming();
            engine.reset();
            engine = std::make_unique<LevelSimulator>(levels[(i / kSwipesPerBoard) % levels.size()], config,
                                                      LevelsConfig{}, 1);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(engine->Play(kDirections[i % 4]));
        ++i;
    }
    state.SetItemsProcessed(int64_t(i));
}
BENCHMARK(BM_EngineSwipe)->Arg(5)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_SolveHardestShippedLevel(benchmark::State& state) {
    std::vector<DataProblem> problems;
    std::vector<LevelPtr> levels =
        LoadLevelDirectory(std::filesystem::path(CASCADE_SOURCE_DIR) / "assets" / "levels", problems);
    LevelPtr hardest;
    // Starting below zero lets even a level with 0 states be chosen, so hardest stays null only
    // when there is no level other than bosses.
    int64_t most = -1;
    for (const LevelPtr& level : levels) {
        if (level->LevelType() == LevelType::Boss) continue;
        const int64_t states = Solve(*level).states;
        // Both assignments belong to the if. The strict comparison keeps the earlier level on a
        // tie.
        if (states > most) most = states, hardest = level;
    }
    if (!hardest) {
        state.SkipWithError("no shipped level to solve");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Solve(*hardest));
    state.SetLabel(hardest->name);
    state.counters["states"] = double(most);
}
BENCHMARK(BM_SolveHardestShippedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cascade

BENCHMARK_MAIN();
