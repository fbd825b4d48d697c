#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace cascade {

/// A block's value after it gains `gain` (1 for a merge, a gate's value for a gate). Held at the
/// 32-bit limits instead of wrapping round: the loader keeps shipped values far below them, but a
/// board built in code can stack gates past them, and the board and the solver's model must
/// still agree on it.
constexpr int32_t AddToBlockValue(int32_t value, int32_t gain) {
    const int64_t sum = int64_t(value) + int64_t(gain);
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace cascade
