/*
 * Runs frames whose scene, input and drawing phases are the empty base versions.
 */
#include "engine/app/manual_frames.h"

#include "engine/app/frame_context.h"
#include "engine/app/frame_order.h"
#include "engine/core/time.h"

namespace cascade {

void ManualFrames::Step(double seconds) {
    FramePhases none;
    RunFrame(FrameContext::Current(), seconds, none);
}

void ManualFrames::Steps(int count, double seconds) {
    for (int i = 0; i < count; ++i) Step(seconds);
}

void ManualFrames::RunFor(double seconds, double step) {
    // The 1e-9 keeps rounding in the summed steps from adding an extra frame; zero seconds runs
    // none.
    double end = Time::UnscaledElapsed() + seconds - 1e-9;
    while (Time::UnscaledElapsed() < end) Step(step);
}

void ManualFrames::ResetAll() {
    FrameContext::Current().Reset();
}

}  // namespace cascade
