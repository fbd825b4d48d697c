/*
 * Counts how often a scope guard runs its action: at the end of a scope, on an exception, after
 * Cancel and after an explicit Dispose.
 */
#include "engine/core/execute_anyway.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cascade {
namespace {

TEST(ExecuteAnyway, RunsItsActionWhenTheScopeEndsUnlessCancelled) {
    int runs = 0;
    {
        ExecuteAnyway guard([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    try {
        ExecuteAnyway guard([&] { ++runs; });
        throw std::runtime_error("the scope ends by an error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 2);
    {
        ExecuteAnyway guard([&] { ++runs; });
        guard.Cancel();
    }
    EXPECT_EQ(runs, 2) << "cancelled: nothing runs";
    {
        ExecuteAnyway guard([&] { ++runs; });
        // Dispose runs the action without disarming the guard: the count goes to 3 here and to 4
        // at the closing brace.
        guard.Dispose();
        EXPECT_EQ(runs, 3);
    }
    EXPECT_EQ(runs, 4) << "once per Dispose, the end of the scope being one";
}

}  // namespace
}  // namespace cascade
