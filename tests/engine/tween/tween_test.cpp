/*
 * Drives tweens frame by frame with hand-made steps and compares the values they write with exact
 * expectations. Most tests tween the fixture's own number through a getter and a setter while
 * counters record completions, kills and updates; others tween transforms, a widget-like struct or
 * local variables. A handle is used to pause, complete or kill a tween, and the tests check that
 * it stays harmless once the tween is over. Coroutines that await a tween are checked too,
 * including the frame in which they resume.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

constexpr double kFrame = 0.25;  // exact in binary, so values compare exactly

class TweenTest : public ::testing::Test {
protected:
    /// A float tween of `value` that counts its callbacks.
    Tween Track(float to, float duration) {
        // The start is read through the getter, not passed in, so a test can set `value` first.
        // The callbacks capture the fixture, and the returned handle can be configured further
        // before the first step.
        return UnboundTweenTo([this] { return value; }, [this](float v) { value = v; }, to, duration)
            .OnComplete([this] { ++completed; })
            .OnKill([this] { ++killed; })
            .OnUpdate([this] { ++updates; });
    }
    // Steps `count` frames and records the value after each one. It goes on from wherever the
    // tween stands, so calls can follow other steps.
    std::vector<float> Frames(int count) {
        std::vector<float> seen;
        for (int i = 0; i < count; ++i) {
            ManualFrames::Step(kFrame);
            seen.push_back(value);
        }
        return seen;
    }

    float value = 0;
    int completed = 0, killed = 0, updates = 0;
};

TEST_F(TweenTest, LinearTweenFrameByFrameThenCompletesAndKillsItself) {
    Tween tween = Track(1, 1).SetEase(Ease::Linear);
    EXPECT_TRUE(tween.IsActive());
    EXPECT_TRUE(tween.IsPlaying());
    // The first step already advances the tween: after one frame of 0.25 s a one-second tween is
    // at 0.25, not at its start.
    EXPECT_EQ(Frames(3), (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(completed, 0);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    // The frame that completes the tween counts as an update too: 3 + 1 = 4.
    EXPECT_EQ(updates, 4);
    EXPECT_FALSE(tween.IsActive());
    // More frames after the end show that completion is not reported twice.
    ManualFrames::Steps(3, kFrame);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(TweenManager::Instance().ActiveTweens(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndUnsetMeansIt) {
    Track(1, 1);
    Tween unset = UnboundTweenValue(0, 1, 1, [](float) {}).SetEase(Ease::Unset);
    float other = -1;
    UnboundTweenValue(0, 1, 1, [&](float v) { other = v; }).SetEase(Ease::Unset);
    ManualFrames::Steps(2, kFrame);
    // Two frames are half of the second, and out-quad gives 1 - (1 - 0.5)^2 = 0.75 there, where a
    // linear ease would give 0.5.
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_FLOAT_EQ(other, 0.75f);
    EXPECT_TRUE(unset.IsActive());
}

TEST_F(TweenTest, DesignerCurveAsTheEase) {
    // A curve over 0–2 that reaches 0.75 halfway: its span maps onto the tween's second.
    auto curve = std::make_shared<const AnimationCurve>(AnimationCurve{{0, 0, 0, 2}, {2, 1, 0, 0}});
    Track(4, 1).SetEase(curve);
    ManualFrames::Steps(2, kFrame);
    // Half of the tween is time 1 on a curve that spans 2. The expectation asks the curve itself,
    // so it holds for whatever shape the keys give.
    EXPECT_FLOAT_EQ(value, 4 * curve->Evaluate(1));
}

struct DelayCase {
    const char* name;
    float timeScale;
    bool unscaled;
    // Its length also sets how many frames the test runs.
    std::vector<float> values;  // after each frame of 0.25 s
    int completedAfter;
};
void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.name;
}

class TweenDelayTest : public TweenTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(TweenDelayTest, DelayAndTimeScale) {
    const DelayCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    // Set before the tween is created and left alone, so that the tween starts from 3 and the
    // delay frames show 3.
    value = 3;
    Track(7, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f).SetUnscaled(c.unscaled);
    std::vector<float> seen = Frames(int(c.values.size()));
    EXPECT_EQ(seen, c.values);
    EXPECT_EQ(completed, c.completedAfter);
}

// At scale 1 the 0.5 s delay takes two frames, then 3 to 7 in 0.5 s gives 5 and 7. At scale 2 a
// frame is worth 0.5 s: the first uses up the delay and the second the whole tween. At scale 0 no
// scaled time passes, so the delay never ends, while the unscaled tween runs as at scale 1.
INSTANTIATE_TEST_SUITE_P(TimeScales, TweenDelayTest,
                         ::testing::Values(DelayCase{"Scale1", 1, false, {3, 3, 5, 7, 7}, 1},
                                           DelayCase{"Scale2", 2, false, {3, 7, 7}, 1},
                                           DelayCase{"Scale0", 0, false, {3, 3, 3, 3, 3, 3, 3, 3}, 0},
                                           DelayCase{"UnscaledAtScale0", 0, true, {3, 3, 5, 7}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, AnyPropertyThroughAGetterAndASetter) {
    Vec2 offset{1, 1};
    int writes = 0;
    // The value type comes from the getter, here a vector, and each component is interpolated:
    // halfway from (1, 1) to (3, -1) is (2, 0).
    UnboundTweenTo([&] { return offset; },
                   [&](Vec2 v) {
                       offset = v;
                       ++writes;
                   },
                   Vec2{3, -1}, 0.5f)
        .SetEase(Ease::Linear);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(offset, (Vec2{2, 0}));
    ManualFrames::Steps(3, kFrame);
    EXPECT_EQ(offset, (Vec2{3, -1}));
    // Four frames were stepped but the tween lasts two, so the setter is not called again after
    // the end.
    EXPECT_EQ(writes, 2);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    value = 1;
    // With SetRelative the 2 is an offset from the start value, so it too has to wait for the
    // delay: resolved at creation, the end would have been 1 + 2 = 3.
    Track(2, 0.5f).SetRelative().SetDelay(0.25f).SetEase(Ease::Linear);
    value = 10;  // changed before the tween starts: the tween goes 10 → 12
    EXPECT_EQ(Frames(3), (std::vector<float>{10, 11, 12}));
}

TEST_F(TweenTest, FromValueIsAppliedAtOnce) {
    value = 5;
    // SetFrom writes -1 through the setter before any frame is stepped and in spite of the delay.
    // The 5 is discarded, and the tween then goes from -1 to 1 with 0 halfway.
    Track(1, 0.5f).SetFrom(-1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(Frames(4), (std::vector<float>{-1, -1, 0, 1}));
}

struct LoopCase {
    const char* name;
    LoopType type;
    int loops;
    std::vector<float> values;
};
void PrintTo(const LoopCase& c, std::ostream* out) {
    *out << c.name;
}

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, ValuesOfEachFrame) {
    const LoopCase& c = GetParam();
    Tween tween = Track(1, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
    EXPECT_EQ(Frames(int(c.values.size())), c.values);
    // Completion is reported once for the whole tween, not once for each loop.
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
}

// The frame that lands on a loop boundary shows the start of the next loop. For Restart that is 0
// in the fourth frame, and only the very last loop shows its 1. Yoyo turns round at the boundary,
// so both loops agree on 1 there, and with three loops it ends at 1. Incremental starts the second
// loop where the first ended and runs on to 2.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TweenLoopTest,
    ::testing::Values(
        LoopCase{"Restart", LoopType::Restart, 2, {0.25f, 0.5f, 0.75f, 0, 0.25f, 0.5f, 0.75f, 1}},
        LoopCase{
            "Yoyo", LoopType::Yoyo, 3, {0.25f, 0.5f, 0.75f, 1, 0.75f, 0.5f, 0.25f, 0, 0.25f, 0.5f, 0.75f, 1}},
        LoopCase{"Incremental", LoopType::Incremental, 2, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    Tween tween = Track(1, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    ManualFrames::Steps(41, kFrame);  // ten loops and a quarter
    EXPECT_TRUE(tween.IsActive());
    // 41 * 0.25 = 10.25 s. Ten loops are done and the eleventh runs forward again, so the value is
    // 0.25 and Complete takes it to 1; in a backward loop the end would be 0.
    EXPECT_EQ(tween.CompletedLoops(), 10);
    EXPECT_FLOAT_EQ(value, 0.25f);
    // Passing true counts the loops in, and endless loops have no finite length.
    EXPECT_EQ(tween.Duration(true), std::numeric_limits<float>::infinity());
    tween.Complete();  // finishes the loop it is in
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, KillWithoutCompletingLeavesTheValue) {
    Tween tween = Track(1, 1).SetEase(Ease::Linear);
    ManualFrames::Steps(2, kFrame);
    tween.Kill();
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tween.IsActive());
    // The tween is gone, so calls through its handle must do nothing: Kill(true) may not complete
    // it now, and Play with new settings may not bring it back.
    tween.Kill();
    tween.Kill(true);
    tween.Play().SetEase(Ease::InBack).SetLoops(3);
    ManualFrames::Steps(8, kFrame);
    EXPECT_FLOAT_EQ(value, 0.5f);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, KillCompletingJumpsToTheEnd) {
    Tween tween = Track(1, 1).SetLoops(3, LoopType::Incremental);
    ManualFrames::Step(kFrame);
    tween.Kill(true);
    // Completing skips the loops that are left as well: three incremental loops of 1 end at 3, not
    // at the end of the current loop. OnComplete and OnKill both run, once each.
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenTest, PausedTweenHoldsItsTime) {
    Tween tween = Track(1, 1).SetEase(Ease::Linear);
    ManualFrames::Step(kFrame);
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    // Five frames are longer than the whole tween, so time that went on counting while paused
    // would have finished it. After Play it continues from 0.25.
    ManualFrames::Steps(5, kFrame);
    EXPECT_FLOAT_EQ(value, 0.25f);
    tween.Play();
    ManualFrames::Step(kFrame);
    EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST_F(TweenTest, OldHandleNeverReachesTheTweenThatReusedItsSlot) {
    Tween old = Track(1, 1);
    old.Kill();
    float other = 0;
    Tween fresh = UnboundTweenValue(0, 1, 1, [&](float v) { other = v; }).SetEase(Ease::Linear);
    // The test depends on the freed slot being reused at once. Without that the old handle would
    // have nothing to hit and the checks below would prove little.
    EXPECT_EQ(old.Id().index, fresh.Id().index);  // the same slot, another generation
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    old.Pause();
    EXPECT_TRUE(fresh.IsPlaying());
    ManualFrames::Step(kFrame);
    EXPECT_FLOAT_EQ(other, 0.25f);
    EXPECT_FALSE(Tween().IsActive());  // an empty handle
}

TEST_F(TweenTest, CallbackThatKillsItsOwnTweenOrReplacesItself) {
    // Declared first because the callbacks capture the handle by reference and use it only after
    // the assignment.
    Tween tween;
    int calls = 0;
    tween = UnboundTweenValue(0, 1, 1, [](float) {}).OnUpdate([&] {
        ++calls;
        tween.OnUpdate([&] {  // replaces the running callback
            calls += 100;
            tween.Kill();
        });
    });
    ManualFrames::Steps(4, kFrame);
    // The first callback adds 1 and replaces itself; its successor adds 100 and kills the tween.
    // 101 therefore means that each ran exactly once and that nothing ran after the kill.
    EXPECT_EQ(calls, 101);
    EXPECT_FALSE(tween.IsActive());
}

struct EndFromOnCompleteCase {
    const char* name;
    bool sequence;
    bool viaKill;  // Kill(true) instead of Complete()
};
void PrintTo(const EndFromOnCompleteCase& c, std::ostream* out) {
    *out << c.name;
}

class TweenEndFromOnCompleteTest : public TweenTest,
                                   public ::testing::WithParamInterface<EndFromOnCompleteCase> {};

TEST_P(TweenEndFromOnCompleteTest, EndingATweenFromItsOwnOnCompleteStepsItNoFurther) {
    const EndFromOnCompleteCase& c = GetParam();
    // Both forms last 0.5 s, that is two frames. The handle is a plain Tween in either case, so
    // ending a sequence goes through the same calls.
    Tween tween = c.sequence ? Tween(Sequence::CreateUnbound().Append(Track(1, 0.5f))) : Track(1, 0.5f);
    // Local counters, because the callbacks below belong to the outer tween, while in the sequence
    // case the fixture's counters stay with the part.
    int ownUpdates = 0, ownCompletes = 0, ownKills = 0;
    tween.OnUpdate([&] { ++ownUpdates; })
        .OnComplete([&] {
            ++ownCompletes;
            // The tween is already completing when this runs. Ending it again must neither call
            // OnComplete anew, which would recurse without end, nor add an update or a second
            // kill.
            if (c.viaKill)
                tween.Kill(true);
            else
                tween.Complete();
        })
        .OnKill([&] { ++ownKills; });
    ManualFrames::Steps(3, kFrame);
    EXPECT_EQ(ownUpdates, 2);
    EXPECT_EQ(ownCompletes, 1);
    EXPECT_EQ(ownKills, 1);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(tween.IsActive());
}

INSTANTIATE_TEST_SUITE_P(Ways, TweenEndFromOnCompleteTest,
                         ::testing::Values(EndFromOnCompleteCase{"TweenComplete", false, false},
                                           EndFromOnCompleteCase{"TweenKillCompleting", false, true},
                                           EndFromOnCompleteCase{"SequenceComplete", true, false},
                                           EndFromOnCompleteCase{"SequenceKillCompleting", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, ErrorInACallbackIsLoggedAndTheFrameGoesOn) {
    LogCapture capture;
    UnboundTweenValue(0, 1, 0.25f, [](float) {}).OnComplete([] {
        throw std::runtime_error("broken callback");
    });
    // Created after the throwing tween, so its progress shows that the exception did not stop the
    // update for the tweens behind it.
    Tween other = Track(1, 1);
    ManualFrames::Step(kFrame);
    EXPECT_EQ(capture.Count(LogLevel::Error, "broken callback"), 1);
    EXPECT_TRUE(other.IsActive());
    EXPECT_GT(value, 0);
}

class TransformTweenTest : public TweenTest {
protected:
    Scene scene;
    // The object gets a parent so that its world and local values can differ.
    GameObject& parent = scene.CreateObject("parent");
    GameObject& object = scene.CreateObject("object", &parent.GetTransform());
    Transform& transform = object.GetTransform();
};

TEST_F(TransformTweenTest, WorldAndLocalPositionAndScale) {
    parent.GetTransform().SetPosition({10, 0, 0});
    TweenPosition(transform, {12, 4, 0}, 1).SetEase(Ease::Linear);
    ManualFrames::Steps(2, kFrame);
    // Halfway from (10, 0, 0) to (12, 4, 0) in world space is (11, 2, 0). The parent stands at x =
    // 10, so the local position is (1, 2, 0).
    EXPECT_TRUE(Approximately(transform.Position(), {11, 2, 0}));
    EXPECT_TRUE(Approximately(transform.LocalPosition(), {1, 2, 0}));
    ManualFrames::Steps(2, kFrame);

    // Starts from the local position (2, 4, 0) that the first tween left. Only x moves, 2 to -2
    // through 0, and y keeps its 4. Position and scale tweens run on the same transform side by
    // side.
    TweenLocalPositionX(transform, -2, 0.5f).SetEase(Ease::Linear);
    TweenScale(transform, 3.0f, 0.5f).SetEase(Ease::Linear);
    ManualFrames::Step(kFrame);
    EXPECT_TRUE(Approximately(transform.LocalPosition(), {0, 4, 0}));
    EXPECT_TRUE(Approximately(transform.LocalScale(), {2, 2, 2}));
    ManualFrames::Step(kFrame);
    // Local x = -2 under a parent at 10 is 8 in the world.
    EXPECT_TRUE(Approximately(transform.Position(), {8, 4, 0}));
    EXPECT_TRUE(Approximately(transform.LocalScale(), {3, 3, 3}));
}

TEST_F(TransformTweenTest, RotationToEulerAnglesTakesTheShortWay) {
    transform.SetLocalEulerAngles({0, 0, 350});
    TweenLocalRotation(transform, {0, 0, 30}, 1).SetEase(Ease::Linear);
    ManualFrames::Steps(2, kFrame);
    // 40 degrees forward through 0, not 320 back through 180.
    EXPECT_NEAR(Quat::Angle(transform.LocalRotation(), Quat::Euler(0, 0, 10)), 0, 0.05f);
    ManualFrames::Steps(2, kFrame);
    EXPECT_NEAR(Quat::Angle(transform.LocalRotation(), Quat::Euler(0, 0, 30)), 0, 0.05f);
}

TEST_F(TransformTweenTest, RotationAddedAboutLocalAxesMakesWholeTurns) {
    transform.SetLocalEulerAngles({0, 90, 0});
    // A turn of 360 degrees ends in the orientation it began with, so blending between two
    // orientations would not move at all. This mode adds the angle step by step instead.
    Tween spin = TweenLocalRotation(transform, {0, 0, -360}, 1, RotateMode::LocalAxisAdd)
                     .SetEase(Ease::Linear)
                     .SetLoops(2, LoopType::Incremental);
    ManualFrames::Step(kFrame);
    // The added turn stands on the right of the product, which applies it about the object's own
    // axes after the 90 degrees about y.
    EXPECT_NEAR(Quat::Angle(transform.LocalRotation(), Quat::Euler(0, 90, 0) * Quat::Euler(0, 0, -90)), 0,
                0.05f);
    // Six frames are 1.5 s, so 1.5 turns or -540 degrees, the same orientation as -180.
    ManualFrames::Steps(5, kFrame);  // into the second turn
    EXPECT_NEAR(Quat::Angle(transform.LocalRotation(), Quat::Euler(0, 90, 0) * Quat::Euler(0, 0, -180)), 0,
                0.05f);
    ManualFrames::Steps(2, kFrame);
    EXPECT_FALSE(spin.IsActive());
    EXPECT_NEAR(Quat::Angle(transform.LocalRotation(), Quat::Euler(0, 90, 0)), 0, 0.05f);
}

TEST_F(TransformTweenTest, TweenOfADestroyedObjectIsKilledWithoutCallbacks) {
    bool woke = false;
    // The coroutine takes the handle and the flag as parameters, which are copied into its frame;
    // captures would stay in the lambda object instead.
    auto waiter = [](Tween tween, bool* flag) -> Task<> {
        co_await tween;
        *flag = true;
    };
    Tween move = TweenLocalPosition(transform, {5, 0, 0}, 1).OnComplete([&] { ++completed; }).OnKill([&] {
        ++killed;
    });
    Task<> flow = waiter(move, &woke);
    ManualFrames::Step(kFrame);
    Destroy(&object);
    scene.DestroyPending();  // the transform's memory is gone now
    ManualFrames::Step(kFrame);
    EXPECT_FALSE(move.IsActive());
    // Neither callback may run, since they could use the dead object. OnKill is left out as well,
    // unlike after an explicit Kill.
    EXPECT_EQ(completed + killed, 0);
    ManualFrames::Step(kFrame);
    EXPECT_TRUE(woke);  // the awaiting flow decides what to do
}

TEST_F(TransformTweenTest, KillEveryTweenOfATarget) {
    GameObject& other = scene.CreateObject("other");
    Tween a = TweenLocalPosition(transform, {1, 0, 0}, 1);
    Tween b = TweenScale(transform, 2.0f, 1);
    Tween c = TweenScale(other.GetTransform(), 2.0f, 1);
    // Tweens are looked up by the address of their target, here the transform. Passing true
    // completes them on the spot, so the scale is 2 without a single frame, and the result is the
    // number killed.
    EXPECT_EQ(TweenManager::Instance().Kill(&transform, true), 2);
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(b.IsActive());
    EXPECT_TRUE(c.IsActive());
    EXPECT_TRUE(Approximately(transform.LocalScale(), {2, 2, 2}));
}

/// A widget-like target: a colour, a fill amount and a lifetime.
struct Swatch {
    // Swatch has no engine base class; the colour, alpha and fill tweens work on it through these
    // members and Watch.
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float FillAmount() const { return fill; }
    void SetFillAmount(float f) { fill = f; }
    LifetimeWatch Watch() const { return lifetime.Watch(); }
    Color color = Color::Black();
    float fill = 0;
    Lifetime lifetime;
};

TEST_F(TweenTest, ColourAlphaAndFillAmountOfAnyWidget) {
    auto swatch = std::make_unique<Swatch>();
    TweenColor(*swatch, Color(1, 0.5f, 0, 1), 1).SetEase(Ease::Linear);
    TweenFillAmount(*swatch, 1, 0.5f).SetEase(Ease::Linear);
    ManualFrames::Steps(2, kFrame);
    EXPECT_EQ(swatch->color, Color(0.5f, 0.25f, 0, 1));
    EXPECT_EQ(swatch->fill, 1);
    // The colour tween still has half a second to run at this point. An alpha of 0.5 after the
    // next frame shows that it does not undo what the alpha tween writes.
    TweenAlpha(*swatch, 0, 0.5f).SetEase(Ease::Linear);
    ManualFrames::Step(kFrame);
    EXPECT_FLOAT_EQ(swatch->color.a, 0.5f);

    swatch.reset();  // its lifetime ends with it
    // The colour and alpha tweens were both unfinished when their target was freed, and must end
    // without writing to it.
    ManualFrames::Steps(4, kFrame);
    EXPECT_EQ(TweenManager::Instance().ActiveTweens(), 0u);
}

// The handle is taken by value so that the coroutine keeps its own copy while suspended. The log
// is only pointed at and has to outlive the task.
Task<> AwaitTween(Tween tween, std::vector<std::string>* log) {
    co_await tween;
    log->push_back("resumed in frame " + std::to_string(Time::FrameCount()));
}

TEST_F(TweenTest, AwaitingATweenResumesInTheFrameAfterItEnds) {
    std::vector<std::string> log;
    Tween tween = Track(1, 0.5f).OnComplete(
        [&] { log.push_back("complete in frame " + std::to_string(Time::FrameCount())); });
    Task<> flow = AwaitTween(tween, &log);
    ManualFrames::Steps(3, kFrame);
    // The tween fills frames 1 and 2. The waiter resumes one frame after the completion callback,
    // not inside it.
    EXPECT_EQ(log, (std::vector<std::string>{"complete in frame 2", "resumed in frame 3"}));

    Tween killedEarly = Track(1, 10);
    Task<> second = AwaitTween(killedEarly, &log);
    // Killed between frames 3 and 4, so the next frame is number 4: a kill wakes the waiter just
    // as completion does.
    killedEarly.Kill();
    ManualFrames::Step(kFrame);
    EXPECT_EQ(log.back(), "resumed in frame 4");

    Task<> third = AwaitTween(killedEarly, &log);  // already over: no wait at all
    EXPECT_EQ(log.back(), "resumed in frame 4");
    // The last entry reads the same before and after the third wait, so only the count shows that
    // it resumed at once: one completion and three resumes.
    EXPECT_EQ(log.size(), 4u);
}

}  // namespace
}  // namespace cascade
