#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "game/levels/entity_paths.h"
#include "game/solver/board_model.h"
#include "game/tools/level_simulator.h"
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

// The one-pass resolution against the step-by-step one on boards of every size, each with its
// mix of kinds, many swipes in a row. Some boards start with frozen entities, some with two in a
// cell (which the step-by-step resolution takes over).
struct Mix {
    const char* name;
    std::vector<EntityTypes> kinds;  // drawn uniformly; blocks twice as often as listed
};

TEST(BoardModel, OnePassAgreesWithStepByStep) {
    const std::vector<Mix> mixes = {
        {"blocks", {EntityTypes::Block}},
        {"blocks and walls", {EntityTypes::Block, EntityTypes::Wall}},
        {"sliding obstacles", {EntityTypes::Block, EntityTypes::Wall, EntityTypes::MovingWall, EntityTypes::Key}},
        {"keys and locks", {EntityTypes::Block, EntityTypes::Key, EntityTypes::Lock, EntityTypes::Wall}},
        {"magnets", {EntityTypes::Block, EntityTypes::Magnet, EntityTypes::Key, EntityTypes::MovingWall}},
        {"gates", {EntityTypes::Block, EntityTypes::MathGate, EntityTypes::Key, EntityTypes::MovingWall}},
        {"every kind",
         {EntityTypes::Block, EntityTypes::Wall, EntityTypes::MovingWall, EntityTypes::Key, EntityTypes::Lock,
          EntityTypes::Magnet, EntityTypes::MathGate}},
    };
    static const Int2 kDirections[4] = {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()};
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kBoardsPerMix = 150;
#else
    constexpr int kBoardsPerMix = 1500;
#endif
    std::mt19937 random(7);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int swipes = 0, cascades = 0, frozenMoves = 0;
    for (const Mix& mix : mixes)
        for (int b = 0; b < kBoardsPerMix; ++b) {
            // Small boards often, up to the largest the model takes.
            const int side = b % 3 == 0 ? BoardModel::kMaxSide : 8;
            BoardModel board({pick(1, side), pick(1, side)});
            const int fill = pick(20, 100), frozen = pick(0, 2) * 5, shared = pick(0, 3) == 0 ? 3 : 0;
            const int values = pick(1, 4);
            for (int y = 0; y < board.Size().y; ++y)
                for (int x = 0; x < board.Size().x; ++x) {
                    for (int layer = 0; layer < 2; ++layer) {
                        if (layer == 0 ? pick(1, 100) > fill : pick(1, 100) > shared) continue;
                        const int k = pick(0, int(mix.kinds.size()));
                        const EntityTypes type = mix.kinds[size_t(std::max(0, k - 1))];
                        const int32_t value = type == EntityTypes::Block      ? pick(1, values)
                                              : type == EntityTypes::MathGate ? pick(-1, 3)
                                                                              : 0;
                        const bool slides = type == EntityTypes::Block || type == EntityTypes::Key ||
                                            type == EntityTypes::MovingWall;
                        if (board.SlotCount() < BoardModel::kMaxEntities)
                            board.Add(type, {x, y}, value, slides && pick(1, 100) <= frozen);
                    }
                }
            if (board.SlotCount() == 0) board.Add(EntityTypes::Block, {0, 0}, 1);
            for (int i = 0; i < 24; ++i) {
                const Int2 direction = kDirections[pick(0, 3)];
                BoardModel reference = board;
                const std::string before = board.Describe();
                const ModelSwipe fast = board.Swipe(direction);
                const ModelSwipe exact = reference.SwipeStepByStep(direction);
                ASSERT_TRUE(fast.moved == exact.moved && fast.steps == exact.steps && fast.merges == exact.merges &&
                            board == reference)
                    << mix.name << ", board " << b << " (" << board.Size().x << " x " << board.Size().y
                    << "), swipe " << i << " (" << direction.x << ", " << direction.y << ")\n  before:       "
                    << before << "\n  one pass:     " << board.Describe() << " moved " << fast.moved << " steps "
                    << fast.steps << " merges " << fast.merges << "\n  step by step: " << reference.Describe()
                    << " moved " << exact.moved << " steps " << exact.steps << " merges " << exact.merges;
                ++swipes;
                cascades += exact.merges >= 2;
                frozenMoves += exact.moved && exact.steps == 1;
            }
        }
    // The boards reach the cases that matter: merges in a row, and frozen entities that move alone.
    EXPECT_GT(cascades, swipes / 50);
    EXPECT_GT(frozenMoves, 0);
}

// A gate or a merge past the 32-bit range holds the value at the limit in the engine and in the
// model alike, instead of wrapping round (or stopping a sanitized build).
TEST(BoardModel, ValuesHoldAtThe32BitLimitsInTheEngineAndTheModel) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        const char* what;
        std::vector<std::pair<EntityTypes, int32_t>> row;  // from the left; swiped right
        int32_t value;                                      // of the block that ends on the right
    };
    const Case cases[] = {
        {"a gate past the top", {{EntityTypes::Block, 1}, {EntityTypes::MathGate, kMax}}, kMax},
        {"two gates past the top",
         {{EntityTypes::Block, 1}, {EntityTypes::MathGate, kMax}, {EntityTypes::MathGate, kMax}},
         kMax},
        {"a merge at the top", {{EntityTypes::Block, kMax}, {EntityTypes::Block, kMax}}, kMax},
        {"a gate past the bottom", {{EntityTypes::Block, -1}, {EntityTypes::MathGate, kMin}}, kMin},
    };
    EntitiesConfig entities;
    entities.blockPrefab = entity_paths::Block;
    entities.wallPrefab = entity_paths::Wall;
    entities.mathGatePrefab = entity_paths::MathGate;
    entities.timePerCell = 1.0f / 120.0f;
    entities.maxMoveTime = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A second row keeps a block of its own, so the level is not won by the swipe.
        Level level;
        level.SetSize({int32_t(c.row.size()) + 1, 2});
        for (size_t x = 0; x < c.row.size(); ++x)
            level.entities.push_back({c.row[x].first, {int32_t(x), 0}, c.row[x].second});
        level.entities.push_back({EntityTypes::Block, {0, 1}, 5});

        LevelSimulator engine(level, entities, LevelsConfig{}, 1);
        const SimulatedSwipe swipe = engine.Play(Int2::Right());
        ASSERT_FALSE(swipe.completed);
        int32_t engineValue = 0;
        for (const Json& e : swipe.entities)
            if (e["type"] == "Block" && e["y"] == 0) engineValue = e["value"].get<int32_t>();
        EXPECT_EQ(engineValue, c.value) << "engine";

        BoardModel onePass = BoardModel::FromLevel(level), stepByStep = onePass;
        onePass.Swipe(Int2::Right());
        stepByStep.SwipeStepByStep(Int2::Right());
        for (const BoardModel* model : {&onePass, &stepByStep}) {
            int32_t modelValue = 0;
            for (int slot = 0; slot < model->SlotCount(); ++slot) {
                const BoardModel::Piece& p = model->At(slot);
                if (p.alive && p.Type() == EntityTypes::Block && p.y == 0) modelValue = p.value;
            }
            EXPECT_EQ(modelValue, c.value) << (model == &onePass ? "model, one pass" : "model, step by step");
        }
        EXPECT_EQ(FindModelDifference(level, "RL", 1), std::nullopt);
    }
}

}  // namespace
}  // namespace cascade
