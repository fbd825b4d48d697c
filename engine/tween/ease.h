#pragma once

#include <optional>
#include <string_view>

namespace cascade {

/// Easing curves by number. Configuration stores and transmits them as these numbers.
enum class Ease : int {
    Unset = 0,  // behaves as the default ease, OutQuad
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    // The flash curves blink: they run 0 → 1 → 0 → 1 → 0 → 1 as a triangle wave (three
    // arrivals at 1, ending there), at constant speed (Flash), speeding up (InFlash, time eased
    // by InQuad), slowing down (OutFlash, OutQuad) or both (InOutFlash, InOutQuad).
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
};

inline constexpr int kEaseCount = 36;
/// The ease of a tween that names none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// A curve of normalised time: f(0) = 0 and f(1) = 1 for every curve; in between elastic and
/// back curves leave [0, 1].
using EaseFunction = float (*)(float t);

/// The function of an ease (Unset gives the default ease's). Out-of-range values give Linear.
EaseFunction EaseFunctionOf(Ease ease);
/// The eased value at normalised time t, t clamped to [0, 1].
float Evaluate(Ease ease, float t);
/// "OutBack", "InOutQuad", ...; "Unset" for 0.
std::string_view EaseName(Ease ease);
/// The ease with this number, or nothing for numbers outside 0–35.
std::optional<Ease> EaseFromNumber(int number);

}  // namespace cascade
