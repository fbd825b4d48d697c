// Scenes loaded by name over frames, held back until allowed, then swapped in at the frame's start.
#include "engine/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/async/task.h"
#include "engine/async/waits.h"
#include "engine/core/time.h"
#include "engine/platform/headless_backend.h"

namespace cascade {
namespace {

using Log = std::vector<std::string>;

// Writes each callback to a log shared by the whole test as "object:callback", so one vector shows
// the order across objects. Update is only counted, since a line per frame would bury that order.
class Recorder : public Component {
public:
    explicit Recorder(Log* log) : _log(log) {}
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) { _log->push_back(GetGameObject().Name() + ":" + what); }
    Log* _log;
};

// Counts a tick after each frame wait and loops until the wait throws OperationCanceled. Catching
// it lets the task finish normally after leaving its line in the log. The name and token are taken
// by value because the coroutine outlives the call that started it.
Task<> Tick(int* ticks, Log* log, std::string name, CancellationToken ct) {
    try {
        for (;;) {
            co_await NextFrame(ct);
            ++*ticks;
        }
    } catch (const OperationCanceled&) {
        log->push_back(name + " canceled");
    }
}

// Starts two flows: one bound to its component (a member coroutine), one to its scene's unload.
class Flows : public Component {
public:
    Flows(Log* log, int* ticks) : _log(log), _ticks(ticks) {}

protected:
    // The token passed here is empty, so only the binding of this member coroutine to its
    // component can cancel the flow.
    Task<> OwnTicks() { co_await Tick(_ticks, _log, "own flow", CancellationToken()); }
    void Start() override {
        OwnTicks().Forget();
        // Tick is a free function with no component to bind to, so the scene's unload token is
        // what stops it.
        Tick(_ticks, _log, "scene flow", GetGameObject().GetScene().UnloadToken()).Forget();
    }
    // Uses a fixed prefix rather than the object's name, because a Recorder sits on the same
    // object and writes "loader:OnDisable" itself.
    void OnDisable() override { _log->push_back("flows:OnDisable"); }

private:
    Log* _log;
    int* _ticks;
};

// Keeps its own object across loads from its first Update.
class SelfKeeper : public Component {
public:
    explicit SelfKeeper(SceneManager* scenes) : _scenes(scenes) {}
    int updates = 0;

protected:
    void Update() override {
        // The move happens in the middle of the frame's update pass, which is the case the last
        // test is about.
        if (++updates == 1) _scenes->DontDestroyOnLoad(GetGameObject());
    }

private:
    SceneManager* _scenes;
};

// Notes its injection, so a test sees it come before Awake.
class Injected : public Recorder {
public:
    // Keeps its own copy of the log pointer because the one in Recorder is private.
    Injected(Log* log, const Services** seen) : Recorder(log), _log(log), _seen(seen) {}

protected:
    void Inject(const Services& services) override {
        *_seen = &services;
        _log->push_back(GetGameObject().Name() + ":Inject");
    }

private:
    Log* _log;
    const Services** _seen;
};

// Offers no service at all; the test only compares its address with what builders and components
// receive.
class AppServices final : public Services {
public:
    std::string Name() const override { return "application"; }

protected:
    void* FindService(std::type_index) const override { return nullptr; }
};

// Holds the operation by shared_ptr, so it lives as long as the coroutine waits on it. A failed
// load comes out of Wait as an exception and becomes a log line, while a finished one logs the
// scene active at the moment of resuming.
Task<> AwaitLoad(std::shared_ptr<SceneLoadOperation> op, SceneManager* scenes, Log* log) {
    try {
        co_await op->Wait();
        log->push_back("resumed in " + scenes->ActiveSceneName());
    } catch (const std::exception& e) {
        log->push_back(std::string("failed: ") + e.what());
    }
}

// Registration order gives the build indices: Loading is 0, Game is 1 and Broken is 2.
class SceneManagerTest : public testing::Test {
protected:
    void SetUp() override {
        scenes.Register("Loading", [this](const BuildContext& c) {
            GameObject& loader = c.scene.CreateObject("loader");
            loader.AddComponent<Recorder>(&log);
            loader.AddComponent<Flows>(&log, &ticks);
            c.scene.CreateObject("bar", &loader.GetTransform()).AddComponent<Recorder>(&log);
        });
        // Three steps; the middle one goes through GameObject::Create, as templates do.
        std::vector<SceneManager::Builder> game;
        game.push_back(
            [this](const BuildContext& c) { c.scene.CreateObject("board").AddComponent<Recorder>(&log); });
        // Names no scene, so the object has to land in the scene being built even though another
        // one is running.
        game.push_back(
            [this](const BuildContext&) { GameObject::Create("hud").AddComponent<Recorder>(&log); });
        // Needs the board from the first step. Cell is created after hud but is a child of board,
        // which is why it wakes before hud.
        game.push_back([this](const BuildContext& c) {
            c.scene.CreateObject("cell", &c.scene.Find("board")->GetTransform()).AddComponent<Recorder>(&log);
        });
        scenes.Register("Game", std::move(game));
        // Creates an object before throwing, so the failure leaves a half-built scene to get rid
        // of.
        scenes.Register("Broken", [](const BuildContext& c) {
            c.scene.CreateObject("half");
            throw std::runtime_error("level file missing");
        });
    }
    // The main scheduler is shared between tests. Resetting it here, before the fixture's members
    // go, drops flows that still point at log and ticks.
    void TearDown() override { TaskScheduler::Main().Reset(); }

