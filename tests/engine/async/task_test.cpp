/*
 * Drives coroutine tasks through hand-stepped frames and checks when they start, resume, finish,
 * fail and die. Small flows write to a log or flag owned by the test, which reads it between steps
 * and so can expect an exact frame. Errors are followed to an awaiting flow, to a direct Result()
 * call, and to the handler in UnobservedErrors. Waits and forgotten flows sit in the shared
 * TaskScheduler::Main(), whose counters show whether anything was left behind.
 */
#include "engine/async/task.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/waits.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace cascade {
namespace {

class TaskTest : public ::testing::Test {
protected:
    // ErrorSink installs a handler that points at a local of the test body, so it must be replaced
    // before another test can raise an unobserved error.
    void TearDown() override { UnobservedErrors::SetHandler({}); }
};

Task<> Steps(std::vector<std::string>* log) {
    log->push_back("start");
    co_await NextFrame();
    log->push_back("frame " + std::to_string(Time::FrameCount()));
    co_await NextFrame();
    log->push_back("frame " + std::to_string(Time::FrameCount()));
}

// Everything before the first co_await runs in the call itself, hence "start" with no frame
// stepped. Only a push_back follows the second wait, so the task completes within frame 2, not a
// step later.
TEST_F(TaskTest, RunsUntilItsFirstWaitInsideTheCallThenResumesOncePerFrame) {
    std::vector<std::string> log;
    Task<> task = Steps(&log);
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    EXPECT_FALSE(task.IsCompleted());

    ManualFrames::Step();
    EXPECT_EQ(log.back(), "frame 1");
    EXPECT_FALSE(task.IsCompleted());
    ManualFrames::Step();
    EXPECT_EQ(log.back(), "frame 2");
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_FALSE(task.IsFaulted());
}

Task<int> ValueLater(int value) {
    co_await NextFrame();
    co_return value;
}

// Taken by value so that the string lives in the coroutine frame; in FailLater("late").Forget()
// the argument is gone a frame before the throw.
Task<int> FailLater(std::string message) {
    co_await NextFrame();
    throw std::runtime_error(message);
}

Task<int> FailAtOnce() {
    throw std::runtime_error("failed before waiting");
    // Never reached, but it makes the function a coroutine; without it the throw would leave the
    // call instead of being stored in the task.
    co_return 0;
}

Task<std::string> Caller(bool failing) {
    int value = co_await ValueLater(20);
    try {
        // Only the chosen arm is awaited. The good path gives 20 + 22 = 42, and either path takes
        // two frames, one for each wait in turn.
        value += failing ? co_await FailLater("boom") : co_await ValueLater(22);
    } catch (const std::runtime_error& e) {
        co_return std::string("caught ") + e.what();
    }
    co_return std::to_string(value);
}

TEST_F(TaskTest, AwaiterGetsTheResultOrTheError) {
    Task<std::string> good = Caller(false);
    Task<std::string> bad = Caller(true);
    ManualFrames::Steps(2);
    ASSERT_TRUE(good.IsCompleted());
    ASSERT_TRUE(bad.IsCompleted());
    EXPECT_EQ(good.Result(), "42");
    EXPECT_EQ(bad.Result(), "caught boom");
}

TEST_F(TaskTest, ErrorThrownBeforeTheFirstWaitIsKeptForTheAwaiter) {
    Task<int> task = FailAtOnce();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
}

Task<int> Completed(int value) {
    co_return value;
}

Task<long long> SumOfCompleted(int count) {
    long long sum = 0;
    for (int i = 0; i < count; ++i) sum += co_await Completed(i);
    co_return sum;
}

TEST_F(TaskTest, AwaitingManyCompletedTasksDoesNotGrowTheStack) {
    // Each finished task must be taken without suspending; a transfer per await would
    // overflow the stack at -O0 and under AddressSanitizer long before 100000.
    Task<long long> task = SumOfCompleted(100000);
    ASSERT_TRUE(task.IsCompleted());
    // The sum is 4999950000, too big for 32 bits, so the total and the expected product are both
    // long long.
    EXPECT_EQ(task.Result(), 100000LL * 99999 / 2);
}

// Sorts errors by rethrowing them: cancellations are counted, other standard exceptions leave
// their text. The handler captures this, so a sink must stay where it is while tasks can still
// report.
struct ErrorSink {
    std::vector<std::string> messages;
    int canceled = 0;
    void Install() {
        UnobservedErrors::SetHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const OperationCanceled&) {
                ++canceled;
            } catch (const std::exception& e) {
                messages.push_back(e.what());
            }
        });
    }
};

