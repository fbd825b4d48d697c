/*
 * Checks the awaitable waits and the scheduler behind them: the frame a wait ends in, how
 * cancellation and errors reach the flow, and what happens when a flow calls back into the
 * scheduler that resumed it. Flows write into an outcome, log or counter held by the test, which
 * compares it with the frame count. Where the place inside a frame matters, tests run the phases
 * by hand in the order BeginFrame, Update, tweens, EndOfFrame; otherwise ManualFrames steps whole
 * frames.
 */
#include "engine/async/waits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

class WaitsTest : public ::testing::Test {
protected:
    // The handler of the cancellation chain test captures a local vector by reference, so it has
    // to be dropped with the test.
    void TearDown() override { UnobservedErrors::SetHandler({}); }
};

/// Where a flow got to: the frame it resumed in, or how it ended.
struct Outcome {
    int64_t resumedAt = -1;
    bool canceled = false;
    std::string error;
};

Task<> NextFrameAt(Outcome* out) {
    co_await NextFrame();
    out->resumedAt = Time::FrameCount();
}

TEST_F(WaitsTest, NextFrameNeverEndsInTheFrameItBegan) {
    Outcome beforeFrames, midFrame;
    Task<> first = NextFrameAt(&beforeFrames);
    ManualFrames::Step();
    EXPECT_EQ(beforeFrames.resumedAt, 1);

    // Begun during frame 2 before its update phase (as from a component's Update).
    Time::BeginFrame(1.0 / 60);
    Task<> second = NextFrameAt(&midFrame);
    // The wait began in this same frame, so this update must pass over it. Once EndOfFrame() has
    // closed frame 2 by hand, the next Step() is frame 3 and may end it.
    TaskScheduler::Main().Update();
    EXPECT_EQ(midFrame.resumedAt, -1);
    TaskScheduler::Main().EndOfFrame();
    ManualFrames::Step();
    EXPECT_EQ(midFrame.resumedAt, 3);
}

Task<> DelayFor(float seconds, bool realtime, Outcome* out) {
    if (realtime)
        co_await DelayRealtime(seconds);
    else
        co_await Delay(seconds);
    out->resumedAt = Time::FrameCount();
}

struct DelayCase {
    const char* name;
    float timeScale;
    bool realtime;
    float seconds;
    double frameTime;
    int64_t expectedFrame;  // -1: still waiting after 100 frames
};

void PrintTo(const DelayCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from WaitsTest.
class DelayTest : public WaitsTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTest, EndsAfterItsTime) {
    const DelayCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    Outcome out;
    Task<> task = DelayFor(c.seconds, c.realtime, &out);
    ManualFrames::Steps(100, c.frameTime);
    EXPECT_EQ(out.resumedAt, c.expectedFrame);
}

