#include "engine/core/random.h"

#include <chrono>

namespace cascade {
namespace {

RandomState& DefaultState() {
    // Seeded from the clock once, at first use, as an engine does at start-up.
    static RandomState state =
        Random::StateFromSeed(int32_t(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())));
    return state;
}

RandomState* g_current = nullptr;  // the default state until a frame context installs its own

RandomState& CurrentState() {
    return g_current ? *g_current : DefaultState();
}

uint32_t Step(RandomState& s) {
    uint32_t x = uint32_t(s.s0);
    uint32_t t = x ^ (x << 11);
    uint32_t w = uint32_t(s.s3);
    s.s0 = s.s1;
    s.s1 = s.s2;
    s.s2 = s.s3;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    s.s3 = int32_t(w);
    return w;
}

}  // namespace

RandomState Random::StateFromSeed(int32_t seed) {
    // Spread the seed over four words with a Knuth-style multiplier; the state is never all zero.
    uint32_t v[4];
    v[0] = uint32_t(seed);
    for (int i = 1; i < 4; ++i) v[i] = 1812433253u * (v[i - 1] ^ (v[i - 1] >> 30)) + uint32_t(i);
    if ((v[0] | v[1] | v[2] | v[3]) == 0) v[3] = 1;
    return {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
}

RandomState& Random::Current() {
    return CurrentState();
}
RandomState& Random::MakeCurrent(RandomState& state) {
    RandomState& previous = CurrentState();
    g_current = &state;
    return previous;
}

void Random::InitState(int32_t seed) {
    CurrentState() = StateFromSeed(seed);
}
RandomState Random::State() {
    return CurrentState();
}
void Random::SetState(RandomState state) {
    CurrentState() = state;
}
uint32_t Random::NextUInt() {
    return Step(CurrentState());
}

int32_t Random::Range(int32_t low, int32_t high) {
    if (high <= low) return low;
    uint32_t span = uint32_t(int64_t(high) - int64_t(low));
    return int32_t(int64_t(low) + int64_t(NextUInt() % span));
}

float Random::Value() {
    // 23 bits over 2^23 - 1 steps, so both 0 and 1 can come out.
    return float(NextUInt() & 0x7FFFFFu) / float(0x7FFFFFu);
}

float Random::Range(float low, float high) {
    return low + (high - low) * Value();
}

}  // namespace cascade