TEST_F(TaskTest, ForgottenFlowHandsItsErrorToTheUnobservedHandler) {
    ErrorSink sink;
    sink.Install();
    FailLater("late").Forget();
    FailAtOnce().Forget();
    // FailAtOnce has already failed when it is forgotten, so it is reported inside Forget() and
    // comes first; FailLater still waits and is the one task counted.
    EXPECT_EQ(sink.messages, std::vector<std::string>{"failed before waiting"});
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 1u);

    ManualFrames::Step();
    EXPECT_EQ(sink.messages, (std::vector<std::string>{"failed before waiting", "late"}));
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
}

TEST_F(TaskTest, DefaultHandlerLogsErrorsAndIgnoresCancellation) {
    LogCapture capture;
    CancellationTokenSource source;
    FailLater("lost").Forget();
    auto waitForever = [](CancellationToken ct) -> Task<> { co_await Delay(100.0f, ct); };
    waitForever(source.Token()).Forget();
    ManualFrames::Step();
    source.Cancel();
    EXPECT_EQ(capture.Count(LogLevel::Error, "lost"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST_F(TaskTest, FailedTaskDroppedWithoutBeingAwaitedIsReported) {
    ErrorSink sink;
    sink.Install();
    { Task<int> dropped = FailAtOnce(); }
    {
        // Result() rethrows the error and so counts as observing it; only the block above adds a
        // message.
        Task<int> observed = FailAtOnce();
        EXPECT_THROW(observed.Result(), std::runtime_error);
    }
    EXPECT_EQ(sink.messages, std::vector<std::string>{"failed before waiting"});
}

Task<> MarkAfterDelay(bool* reached) {
    co_await Delay(0.1f);
    *reached = true;
}

TEST_F(TaskTest, DestroyingASuspendedTaskEndsItsFlow) {
    bool reached = false;
    std::optional<Task<>> task(MarkAfterDelay(&reached));
    EXPECT_EQ(TaskScheduler::Main().PendingWaits(), 1u);
    task.reset();
    EXPECT_EQ(TaskScheduler::Main().PendingWaits(), 0u);
    ManualFrames::Steps(20);
    EXPECT_FALSE(reached);
}

Task<> AwaitOther(Task<int>* other, bool* resumed) {
    co_await *other;
    *resumed = true;
}

TEST_F(TaskTest, FlowDestroyedWhileAwaitingANamedTaskIsNotResumedByIt) {
    Task<int> awaited = ValueLater(7);
    bool resumed = false;
    { Task<> waiting = AwaitOther(&awaited, &resumed); }
    // Completing awaited must not touch the frame of waiting, which went away with its block.
    ManualFrames::Step();
    EXPECT_TRUE(awaited.IsCompleted());
    EXPECT_FALSE(resumed);
    EXPECT_EQ(awaited.Result(), 7);
}

TEST_F(TaskTest, AwaitedTaskDestroyedFirstLeavesItsAwaiterSuspended) {
    auto awaited = std::make_unique<Task<int>>(ValueLater(7));
    bool resumed = false;
    Task<> waiting = AwaitOther(awaited.get(), &resumed);
    awaited.reset();
    ManualFrames::Steps(3);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(waiting.IsCompleted());
}

Task<> Record(float seconds, std::string name, std::vector<std::string>* log) {
    co_await Delay(seconds);
    log->push_back(name);
}

Task<> FailAfter(float seconds, std::string message, std::vector<std::string>* log) {
    co_await Delay(seconds);
    log->push_back(message);
    throw std::runtime_error(message);
}

Task<> AwaitAll(std::vector<std::string>* log) {
    try {
        // At 0.1 s a frame the timed tasks end in frames 1, 2 and 3. The failure from frame 1 is
        // held until the slow one is done, so the catch runs in frame 3, and the second error is
        // not the one rethrown.
        co_await WhenAll(Record(0.3f, "slow", log), FailAfter(0.1f, "first error", log),
                         FailAfter(0.2f, "second error", log), ValueLater(5));
        log->push_back("no error");
    } catch (const std::runtime_error& e) {
        log->push_back(std::string("caught ") + e.what() + " at frame " + std::to_string(Time::FrameCount()));
    }
}

TEST_F(TaskTest, WhenAllWaitsForEveryTaskThenRethrowsTheFirstError) {
    std::vector<std::string> log;
    Task<> task = AwaitAll(&log);
    ManualFrames::Steps(10, 0.1);
    EXPECT_TRUE(task.IsCompleted());
    EXPECT_EQ(log, (std::vector<std::string>{"first error", "second error", "slow",
                                             "caught first error at frame 3"}));
}

TEST_F(TaskTest, WhenAllOfNothingIsComplete) {
    Task<> none = WhenAll(std::vector<Task<>>{});
    EXPECT_TRUE(none.IsCompleted());
    EXPECT_FALSE(none.IsFaulted());
}

}  // namespace
}  // namespace cascade
