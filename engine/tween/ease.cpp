/*
 * Turns normalised time into eased progress through a table of plain functions indexed by the
 * ease's number. Evaluate clamps t, then calls the function EaseFunctionOf picks; a function taken
 * from EaseFunctionOf and called directly gets t as it is. Names come from a second table with the
 * same index, and both lookups check the number first. Nothing here keeps state, so calls may come
 * in any order.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace cascade {
namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;             // about 10 % overshoot
constexpr float kBackInOut = kBack * 1.525f;  // the same overshoot on each half
constexpr float kElastic = 2 * kPi / 3;       // period 0.3
// Period 0.225: the curve multiplies t by 20, and 4.5 / 20 = 0.225.
constexpr float kElasticInOut = 2 * kPi / 4.5f;

float Pow(float x, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}
template <int N>
float InPow(float t) {
    return Pow(t, N);
}
template <int N>
float OutPow(float t) {
    return 1 - Pow(1 - t, N);
}
// Two halves that meet at 0.5. For N = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t = 0.75 gives
// 1 - 0.125 / 2 = 0.9375. In the second half -2t + 2 runs from 1 down to 0, so odd and even N both
// work.
template <int N>
float InOutPow(float t) {
    return t < 0.5f ? Pow(2, N - 1) * Pow(t, N) : 1 - Pow(-2 * t + 2, N) / 2;
}

float Linear(float t) {
    return t;
}
float InSine(float t) {
    return 1 - std::cos(t * kPi / 2);
}
float OutSine(float t) {
    return std::sin(t * kPi / 2);
}
float InOutSine(float t) {
    return -(std::cos(kPi * t) - 1) / 2;
}

// The formula gives 2^-10, about 0.001, at t = 0, so the start is pinned to 0; the end needs no
// guard because 2^0 is 1.
float InExpo(float t) {
    return t <= 0 ? 0 : std::exp2(10 * t - 10);
}
float OutExpo(float t) {
    return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
}
float InOutExpo(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
}

// The max keeps a negative result, from rounding or t beyond 1, from making the root NaN.
float InCirc(float t) {
    return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
}
float OutCirc(float t) {
    return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
}
float InOutCirc(float t) {
    return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                    : (std::sqrt(std::max(0.0f, 1 - (2 - 2 * t) * (2 - 2 * t))) + 1) / 2;
}

float InElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
}
float OutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
}
// At t = 0.5 the sine is -1 and both powers are 1, so the halves meet at 0.5.
float InOutElastic(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    float s = std::sin((20 * t - 11.125f) * kElasticInOut);
    return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2 : (std::exp2(-20 * t + 10) * s) / 2 + 1;
}

// Below 0 until t is about 0.63, with its lowest value of about -0.1 near t = 0.42.
float InBack(float t) {
    return (kBack + 1) * t * t * t - kBack * t * t;
}
float OutBack(float t) {
    float u = t - 1;
    return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float InOutBack(float t) {
    float c = kBackInOut;
    return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                    : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
}

// Four parabola arcs. As n = d * d, the first reaches 1 at t = 1 / d. Each later arc has its
// lowest point at the shift taken from t, with the added constant as its value there, so
// neighbours join at 1: the second dips to 0.75 at t = 1.5 / 2.75, about 0.545.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float InBounce(float t) {
    return 1 - OutBounce(1 - t);
}
float InOutBounce(float t) {
    return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
}

// Five half-waves: zero at 0, 0.4, 0.8 and one at 0.2, 0.6, 1.
float FlashWave(float t) {
    float x = std::fmod(std::clamp(t, 0.0f, 1.0f) * 5.0f, 2.0f);
    if (t >= 1) return 1;
    return x <= 1 ? x : 2 - x;
}
float Flash(float t) {
    return FlashWave(t);
}
float InFlash(float t) {
    return FlashWave(InPow<2>(t));
}
float OutFlash(float t) {
    return FlashWave(OutPow<2>(t));
}
float InOutFlash(float t) {
    return FlashWave(InOutPow<2>(t));
}

// The order must match the numbers in Ease and the order of kNames; an entry too few would leave a
// null function pointer at the end.
constexpr std::array<EaseFunction, kEaseCount> kFunctions = {
    OutPow<2>,  // Unset: the default ease
    Linear,      InSine,   OutSine,   InOutSine,   InPow<2>,  OutPow<2>,  InOutPow<2>,  InPow<3>,   OutPow<3>,
    InOutPow<3>, InPow<4>, OutPow<4>, InOutPow<4>, InPow<5>,  OutPow<5>,  InOutPow<5>,  InExpo,     OutExpo,
    InOutExpo,   InCirc,   OutCirc,   InOutCirc,   InElastic, OutElastic, InOutElastic, InBack,     OutBack,
    InOutBack,   InBounce, OutBounce, InOutBounce, Flash,     InFlash,    OutFlash,     InOutFlash,
};

constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Unset",      "Linear",       "InSine",  "OutSine",  "InOutSine",  "InQuad",
    "OutQuad",    "InOutQuad",    "InCubic", "OutCubic", "InOutCubic", "InQuart",
    "OutQuart",   "InOutQuart",   "InQuint", "OutQuint", "InOutQuint", "InExpo",
    "OutExpo",    "InOutExpo",    "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
    "OutElastic", "InOutElastic", "InBack",  "OutBack",  "InOutBack",  "InBounce",
    "OutBounce",  "InOutBounce",  "Flash",   "InFlash",  "OutFlash",   "InOutFlash",
};

// A cast can put any int into an Ease, so this must pass before the value indexes a table.
bool InRange(Ease ease) {
    return int(ease) >= 0 && int(ease) < kEaseCount;
}
}  // namespace

EaseFunction EaseFunctionOf(Ease ease) {
    return InRange(ease) ? kFunctions[size_t(ease)] : Linear;
}

float Evaluate(Ease ease, float t) {
    return EaseFunctionOf(ease)(std::clamp(t, 0.0f, 1.0f));
}

std::string_view EaseName(Ease ease) {
    return InRange(ease) ? kNames[size_t(ease)] : "Invalid";
}

std::optional<Ease> EaseFromNumber(int number) {
    if (number < 0 || number >= kEaseCount) return std::nullopt;
    return Ease(number);
}

}  // namespace cascade
