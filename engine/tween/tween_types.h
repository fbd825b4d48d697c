#pragma once

#include <cstdint>

namespace cascade {

/// How a tween or sequence repeats.
enum class LoopType {
    Restart,      // every loop starts again from the start values
    Yoyo,         // every other loop plays backwards
    Incremental,  // every loop continues from where the last one ended, adding the change again
};

/// How a rotation tween reaches its end value.
enum class RotateMode {
    Fast,          // to the Euler angles given, the shortest way (never more than half a turn)
    LocalAxisAdd,  // turns by the Euler angles given about the object's own axes (360 is a full turn)
};

namespace detail {
/// A generational reference to a tween or sequence slot; generation 0 never resolves.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};
}  // namespace detail

}  // namespace cascade
