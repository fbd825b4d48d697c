#include <gtest/gtest.h>

#include <random>

#include "game/solver/board_model.h"
#include "game/tools/model_check.h"

namespace cascade {
namespace {

std::string RandomSwipes(std::mt19937& random, int count) {
    static const char kLetters[] = "URDL";
    std::string out;
    for (int i = 0; i < count; ++i) out += kLetters[std::uniform_int_distribution<int>(0, 3)(random)];
    return out;
}

// Every board of the comparison, after every swipe, as the real engine leaves it.
// Sanitized builds run fewer boards (the engine's scene is slow there); scripts/fuzz runs the
// comparison for longer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBoards = 200;
#else
constexpr int kBoards = 2000;
#endif

TEST(BoardModel, AgreesWithTheEngineOnRandomBoards) {
    std::mt19937 random(20261224);
    int compared = 0;
    for (int i = 0; i < kBoards; ++i) {
        const bool boss = i % 5 == 4;
        Level level = RandomModelCheckLevel(random, boss);
        const std::string swipes = RandomSwipes(random, boss ? 16 : 10);
        std::optional<std::string> difference = FindModelDifference(level, swipes, i);
        ASSERT_FALSE(difference) << "board " << i << ", " << level.Size().x << " x " << level.Size().y << ": "
                                 << *difference;
        ++compared;
    }
    EXPECT_EQ(compared, kBoards);
}

}  // namespace
}  // namespace cascade
