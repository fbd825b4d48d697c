#pragma once

#include <cstdint>
#include <functional>

namespace cascade {

/// The whole state of the generator: four signed 32-bit words.
struct RandomState {
    int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    constexpr bool operator==(const RandomState&) const = default;
};

/// The global xorshift-128 generator: every call draws from the state of the current frame
/// context (FrameContext, engine/platform), so a second loop's draws leave the game's sequence
/// alone. Game code that must repeat a sequence runs its draws inside WithState(), so its stored
/// sequence and everybody else's never disturb each other.
class Random {
public:
    /// The state draws advance; the default frame context's unless another context is current.
    static RandomState& Current();
    /// Makes `state` the one draws advance and returns the one that was; FrameContext::Scope calls it.
    static RandomState& MakeCurrent(RandomState& state);

    /// Seeds the current state from a 32-bit seed (the clock at start-up).
    static void InitState(int32_t seed);
    static RandomState State();
    static void SetState(RandomState state);

    /// An integer in [low, high); low when high <= low.
    static int32_t Range(int32_t low, int32_t high);
    /// A float in [low, high], both ends included.
    static float Range(float low, float high);
    /// A float in [0, 1], both ends included.
    static float Value();
    /// The next raw 32-bit output.
    static uint32_t NextUInt();

    /// Installs `state`, runs `operation`, copies the advanced state back into `state` and
    /// restores the current state as it was before.
    template <typename F>
    static decltype(auto) WithState(RandomState& state, F&& operation) {
        struct Restore {
            RandomState& state;
            RandomState saved;
            ~Restore() {
                state = Random::State();
                Random::SetState(saved);
            }
        } restore{state, State()};
        SetState(state);
        return std::invoke(std::forward<F>(operation));
    }

    /// A state derived from a seed the way InitState derives it, without touching the current one.
    static RandomState StateFromSeed(int32_t seed);
};

}  // namespace cascade
