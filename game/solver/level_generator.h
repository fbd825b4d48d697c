#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/levels/level.h"
#include "game/solver/solver.h"

namespace cascade {

struct GenerateOptions {
    LevelType type = LevelType::Default;
    Int2 size{4, 4};
    uint32_t seed = 1;
    int parMin = 3, parMax = 12;  ///< for boss levels, the playouts' median swipes
    /// The least share of reachable boards that are dead ends (SolveResult::deadBoards); a level
    /// that reaches it also has a first swipe that loses. Not for boss levels.
    double deadBoardsMin = 0;
    int count = 1;
    int attempts = 4000;  ///< candidates tried at most
    int32_t firstHashCode = 5000;
    int firstIndex = 1;  ///< the number in the first level's name
    std::string namePrefix = "Generated";
};

/// A generated level with what the solver found.
struct GeneratedLevel {
    Level level;
    SolveResult result;
};

/// Levels of the type and size, the same for the same options: kept only when the solver finds
/// them solvable with a par in range and dead ends as asked (boss levels: won by at least half
/// the playouts, median in range), not won by repeating one direction, and no rotation or mirror
/// image of a level in `existing` or of one made before. Each gets its measured difficulty.
std::vector<GeneratedLevel> GenerateLevels(const GenerateOptions& options,
                                           const std::vector<Level>& existing);

/// The level's board in a form shared by its rotations and mirror images.
std::string CanonicalBoard(const Level& level);

}  // namespace cascade
