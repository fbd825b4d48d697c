// The level manager on the real board, builder and input lock, with an interface of fakes.
#include "game/flow/level_manager.h"

#include <map>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitives.h"
#include "engine/scene/template.h"
#include "engine/storage/memory_store.h"
#include "game/board/swipe_handler_provider.h"
#include "game/construction/platform.h"
#include "game/flow/first_hints.h"
#include "game/flow/tutorial.h"
#include "game/ui/ui_factory.h"
#include "tests/game/construction/level_fixture.h"

namespace cascade::test {
namespace {

// Closes within the Hide call, with no animation to wait for, and keeps the last value given for
// the restart button so tests can read it.
class FakeLevelUI final : public ILevelUI {
public:
    void UpdateText(const Level&) override {}
    void SetRestartInteractable(bool value) override { restartInteractable = value; }
    void Hide() override { Closed(); }
    bool restartInteractable = true;
};

class FakeRewardButton final : public IRewardButton {
public:
    void Hide() override {
        // Set before Closed is raised, so a listener that asks the factory for a button during the
        // event gets a new one and not this one.
        hidden = true;
        Closed();
    }
    bool hidden = false;
};

// Records the directions in the order they were shown, so a test can compare the whole sequence of
// hints and not just the latest.
class FakeTutorialUI final : public ITutorialUI {
public:
    void Show(Int2 direction) override { shown.push_back(direction); }
    void Hide() override { Closed(); }
    std::vector<Int2> shown;
};

// Counts the calls to Hide instead of keeping a flag, so a test can tell a card hidden once from
// one hidden twice.
class FakeHintCard final : public IHintCard {
public:
    void Show(const std::string& text) override { shown.push_back(text); }
    void Hide() override {
        ++hidden;
        Closed();
    }
    std::vector<std::string> shown;
    int hidden = 0;
};

/// Hands out fakes and remembers them; a hidden reward button is replaced by a new one.
class FakeFactory final : public IUIFactory {
public:
    // The particle system belongs to an object in the scene and only a reference is kept here, so
    // the scene has to outlive the factory.
    explicit FakeFactory(Scene& scene)
        : _particles(scene.CreateObject("Win").AddComponent<ParticleSystem>()) {}
    void SpawnRoot() override {}
    ITutorialUI& GetTutorial(Int2 swipe) override {
        // Fetching the tutorial also shows the swipe, so each fetch adds an entry to the recorded
        // directions.
        tutorial.Show(swipe);
        return tutorial;
    }
    ILevelUI& GetLevelUI() override { return levelUI; }
    IGameSettingsUI& GetSettings() override { throw std::logic_error("not in these tests"); }
    IRateUsUI& GetRateUs() override { throw std::logic_error("not in these tests"); }
    IProgressBar& GetProgressBar() override { throw std::logic_error("not in these tests"); }
    void GetDebugWindow() override {}
    ParticleSystem& GetWinParticles() override { return _particles; }
    IRewardButton& GetRewardButton() override {
        // The same button is returned until it is hidden. Hidden ones stay in the list, and since
        // the list holds pointers, a button a test has kept remains valid when a new one is added.
        if (rewardButtons.empty() || rewardButtons.back()->hidden)
            rewardButtons.push_back(std::make_unique<FakeRewardButton>());
        return *rewardButtons.back();
    }
    IHintCard* GetHintCard(const std::string& text) override {
        hintCard.Show(text);
        return &hintCard;
    }
    // Looks without creating: null means that no button was made yet or that the latest one is
    // hidden. GetRewardButton would make one and spoil the check.
    FakeRewardButton* OfferedButton() const {
        return rewardButtons.empty() || rewardButtons.back()->hidden ? nullptr : rewardButtons.back().get();
    }