    // Clears the log at the end, so later expectations see only what happens after Loading has
    // started.
    void StartInLoadingScene() {
        scenes.LoadScene("Loading");
        loop.RunFrames(1, 0.1);
        ASSERT_EQ(scenes.ActiveSceneName(), "Loading");
        log.clear();
    }

    // Components hold pointers to log and ticks, so both are declared before the manager and are
    // destroyed after it. The loop refers to backend and scenes and therefore comes last.
    Log log;
    int ticks = 0;
    HeadlessBackend backend;
    SceneManager scenes;
    FrameLoop loop{backend, scenes};
};

TEST_F(SceneManagerTest, HeldLoadBuildsOverFramesAndActivatesOnlyWhenAllowed) {
    StartInLoadingScene();
    Scene& loading = scenes.ActiveScene();
    auto op = scenes.LoadSceneAsync(1);
    op->SetAllowSceneActivation(false);
    EXPECT_EQ(op->BuildIndex(), 1);
    EXPECT_FLOAT_EQ(op->Progress(), 0.0f);

    // One build step runs per frame and building fills the first 0.9: one of three steps gives
    // 0.3, two give 0.6, three give 0.9. It then stays there while activation is held back.
    const float expected[] = {0.3f, 0.6f, 0.9f, 0.9f, 0.9f};
    for (float progress : expected) {
        loop.RunFrames(1, 0.1);
        EXPECT_NEAR(op->Progress(), progress, 1e-6);
        EXPECT_FALSE(op->IsDone());
    }
    // Built but asleep, and nothing of it leaked into the running scene.
    EXPECT_EQ(&scenes.ActiveScene(), &loading);
    EXPECT_EQ(Scene::Active(), &loading);
    // These are loader and bar; a hud created in the wrong scene would make it 3.
    EXPECT_EQ(loading.ObjectCount(), 2u);
    EXPECT_EQ(loading.Find("hud"), nullptr);
    EXPECT_TRUE(log.empty()) << log.front();

    op->SetAllowSceneActivation(true);
    // A single frame covers the swap as well as Awake, OnEnable and Start of the new objects.
    loop.RunFrames(1, 0.1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(scenes.ActiveSceneName(), "Game");
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
    EXPECT_EQ(Scene::Active(), &scenes.ActiveScene());
    EXPECT_EQ(scenes.ActiveScene().ObjectCount(), 3u);
    // Scene flows end first, the flows of the old objects as they are destroyed, then the old
    // objects go, then the new ones wake and start.
    EXPECT_EQ(log, (Log{"scene flow canceled", "own flow canceled", "loader:OnDisable", "loader:OnDestroy",
                        "flows:OnDisable", "bar:OnDisable", "bar:OnDestroy", "board:Awake", "board:OnEnable",
                        "cell:Awake", "cell:OnEnable", "hud:Awake", "hud:OnEnable", "board:Start",
                        "cell:Start", "hud:Start"}));
}

TEST_F(SceneManagerTest, OldFlowsStopAndTimeSinceLoadRestartsAtActivation) {
    StartInLoadingScene();
    loop.RunFrames(4, 0.1);
    // The frame that activated Loading counts as time 0, so the four frames after it give 0.4.
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.4, 1e-6);
    int ticksBefore = ticks;
    EXPECT_GT(ticksBefore, 0);

    auto op = scenes.LoadSceneAsync("Game");
    loop.RunFrames(3, 0.1);  // built
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.7, 1e-6);
    EXPECT_GT(ticks, ticksBefore);
    // Taken after the last frame before the swap. The activation frame must not add a tick either,
    // so the old flows have to end before waiting flows resume.
    int ticksBeforeSwap = ticks;
    loop.RunFrames(1, 0.1);  // activated
    ASSERT_TRUE(op->IsActivated());
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.0, 1e-9);
    loop.RunFrames(3, 0.1);
    EXPECT_NEAR(Time::TimeSinceSceneLoad(), 0.3, 1e-6);
    // Twelve frames of 0.1 in all: 1 to start, 4, 3 to build, 1 to activate and 3 after.
    EXPECT_NEAR(Time::Elapsed(), 1.2, 1e-6);  // the game clock itself runs on
    EXPECT_EQ(ticks, ticksBeforeSwap) << "a flow of the old scene resumed after it went";
    EXPECT_EQ(TaskScheduler::Main().ForgottenTasks(), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "own flow canceled"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "scene flow canceled"), 1);
}

