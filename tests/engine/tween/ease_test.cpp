/*
 * Pins down the easing functions and the keyframe curves against values worked out by hand. The
 * ease tests fix the number behind each name, then the end points of every curve, then single
 * points inside them through a parameterised test fed from one table. The curve tests cover
 * interpolation between keys, the behaviour outside them, and curves with one key or none.
 */
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/animation_curve.h"

namespace cascade {
namespace {

// Stored numbers are turned back into eases, so inserting or reordering an enumerator would
// silently change what existing data means.
TEST(EaseTest, NumbersFollowTheStoredOrder) {
    const char* const expected[kEaseCount] = {
        "Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
        "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
        "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
        "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
        "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
        "OutBounce",  "InOutBounce",  "Flash",   "InFlash",  "OutFlash",   "InOutFlash"};
    for (int n = 0; n < kEaseCount; ++n) {
        // Fatal because the next line dereferences the optional.
        ASSERT_TRUE(EaseFromNumber(n).has_value()) << n;
        EXPECT_EQ(EaseName(*EaseFromNumber(n)), expected[n]) << n;
    }
    // Ties the enumerators themselves to their numbers; the loop above compares only names.
    EXPECT_EQ(Ease(27), Ease::OutBack);
    EXPECT_EQ(Ease(7), Ease::InOutQuad);
    EXPECT_FALSE(EaseFromNumber(-1).has_value());
    // The 36 names occupy 0 to 35, so 36 is the first number past the end.
    EXPECT_FALSE(EaseFromNumber(36).has_value());
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int n = 0; n < kEaseCount; ++n) {
        Ease ease = Ease(n);
        // A small tolerance, since the curves are computed in floating point and need not hit 0
        // and 1 exactly.
        EXPECT_NEAR(Evaluate(ease, 0), 0, 1e-6) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 1), 1, 1e-6) << EaseName(ease);
        // Outside the unit interval time is clamped.
        EXPECT_NEAR(Evaluate(ease, -3), 0, 1e-6) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 4), 1, 1e-6) << EaseName(ease);
    }
}

