// A loop with nothing to show rests: it draws nothing and sleeps until input, a deadline or a
// demand, and the game's clock and waits come out as if every frame had run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/application.h"
#include "engine/app/frame_loop.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/platform/sdl_backend.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace cascade {
namespace {

struct Moment {
    int64_t frame = -1;
    double elapsed = -1;
    double unscaled = -1;
};

Moment Now() {
    return {Time::FrameCount(), Time::Elapsed(), Time::UnscaledElapsed()};
}

Task<> DelayThenQuit(float seconds, Moment* resumed, HeadlessBackend* backend) {
    co_await Delay(seconds);
    *resumed = Now();
    backend->RequestQuit();
}

class FrameRestTest : public testing::Test {
protected:
    void SetUp() override { Time::SetTargetFrameRate(60); }
    // Runs until the backend is asked to quit, resting or not; a guard ends runaway loops.
    void RunToQuit(bool rests) {
        backend.SetAllowsRest(rests);
        loop.SetRests(rests);
        loop.Run(100000);
        ASSERT_TRUE(backend.QuitRequested());
    }

    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene};
};

TEST_F(FrameRestTest, ADelayWakesTheLoopAtItsDeadlineWithNothingDrawnMeanwhile) {
    Moment resumed;
    DelayThenQuit(2.0f, &resumed, &backend).Forget();
    RunToQuit(true);
    EXPECT_GE(backend.Rests(), 1);
    EXPECT_LE(loop.FramesDrawn(), 4) << "the frames before and after the rest only";
    EXPECT_GE(resumed.elapsed, 2.0 - 1e-4);
    EXPECT_LT(resumed.elapsed, 2.0 + 1.0 / 60);
    EXPECT_NEAR(resumed.unscaled, backend.Now(), 1.0 / 60) << "the clock kept real time while resting";
}

TEST_F(FrameRestTest, GameTimeAndDelaysComeOutAsWithoutResting) {
    Moment rested, ran;
    Time::SetTimeScale(0.5f);
    DelayThenQuit(1.5f, &rested, &backend).Forget();
    RunToQuit(true);
    int64_t restedFrames = loop.FramesDrawn();

    FrameContext::Current().Reset();
    Time::SetTargetFrameRate(60);
    Time::SetTimeScale(0.5f);
    HeadlessBackend second;
    FrameLoop every{second, scene};
    DelayThenQuit(1.5f, &ran, &second).Forget();
    every.SetRests(false);
    every.Run(100000);
    Time::SetTimeScale(1);

    EXPECT_EQ(ran.frame, 181) << "3 s of real time at 60 frames a second, plus the first frame";
    EXPECT_NEAR(rested.elapsed, ran.elapsed, 1.0 / 60);
    EXPECT_NEAR(rested.unscaled, ran.unscaled, 1.0 / 60);
    EXPECT_NEAR(rested.unscaled, 3.0, 1.0 / 60) << "scaled by a half, 1.5 s take 3 s";
    EXPECT_LT(restedFrames, 10);
    EXPECT_GT(every.FramesDrawn(), 170);
}