TEST_F(SceneManagerTest, AwaitersResumeAfterTheNewSceneStartedAndBrokenLoadsReportTheirError) {
    StartInLoadingScene();
    Scene& loading = scenes.ActiveScene();
    Task<> broken = AwaitLoad(scenes.LoadSceneAsync("Broken"), &scenes, &log);
    Task<> game = AwaitLoad(scenes.LoadSceneAsync("Game"), &scenes, &log);
    EXPECT_EQ(scenes.PendingLoads(), 2u);
    loop.RunFrames(2, 0.1);
    // The broken load ended without touching the running scene; the next one goes on.
    EXPECT_EQ(&scenes.ActiveScene(), &loading);
    EXPECT_EQ(scenes.PendingLoads(), 1u);
    EXPECT_EQ(log, (Log{"failed: level file missing"}));
    // Makes five frames with the two above. Game needs three to build and one to activate, so the
    // failed load ahead of it may cost one at most.
    loop.RunFrames(3, 0.1);
    EXPECT_TRUE(game.IsCompleted());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "resumed in Game");
    auto start = std::find(log.begin(), log.end(), "cell:Start");
    // If "cell:Start" were missing, find would return end and this check would fail too.
    EXPECT_LT(start - log.begin(), std::ptrdiff_t(log.size()) - 1)
        << "the new scene starts before the flow resumes";

    // A bad index or name throws at the call itself, not later through the operation.
    EXPECT_THROW(scenes.LoadSceneAsync(7), std::invalid_argument);
    try {
        scenes.LoadSceneAsync("Menu");
        ADD_FAILURE() << "an unknown scene was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no scene named \"Menu\" is registered");
    }
    // The blocking load passes on the builder's own exception, keeps the running scene and leaves
    // nothing pending.
    EXPECT_THROW(scenes.LoadScene("Broken"), std::runtime_error);
    EXPECT_EQ(scenes.ActiveSceneName(), "Game");
    EXPECT_EQ(scenes.PendingLoads(), 0u);
}

