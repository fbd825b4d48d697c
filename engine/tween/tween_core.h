#pragma once

// The state behind a tween or sequence handle. Internal to engine/tween.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "engine/async/wait_list.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/ease.h"
#include "engine/tween/small_function.h"
#include "engine/tween/tween_owner.h"
#include "engine/tween/tween_types.h"

namespace cascade::detail {

enum class ValueKind : uint8_t {
    Float1,        // float
    Float2,        // Vec2
    Float3,        // Vec3
    Float4,        // Color
    RotationFast,  // Quat towards a target, the shortest way
    RotationAdd,   // Quat turned by Euler angles about its own axes
};

/// Reads the current value into four floats (a rotation as x, y, z, w).
using Getter = SmallFunction<void(float*)>;
/// Writes a value from four floats.
using Setter = SmallFunction<void(const float*)>;

struct TweenCore;

struct SequenceEntry {
    double start = 0;
    TweenCore* child = nullptr;  // a nested tween or sequence; nullptr for a callback
    SmallFunction<void()> callback;
};

struct TweenCore {
    // Identity.
    uint32_t index = 0;       // with kSequenceBit for sequences
    uint32_t generation = 1;  // bumped on kill, so old handles stop resolving
    bool isSequence = false;
    bool alive = false;  // allocated from its pool
    bool killed = false;
    bool playing = true;
    bool started = false;  // the delay has passed (tweens: start values taken)
    bool unscaled = false;
    bool pendingComplete = false;  // Complete() asked for from inside its own step
    bool stepping = false;         // its step is running (callbacks may call back into it)
    TweenCore* parent = nullptr;   // the sequence it is nested in

    // Time.
    float delay = 0;
    double duration = 0;  // a sequence's is the sum of its parts, kept exact
    int loops = 1;        // -1: without end
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    std::shared_ptr<const AnimationCurve> curve;
    double elapsed = 0;  // local time, delay included

    TweenOwner owner = TweenOwnerAccess::Unbound();

    SmallFunction<void()> onComplete;
    SmallFunction<void()> onKill;
    SmallFunction<void()> onUpdate;
    WaitList awaiters;

    // Tween values.
    ValueKind kind = ValueKind::Float1;
    bool relative = false;
    bool hasFrom = false;
    float from[4] = {};
    float to[4] = {};
    float start[4] = {};
    float change[4] = {};  // rotations: axis and angle, or Euler angles to add
    Getter get;
    Setter set;

    // Sequence layout and playback.
    std::vector<SequenceEntry> entries;  // sorted by start time, insertion order within a time
    double lastInsert = 0;               // where Join puts the next part
    bool nestsSequences = false;         // a part is itself a sequence
    double loop = 0;                     // the loop being played
    double position = 0;                 // linear time inside that loop
    double playhead = -1;                // children's time at the last step; -1 before the loop began

    bool TargetAlive() const { return owner.Alive(); }
    bool Finite() const { return loops >= 0; }
    /// Delay plus every loop; infinite for endless loops.
    double TotalDuration() const {
        if (!Finite()) return std::numeric_limits<double>::infinity();
        return double(delay) + duration * loops;
    }
};

inline constexpr uint32_t kSequenceBit = 0x80000000u;

/// Where a call was written. std::source_location where the library has it; clang 14 with
/// libstdc++ 12 (the libFuzzer build) lacks it, and the compiler's builtins do the same.
struct CallSite {
    const char* file = "";
    unsigned line = 0;
#if defined(__cpp_lib_source_location)
    static CallSite Current(std::source_location where = std::source_location::current()) {
        return {where.file_name(), unsigned(where.line())};
    }
#else
    static CallSite Current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {file, line};
    }
#endif
};

/// A programmer error (misuse of a tween or sequence): stops debug and sanitizer builds at the
/// caller with `message`; release builds log it as a warning and the caller falls back.
void Misuse(const std::string& message, CallSite where = CallSite::Current());

/// Loops are counted from 0, so a yoyo plays backwards in the odd ones. A loop number is whole.
inline bool IsOddLoop(double loop) {
    if (loop < 9.0e18) return (static_cast<int64_t>(loop) & 1) != 0;  // no call to fmod per frame
    return std::fmod(loop, 2.0) == 1.0;
}

}  // namespace cascade::detail
