#include <gtest/gtest.h>

#include <string>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/tween/tween.h"

namespace cascade {
namespace {

// Endless loops as the game writes them: the token is a local of the flow, copied into a new
// wait on every pass. g++ 12 at -O2 overwrote such a local when the wait took the token by value
// inside the co_await, so each form is its own plain loop, as the optimiser sees it in game code.
Task<> OnePass(CancellationToken ct) {
    co_await NextFrame(ct);
}

Task<> NextFrameLoop(CancellationTokenSource* source, int* passes) {
    CancellationToken ct = source->Token();
    for (;;) {
        co_await NextFrame(ct);
        ++*passes;
    }
}
Task<> DelayLoop(CancellationTokenSource* source, int* passes) {
    CancellationToken ct = source->Token();
    while (true) {
        co_await Delay(0.01f, ct);
        ++*passes;
    }
}
Task<> FlagLoop(CancellationTokenSource* source, int* passes) {
    CancellationToken ct = source->Token();
    const bool ready = true;
    for (;;) {
        co_await WaitUntil(ready, ct);
        ++*passes;
    }
}
Task<> NoTokenLoop(CancellationTokenSource* source, int* passes) {
    CancellationToken ct = source->Token();
    for (;;) {
        co_await NextFrame();
        ct.ThrowIfCancellationRequested();
        ++*passes;
    }
}
Task<> TokenFromSourceLoop(CancellationTokenSource* source, int* passes) {
    for (;;) {
        co_await NextFrame(source->Token());
        ++*passes;
    }
}
Task<> SubFlowLoop(CancellationTokenSource* source, int* passes) {
    CancellationToken ct = source->Token();
    for (;;) {
        co_await OnePass(ct);
        ++*passes;
    }
}
Task<> TweenLoop(CancellationTokenSource* source, int* passes) {
    CancellationToken ct = source->Token();
    for (;;) {
        co_await WaitForCompletion(UnboundTweenValue(0, 1, 0.01f, [](float) {}), ct);
        ++*passes;
    }
}

struct LoopForm {
    const char* name;
    Task<> (*flow)(CancellationTokenSource*, int*);
};

class LoopFormTest : public ::testing::TestWithParam<LoopForm> {};

TEST_P(LoopFormTest, LocalTokenSurvivesEveryPassAndCancelsTheLoop) {
    CancellationTokenSource source;
    int passes = 0;
    Task<> loop = GetParam().flow(&source, &passes);
    ManualFrames::Steps(20, 0.05);
    EXPECT_GE(passes, 9);  // a sub-flow or a tween may take two frames a pass
    source.Cancel();
    ManualFrames::Step();
    EXPECT_TRUE(loop.IsCanceled());
}

INSTANTIATE_TEST_SUITE_P(Forms, LoopFormTest,
                         ::testing::Values(LoopForm{"NextFrame", &NextFrameLoop},
                                           LoopForm{"Delay", &DelayLoop}, LoopForm{"Flag", &FlagLoop},
                                           LoopForm{"NoToken", &NoTokenLoop},
                                           LoopForm{"TokenFromSource", &TokenFromSourceLoop},
                                           LoopForm{"SubFlow", &SubFlowLoop}, LoopForm{"Tween", &TweenLoop}),
                         [](const ::testing::TestParamInfo<LoopForm>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cascade
