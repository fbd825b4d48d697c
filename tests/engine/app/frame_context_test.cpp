/*
 * Checks that loops with their own frame contexts disturb neither one another nor the default
 * context. A Probe records what it reads through the static accessors, and World bundles a Probe
 * with a loop, backend and scene of its own. The parameterised test compares traces of worlds run
 * alone with those of the same worlds interleaved, so a leak shows as a differing line. The other
 * tests work on scopes directly: what entering and leaving one swaps, and what a context's
 * destruction takes with it.
 */
#include "engine/app/frame_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/async/task_scheduler.h"
#include "engine/async/waits.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/input.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace cascade {
namespace {

using Trace = std::vector<std::string>;

// Waits on a delay, then on a tween of its own, noting where it got to.
Task<> Flow(Trace* trace, float* value) {
    // Both pointers must outlive the flow: the trace belongs to the World, the value to the Probe
    // that starts it.
    co_await Delay(0.1f);
    trace->push_back("flow after delay at frame " + std::to_string(Time::FrameCount()));
    Tween tween = UnboundTweenValue(0, 1, 0.2f, [value](float v) { *value = v; });
    co_await tween;
    trace->push_back("flow after tween at frame " + std::to_string(Time::FrameCount()));
}

// Starts a flow and a tween in its first frame and notes, every frame, everything the frame
// context decides: the clock, a random draw, the touches and the tweened values.
class Probe : public Component {
public:
    Probe(Trace* trace, std::function<void()> duringUpdate)
        : _trace(trace), _duringUpdate(std::move(duringUpdate)) {}

protected:
    void Start() override {
        Flow(_trace, &_flowValue).Forget();
        TweenValue(*this, 0, 10, 0.25f, [this](float v) { _value = v; });
    }
    void Update() override {
        char line[200];
        // Nine significant digits tell any two floats apart, so even a slight drift in a tweened
        // value shows. The draw would reveal another loop taking numbers from the same generator.
        std::snprintf(line, sizeof line, "f%lld t%.9g u%.9g r%d touches%d v%.9g w%.9g",
                      (long long)Time::FrameCount(), Time::Elapsed(), Time::UnscaledElapsed(),
                      int(Random::Range(0, 1000)), Input::TouchCount(), double(_value), double(_flowValue));
        // Stored before the callback runs, so a leak from a nested loop would appear from the next
        // line on.
        _trace->push_back(line);
        if (_duringUpdate) _duringUpdate();
    }

private:
    Trace* _trace;
    std::function<void()> _duringUpdate;
    // Both values start outside their tweens' ranges, so one not yet written is visible in the
    // trace.
    float _value = -1;
    float _flowValue = -1;
};

// One loop with its own context, scene and backend, as a level preview beside the game would be.
struct World {
    World(int32_t seed, float timeScale, double step, std::function<void()> duringUpdate = {})
        : context(seed), step(step) {
        // Without this scope the time scale would be set on whichever context is current, not on
        // this world's own.
        FrameContext::Scope current(context);
        Time::SetTimeScale(timeScale);
        scene.CreateObject("probe").AddComponent<Probe>(&trace, std::move(duringUpdate));
    }
    // Touches down in frame 3 and up in frame 6 of this loop.
    void Frame() {
        ++frames;
        if (frames == 3) backend.TouchDown({10, 10});
        if (frames == 6) backend.TouchUp({10, 10});
        loop.RunFrames(1, step);
    }