// The frames follow from the time added per step. Scale2 adds 0.2, giving 0.2, 0.4, 0.6, so 0.5 is
// passed in frame 3; Scale0 adds nothing and stays at -1. The realtime cases ignore the scale and
// need five steps of 0.1. Zero and NaN still take one frame, and 0.5 s at 1/60 a step is 30
// frames.
INSTANTIATE_TEST_SUITE_P(
    TimeScales, DelayTest,
    ::testing::Values(
        DelayCase{"Scale1", 1, false, 0.5f, 0.1, 5}, DelayCase{"Scale2", 2, false, 0.5f, 0.1, 3},
        DelayCase{"Scale0", 0, false, 0.5f, 0.1, -1}, DelayCase{"RealtimeAtScale0", 0, true, 0.5f, 0.1, 5},
        DelayCase{"RealtimeAtScale2", 2, true, 0.5f, 0.1, 5},
        // 0.3f is a hair above three frames of 0.1f; it still ends on the third.
        DelayCase{"FloatRounding", 1, false, 0.3f, 0.1, 3}, DelayCase{"Zero", 1, false, 0, 0.1, 1},
        DelayCase{"NotANumber", 1, false, NAN, 0.1, 1}, DelayCase{"SixtyFps", 1, false, 0.5f, 1.0 / 60, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaitsTest, DelayStoppedByTimeScaleZeroContinuesWhenTimeRunsAgain) {
    Outcome out;
    Task<> task = DelayFor(0.5f, false, &out);
    ManualFrames::Steps(2, 0.1);
    Time::SetTimeScale(0);
    ManualFrames::Steps(50, 0.1);
    EXPECT_EQ(out.resumedAt, -1);
    Time::SetTimeScale(1);
    ManualFrames::Steps(3, 0.1);
    // Two frames cover 0.2 s, the 50 frozen ones nothing, and three more reach 0.5 s: 2 + 50 + 3 =
    // 55.
    EXPECT_EQ(out.resumedAt, 55);
}

Task<> UntilFlag(const bool* flag, Outcome* out) {
    // Hands over the caller's bool itself, not its present value. The wait reads it again on later
    // frames, so the bool must outlive the wait.
    co_await WaitUntil(*flag);
    out->resumedAt = Time::FrameCount();
}

Task<> UntilCondition(std::function<bool()> condition, Outcome* out) {
    try {
        // The condition is a parameter and so stays in the coroutine frame during the wait.
        // Whatever it throws comes out of this co_await.
        co_await WaitUntil(condition);
        out->resumedAt = Time::FrameCount();
    } catch (const std::exception& e) {
        out->error = e.what();
    }
}

TEST_F(WaitsTest, ConditionIsTestedOncePerFrameFromTheNextFrameOn) {
    int calls = 0;
    bool open = true;  // already true: the wait still takes a frame
    Outcome out;
    Task<> task = UntilCondition(
        [&] {
            ++calls;
            return open;
        },
        &out);
    EXPECT_EQ(calls, 0);
    ManualFrames::Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(out.resumedAt, 1);

    bool flag = false;
    Outcome flagged;
    Task<> byFlag = UntilFlag(&flag, &flagged);
    ManualFrames::Steps(3);
    EXPECT_EQ(flagged.resumedAt, -1);
    flag = true;
    ManualFrames::Step();
    // One step in the first half, three with the flag down and one with it up make frame 5.
    EXPECT_EQ(flagged.resumedAt, 5);
}

Task<> UntilCountReaches(std::shared_ptr<int> count, int target, Outcome* out) {
    // Owns a copy of a shared pointer: inline it would be refused, as a named local it is safe.
    auto reached = [count, target] { return *count >= target; };
    co_await WaitUntil(reached);
    out->resumedAt = Time::FrameCount();
}

TEST_F(WaitsTest, NamedConditionThatOwnsValuesIsUsedByReference) {
    auto count = std::make_shared<int>(0);
    Outcome out;
    Task<> task = UntilCountReaches(count, 3, &out);
    // The three owners are the test, the flow's parameter and the lambda. A fourth would mean that
    // the wait had copied the condition.
    EXPECT_EQ(count.use_count(), 3);  // the local lambda's copy only
    for (int i = 0; i < 5; ++i) {
        ++*count;
        ManualFrames::Step();
    }
    EXPECT_EQ(out.resumedAt, 3);
    task = Task<>();  // the finished frame still holds the parameter
    EXPECT_EQ(count.use_count(), 1);
}

TEST_F(WaitsTest, ConditionThatThrowsEndsTheWaitWithItsError) {
    Outcome out;
    Task<> task = UntilCondition([]() -> bool { throw std::runtime_error("bad condition"); }, &out);
    // The condition throws during this step, yet the error must go to the waiting flow and not out
    // of Step(). UntilCondition catches it, so the task ends normally.
    ManualFrames::Step();
    EXPECT_EQ(out.error, "bad condition");
    EXPECT_TRUE(task.IsCompleted());
}

Task<> EndOfFrameThenRecord(std::vector<std::string>* log) {
    co_await WaitForEndOfFrame();
    log->push_back("end of frame " + std::to_string(Time::FrameCount()));
}

TEST_F(WaitsTest, EndOfFrameResumesAfterTheTweensOfTheSameFrame) {
    std::vector<std::string> log;
    // Running the phases by hand lets the test read the log between the tweens and the end of the
    // frame. No second frame begins, so the flow records frame 1.
    Time::BeginFrame(1.0 / 60);
    Task<> task = EndOfFrameThenRecord(&log);
    TaskScheduler::Main().Update();
    UnboundTweenValue(0, 1, 0, [&](float) { log.push_back("tween"); }).SetEase(Ease::Linear);
    TweenManager::Instance().Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
    EXPECT_EQ(log, std::vector<std::string>{"tween"});
    TaskScheduler::Main().EndOfFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"tween", "end of frame 1"}));
}

enum class WaitKind { NextFrame, Delay, DelayRealtime, Condition, Flag, EndOfFrame, TweenEnd };
// Indexed by the enumerator's value, so the order must follow WaitKind.
const char* const kWaitNames[] = {"NextFrame", "Delay",      "DelayRealtime", "Condition",
                                  "Flag",      "EndOfFrame", "TweenEnd"};
void PrintTo(WaitKind kind, std::ostream* out) {
    *out << kWaitNames[int(kind)];
}

