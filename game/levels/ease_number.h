#pragma once

#include <cstdint>

namespace cascade {

/// An easing curve as configuration files and the remote text carry it: 0 unset, 1 linear, then
/// in, out and in-out of sine (2–4), quad (5–7), cubic (8–10), quart (11–13), quint (14–16),
/// expo (17–19), circ (20–22), elastic (23–25), back (26–28) and bounce (29–31); 32–35 the
/// flash curves. The tweening library maps the number to its curve.
using EaseNumber = int32_t;

constexpr EaseNumber kEaseUnset = 0;
constexpr EaseNumber kEaseLinear = 1;
constexpr EaseNumber kEaseInBack = 26;
constexpr EaseNumber kEaseOutBack = 27;
constexpr EaseNumber kLastEaseNumber = 35;

constexpr bool IsEaseNumber(int32_t value) { return value >= 0 && value <= kLastEaseNumber; }

}  // namespace cascade
