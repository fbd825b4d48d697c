/*
 * Checks the contract between a cancellation source, its tokens and the registrations that tie
 * callbacks to them. A source hands out tokens that share its state, Register returns an owner
 * object whose destruction withdraws the callback, and Cancel runs the remaining callbacks
 * synchronously before it returns. The cases need no frame stepping, so each effect is asserted
 * directly after the call that causes it.
 */
#include "engine/async/cancellation.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace cascade {
namespace {

TEST(CancellationTest, CallbacksRunOnceInRegistrationOrder) {
    CancellationTokenSource source;
    // Registering through both the token and its copy shows that they share one callback list: the
    // order is 1 then 2 across the pair.
    CancellationToken token = source.Token();
    CancellationToken copy = token;
    std::vector<int> order;
    CancellationRegistration first = token.Register([&] { order.push_back(1); });
    CancellationRegistration second = copy.Register([&] { order.push_back(2); });
    EXPECT_TRUE(first.Registered());
    EXPECT_FALSE(copy.IsCancellationRequested());
    source.Cancel();
    source.Cancel();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(copy.IsCancellationRequested());
    // Running a callback also uses up its registration, so the second Cancel finds nothing left to
    // run.
    EXPECT_FALSE(first.Registered());
    EXPECT_THROW(token.ThrowIfCancellationRequested(), OperationCanceled);
}

TEST(CancellationTest, CallbackNeverRunsAfterItsRegistrationIsGone) {
    CancellationTokenSource source;
    int calls = 0;
    {
        CancellationRegistration scoped = source.Token().Register([&] { ++calls; });
    }
    // Declared before the callback that captures it but filled after dropper registers, so Cancel
    // reaches dropper first and must then skip an entry removed while it is running.
    std::optional<CancellationRegistration> later;
    CancellationRegistration dropper = source.Token().Register([&] { later.reset(); });  // drops the next one
    later.emplace(source.Token().Register([&] { ++calls; }));
    CancellationRegistration moved = source.Token().Register([&] { ++calls; });
    CancellationRegistration target = std::move(moved);
    moved.Unregister();  // the moved-from one holds nothing
    source.Cancel();
    EXPECT_EQ(calls, 1);  // only the moved registration's
}

TEST(CancellationTest, RegisteringOnACancelledTokenRunsAtOnce) {
    CancellationTokenSource source;
    source.Cancel();
    int calls = 0;
    CancellationRegistration r = source.Token().Register([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // The callback has already run inside Register, so the returned registration holds nothing to
    // withdraw.
    EXPECT_FALSE(r.Registered());
}

TEST(CancellationTest, DefaultTokenIsNeverCancelledAndTokensOutliveTheirSource) {
    CancellationToken none;
    EXPECT_FALSE(none.CanBeCanceled());
    EXPECT_FALSE(none.Register([] {}).Registered());
    CancellationToken orphan;
    {
        CancellationTokenSource source;
        orphan = source.Token();
    }
    // Destroying a source is not a cancellation: the token still reports that it had one, but no
    // request was made.
    EXPECT_TRUE(orphan.CanBeCanceled());
    EXPECT_FALSE(orphan.IsCancellationRequested());
}

TEST(CancellationTest, ThrowingCallbackDoesNotStopTheOthers) {
    CancellationTokenSource source;
    int calls = 0;
    CancellationRegistration a = source.Token().Register([] { throw std::runtime_error("first"); });
    CancellationRegistration b = source.Token().Register([&] { ++calls; });
    // Cancel keeps the exception until the other callbacks have run, then throws it to its caller.
    EXPECT_THROW(source.Cancel(), std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(source.IsCancellationRequested());
}

TEST(CancellationTest, CallbackMayDestroyTheSource) {
    auto source = std::make_unique<CancellationTokenSource>();
    int calls = 0;
    // The callback deletes the source whose Cancel is still on the stack, so Cancel has to finish
    // b without touching the source object again.
    CancellationRegistration a = source->Token().Register([&] { source.reset(); });
    CancellationRegistration b = source->Token().Register([&] { ++calls; });
    source->Cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(source, nullptr);
}

}  // namespace
}  // namespace cascade