TEST_F(SceneManagerTest, KeptObjectsSurviveLoadsAndObjectsParentedIntoASceneGoWithIt) {
    StartInLoadingScene();
    GameObject& keeper = scenes.ActiveScene().CreateObject("keeper");
    // The reference stays in use after the move below, so the component has to be moved itself and
    // not recreated.
    auto& kept = keeper.AddComponent<Recorder>(&log);
    GameObject& child = scenes.ActiveScene().CreateObject("keeper child", &keeper.GetTransform());
    scenes.DontDestroyOnLoad(child);  // the whole root goes along
    EXPECT_EQ(&keeper.GetScene(), &scenes.PersistentScene());
    EXPECT_EQ(&child.GetScene(), &scenes.PersistentScene());
    // A kept object lent to the scene's board (an effect played under it) is the scene's now.
    GameObject& effect = scenes.PersistentScene().CreateObject("effect");
    effect.AddComponent<Recorder>(&log);
    // The object is destroyed later in the test, so its reference can't be asked then; the watch
    // can.
    LifetimeWatch effectAlive = effect.Watch();

    scenes.LoadScene("Game");
    loop.RunFrames(1, 0.1);
    // The effect takes the scene of its new parent, which ends its stay in the persistent scene.
    effect.GetTransform().SetParent(&scenes.ActiveScene().Find("board")->GetTransform(), false);
    EXPECT_EQ(&effect.GetScene(), &scenes.ActiveScene());
    int updates = kept.updates;
    loop.RunFrames(2, 0.1);
    EXPECT_EQ(kept.updates, updates + 2);

    log.clear();
    scenes.LoadScene("Loading");
    loop.RunFrames(1, 0.1);
    EXPECT_FALSE(effectAlive.Alive());
    EXPECT_NE(std::find(log.begin(), log.end(), "effect:OnDestroy"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "keeper:OnDisable"), log.end());
    EXPECT_EQ(scenes.PersistentScene().Find("keeper child"), &child);
    // Only keeper and its child are left, as the effect went with the board.
    EXPECT_EQ(scenes.PersistentScene().ObjectCount(), 2u);
}

}  // namespace
}  // namespace cascade

namespace cascade {
namespace {

TEST_F(SceneManagerTest, ObjectsKeptFromABuilderRunAndAreInjectedWithTheManagersServices) {
    AppServices app;
    const Services* seen = nullptr;
    scenes.SetServices(&app);
    scenes.Register("Keeps", [&](const BuildContext& c) {
        EXPECT_EQ(c.services, &app);
        GameObject& kept = c.scene.CreateObject("kept");
        kept.AddComponent<Injected>(&log, &seen);
        // Called while the scene is still being built, so the object leaves it before it was ever
        // active.
        scenes.DontDestroyOnLoad(kept);
        c.scene.CreateObject("stays").AddComponent<Injected>(&log, &seen);
    });
    StartInLoadingScene();
    scenes.LoadSceneAsync("Keeps");
    loop.RunFrames(1, 0.1);  // built: the kept object runs from here on, the scene waits
    EXPECT_EQ(seen, &app);
    EXPECT_EQ(log, (Log{"kept:Inject", "stays:Inject", "kept:Awake", "kept:OnEnable", "kept:Start"}));
    loop.RunFrames(3, 0.1);
    Recorder* kept = scenes.PersistentScene().Find("kept")->GetComponent<Recorder>();
    // One update in the frame that built it and three in the frames after. GetComponent finds the
    // Injected component through its base Recorder.
    EXPECT_EQ(kept->updates, 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "stays:Awake"), 1);
}

// Moving an object during the update pass takes it out of one scene's objects and puts it into
// another's. The neighbour could be passed over, or the moved object updated again with its new
// scene.
TEST_F(SceneManagerTest, KeepingAnObjectFromItsUpdateNeitherRepeatsNorSkipsAnUpdate) {
    StartInLoadingScene();
    Scene& loading = scenes.ActiveScene();
    auto& keeper = loading.CreateObject("keeper").AddComponent<SelfKeeper>(&scenes);
    // Created after keeper, so it is the object a shifted list would skip.
    auto& next = loading.CreateObject("next").AddComponent<Recorder>(&log);
    loop.RunFrames(1, 0.1);
    EXPECT_EQ(&keeper.GetGameObject().GetScene(), &scenes.PersistentScene());
    EXPECT_EQ(keeper.updates, 1);
    EXPECT_EQ(next.updates, 1);
    loop.RunFrames(2, 0.1);
    EXPECT_EQ(keeper.updates, 3);
    EXPECT_EQ(next.updates, 3);
}

}  // namespace
}  // namespace cascade
