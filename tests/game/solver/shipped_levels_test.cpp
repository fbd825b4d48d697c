#include <gtest/gtest.h>

#include <filesystem>

#include "game/levels/level_file.h"
#include "game/solver/solver.h"

namespace cascade {
namespace {

// The shipped set's promise to players: every level needs thought, none falls to one direction.
TEST(ShippedLevels, NoneIsWonByRepeatingOneDirection) {
    std::vector<DataProblem> problems;
    const std::vector<LevelPtr> levels =
        LoadLevelDirectory(std::filesystem::path(CASCADE_SOURCE_DIR) / "assets" / "levels", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    ASSERT_GE(levels.size(), 90u);
    for (const LevelPtr& level : levels) {
        if (level->LevelType() == LevelType::Boss) continue;  // its new blocks fall at random
        for (Int2 d : {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()})
            EXPECT_FALSE(WonByRepeating(*level, d))
                << level->name << " falls to (" << d.x << ", " << d.y << ")";
    }
}

}  // namespace
}  // namespace cascade
