// The per-frame cost of the tween manager and the task scheduler at the game's reserved load.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

// 125 looping sequences of three transform tweens and a callback, and 125 looping float tweens:
// 500 tweens and 125 sequences, the capacity the game reserves. With range 1 the sequences and the
// float tweens are owned by the blocks' objects too, as the game's are; with 0 only the
// transform tweens are.
void FullLoad(benchmark::State& state) {
    const bool owned = state.range(0) != 0;
    ManualFrames::ResetAll();
    TweenManager& manager = TweenManager::Instance();
    manager.SetCapacity(500, 125);
    Scene scene;
    int callbacks = 0;
    float sink = 0;
    for (int i = 0; i < 125; ++i) {
        Transform& t = scene.CreateObject("block").GetTransform();
        (owned ? Sequence::Create(t) : Sequence::CreateUnbound())
            .Append(TweenLocalPosition(t, {1, 0, 0}, 0.5f))
            .Join(TweenScale(t, 2.0f, 0.5f))
            .AppendCallback([&callbacks] { ++callbacks; })
            .Append(TweenLocalRotation(t, {0, 0, 90}, 0.25f))
            .SetLoops(-1, LoopType::Yoyo);
        auto add = [&sink](float v) { sink += v; };
        (owned ? TweenValue(t, 0, 1, 0.7f, add) : UnboundTweenValue(0, 1, 0.7f, add)).SetLoops(-1);
    }
    for (auto _ : state) manager.Update(1.0f / 60, 1.0f / 60);
    benchmark::DoNotOptimize(sink);
    state.counters["tweens"] = double(manager.ActiveTweens());
    ManualFrames::ResetAll();
}
BENCHMARK(FullLoad)->Arg(0)->Arg(1);

Task<> Waiter(CancellationToken ct) {
    for (;;) co_await Delay(0.25f, ct);
}

// 200 flows each waiting on a delay, as the board's blocks and the game's loops do.
void SchedulerWithWaitingFlows(benchmark::State& state) {
    ManualFrames::ResetAll();
    CancellationTokenSource source;
    for (int i = 0; i < 200; ++i) Waiter(state.range(0) ? source.Token() : CancellationToken()).Forget();
    for (auto _ : state) {
        Time::BeginFrame(1.0 / 60);
        TaskScheduler::Main().Update();
    }
    source.Cancel();
    ManualFrames::ResetAll();
}
BENCHMARK(SchedulerWithWaitingFlows)->Arg(0)->Arg(1);

}  // namespace
}  // namespace cascade

BENCHMARK_MAIN();