// One sample: the curve `ease` at time `t` should give `value`.
struct Point {
    Ease ease;
    float t;
    float value;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing sample as, for example,
// OutQuad(0.5) instead of raw bytes.
void PrintTo(const Point& p, std::ostream* out) {
    *out << EaseName(p.ease) << "(" << p.t << ")";
}

// Holds no state of its own; it only links the table below to the test body.
class EasePointTest : public ::testing::TestWithParam<Point> {};

TEST_P(EasePointTest, KnownValue) {
    const Point& p = GetParam();
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.value, 2e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Families, EasePointTest,
    ::testing::Values(Point{Ease::Unset, 0.5f, 0.75f}, Point{Ease::Linear, 0.3f, 0.3f},
                      Point{Ease::InSine, 0.5f, 0.29289322f}, Point{Ease::OutSine, 0.5f, 0.70710678f},
                      Point{Ease::InOutSine, 0.25f, 0.14644661f}, Point{Ease::InQuad, 0.5f, 0.25f},
                      Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
                      Point{Ease::InOutQuad, 0.75f, 0.875f}, Point{Ease::InCubic, 0.5f, 0.125f},
                      Point{Ease::OutCubic, 0.5f, 0.875f}, Point{Ease::InOutCubic, 0.25f, 0.0625f},
                      Point{Ease::InQuart, 0.5f, 0.0625f}, Point{Ease::OutQuart, 0.5f, 0.9375f},
                      Point{Ease::InOutQuart, 0.25f, 0.03125f}, Point{Ease::InQuint, 0.5f, 0.03125f},
                      Point{Ease::OutQuint, 0.5f, 0.96875f}, Point{Ease::InOutQuint, 0.75f, 0.984375f},
                      Point{Ease::InExpo, 0.5f, 0.03125f}, Point{Ease::OutExpo, 0.5f, 0.96875f},
                      Point{Ease::InOutExpo, 0.25f, 0.015625f}, Point{Ease::InOutExpo, 0.5f, 0.5f},
                      Point{Ease::InCirc, 0.5f, 0.13397460f}, Point{Ease::OutCirc, 0.5f, 0.86602540f},
                      Point{Ease::InOutCirc, 0.5f, 0.5f}, Point{Ease::InElastic, 0.5f, -0.015625f},
                      Point{Ease::OutElastic, 0.5f, 1.015625f}, Point{Ease::InOutElastic, 0.5f, 0.5f},
                      Point{Ease::InBack, 0.5f, -0.0876975f}, Point{Ease::OutBack, 0.5f, 1.0876975f},
                      Point{Ease::InOutBack, 0.5f, 0.5f}, Point{Ease::OutBounce, 0.5f, 0.765625f},
                      Point{Ease::OutBounce, 1 / 2.75f, 1.0f}, Point{Ease::InBounce, 0.5f, 0.234375f},
                      Point{Ease::InOutBounce, 0.25f, 0.1171875f}, Point{Ease::Flash, 0.2f, 1},
                      Point{Ease::Flash, 0.4f, 0}, Point{Ease::Flash, 0.5f, 0.5f},
                      Point{Ease::Flash, 0.6f, 1}, Point{Ease::Flash, 0.8f, 0},
                      // The same blinks, reached at eased times.
                      Point{Ease::InFlash, 0.4472136f, 1}, Point{Ease::OutFlash, 1 - 0.8944272f, 1},
                      Point{Ease::InOutFlash, 0.5f, 0.5f}));

TEST(EaseTest, BackOvershootsAndOutOfRangeNumbersFallBackToLinear) {
    // Results are not clamped to 0–1: the Back curves have to leave that range, while time is
    // clamped.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    // A number with no curve behind it returns the time itself, so 0.4 in gives 0.4 out.
    EXPECT_FLOAT_EQ(Evaluate(Ease(99), 0.4f), 0.4f);
}

TEST(AnimationCurveTest, HermiteBetweenKeysAndHeldOutsideThem) {
    // Leaves at slope 2, arrives flat: h10·2 + h01 at the middle is 0.25 + 0.5.
    AnimationCurve curve{{1, 1, 0, 0}, {0, 0, 0, 2}};  // given out of order
    // The keys were passed with time 1 first, so this shows that the constructor sorts them.
    ASSERT_EQ(curve.Keys().front().time, 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
    // Before the first key and after the last, the curve holds that key's value. Following the
    // slope of 2 back to -2 would give -4.
    EXPECT_FLOAT_EQ(curve.Evaluate(-2), 0);
    EXPECT_FLOAT_EQ(curve.Evaluate(5), 1);

    AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // With flat tangents at both ends the curve is 3t² - 2t³; at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625.
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(smooth.Evaluate(0.5f), 0.5f);

    AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
    // From value 2 at time 0 to 10 at time 4 the slope is 8 / 4 = 2, hence 2 + 2t.
    for (float t : {0.0f, 1.0f, 2.5f, 4.0f}) EXPECT_FLOAT_EQ(line.Evaluate(t), 2 + 2 * t) << t;
}

TEST(AnimationCurveTest, ThreeKeysPassThroughEveryKey) {
    AnimationCurve curve{{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {2, -1, 0, 0}};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 2);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.25f), 0.5f);  // flat tangents: halfway in time is halfway in value
    // 0.25 of a span of 2 is time 0.5, exactly the middle key.
    EXPECT_FLOAT_EQ(curve.EvaluateNormalized(0.25f), 2);  // t maps onto the keys' span 0–2
}

TEST(AnimationCurveTest, NoKeysReadsZeroAndOneKeyReadsItsValue) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0);
    // The key's slopes of 1 must have no effect: with a single key there is no segment to
    // interpolate, so the value is 7 at any time.
    AnimationCurve one{{0.2f, 7, 1, 1}};
    EXPECT_EQ(one.Evaluate(-1), 7);
    EXPECT_EQ(one.Evaluate(9), 7);
    EXPECT_EQ(one.EvaluateNormalized(0.5f), 7);
}

}  // namespace
}  // namespace cascade