    FakeLevelUI levelUI;
    FakeTutorialUI tutorial;
    FakeHintCard hintCard;
    std::vector<std::unique_ptr<FakeRewardButton>> rewardButtons;

private:
    ParticleSystem& _particles;
};

// Puts a real LevelManager on the fixture's board, builder and input, with the fake factory as its
// interface. The manager's events are written by name into one list, so tests can compare their
// order across the four of them.
class LevelManagerTest : public LevelFixture {
protected:
    LevelManagerTest() {
        for (auto [event, name] :
             {std::pair{&levels.Completed, "Completed"}, std::pair{&levels.LevelStarted, "LevelStarted"},
              std::pair{&levels.Restarted, "Restarted"}, std::pair{&levels.LevelHidden, "LevelHidden"}})
            heard.push_back(event->Subscribe([this, name = std::string(name)] { events.push_back(name); }));
    }
    void TearDown() override { ManualFrames::ResetAll(); }

    void Start(const LevelPtr& level) {
        Task<> start = levels.StartLevel(level);
        RunUntil(start);
        ASSERT_TRUE(start.IsCompleted());
    }
    /// Board movements as the entities manager reports them, each followed by a frame.
    void Movements(int count) {
        // Only the report is sent and no block slides, which lets a test reach a movement count
        // whatever the board looks like. The frame after each report gives work put off to the
        // next frame its turn.
        for (int i = 0; i < count; ++i) {
            manager.MovementCompleted();
            Frame();
        }
    }
    bool Locked() {
        // One restriction that refuses is enough to block a swipe, so this asks them in turn
        // whether a swipe to the right would pass.
        return std::any_of(input.Restrictions().begin(), input.Restrictions().end(), [](const auto& r) {
            return !r->Validate({1, 0});
        });
    }

    /// What the handlers and the manager need, before they are made.
    bool Bind() {
        RegisterPlatformTemplate("Test/Platform");
        levelsConfig.platformPrefab = "Test/Platform";
        container.BindInstance(manager);
        container.BindInstance(entitiesConfig);
        container.BindInstance(builder);
        container.BindInstance(std::make_unique<FirstHints>(store, factory, input));
        return true;
    }

