// Flows and subscriptions end with what owns them: a component, its object, its scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/frame_loop.h"
#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/core/event.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"

namespace cascade {
namespace {

enum class Suspended { NextFrame, Delay, Flag, EndOfFrame, FreeHelper, ExplicitToken };
enum class Destroyed { Component, Object, Parent };

// Lives in the test rather than in the worker, so the results can still be read after the worker
// is freed.
struct Record {
    int resumes = 0;
    int raised = 0;
    // Frame in which the flow was cancelled; -1 while it has not been.
    int64_t endedAt = -1;
};

// A helper with no owner of its own: it ends because the flow awaiting it does.
Task<> FreeHelper() {
    co_await Delay(10.0f);
}

// Everything below touches the component itself, so under ASan any of it running once the
// component is freed is a report.
class Worker : public Component {
public:
    Worker(Record* record, Event<>* clicked) : _record(record), _clicked(clicked) {}

    void Begin(Suspended how) {
        // Passing *this ties the handler to the component, so a raise between Destroy and the
        // actual free skips it. _link is what takes the subscription out of the event once the
        // component is freed.
        _link = _clicked->Subscribe(*this, [this] { _record->raised = ++_raised; });
        Run(how).Forget();
    }

private:
    Task<> WaitOnce(Suspended how) {
        switch (how) {
            case Suspended::NextFrame:
                co_await NextFrame();
                break;
            case Suspended::Delay:
                co_await Delay(10.0f);
                break;
            case Suspended::Flag:
                // Nothing sets _never, so this wait can end only by cancellation.
                co_await WaitUntil(_never);
                break;
            case Suspended::EndOfFrame:
                co_await WaitForEndOfFrame();
                break;
            case Suspended::FreeHelper:
                co_await FreeHelper();
                break;
            case Suspended::ExplicitToken:
                // Nothing here cancels _ownToken. The wait must still end with the component,
                // which shows that a token passed explicitly does not replace the owner's.
                co_await Delay(10.0f, _ownToken.Token());
                break;
        }
    }
    // Loops until cancelled, so the catch is the one place where the end of the flow is recorded.
    // The exception is rethrown so that the task itself finishes as cancelled instead of returning
    // normally.
    Task<> Run(Suspended how) {
        try {
            for (;;) {
                co_await WaitOnce(how);
                _record->resumes = ++_resumes;
            }
        } catch (const OperationCanceled&) {
            _record->endedAt = Time::FrameCount();
            throw;
        }
    }

