/*
 * Checks the global random generator: its exact raw sequence, saving and restoring its state, the
 * bounds of its ranges, and WithState, which runs a function on a separate stored state. The
 * generator is shared by the whole process, so each test sets or seeds the state before it draws.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace cascade {
namespace {

constexpr RandomState kDefault{-84652898, 1108502381, 626203079, 1209481446};

TEST(Random, RawSequenceFromKnownState) {
    // xorshift-128 worked out by hand from the default state of the game.
    Random::SetState(kDefault);
    EXPECT_EQ(Random::NextUInt(), 283057606u);
    EXPECT_EQ(Random::NextUInt(), 3240573375u);
    EXPECT_EQ(Random::NextUInt(), 2080873853u);
    EXPECT_EQ(Random::NextUInt(), 2368096787u);
    // State words are signed while draws are unsigned, so 3240573375 appears as 3240573375 - 2^32
    // = -1054393921. After four draws the state consists of exactly those four results.
    EXPECT_EQ(Random::State(), (RandomState{283057606, -1054393921, 2080873853, -1926870509}));
}

TEST(Random, StateRoundTripRepeatsTheSequence) {
    Random::InitState(1234);
    // Taken before the first draw; restoring it must bring back all 50 values in order.
    RandomState saved = Random::State();
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::Range(0, 1000));
    Random::SetState(saved);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 1000), first[size_t(i)]) << "draw " << i;
}

TEST(Random, RangesStayInBounds) {
    Random::InitState(99);
    bool sawLow = false, sawHighMinusOne = false;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        // Integer ranges leave out their upper end, so 3 is the highest value for (-3, 4). With
        // seven possible values, 5000 draws are ample to meet both ends. Float ranges may return
        // their upper end, hence the LE checks.
        sawLow |= v == -3;
        sawHighMinusOne |= v == 3;
        float f = Random::Range(0.25f, 1.0f);
        ASSERT_GE(f, 0.25f);
        ASSERT_LE(f, 1.0f);
        float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHighMinusOne);
    EXPECT_EQ(Random::Range(5, 6), 5);  // a range of one value
    EXPECT_EQ(Random::Range(5, 5), 5);  // an empty range gives low
    // The widest range must not overflow into values below low.
    for (int i = 0; i < 100; ++i) ASSERT_LT(Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

TEST(Random, SeededOperationLeavesTheGlobalSequenceUntouched) {
    Random::InitState(42);
    RandomState start = Random::State();
    std::vector<uint32_t> expected;
    // The reference run: six draws with nothing in between.
    for (int i = 0; i < 6; ++i) expected.push_back(Random::NextUInt());

    Random::SetState(start);
    std::vector<uint32_t> actual;
    RandomState stored = kDefault;
    for (int i = 0; i < 3; ++i) {
        actual.push_back(Random::NextUInt());
        // Two draws from the stored state between draws from the global one. Were the global state
        // not put back afterwards, the next value in actual would differ from the reference.
        int drawn = Random::WithState(stored, [] { return Random::Range(0, 100) + Random::Range(0, 100); });
        (void)drawn;
    }
    for (int i = 0; i < 3; ++i) actual.push_back(Random::NextUInt());
    EXPECT_EQ(actual, expected);

    // The stored state advanced exactly as six draws from it advance it.
    RandomState direct = kDefault;
    Random::SetState(direct);
    // Three WithState calls of two Range draws each make six, and an integer Range uses up one raw
    // draw, so six plain NextUInt calls must land on the same state.
    for (int i = 0; i < 6; ++i) Random::NextUInt();
    EXPECT_EQ(stored, Random::State());
}

TEST(Random, SeededOperationRestoresEvenWhenItThrows) {
    Random::InitState(7);
    RandomState before = Random::State();
    RandomState stored = kDefault;
    EXPECT_THROW(Random::WithState(stored,
                                   [] {
                                       // Draws once before throwing, so that the stored state has
                                       // something to show.
                                       Random::NextUInt();
                                       throw std::runtime_error("boom");
                                   }),
                 std::runtime_error);
    EXPECT_EQ(Random::State(), before);
    // The advance is written back even though the function threw, so a retry does not repeat the
    // same draw.
    EXPECT_NE(stored, kDefault);
}

}  // namespace
}  // namespace cascade
