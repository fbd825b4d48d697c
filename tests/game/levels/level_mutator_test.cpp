/*
 * Checks the level transforms against cells worked out by hand, and the random mutation against a
 * second telling of the same choices. Small builders make levels whose extraValue tags or block
 * values let a result be followed entity by entity. The random tests start the tested code and
 * their own prediction from equal generator states, so a draw too many, missing or out of order
 * shows up as a different state or level.
 */
#include "game/levels/level_mutator.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "engine/core/random.h"
#include "game/levels/level.h"
#include "level_test_helpers.h"

namespace cascade {
namespace {

// A 3 x 5 level with an entity on every cell, each tagged by its extraValue.
Level FullGrid(int w, int h) {
    Level level;
    level.SetSize({w, h});
    // The tags count row by row, so an entity's tag equals its index in the list: in a 3 x 5 level
    // the cell (2, 4) gets 4 * 3 + 2 = 14, the last one.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) level.entities.push_back({EntityTypes::Wall, {x, y}, y * w + x});
    return level;
}

// One transform with a single traced cell: `from` lies in the 3 x 5 level, `to` in the grid after
// the transform. Quarter turns swap width and height, so their `newSize` is {5, 3}.
struct TransformCase {
    const char* name;
    void (*apply)(Level&);
    Int2 from, to;
    Int2 newSize;
};

TEST(LevelMutatorTest, TransformsMoveCellsOntoTheNewGrid) {
    const TransformCase cases[] = {
        {"quarter turn",
         [](Level& l) { LevelMutator::Rotate(l, LevelMutator::Rotate90); },
         {0, 0},
         {4, 0},
         {5, 3}},
        {"quarter turn, top right",
         [](Level& l) { LevelMutator::Rotate(l, LevelMutator::Rotate90); },
         {2, 4},
         {0, 2},
         {5, 3}},
        {"half turn",
         [](Level& l) { LevelMutator::Rotate(l, LevelMutator::Rotate180); },
         {0, 0},
         {2, 4},
         {3, 5}},
        {"three quarters",
         [](Level& l) { LevelMutator::Rotate(l, LevelMutator::Rotate270); },
         {0, 0},
         {0, 2},
         {5, 3}},
        {"three quarters, (1, 3)",
         [](Level& l) { LevelMutator::Rotate(l, LevelMutator::Rotate270); },
         {1, 3},
         {3, 1},
         {5, 3}},
        {"horizontal mirror",
         [](Level& l) { LevelMutator::Mirror(l, LevelMutator::ReflectHorizontal); },
         {0, 4},
         {2, 4},
         {3, 5}},
        {"vertical mirror",
         [](Level& l) { LevelMutator::Mirror(l, LevelMutator::ReflectVertical); },
         {0, 4},
         {0, 0},
         {3, 5}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        Level level = FullGrid(3, 5);
        // Index of the entity that starts on `from`. The transforms keep the list order, so the
        // same index finds it again afterwards.
        int32_t tag = c.from.y * 3 + c.from.x;
        c.apply(level);
        EXPECT_EQ(level.Size(), c.newSize);
        // Every cell lands on a distinct cell of the new grid, and the entity order is kept.
        std::set<std::pair<int, int>> cells;
        for (size_t i = 0; i < level.entities.size(); ++i) {
            const auto& e = level.entities[i];
            EXPECT_EQ(e.extraValue, int32_t(i));
            EXPECT_TRUE(e.position.x >= 0 && e.position.y >= 0 && e.position.x < c.newSize.x &&
                        e.position.y < c.newSize.y)
                << "entity " << i << " left the grid";
            cells.insert({e.position.x, e.position.y});
        }
        // A set drops repeats, so 15 distinct cells for 15 entities mean that no two of them
        // landed on the same cell.
        EXPECT_EQ(cells.size(), level.entities.size());
        EXPECT_EQ(level.entities[size_t(tag)].position, c.to);
    }
}

// A boss's position is never read, so a level may hold any 32-bit pair there; the transforms
// wrap instead of overflowing (a fuzzed level file with the boss at x = -2147483647).
TEST(LevelMutatorTest, ABossAtThe32BitLimitsIsTurnedAndMirroredWithWrapping) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    // The first argument of a mapping acts as the last column and row: ReflectHorizontal gives 4 -
    // x, so {4, 2} stands for a 5 x 3 grid. 4 - kMax still fits in 32 bits, while 2 - kMin does
    // not and has to wrap.
    const struct {
        LevelMutator::CellMapping mapping;
        Int2 expected;
    } cases[] = {
        {LevelMutator::ReflectHorizontal, {4 - kMax, kMin}},
        {LevelMutator::ReflectVertical, {kMax, kMin + 2}},  // 2 - kMin wraps to kMin + 2
        {LevelMutator::Rotate90, {kMin + 2, kMax}},
        {LevelMutator::Rotate180, {4 - kMax, kMin + 2}},
        {LevelMutator::Rotate270, {kMin, 4 - kMax}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.mapping({4, 2}, {kMax, kMin}), c.expected);
}

TEST(LevelMutatorTest, FourQuarterTurnsGiveTheLevelBack) {
    Level level = FullGrid(3, 5);
    Level turned = level;
    for (int i = 0; i < 4; ++i) LevelMutator::Rotate(turned, LevelMutator::Rotate90);
    EXPECT_EQ(turned, level);
}

// `blocks` must not be empty, because its largest value is read through max_element. The gate,
// boss and wall follow the blocks in the list, so their extraValues 3, 9 and 0 can be seen to stay
// put when the blocks shift.
Level Values(int32_t minValue, std::vector<int32_t> blocks) {
    Level level;
    level.SetSize({4, 4});
    int x = 0;
    for (int32_t v : blocks) level.entities.push_back({EntityTypes::Block, {x++, 0}, v});
    level.entities.push_back({EntityTypes::MathGate, {0, 1}, 3});
    level.entities.push_back({EntityTypes::Boss, {-1, -1}, 9});
    level.entities.push_back({EntityTypes::Wall, {1, 1}, 0});
    level.minValue = minValue;
    level.maxValue = *std::max_element(blocks.begin(), blocks.end());
    return level;
}

std::vector<int32_t> ExtraValues(const Level& level) {
    std::vector<int32_t> values;
    for (const auto& e : level.entities) values.push_back(e.extraValue);
    return values;
}

TEST(LevelMutatorTest, ValuesOfOneOnlyGoUpAndDrawNothing) {
    Level level = Values(1, {1, 2, 4});
    Random::SetState({11, 22, 33, 44});
    LevelMutator::ChangeValue(level);
    // The generator still stands where it was set above, so the direction was not drawn when the
    // least value is 1.
    EXPECT_EQ(Random::State(), (RandomState{11, 22, 33, 44}));
    EXPECT_EQ(ExtraValues(level), (std::vector<int32_t>{2, 3, 5, 3, 9, 0}));
    EXPECT_EQ(level.minValue, 2);
    EXPECT_EQ(level.maxValue, 5);
}

TEST(LevelMutatorTest, HigherValuesShiftByOneDrawInEitherDirection) {
    std::set<int32_t> shifts;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        RandomState state = Random::StateFromSeed(seed);
        RandomState copy = state;
        // Predicts the direction by drawing from a copy of the state: 1 means down, anything else
        // up. If ChangeValue drew twice or not at all, the two states would differ afterwards.
        int32_t draw = Random::WithState(copy, [] { return Random::Range(0, 2); });
        Level level = Values(2, {2, 3});
        Random::WithState(state, [&] { LevelMutator::ChangeValue(level); });
        EXPECT_EQ(state, copy) << "exactly one draw";
        int32_t shift = draw == 1 ? -1 : 1;
        EXPECT_EQ(ExtraValues(level), (std::vector<int32_t>{2 + shift, 3 + shift, 3, 9, 0}));
        EXPECT_EQ(level.minValue, 2 + shift);
        EXPECT_EQ(level.maxValue, 3 + shift);
        shifts.insert(shift);
    }
    EXPECT_EQ(shifts, (std::set<int32_t>{-1, 1}));
}

// The combination of one mutation, written out from its description with the generator's draws,
// to check that Mutate draws in the same order (a different order gives other levels).
Level ExpectedMutation(const Level& source, RandomState state) {
    return Random::WithState(state, [&] {
        Level copy = source;
        auto rotate = [&] {
            switch (Random::Range(0, 4)) {
                case 0:
                    LevelMutator::Rotate(copy, LevelMutator::Rotate90);
                    break;
                case 1:
                    LevelMutator::Rotate(copy, LevelMutator::Rotate180);
                    break;
                case 2:
                    LevelMutator::Rotate(copy, LevelMutator::Rotate270);
                    break;
                default:
                    break;
            }
        };
        auto mirror = [&] {
            if (Random::Range(0, 2) == 1)
                LevelMutator::Mirror(copy, LevelMutator::ReflectVertical);
            else
                LevelMutator::Mirror(copy, LevelMutator::ReflectHorizontal);
        };
        auto change = [&] { LevelMutator::ChangeValue(copy); };
        // The coin for an optional step is tossed right before that step, which then makes its own
        // draws. Tossing both coins up front would shift the sequence and give other levels.
        auto maybe = [](auto&& op) {
            if (Random::Range(0, 2) == 0) op();
        };
        // Each else-if draws again, so the first operation is chosen after one, two or three
        // draws. With even draws half the mutations begin with a rotation, a quarter with a
        // mirror, an eighth apply all three operations and an eighth begin with the value change.
        if (Random::Range(0, 2) == 0) {
            rotate();
            maybe(mirror);
            maybe(change);
        } else if (Random::Range(0, 2) == 0) {
            mirror();
            maybe(rotate);
            maybe(change);
        } else if (Random::Range(0, 2) == 1) {
            rotate();
            mirror();
            change();
        } else {
            change();
            maybe(rotate);
            maybe(mirror);
        }
        return copy;
    });
}

TEST(LevelMutatorTest, MutateDrawsItsChoicesAndOperationsInterleaved) {
    // A least value of 2 makes ChangeValue take a draw, so its place in the sequence matters. The
    // uneven 3 x 5 size and a block in the far corner help to tell turns and mirrors apart.
    Level source = Values(2, {2, 3, 5});
    source.SetSize({3, 5});
    source.entities[1].position = {2, 4};
    int unchanged = 0;
    for (int32_t seed = 1; seed <= 200; ++seed) {
        RandomState state = Random::StateFromSeed(seed);
        Level expected = ExpectedMutation(source, state);
        Level actual = Random::WithState(state, [&] { return source.Mutate(); });
        // Mutate marks its result as mutated and ExpectedMutation does not, so the flag is cleared
        // before the two are compared.
        actual.mutated = false;
        ASSERT_EQ(actual, expected) << "seed " << seed;
        unchanged += actual == source;
    }
    EXPECT_GT(unchanged, 0) << "some copies stay as they were";
    // A copy stays the same when rotation comes first (1/2), turns by nothing (1/4) and both
    // optional steps are skipped (1/4). That is 1/32, or about 6 of the 200 seeds, well below this
    // bound.
    EXPECT_LT(unchanged, 40);
}

TEST(LevelMutatorTest, MutateLeavesTheSourceAndItsIdentityAlone) {
    LevelPtr source = testing::MakeLevel("L", 77, LevelType::MathGate, true);
    source->SetSize({3, 5});
    source->entities.push_back({EntityTypes::MathGate, {1, 3}, 4});
    source->difficulty = Level::Difficulty::Satisfy;
    source->tutorialNeeded = true;
    source->SetSwipes({{1, 0}, {0, -1}});
    source->tutorial = {Level::Direction::Right, Level::Direction::Down};
    source->blocks = {{{1, 1}, 2}};
    source->walls = {{{2, 2}}};
    const Level before = *source;

    Random::SetState(Random::StateFromSeed(5));
    Level first = source->Mutate();
    Level second = source->Mutate();
    EXPECT_EQ(*source, before);
    EXPECT_TRUE(first.mutated);
    for (const Level* copy : {&first, &second}) {
        EXPECT_EQ(copy->HashCode(), 77);
        EXPECT_EQ(copy->LevelType(), LevelType::MathGate);
        EXPECT_EQ(copy->difficulty, Level::Difficulty::Satisfy);
        EXPECT_TRUE(copy->tutorialNeeded);
        EXPECT_TRUE(copy->useInRandom);
        EXPECT_EQ(copy->StoredSwipes(), before.StoredSwipes());
        EXPECT_EQ(copy->tutorial, before.tutorial);
        EXPECT_EQ(copy->blocks, before.blocks);
        EXPECT_EQ(copy->walls, before.walls);
        ASSERT_EQ(copy->entities.size(), before.entities.size());
        for (size_t i = 0; i < before.entities.size(); ++i) {
            EXPECT_EQ(copy->entities[i].type, before.entities[i].type);
            // A value change may shift the blocks, so their values are left out; every other type
            // must keep its own.
            if (before.entities[i].type != EntityTypes::Block) {
                EXPECT_EQ(copy->entities[i].extraValue, before.entities[i].extraValue);
            }
        }
    }
    // (9, 9) lies outside both a 3 x 5 and a 5 x 3 grid, so finding it in the second copy would
    // point to a shared list.
    first.entities[0].position = {9, 9};
    EXPECT_NE(second.entities[0].position, (Int2{9, 9})) << "copies share no list";
}

}  // namespace
}  // namespace cascade
