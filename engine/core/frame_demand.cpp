#include "engine/core/frame_demand.h"

namespace cascade {
namespace {
constinit FrameDemandState g_default;
constinit FrameDemandState* g_current = &g_default;
// Shared by every frame context: a panel may outlive a preview's context, and there is one screen.
constinit int g_idleHolds = 0;
}  // namespace

void FrameDemand::HoldIdle() {
    ++g_idleHolds;
}

void FrameDemand::ReleaseIdle() {
    if (g_idleHolds > 0) --g_idleHolds;
}

bool FrameDemand::IdleHeld() {
    return g_idleHolds > 0;
}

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