    Record* _record;
    Event<>* _clicked;
    Connection _link;
    CancellationTokenSource _ownToken;
    bool _never = false;
    int _resumes = 0;
    int _raised = 0;
};

// Takes a suspended flow through three stages: running, destroyed but still in memory, and freed.
// The event is raised and the scheduler driven in each stage, and the counts must not move after
// Destroy.
TEST(LifetimeTest, NothingOfADestroyedComponentRunsAfterDestroyWhateverItsFlowWaitsOn) {
    struct Case {
        const char* name;
        Suspended how;
        Destroyed what;
    };
    // Each kind of wait appears once and each way of destroying the worker twice.
    const Case cases[] = {
        {"next frame, the component", Suspended::NextFrame, Destroyed::Component},
        {"delay, its object", Suspended::Delay, Destroyed::Object},
        {"flag, a parent", Suspended::Flag, Destroyed::Parent},
        {"end of frame, the component", Suspended::EndOfFrame, Destroyed::Component},
        {"a free helper it awaits, a parent", Suspended::FreeHelper, Destroyed::Parent},
        {"a wait given its own token, its object", Suspended::ExplicitToken, Destroyed::Object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        GameObject& parent = scene.CreateObject("parent");
        // A child of parent, so that destroying the parent has to reach the worker through the
        // hierarchy.
        GameObject& object = scene.CreateObject("worker", &parent.GetTransform());
        Event<> clicked;
        Record record;
        Worker& worker = object.AddComponent<Worker>(&record, &clicked);
        worker.Begin(c.how);
        ManualFrames::Steps(3);
        clicked.Raise();
        // Per-frame waits have resumed by now while the flag wait has not, so the final check
        // compares with this snapshot instead of a fixed number.
        const int resumes = record.resumes;
        ASSERT_EQ(record.raised, 1);
        // Proves the flow is still suspended, so the zero after Destroy is Destroy's doing.
        ASSERT_EQ(TaskScheduler::Main().ForgottenTasks(), 1u);

        // Destroyed in the middle of a frame, as another component's Update would.
        Time::BeginFrame(1.0 / 60);
        if (c.what == Destroyed::Component) Destroy(&worker);
        if (c.what == Destroyed::Object) Destroy(&object);
        if (c.what == Destroyed::Parent) Destroy(&parent);
        // Read before the scheduler runs again, so the cancellation must have reached the flow
        // synchronously.
        EXPECT_EQ(record.endedAt, Time::FrameCount()) << "the flow ends inside Destroy";
        EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
        clicked.Raise();  // still in memory, but destroyed: the handler is skipped
        // Both resume points, the update and the end of the frame, are run before the free, so a
        // waiter left behind would show up here.
        TaskScheduler::Main().Update();
        TaskScheduler::Main().EndOfFrame();
        scene.DestroyPending();  // the worker is freed here

        clicked.Raise();
        // Thirty steps of 1.0 go well past the 10-second delays, so a timer that outlived the
        // worker would fire.
        ManualFrames::Steps(30, 1.0);
        EXPECT_EQ(record.resumes, resumes);
        EXPECT_EQ(record.raised, 1);
        EXPECT_EQ(clicked.Count(), 0u) << "the member connection went with the worker";
    }
}

TEST(LifetimeTest, AFlowStartedOnAnOwnerAlreadyDestroyedNeverWaits) {
    Scene scene;
    Event<> clicked;
    Record record;
    Worker& worker = scene.CreateObject("worker").AddComponent<Worker>(&record, &clicked);
    Destroy(&worker.GetGameObject());
    EXPECT_TRUE(worker.DestroyToken().IsCancellationRequested());
    // The worker is marked destroyed but not yet freed, since DestroyPending has not run, so
    // calling it is still valid.
    worker.Begin(Suspended::NextFrame);
    // No frame has been stepped since Begin: the first wait throws at once on the cancelled token,
    // and nothing is queued with the scheduler.
    EXPECT_EQ(record.endedAt, Time::FrameCount());
    EXPECT_EQ(TaskScheduler::Main().PendingWaits(), 0u);
    clicked.Raise();
    EXPECT_EQ(record.raised, 0);
}

// ---- Scenes and loads --------------------------------------------------------------------------

struct Counter {
    int frames = 0;
    int64_t canceledAt = -1;
};

// The counter is taken by value so the coroutine holds its own share across suspensions. As a free
// function it has no owner, and how it is started decides how long it lives.
Task<> CountFrames(std::shared_ptr<Counter> counter) {
    try {
        for (;;) {
            co_await NextFrame();
            ++counter->frames;
        }
    } catch (const OperationCanceled&) {
        counter->canceledAt = Time::FrameCount();
        throw;
    }
}

class Holder : public Component {
public:
    // Being a member coroutine is what ties the count to this component; cancelling it also ends
    // the CountFrames it awaits.
    Task<> Count(std::shared_ptr<Counter> counter) { co_await CountFrames(std::move(counter)); }
};

enum class Start { Forgotten, MemberOfSceneObject, MemberOfKeptObject, Unbound, ScopedToKeptObject };

class SceneLoadLifetimeTest : public testing::Test {
protected:
    void SetUp() override {
        scenes.Register("First",
                        [](const BuildContext& c) { c.scene.CreateObject("holder").AddComponent<Holder>(); });
        scenes.Register("Second", [](const BuildContext& c) { c.scene.CreateObject("other"); });
        scenes.LoadScene("First");
        loop.RunFrames(1);
    }

    HeadlessBackend backend;
    SceneManager scenes;
    FrameLoop loop{backend, scenes};
};

// Starts the same counting flow in five ways, loads another scene, and checks which flows went on.
// Those that end must do so in the frame of the load; the rest keep counting until their own owner
// goes.
TEST_F(SceneLoadLifetimeTest, FlowsEndWithTheirSceneUnlessKeptAcrossTheLoadOnPurpose) {
    struct Case {
        const char* name;
        Start start;
        bool survives;
    };
    const Case cases[] = {
        {"forgotten without an owner", Start::Forgotten, false},
        {"a member of a component of the scene", Start::MemberOfSceneObject, false},
        {"a member of a component kept across loads", Start::MemberOfKeptObject, true},
        {"unbound on purpose", Start::Unbound, true},
        {"forgotten with the token of an object kept across loads", Start::ScopedToKeptObject, true},
    };
    GameObject& kept = scenes.ActiveScene().CreateObject("kept");
    Holder& keptHolder = kept.AddComponent<Holder>();
    // Moves the object out of the scene about to be replaced; the references to it and its holder
    // stay valid and are used after the load.
    scenes.DontDestroyOnLoad(kept);
    Holder& sceneHolder = *scenes.ActiveScene().Find("holder")->GetComponent<Holder>();

    // Indexed like cases, which the checks by number at the end rely on.
    std::shared_ptr<Counter> counters[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto counter = counters[i] = std::make_shared<Counter>();
        switch (cases[i].start) {
            case Start::Forgotten:
                CountFrames(counter).Forget();
                break;
            case Start::MemberOfSceneObject:
                sceneHolder.Count(counter).Forget();
                break;
            case Start::MemberOfKeptObject:
                keptHolder.Count(counter).Forget();
                break;
            case Start::Unbound:
                CountFrames(counter).Unbind().Forget();
                break;
            case Start::ScopedToKeptObject:
                CountFrames(counter).Forget(kept.DestroyToken());
                break;
        }
    }
    loop.RunFrames(3);
    scenes.LoadSceneAsync("Second");
    loop.RunFrames(1);  // built
    loop.RunFrames(1);  // activated at the start of this frame
    ASSERT_EQ(scenes.ActiveSceneName(), "Second");
    // Still the number of the activation frame, as no frame has run since.
    const int64_t loadFrame = Time::FrameCount();
    loop.RunFrames(5);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Counter& counter = *counters[i];
        if (cases[i].survives) {
            EXPECT_EQ(counter.canceledAt, -1);
            // 3 frames, 1 while the scene is built, 1 for the activation and 5 after it make 10. A
            // cancelled flow stops at 3 + 1 = 4, because it ends before the activation frame
            // resumes anything.
            EXPECT_EQ(counter.frames, 10);
        } else {
            EXPECT_EQ(counter.canceledAt, loadFrame) << "in the frame of the load, before anything resumed";
            EXPECT_EQ(counter.frames, 4);
        }
    }
    // The two flows tied to the kept object, 2 by membership and 4 by token, end with it at once.
    // The unbound one, 3, has no owner and stays uncancelled.
    Destroy(&kept);
    EXPECT_EQ(counters[2]->canceledAt, Time::FrameCount());
    EXPECT_EQ(counters[4]->canceledAt, Time::FrameCount());
    EXPECT_EQ(counters[3]->canceledAt, -1);
}

}  // namespace
}  // namespace cascade
