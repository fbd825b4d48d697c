/*
 * Drives the time scaler on a headless frame loop: key presses go in through the backend, frames
 * run, then the global time scale and the tool's own scale and sign are read back. Time and input
 * state are shared by the whole process, so the test resets time before it starts and input when
 * it ends.
 */
#include "game/flow/time_scaler.h"

#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

TEST(TimeScaler, SpaceStopsAndRestartsTimeAndLeavesAnotherPauseAlone) {
    Time::Reset();
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
    TimeScaler& scaler = scene.CreateObject("tools").AddComponent<TimeScaler>();
    loop.RunFrames(2);
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    backend.KeyPress(KeyCode::Space);
    loop.RunFrames(2);
    EXPECT_EQ(scaler.Scale(), 0.0f);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(scaler.SignShown()) << "a pause says so on screen";
    backend.KeyPress(KeyCode::Space);
    loop.RunFrames(2);
    EXPECT_EQ(Time::TimeScale(), 1.0f) << "pressed twice: time runs again";
    EXPECT_FALSE(scaler.SignShown());

    // The settings window stops time while it is open; the tool does not start it again.
    Time::SetTimeScale(0);
    loop.RunFrames(3);
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_FALSE(scaler.SignShown()) << "the window's own pause needs no sign";
    // Put back to 1 so that a later test in this process does not start with time stopped.
    Time::SetTimeScale(1);
    InputState::Current().Reset();
}

}  // namespace
}  // namespace cascade