    MemoryStore store;
    FakeFactory factory{scene};
    // The value is not used; the member exists so that Bind runs at this point. Members are
    // initialised in the order they are declared, so the store and the factory exist by now, and
    // the bindings are in place before handlers and levels receive the container. Moving this line
    // changes that order.
    bool bound = Bind();
    SwipeHandlerProvider handlers{container};
    LevelManager levels{manager, factory, input, builder, handlers, levelsConfig, settings, container};
    // A 3 by 3 board with three blocks, which is where the 3 in the block count and in the
    // platform sizes of the tests below comes from.
    LevelPtr level = std::make_shared<Level>(MakeLevel({"1 . 1", ". . .", ". 2 ."}));
    std::vector<std::string> events;
    std::vector<Connection> heard;
};

TEST_F(LevelManagerTest, TheLevelAlreadyOnTheBoardIsRestartedBehindALockWithoutLevelStarted) {
    Start(level);
    EXPECT_EQ(events, (std::vector<std::string>{"LevelHidden", "LevelStarted"}));
    EXPECT_TRUE(factory.levelUI.restartInteractable);
    events.clear();

    // The same pointer as the level on the board, which turns this start into a restart. A new
    // Level object takes the normal way with LevelStarted.
    Task<> again = levels.StartLevel(level);
    EXPECT_TRUE(again.IsCompleted()) << "the restart is launched, not awaited";
    EXPECT_TRUE(Locked()) << "no swipe while the board is rebuilt";
    EXPECT_FALSE(factory.levelUI.restartInteractable);
    // The bound of 300 frames ends the wait if the restart never finishes; the check after the
    // loop then reports it.
    for (int i = 0; i < 300 && levels.IsRestarting(); ++i) Frame();
    EXPECT_FALSE(levels.IsRestarting());
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(factory.levelUI.restartInteractable);
    // Restarted is missing as well: that event belongs to a click on the restart button, and this
    // restart came through StartLevel.
    EXPECT_EQ(events, std::vector<std::string>{"LevelHidden"});
    EXPECT_EQ(Blocks().size(), 3u) << "every block made anew at its starting cell";
}

// The plate and the floor are the platform's own parts, not its first two renderers: a
// decoration in front of them takes neither the level's size nor the floor's place.
TEST_F(LevelManagerTest, ADecorationInFrontOfThePlateLeavesThePlateAndTheFloorTheirParts) {
    auto plain = MakePlatformTemplate();
    Resources::Register(
        "Test/DecoratedPlatform",
        std::make_shared<FunctionTemplate>("DecoratedPlatform", [plain](GameObject& platform,
                                                                        const BuildContext& context) {
            // Created before the plain platform is built, so the decoration's renderer stands in
            // front of the plate and the floor. Code that took its parts by position would pick
            // the wrong ones.
            GameObject& decoration = platform.GetScene().CreateObject("Decoration", &platform.GetTransform());
            decoration.AddComponent<MeshRenderer>(MakePlane({1, 1}), MakeMaterial(Color::White()));
            plain->Build(platform, context);
        }));
    // Two different colours, so a plate and a floor that were mixed up would show in the checks
    // below.
    const Color platformColor = Color::FromRgb(0x102030), floorColor = Color::FromRgb(0x405060);
    settings.SetEnvironmentColors(
        std::make_shared<EnvironmentColors>(EnvironmentColors{"Test", platformColor, floorColor}));
    levelsConfig.platformPrefab = "Test/DecoratedPlatform";
    // Made after the prefab name is changed, on the same board, input and fakes. The fixture's own
    // manager starts no level in this test, so the two do not compete for the board.
    LevelManager decorated{manager, factory, input, builder, handlers, levelsConfig, settings, container};
    Task<> start = decorated.StartLevel(level);
    RunUntil(start);
    ASSERT_TRUE(start.IsCompleted());

    // The parts are looked up by object name, so the checks do not depend on the order in which
    // the renderers are found.
    std::map<std::string, Renderer*> parts;
    for (Renderer* renderer : decorated.Platform()->GetGameObject().GetComponentsInChildren<Renderer>(true))
        parts.emplace(renderer->GetGameObject().Name(), renderer);
    ASSERT_TRUE(parts.count("Decoration") && parts.count("LevelPlate") && parts.count("Floor"));
    // The plate is stretched to the 3 by 3 board, while the decoration keeps a scale of 1. The
    // floor shows the size through its texture scale instead.
    EXPECT_EQ(parts["LevelPlate"]->GetTransform().LocalScale(), Vec3(3, 1, 3));
    EXPECT_EQ(parts["Decoration"]->GetTransform().LocalScale(), Vec3(1, 1, 1));
    EXPECT_EQ(parts["Floor"]->SharedMaterial()->mainTextureScale, Vec2(3, 3));
    EXPECT_NE(parts["Floor"]->SharedMaterial()->color, platformColor) << "the floor keeps the floor's colour";
    EXPECT_EQ(parts["LevelPlate"]->SharedMaterial()->color, platformColor);
    EXPECT_EQ(parts["Decoration"]->SharedMaterial()->color, platformColor)
        << "a decoration wears the platform colour";
}

TEST_F(LevelManagerTest, TheFirstLevelTellsTheGoalOnceAndARestartTakesTheCardAwayForGood) {
    Start(level);
    EXPECT_EQ(factory.hintCard.shown, std::vector<std::string>{"Merge all the blocks into one"});
    EXPECT_EQ(factory.hintCard.hidden, 0);
    {
        // The card has to be gone by the time StartLevel returns, since no frame runs between this
        // call and the check after the scope.
        Task<> restart = levels.StartLevel(level);  // dropped at once: only the card is looked at
    }
    EXPECT_EQ(factory.hintCard.hidden, 1) << "the card goes before the board is rebuilt";
    // The rebuild goes on although its task was dropped, because a restart is launched on its own.
    // It has to finish before the next level is started.
    for (int i = 0; i < 300 && levels.IsRestarting(); ++i) Frame();
    Start(std::make_shared<Level>(MakeLevel({"2 . 2"})));
    EXPECT_EQ(factory.hintCard.shown.size(), 1u) << "neither the restart nor the next level tells it again";
}

TEST_F(LevelManagerTest, TheRewardButtonComesTheFrameAfterTheThresholdAndAWatchedVideoEndsTheLevelWhite) {
    settings.SetAllowSkip(true);
    levelsConfig.easySwipesTillReward = 3;
    Start(level);
    // Two reports with a frame after each, then a third without one, bring the count exactly to
    // the threshold of 3 while still inside the frame of the third.
    Movements(2);
    manager.MovementCompleted();
    EXPECT_EQ(factory.OfferedButton(), nullptr) << "not in the frame of the third movement";
    Frame();
    FakeRewardButton* button = factory.OfferedButton();
    ASSERT_NE(button, nullptr) << "but in the next one";

    // False stands for a video that was not watched to its end: the level goes on and the same
    // button stays on offer.
    button->RewardWatched(false);
    Frames(3);
    EXPECT_EQ(factory.OfferedButton(), button) << "a video closed early leaves the button";
    EXPECT_TRUE(events.back() != "Completed");

    Color winColor;
    // The connection is held in a local so that the subscription lasts until the end of the test
    // and the colour of the win reaches winColor.
    Connection color = manager.LevelCompleted.Subscribe([&](Color c) { winColor = c; });
    button->RewardWatched(true);
    Frames(2);
    EXPECT_EQ(events.back(), "Completed");
    EXPECT_EQ(winColor, Color::White());
    EXPECT_TRUE(button->hidden);
    EXPECT_FALSE(factory.levelUI.restartInteractable);
}

TEST_F(LevelManagerTest, ARestartTakesAnOfferedButtonAwayAndCountsFromZeroAgain) {
    settings.SetAllowSkip(true);
    levelsConfig.easySwipesTillReward = 2;
    Start(level);
    // One movement more than the threshold of 2, so the button is already on offer when the
    // restart comes.
    Movements(3);
    FakeRewardButton* offered = factory.OfferedButton();
    ASSERT_NE(offered, nullptr);

    factory.levelUI.RestartClicked();
    EXPECT_EQ(events.back(), "Restarted");
    EXPECT_TRUE(offered->hidden);
    for (int i = 0; i < 300 && levels.IsRestarting(); ++i) Frame();
    // The count was 3 before the restart. Had it been kept, this single movement would bring the
    // button back at once; counted from zero it gives 1, and the next one reaches the threshold of
    // 2.
    Movements(1);
    EXPECT_EQ(factory.OfferedButton(), nullptr) << "one movement since the restart";
    Movements(1);
    EXPECT_NE(factory.OfferedButton(), nullptr);
}

TEST_F(LevelManagerTest, WithoutSkippingNoButtonIsEverOffered) {
    // The lowest threshold, and ten movements after it, leave the skip setting, which this test
    // does not turn on, as the reason that no button comes.
    levelsConfig.easySwipesTillReward = 1;
    Start(level);
    Movements(10);
    // Looks at the list of buttons made rather than at the one on offer, so a button that was
    // shown and hidden again would also fail.
    EXPECT_TRUE(factory.rewardButtons.empty());
}

// From a completion until the next level is live the board is finished: the end of its last
// swipe does not turn restarting on, and a click that reaches the handler anyway is refused.
TEST_F(LevelManagerTest, AFinishedLevelKeepsRestartOffAndRefusesItUntilTheNextLevelIsLive) {
    Start(level);
    manager.EndLevel(Color::White());
    // Sent after the end of the level, in the order a winning swipe produces: the win first, then
    // the board ready again. On a level still being played, ready is what turns restarting back
    // on.
    manager.ReadyToMove();
    EXPECT_FALSE(factory.levelUI.restartInteractable) << "the last swipe's ready comes after the win";
    // The event is raised directly on the fake, which ignores whether the button is interactable,
    // so the refusal has to come from the manager.
    factory.levelUI.RestartClicked();
    EXPECT_EQ(events.back(), "Completed") << "no restart of a finished level";
    EXPECT_FALSE(levels.IsRestarting());

    Start(std::make_shared<Level>(MakeLevel({"1 . 2"})));
    EXPECT_TRUE(factory.levelUI.restartInteractable);
    factory.levelUI.RestartClicked();
    EXPECT_EQ(events.back(), "Restarted") << "the next level restarts as usual";
}

// A rewarded skip ends the level while a slow swipe still slides: the next board is built only
// once that swipe has landed, so it never moves blocks the pools handed to the new board.
TEST_F(LevelManagerTest, TheNextBoardIsBuiltOnlyOnceTheLastSwipeOfTheFinishedOneHasLanded) {
    // A slow pace and a high limit on the move time keep the swipe sliding well past the 60 frames
    // run below.
    entitiesConfig.timePerCell = 0.6f;
    entitiesConfig.maxMoveTime = 10;
    Start(level);
    input.Swiped({1, 0});
    Frame();
    manager.EndLevel(Color::White());
    // Drops the Completed of the skipped level, so an empty list later means that the old board
    // has not been hidden yet.
    events.clear();
    auto next = std::make_shared<Level>(MakeLevel({"1 . .", ". 2 .", ". . 3"}));
    Task<> start = levels.StartLevel(next);
    Frames(60);  // past the slide-out, the swipe still moving
    // Confirms the premise: if the swipe had already landed, the empty event list would say
    // nothing about waiting for it.
    ASSERT_TRUE(manager.SwipeInFlight());
    EXPECT_TRUE(events.empty()) << "the old board is still in use";
    RunUntil(start);
    ASSERT_TRUE(start.IsCompleted());
    EXPECT_EQ(events, (std::vector<std::string>{"LevelHidden", "LevelStarted"}));
    // Gives a movement left over from the old board time to disturb the new one before the cells
    // are read.
    Frames(120);
    std::vector<std::string> cells;
    for (Block* block : Blocks())
        cells.push_back(std::to_string(block->PositionInGrid().x) + "," +
                        std::to_string(block->PositionInGrid().y) + "=" + std::to_string(block->Value()));
    // The first text row is the top of the board: "1 . ." puts the 1 at x 0, y 2, and the 3 in the
    // last row ends at x 2, y 0.
    EXPECT_EQ(cells, (std::vector<std::string>{"0,2=1", "1,1=2", "2,0=3"})) << "the new board as built";
}

TEST_F(LevelManagerTest, ATutorialLevelWalksThroughItsScriptAndARebuildStartsItAgain) {
    level->tutorialNeeded = true;
    level->SetSwipes({{1, 0}, {0, 1}});
    Start(level);
    EXPECT_EQ(factory.tutorial.shown, (std::vector<Int2>{{1, 0}}));
    input.Swiped({0, -1});  // any direction counts as the next step
    // The hint moves on once the swipe has been made and its movement reported, so the test sends
    // both for each step.
    manager.MovementCompleted();
    EXPECT_EQ(factory.tutorial.shown, (std::vector<Int2>{{1, 0}, {0, 1}}));
    input.Swiped({0, 1});
    manager.MovementCompleted();
    EXPECT_EQ(factory.tutorial.shown.size(), 2u) << "no hint once the script is used up";

    factory.tutorial.shown.clear();
    // The first hint is expected again although the script was used up, so the rebuild has to
    // begin the tutorial anew and not carry on with the old one.
    Task<> again = levels.StartLevel(level);
    for (int i = 0; i < 300 && levels.IsRestarting(); ++i) Frame();
    EXPECT_EQ(factory.tutorial.shown, (std::vector<Int2>{{1, 0}})) << "from its first swipe again";

    // A copy of the level that keeps tutorialNeeded set and loses only its swipes, so the empty
    // script alone decides that there is no tutorial.
    Level plain = *level;
    plain.SetSwipes({});
    auto noScript = std::make_shared<Level>(plain);
    factory.tutorial.shown.clear();
    Start(noScript);
    EXPECT_TRUE(factory.tutorial.shown.empty()) << "tutorialNeeded without swipes: no tutorial";
    EXPECT_EQ(levels.CurrentTutorial(), nullptr);
}

}  // namespace
}  // namespace cascade::test
