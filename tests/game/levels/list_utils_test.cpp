/*
 * Pins down how ListUtils shuffles and modifies a list with random numbers taken from a state the
 * caller passes in. Expected results are built by hand with Random::WithState on a copy of the
 * same state, then both the list and the final state are compared. Equal states show that the same
 * draws were made, and a fixed global state shows that the shared generator is left alone.
 */
#include "game/levels/list_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace cascade {
namespace {

// Gives 0 to n-1. All values differ, so a misplaced, lost or doubled element shows up in a
// comparison.
std::vector<int> Numbers(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    return v;
}

TEST(ListUtilsTest, ShuffleWithAStateIsARepeatablePermutationAndLeavesTheGlobalGenerator) {
    Random::SetState({1, 2, 3, 4});
    RandomState state = Random::StateFromSeed(99);
    RandomState again = state;
    std::vector<int> a = Numbers(10), b = Numbers(10);
    ListUtils::Shuffle(a, state);
    ListUtils::Shuffle(b, again);
    EXPECT_EQ(a, b);
    EXPECT_EQ(state, again);
    EXPECT_NE(state, Random::StateFromSeed(99)) << "the state advances in place";
    // This holds for this seed; a shuffle may in principle return the original order, so another
    // seed could fail here.
    EXPECT_NE(a, Numbers(10));
    // Once sorted, a permutation of 0 to 9 is 0 to 9 again, which rules out lost and repeated
    // elements.
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, Numbers(10));
    EXPECT_EQ(Random::State(), (RandomState{1, 2, 3, 4})) << "the global generator continues as before";
}

TEST(ListUtilsTest, ShuffleIsAForwardSwapWithOneDrawPerPosition) {
    RandomState state = Random::StateFromSeed(7);
    RandomState draws = state;
    std::vector<int> expected = Numbers(6);
    Random::WithState(draws, [&] {
        // The upper bound of Range is exclusive, so position i swaps with itself or a later one.
        // At i = 5 the choice can only be 5, but the call is still made to keep the states in
        // step.
        for (int i = 0; i < 6; ++i) std::swap(expected[size_t(i)], expected[size_t(Random::Range(i, 6))]);
    });
    std::vector<int> list = Numbers(6);
    ListUtils::Shuffle(list, state);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(state, draws);
}

TEST(ListUtilsTest, PartialShuffleClampsItsCount) {
    struct Case {
        int count;
        int draws;
    };
    // For five elements, -3 counts as 0 and 50 as 5; a count of 2 settles the first two positions
    // and makes two draws.
    for (Case c : {Case{-3, 0}, Case{0, 0}, Case{2, 2}, Case{5, 5}, Case{50, 5}}) {
        SCOPED_TRACE(c.count);
        RandomState state = Random::StateFromSeed(3);
        RandomState draws = state;
        std::vector<int> expected = Numbers(5);
        Random::WithState(draws, [&] {
            for (int i = 0; i < c.draws; ++i)
                std::swap(expected[size_t(i)], expected[size_t(Random::Range(i, 5))]);
        });
        std::vector<int> list = Numbers(5);
        ListUtils::Shuffle(list, state, c.count);
        EXPECT_EQ(list, expected);
        EXPECT_EQ(state, draws);
    }
}

TEST(ListUtilsTest, EmptyAndSingleLists) {
    RandomState state = Random::StateFromSeed(12);
    std::vector<int> empty;
    ListUtils::Shuffle(empty, state);
    EXPECT_EQ(state, Random::StateFromSeed(12)) << "an empty list draws nothing";
    std::vector<int> one{42};
    ListUtils::Shuffle(one, state);
    EXPECT_EQ(one, std::vector<int>{42});
}

TEST(ListUtilsTest, ModifyReplacesEveryElementInOrderDrawingFromTheState) {
    Random::SetState({5, 6, 7, 8});
    RandomState state = Random::StateFromSeed(21);
    RandomState draws = state;
    std::vector<int> expected = Numbers(5);
    Random::WithState(draws, [&] {
        // The hundreds show the element and the rest shows the draw: element 3 with a draw of 42
        // becomes 342. Visiting the elements in another order would pair them with other draws.
        for (int& e : expected) e = e * 100 + Random::Range(0, 100);
    });
    std::vector<int> list = Numbers(5);
    ListUtils::Modify(
        list, [](int e) { return e * 100 + Random::Range(0, 100); }, state);
    EXPECT_EQ(list, expected);
    EXPECT_EQ(state, draws);
    EXPECT_EQ(Random::State(), (RandomState{5, 6, 7, 8}));
}

}  // namespace
}  // namespace cascade