TEST_F(FrameRestTest, ATweenKeepsEveryFrameDrawnUntilItEnds) {
    float value = 0;
    Tween tween = UnboundTweenTo([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f);
    Moment ended, resumed;
    tween.OnComplete([&] { ended = Now(); });
    DelayThenQuit(3.0f, &resumed, &backend).Forget();
    RunToQuit(true);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(ended.frame, 31) << "created before the first frame, which advances it by 0";
    EXPECT_GE(loop.FramesDrawn(), 31);
    EXPECT_LE(loop.FramesDrawn(), 35) << "then the loop rests until the delay";
    EXPECT_NEAR(resumed.elapsed, 3.0, 1.0 / 60);
}

TEST_F(FrameRestTest, AConditionSetByATweenCallbackResumesInTheSameFrameAsWithoutResting) {
    auto run = [&](bool rests, HeadlessBackend& b) {
        FrameContext::Current().Reset();
        Time::SetTargetFrameRate(60);
        FrameLoop l{b, scene};
        bool flag = false;
        float value = 0;
        UnboundTweenTo([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.25f).OnComplete([&] {
            flag = true;
        });
        Moment resumed;
        auto flow = [](const bool* f, Moment* at, HeadlessBackend* quit) -> Task<> {
            co_await WaitUntil(*f);
            *at = Now();
            co_await Delay(1.0f);
            quit->RequestQuit();
        };
        flow(&flag, &resumed, &b).Forget();
        b.SetAllowsRest(rests);
        l.SetRests(rests);
        l.Run(100000);
        return resumed;
    };
    HeadlessBackend first, second;
    Moment rested = run(true, first);
    Moment ran = run(false, second);
    EXPECT_EQ(rested.frame, ran.frame);
    EXPECT_NEAR(rested.elapsed, ran.elapsed, 1e-6);
    EXPECT_GE(first.Rests(), 1);
}

TEST_F(FrameRestTest, AFlowLookingOnceAnAwakeFrameLetsTheLoopRest) {
    int passes = 0;
    auto look = [](int* count) -> Task<> {
        for (;;) {
            AwakeFrameWait frame({});
            co_await frame;
            ++*count;
        }
    };
    look(&passes).Forget();
    Moment resumed;
    DelayThenQuit(1.0f, &resumed, &backend).Forget();
    RunToQuit(true);
    EXPECT_LE(loop.FramesDrawn(), 4);
    EXPECT_EQ(passes, loop.FramesDrawn()) << "once in every frame that ran (it began before the first)";
    EXPECT_NEAR(resumed.elapsed, 1.0, 1.0 / 60);

    // Awake, it resumes every frame like NextFrame.
    loop.RunFrames(10);
    EXPECT_EQ(passes, loop.FramesDrawn());
}

TEST_F(FrameRestTest, ADemandOrHeldInputKeepsTheLoopAwake) {
    backend.SetAllowsRest(true);
    loop.Run(2);
    loop.RunFrames(1);
    EXPECT_GT(loop.NeedsFrameBy(backend.Now()), backend.Now() + 1e6) << "nothing to do: only an event";
    FrameDemand::NextFrame();
    EXPECT_LE(loop.NeedsFrameBy(backend.Now()), backend.Now());
    EXPECT_GT(loop.NeedsFrameBy(backend.Now()), backend.Now() + 1e6) << "taken once";
    FrameDemand::At(Time::UnscaledElapsed() + 0.5);
    EXPECT_NEAR(loop.NeedsFrameBy(backend.Now()), backend.Now() + 0.5, 1e-9);
    backend.KeyDown(KeyCode::Left);
    loop.RunFrames(1);
    EXPECT_LE(loop.NeedsFrameBy(backend.Now()), backend.Now()) << "a key held";
    backend.KeyUp(KeyCode::Left);
    loop.RunFrames(1);
    EXPECT_LE(loop.NeedsFrameBy(backend.Now()), backend.Now()) << "a key released this frame";
    loop.RunFrames(1);
    EXPECT_GT(loop.NeedsFrameBy(backend.Now()), backend.Now() + 1e6);
}

TEST_F(FrameRestTest, ALimitInFramesIsALimitInTimeWhileResting) {
    backend.SetAllowsRest(true);
    loop.Run(120);
    EXPECT_NEAR(backend.Now(), 2.0, 1.0 / 60) << "120 frames' time, most of it slept through";
    EXPECT_LE(loop.FramesDrawn(), 3);
}

TEST_F(FrameRestTest, HeadlessRunsKeepTheirFixedStepUnlessAllowedToRest) {
    loop.Run(61);
    EXPECT_EQ(loop.FramesDrawn(), 61);
    EXPECT_EQ(backend.Rests(), 0);
    EXPECT_NEAR(Time::Elapsed(), 1.0, 1e-6);
}

// A board whose only motion is an idle animation (a magnet's sparks) rests too: a few frames a
// second for a while after the last busy frame, none once that is over or while a panel holds it.
TEST_F(FrameRestTest, AnIdleAnimationAsksForFewFramesThenRestsAndStandsStillWhileHeld) {
    GameObject& sparks = scene.CreateObject("Sparks");
    auto& ps = sparks.AddComponent<ParticleSystem>();
    ps.Main().loop = true;
    ps.SetIdleFrameRate(10);
    std::vector<double> drawnAt;
    float ageAtOneSecond = 0;
    loop.SetRenderer([&] {
        drawnAt.push_back(backend.Now());
        if (backend.Now() <= 1.0) ageAtOneSecond = ps.Time();
    });
    backend.SetAllowsRest(true);
    loop.Run(60 * 12);
    auto drawnBefore = [&](double t) { return std::count_if(drawnAt.begin(), drawnAt.end(), [&](double d) { return d < t; }); };
    EXPECT_GE(drawnBefore(1.0), 8);
    EXPECT_LE(drawnBefore(1.0), 14) << "about ten frames a second, not sixty";
    EXPECT_NEAR(ageAtOneSecond, 1.0, 0.15) << "it stepped over the time slept between its frames";
    EXPECT_GT(ps.ParticleCount(), 0);
    EXPECT_EQ(drawnBefore(12.0), drawnBefore(FrameLoop::kIdleAnimationSeconds + 0.2))
        << "nothing drawn once it has played a few seconds with nothing else going on";
    float age = ps.Time();

    // A key wakes it; while held it neither steps nor asks for frames.
    IdleHold held(true);
    backend.KeyPress(KeyCode::Left);
    size_t drawn = drawnAt.size();
    loop.Run(120);
    EXPECT_EQ(ps.Time(), age) << "it stood still through the frames the key made";
    EXPECT_LE(drawnAt.size() - drawn, 6u);
    held.Release();
    backend.KeyPress(KeyCode::Left);
    loop.Run(60);
    EXPECT_GT(ps.Time(), age);
    EXPECT_LT(ps.Time(), age + 1.2f) << "it steps over at most one idle frame of the time it stood";
}

// The browser's page calls AnimationFrame once per animation frame; resting there is skipping
// them, and the clocks must come out as when Run sleeps.
class AnimationFrameTest : public FrameRestTest {
protected:
    // Animation frames at 60 a second until quit or `count` of them; how many ran a frame.
    int Animate(int count) {
        int ran = 0;
        for (int n = 0; n < count && !backend.QuitRequested(); ++n) {
            if (loop.AnimationFrame()) ++ran;
            backend.Advance(1.0 / 60);
        }
        return ran;
    }
};

TEST_F(AnimationFrameTest, SkipsFramesUntilADelayIsDueAndKeepsGameTime) {
    backend.SetAllowsRest(true);
    Moment resumed;
    DelayThenQuit(2.0f, &resumed, &backend).Forget();
    int ran = Animate(1000);
    ASSERT_TRUE(backend.QuitRequested());
    EXPECT_LE(ran, 4) << "the frames before and after the rest only";
    EXPECT_EQ(ran, loop.FramesDrawn());
    EXPECT_GE(resumed.elapsed, 2.0 - 1e-4);
    EXPECT_LT(resumed.elapsed, 2.0 + 1.5 / 60);
    EXPECT_NEAR(resumed.unscaled, backend.Now(), 1.0 / 60) << "slept time reached the clocks";
}

TEST_F(AnimationFrameTest, InputEndsTheRestAtTheNextAnimationFrame) {
    backend.SetAllowsRest(true);
    EXPECT_EQ(Animate(60), 1) << "nothing to show: only the first frame runs";
    int64_t keyAt = -1;
    loop.SetRenderer([&] {
        if (Input::GetKeyDown(KeyCode::Left)) keyAt = loop.FramesDrawn();
    });
    backend.KeyPress(KeyCode::Left);
    EXPECT_TRUE(loop.AnimationFrame());
    EXPECT_EQ(keyAt, 1) << "the key reached the frame that woke, the second drawn";
    EXPECT_NEAR(Time::UnscaledElapsed(), backend.Now(), 1e-9);
    backend.Advance(1.0 / 60);
    EXPECT_EQ(Animate(60), 2) << "the release and the frame after it, then rest again";
}

TEST_F(AnimationFrameTest, EveryAnimationFrameRunsWhereTheLoopMayNotRest) {
    // Headless without rest allowed cannot tell events apart: it never sleeps through one.
    EXPECT_EQ(Animate(30), 30);
    loop.SetRests(false);
    backend.SetAllowsRest(true);
    EXPECT_EQ(Animate(30), 30);
    loop.SetRests(true);
    Time::SetCaptureFrameRate(30);
    EXPECT_EQ(Animate(30), 30) << "a capture records every frame";
    Time::SetCaptureFrameRate(0);
}

// A window's backend on SDL's offscreen driver, and a loop on it.
class FrameRestSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SDL_getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        backend = SdlBackend::Create({}, &error);
        ASSERT_TRUE(backend) << error;
        Time::SetTargetFrameRate(60);
        loop.emplace(*backend, scene);
    }

    std::unique_ptr<SdlBackend> backend;
    Scene scene;
    std::optional<FrameLoop> loop;
};

