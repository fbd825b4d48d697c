/*
 * Holds the pointer to the current demand state, initially a built-in default.
 */
#include "engine/core/frame_demand.h"

namespace cascade {
namespace {
constinit FrameDemandState g_default;
constinit FrameDemandState* g_current = &g_default;
}  // namespace

FrameDemandState& FrameDemand::Current() {
    return *g_current;
}

FrameDemandState& FrameDemand::MakeCurrent(FrameDemandState& state) {
    FrameDemandState& previous = *g_current;
    // Only the address is kept, so the state must outlive its time as current.
    g_current = &state;
    return previous;
}

}  // namespace cascade