Task<> WaitOnce(WaitKind kind, CancellationToken ct, Outcome* out) {
    // The flag wait refers to this variable, so it is a named local kept in the coroutine frame.
    // It and the tween stand ahead of the switch because a case label may not jump past an
    // initialised variable in its scope.
    bool never = false;
    Tween tween = UnboundTweenValue(0, 1, 100, [](float) {});
    try {
        switch (kind) {
            case WaitKind::NextFrame:
                co_await NextFrame(ct);
                break;
            case WaitKind::Delay:
                co_await Delay(100, ct);
                break;
            case WaitKind::DelayRealtime:
                co_await DelayRealtime(100, ct);
                break;
            case WaitKind::Condition:
                co_await WaitUntil([] { return false; }, ct);
                break;
            case WaitKind::Flag:
                co_await WaitUntil(never, ct);
                break;
            case WaitKind::EndOfFrame:
                co_await WaitForEndOfFrame(ct);
                break;
            case WaitKind::TweenEnd:
                co_await WaitForCompletion(tween, ct);
                break;
        }
        out->resumedAt = Time::FrameCount();
    } catch (const OperationCanceled&) {
        out->canceled = true;
    }
}

class CancelTest : public WaitsTest, public ::testing::WithParamInterface<WaitKind> {};

TEST_P(CancelTest, CancellingWakesTheWaitAtOnceWithOperationCanceled) {
    CancellationTokenSource source;
    Outcome out;
    Time::BeginFrame(1.0 / 60);
    Task<> task = WaitOnce(GetParam(), source.Token(), &out);
    EXPECT_FALSE(out.canceled);
    source.Cancel();
    // Cancel() resumes the flow before it returns, so the catch has already run here. The empty
    // wait count and the further steps check that the flow is not resumed again.
    EXPECT_TRUE(out.canceled);  // before Cancel() returned
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(TaskScheduler::Main().PendingWaits(), 0u);
    ManualFrames::Steps(3);
    EXPECT_EQ(out.resumedAt, -1);
}

TEST_P(CancelTest, AlreadyCancelledTokenEndsTheWaitWithoutSuspending) {
    CancellationTokenSource source;
    source.Cancel();
    Outcome out;
    Task<> task = WaitOnce(GetParam(), source.Token(), &out);
    EXPECT_TRUE(out.canceled);
    EXPECT_TRUE(task.IsCompleted());
}

INSTANTIATE_TEST_SUITE_P(EveryWait, CancelTest,
                         ::testing::Values(WaitKind::NextFrame, WaitKind::Delay, WaitKind::DelayRealtime,
                                           WaitKind::Condition, WaitKind::Flag, WaitKind::EndOfFrame,
                                           WaitKind::TweenEnd),
                         [](const auto& info) { return std::string(kWaitNames[int(info.param)]); });

Task<> Inner(CancellationToken ct, std::vector<std::string>* log) {
    log->push_back("inner waits");
    co_await Delay(1, ct);
    log->push_back("inner resumed");
}

Task<> Outer(CancellationToken ct, std::vector<std::string>* log) {
    co_await Inner(ct, log);
    log->push_back("outer resumed");
}

// The cancellation travels as an exception from the Delay in Inner up through Outer. Only Outer
// was forgotten, so the handler hears of it once.
TEST_F(WaitsTest, CancellationEndsTheWholeChainOfAwaitingFlows) {
    std::vector<std::string> canceled;
    UnobservedErrors::SetHandler([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const OperationCanceled& e) {
            canceled.push_back(e.what());
        } catch (...) {
        }
    });
    CancellationTokenSource source;
    std::vector<std::string> log;
    Outer(source.Token(), &log).Forget();
    // Ten steps of 0.05 s leave the 1 s delay half done. The 30 steps after Cancel() would carry
    // it past its end if the wait were still there.
    ManualFrames::Steps(10, 0.05);
    source.Cancel();
    ManualFrames::Steps(30, 0.05);
    EXPECT_EQ(log, std::vector<std::string>{"inner waits"});
    EXPECT_EQ(canceled, std::vector<std::string>{"operation canceled"});
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
}

// The counter does two jobs: its value tells whether the delay ran out, its use count whether the
// coroutine frame still exists.
Task<> TouchAfterDelay(std::shared_ptr<int> counter, CancellationToken ct) {
    co_await Delay(0.5f, ct);
    ++*counter;
}