// The window's backend: SDL's wait ends the rest when an event comes.
TEST_F(FrameRestSdlTest, AnEventWakesARestingWindow) {
    int64_t drawnAtKey = -1;
    loop->SetRenderer([&] {
        if (Input::GetKeyDown(KeyCode::Escape)) {
            drawnAtKey = loop->FramesDrawn();
            backend->RequestQuit();
        }
    });
    std::thread press([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&key);
    });
    loop->Run(100000);  // without the key, the guard would take half an hour of frames
    press.join();
    EXPECT_TRUE(backend->QuitRequested());
    EXPECT_LE(drawnAtKey, 4) << "the loop rested from its second frame until the key";
}

// A quit asked from outside any frame (a signal's handler) ends the rest too, as the loop tells
// the backend to look at it while it waits.
TEST_F(FrameRestSdlTest, AQuitFromASignalEndsTheRestOfAWindow) {
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Application::QuitFromSignal();
    });
    loop->Run(100000);  // without the quit, the guard would take half an hour of frames
    signal.join();
    EXPECT_TRUE(Application::HasQuit()) << "the loop shut down on the quit";
    EXPECT_LE(loop->FramesDrawn(), 4) << "the loop rested from its second frame until the quit";
    Application::Reset();
}

}  // namespace
}  // namespace cascade
