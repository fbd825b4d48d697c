/*
 * Drives a FrameLoop on a headless backend, with scripted input and a simulated clock, and checks
 * what a component sees frame by frame. The input tests compare the Probe's log; the timing tests
 * count fixed steps or read the clocks. Time's settings are shared state, so a test that changes
 * the time scale or the capture rate puts it back.
 */
#include "engine/app/frame_loop.h"

#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

class Probe : public Component {
public:
    std::vector<std::string> log;
    int fixedSteps = 0;

protected:
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override {
        std::ostringstream line;
        line << "f" << Time::FrameCount();
        if (Input::GetKeyDown(KeyCode::Left)) line << " left-down";
        if (Input::GetKey(KeyCode::Left)) line << " left";
        if (Input::TouchCount() > 0) {
            Touch t = Input::GetTouch(0);
            // The phase is logged as a number: in the expected lines a press gives 0, a move 1 and
            // a release 3.
            line << " touch" << int(t.phase) << "@" << int(t.position.x);
        }
        log.push_back(line.str());
    }
};

class FrameLoopTest : public testing::Test {
protected:
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
};

// KeyPress holds the key for one frame: f2 sees both the edge and the held key, f3 neither. The
// lifted touch is still reported in f4 and gone in f5.
TEST_F(FrameLoopTest, ScriptedInputArrivesWithTheNextFrame) {
    auto& probe = scene.CreateObject("probe").AddComponent<Probe>();
    loop.RunFrames(1);
    backend.KeyPress(KeyCode::Left);
    backend.TouchDown({100, 50});
    loop.RunFrames(1);
    backend.TouchMove({140, 50});
    loop.RunFrames(1);
    backend.TouchUp({150, 50});
    loop.RunFrames(2);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"f1", "f2 left-down left touch0@100", "f3 touch1@140",
                                                   "f4 touch3@150", "f5"}));
}

TEST_F(FrameLoopTest, MouseActsAsFingerZero) {
    auto& probe = scene.CreateObject("probe").AddComponent<Probe>();
    backend.MouseButton(0, true, {10, 20});
    loop.RunFrames(1);
    backend.MouseMove({30, 20});
    loop.RunFrames(1);
    EXPECT_EQ(probe.log, (std::vector<std::string>{"f1 touch0@10", "f2 touch1@30"}));
    EXPECT_TRUE(Input::GetMouseButton(0));
}

TEST_F(FrameLoopTest, FixedStepsFollowScaledTime) {
    auto& probe = scene.CreateObject("probe").AddComponent<Probe>();
    Time::SetFixedDeltaTime(0.02f);
    loop.RunFor(1.0, 0.01);
    // 1 s in steps of 0.02 s makes 50; the tolerance allows for rounding at the boundary.
    EXPECT_NEAR(probe.fixedSteps, 50, 1);
    Time::SetTimeScale(0);
    loop.RunFor(1.0, 0.01);
    EXPECT_NEAR(probe.fixedSteps, 50, 1) << "no fixed steps while time stands still";
    Time::SetTimeScale(1);
}

// The first frame adds no game time, so 61 frames make 60 steps of 1/60 s, while the backend's
// clock moves on 61 times.
TEST_F(FrameLoopTest, RunPacesTheHeadlessClockToTheTargetRate) {
    Time::SetTargetFrameRate(60);
    loop.Run(61);
    EXPECT_EQ(Time::FrameCount(), 61);
    EXPECT_NEAR(Time::Elapsed(), 1.0, 1e-6);
    EXPECT_NEAR(backend.Now(), 61.0 / 60.0, 1e-9);
}

// Here the first frame counts a full step too: two frames make 2/30 s.
TEST_F(FrameLoopTest, CaptureRateFixesEveryStep) {
    Time::SetCaptureFrameRate(30);
    backend.Advance(5.0);  // a stall of the clock is ignored while capturing
    loop.Frame();
    loop.Frame();
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 30);
    EXPECT_NEAR(Time::Elapsed(), 2.0 / 30, 1e-6);
    Time::SetCaptureFrameRate(0);
}

}  // namespace
}  // namespace cascade