    // Declared first and so destroyed last, since the probe and its flow hold pointers to it.
    Trace trace;
    FrameContext context;
    HeadlessBackend backend;
    Scene scene;
    FrameLoop loop{backend, scene, context};
    double step;
    int frames = 0;
};

// At 1/60 s a frame this is about 0.67 s, enough for the flow's 0.1 + 0.2 s and the probe's 0.25 s
// tween to end. The preview's 1/30 s at half scale also advances game time by 1/60 s a frame.
constexpr int kFrames = 40;

Trace RunAlone(int32_t seed, float timeScale, double step, int frames) {
    World world(seed, timeScale, step);
    for (int i = 0; i < frames; ++i) world.Frame();
    return world.trace;
}

struct Interleaving {
    const char* name;
    bool nested;  // the second loop runs from inside the first one's Update, as a preview would
};

// GoogleTest finds this function by its name and uses it to print the parameter readably.
void PrintTo(const Interleaving& i, std::ostream* out) {
    *out << i.name;
}

bool SawTouch(const Trace& trace) {
    return std::any_of(trace.begin(), trace.end(),
                       [](const std::string& line) { return line.find("touches1") != std::string::npos; });
}

class TwoContextsTest : public testing::TestWithParam<Interleaving> {};

TEST_P(TwoContextsTest, RunSideBySideAsIfEachRanAlone) {
    const Trace gameAlone = RunAlone(11, 1.0f, 1.0 / 60, kFrames);
    // Twice the frames, because the preview runs two for each frame of the game.
    const Trace previewAlone = RunAlone(22, 0.5f, 1.0 / 30, 2 * kFrames);
    RandomState defaultRandom = Random::State();

    // Declared before the game but filled after it: the lambda reads the pointer only when called,
    // and the first call comes from game.Frame().
    std::unique_ptr<World> preview;
    auto twoPreviewFrames = [&] {
        preview->Frame();
        preview->Frame();
    };
    World game(11, 1.0f, 1.0 / 60, GetParam().nested ? std::function<void()>(twoPreviewFrames) : nullptr);
    preview = std::make_unique<World>(22, 0.5f, 1.0 / 30);
    for (int i = 0; i < kFrames; ++i) {
        game.Frame();
        if (!GetParam().nested) twoPreviewFrames();
    }

    EXPECT_EQ(game.trace, gameAlone);
    EXPECT_EQ(preview->trace, previewAlone);
    ASSERT_EQ(gameAlone.size(), size_t(kFrames + 2)) << "both flow notes, one line a frame";
    // If the two traces were equal, the comparisons above could not tell a mix-up of the loops.
    EXPECT_NE(gameAlone, previewAlone);
    EXPECT_TRUE(SawTouch(gameAlone) && SawTouch(previewAlone)) << "each loop reads its own backend's touches";

    // The default context saw none of it.
    EXPECT_TRUE(FrameContext::Default().IsCurrent());
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Random::State(), defaultRandom);
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
    EXPECT_EQ(TweenManager::Instance().ActiveTweens(), 0u);
    EXPECT_EQ(Input::TouchCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Interleavings, TwoContextsTest,
                         testing::Values(Interleaving{"BetweenFrames", false},
                                         Interleaving{"InsideAnUpdate", true}),
                         [](const testing::TestParamInfo<Interleaving>& info) { return info.param.name; });

TEST(FrameContextTest, ScopesNestAndRestoreEveryPart) {
    FrameContext& game = FrameContext::Default();
    FrameContext a(1), b(2);
    // Gives the default context a recognisable state, these four numbers and one frame, to be
    // found again at the end.
    Random::SetState({1, 2, 3, 4});
    ManualFrames::Step();
    {
        FrameContext::Scope useA(a);
        EXPECT_TRUE(a.IsCurrent());
        EXPECT_EQ(&TaskScheduler::Main(), &a.Scheduler());
        EXPECT_EQ(&TweenManager::Instance(), &a.Tweens());
        EXPECT_EQ(&Time::Current(), &a.Clock());
        EXPECT_EQ(&InputState::Current(), &a.Inputs());
        EXPECT_EQ(Random::State(), Random::StateFromSeed(1)) << "seeded as Random::InitState seeds";
        EXPECT_EQ(Time::FrameCount(), 0);
        ManualFrames::Steps(3);
        Random::NextUInt();
        {
            FrameContext::Scope useB(b);
            EXPECT_EQ(Random::State(), Random::StateFromSeed(2));
            ManualFrames::Step();
            EXPECT_EQ(Time::FrameCount(), 1);
            {
                // Entering a again continues at its frame 3, and leaving must return to b, not to
                // a's outer scope.
                FrameContext::Scope again(a);  // the same context twice in the stack
                EXPECT_EQ(Time::FrameCount(), 3);
            }
            EXPECT_TRUE(b.IsCurrent());
        }
        EXPECT_TRUE(a.IsCurrent());
        EXPECT_EQ(Time::FrameCount(), 3);
        // Builds the expected state by making the same single draw: WithState runs the lambda on
        // afterOneDraw and leaves the advanced state in it.
        RandomState afterOneDraw = Random::StateFromSeed(1);
        Random::WithState(afterOneDraw, [] { Random::NextUInt(); });
        EXPECT_EQ(Random::State(), afterOneDraw);
    }
    EXPECT_TRUE(game.IsCurrent());
    EXPECT_EQ(&TaskScheduler::Main(), &game.Scheduler());
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_EQ(Random::State(), (RandomState{1, 2, 3, 4}));
}

TEST(FrameContextTest, DestroyingOneDropsItsFlowsAndTweensWithoutTouchingTheCurrentOne) {
    auto counter = std::make_shared<int>(0);
    // The counter is a parameter, not a capture, so the coroutine's own frame holds a reference
    // and use_count tells whether the flow is alive.
    auto wait = [](std::shared_ptr<int> c) -> Task<> {
        co_await Delay(10);
        ++*c;
    };
    wait(counter).Forget();  // in the default context
    {
        FrameContext preview;
        // Declared after the context, the scope ends first, so the default context is current
        // again when preview is destroyed.
        FrameContext::Scope current(preview);
        wait(counter).Forget();
        UnboundTweenValue(0, 1, 5, [counter](float) {});
        // Four owners: the local variable, one waiting flow in each context and the tween's
        // lambda.
        EXPECT_EQ(counter.use_count(), 4);
        ManualFrames::Step();
    }
    EXPECT_EQ(counter.use_count(), 2) << "the preview's flow and tween went with it";
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 1u);
    ManualFrames::RunFor(10.1);
    EXPECT_EQ(*counter, 1);
}

#ifndef NDEBUG
// Destroying outer would leave useInner with a dangling context to restore. The threadsafe style
// runs the test binary anew for the child process.
TEST(FrameContextDeathTest, DestroyingOneThatAScopeWouldRestoreStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto outer = std::make_unique<FrameContext>();
            FrameContext inner;
            FrameContext::Scope useOuter(*outer);
            FrameContext::Scope useInner(inner);
            outer.reset();
        },
        "frame context destroyed");
}
#endif

}  // namespace
}  // namespace cascade