TEST_F(WaitsTest, AnObjectsDestroyTokenEndsItsFlowsInsideDestroy) {
    Scene scene;
    GameObject& object = scene.CreateObject("board");
    auto counter = std::make_shared<int>(0);
    Task<> flow = TouchAfterDelay(counter, object.DestroyToken());
    Task<> unbound = TouchAfterDelay(counter, {});
    // After 0.2 s both 0.5 s delays are still running. The ten steps after Destroy() let only the
    // unbound one finish, so the counter ends at 1, not 2.
    ManualFrames::Steps(2, 0.1);
    Destroy(&object);
    EXPECT_TRUE(flow.IsCanceled()) << "in the Destroy call, before the end of the frame";
    EXPECT_TRUE(object.DestroyToken().IsCancellationRequested());
    ManualFrames::Steps(10, 0.1);
    EXPECT_EQ(*counter, 1) << "only the flow with no token ran on";
    EXPECT_TRUE(unbound.IsCompleted() && !unbound.IsFaulted());
}

TEST_F(WaitsTest, ResetDestroysForgottenFlows) {
    auto counter = std::make_shared<int>(0);
    TouchAfterDelay(counter, {}).Forget();
    // One owner is the test, the other the parameter in the coroutine frame, which the scheduler
    // keeps after Forget().
    EXPECT_EQ(counter.use_count(), 2);
    TaskScheduler::Main().Reset();
    EXPECT_EQ(counter.use_count(), 1);  // the frame and its copy are gone
    ManualFrames::Steps(60);
    EXPECT_EQ(*counter, 0);
}

}  // namespace
}  // namespace cascade

namespace cascade {
namespace {

enum class Misuse { ResetFromUpdate, ResetFromEndOfFrame, UpdateFromUpdate, EndOfFrameFromEndOfFrame };

Task<> Misbehave(Misuse misuse, std::shared_ptr<int> after) {
    // The wait chosen here decides which phase resumes the flow, and so where the call below is
    // made from. That is why both Reset cases can share one branch.
    if (misuse == Misuse::ResetFromEndOfFrame || misuse == Misuse::EndOfFrameFromEndOfFrame)
        co_await WaitForEndOfFrame();
    else
        co_await NextFrame();
    switch (misuse) {
        case Misuse::ResetFromUpdate:
        case Misuse::ResetFromEndOfFrame:
            TaskScheduler::Main().Reset();
            break;
        case Misuse::UpdateFromUpdate:
            TaskScheduler::Main().Update();
            break;
        case Misuse::EndOfFrameFromEndOfFrame:
            TaskScheduler::Main().EndOfFrame();
            break;
    }
    // Reached only if the misused call returned, so it shows that a refused call lets the flow
    // carry on.
    ++*after;
}

// Debug and sanitizer builds stop at the call; release builds refuse it with a line in the log
// and leave every other wait where it was.
TEST_F(WaitsTest, SchedulerMisuseFromAFlowItResumedIsLoud) {
    struct Case {
        const char* name;
        Misuse misuse;
        const char* message;
    };
    const Case cases[] = {
        {"Reset in the update phase", Misuse::ResetFromUpdate,
         "Reset called from a flow the scheduler resumed"},
        {"Reset at the end of the frame", Misuse::ResetFromEndOfFrame,
         "Reset called from a flow the scheduler resumed"},
        {"Update inside Update", Misuse::UpdateFromUpdate, "Update called from inside itself"},
        {"EndOfFrame inside EndOfFrame", Misuse::EndOfFrameFromEndOfFrame,
         "EndOfFrame called from inside itself"},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto after = std::make_shared<int>(0);
        auto bystander = std::make_shared<int>(0);
        // Returns both tasks because destroying them would end their flows, and the release branch
        // still has to see the bystander finish.
        auto misuse = [&] {
            Task<> flow = Misbehave(c.misuse, after);
            Task<> other = TouchAfterDelay(bystander, {});
            ManualFrames::Step();
            return std::pair(std::move(flow), std::move(other));
        };
#ifdef NDEBUG
        // Must exist before misuse() runs, since the refusal is logged during the Step() inside
        // it.
        LogCapture log;
        auto [flow, other] = misuse();
        int lines = 0;
        for (const auto& [level, text] : log.Lines()) lines += text.find(c.message) != std::string::npos;
        EXPECT_EQ(lines, 1);
        EXPECT_TRUE(flow.IsCompleted());
        EXPECT_EQ(*after, 1);
        ManualFrames::Steps(40);
        EXPECT_TRUE(other.IsCompleted()) << "the other waits were left in place";
        EXPECT_EQ(*bystander, 1);
#else
        // The body runs in a child process, so the counters here stay untouched; the message is
        // matched as a regular expression against the child's error output.
        EXPECT_DEATH(misuse(), c.message);
#endif
        // The cases share one test body, so the frame state has to be reset by hand between them.
        ManualFrames::ResetAll();
    }
}

}  // namespace
}  // namespace cascade
