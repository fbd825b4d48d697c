/*
 * Tests how the factory makes, keeps and replaces panels, with small fakes registered as templates
 * in place of some real ones. A kept panel is handed out again until it raises Closed or its
 * object is gone; rate panels and debug windows are new on each call. Templates have to be
 * registered before a panel is asked for, and the root has to exist, which UiWorld's Start sees
 * to. The rest covers the root, the canvas scale, the win particles and the errors for bad
 * templates.
 */
#include <functional>
#include <vector>

#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_particle_renderer.h"
#include "game/ui/level_ui.h"
#include "game/ui/progress_bar.h"
#include "game/ui/safe_area.h"
#include "tests/game/ui/ui_world.h"

namespace cascade {
namespace {

using testing::UiWorld;

// Stand-ins for the panels that are built elsewhere: they only follow the interfaces' contract
// on Closed and Hide.
class FakeSettings final : public Component, public IGameSettingsUI {
public:
    // Raises no Closed, unlike the tutorial and reward button fakes, so a test that wants the
    // factory to let go of this panel raises the event itself.
    void Hide() override { Destroy(&GetGameObject()); }
};
class FakeTutorial final : public Component, public ITutorialUI {
public:
    // Keeps each direction in order, so a test can see that a repeated request reached the same
    // panel.
    void Show(Int2 direction) override { shown.push_back(direction); }
    void Hide() override {
        // Closed comes before Destroy, so listeners run while the panel still exists and the
        // factory can drop it in time.
        Closed.Raise();
        Destroy(&GetGameObject());
    }
    std::vector<Int2> shown;
};
class FakeRateUs final : public Component, public IRateUsUI {
public:
    void Hide() override { Destroy(&GetGameObject()); }
};
class FakeRewardButton final : public Component, public IRewardButton {
public:
    void Hide() override {
        Closed.Raise();
        Destroy(&GetGameObject());
    }
};

// Registers a template that gives a new object a rectangle and the given panel component. Panel
// must implement the interface the factory looks for at that path, or the request throws
// UITemplateError.
template <typename Panel>
void RegisterPanel(const std::string& path) {
    Resources::Register(path, std::make_shared<FunctionTemplate>(path, [](GameObject& o) {
                            o.AddComponent<RectTransform>();
                            o.AddComponent<Panel>();
                        }));
}

class UIFactoryTest : public ::testing::Test {
protected:
    // The world is built first, so its paths are already filled in when the body registers
    // templates under them. The tests call Start later, which leaves them free to change the setup
    // before the root is made.
    explicit UIFactoryTest(int height = 2960) : world(1366, height) {
        RegisterPanel<FakeSettings>(world.uiConfig.gameSettingsUI);
        RegisterPanel<FakeTutorial>(world.uiConfig.tutorialUI);
        RegisterPanel<FakeRateUs>(world.uiConfig.rateUs);
        RegisterPanel<FakeRewardButton>(world.uiConfig.rewardButton);
        Resources::Register(world.uiConfig.debugWindow,
                            std::make_shared<FunctionTemplate>(
                                "DebugWindow", [](GameObject& o) { o.AddComponent<RectTransform>(); }));
        Resources::Register(world.uiConfig.winParticles,
                            std::make_shared<FunctionTemplate>("WinParticles", [](GameObject& o) {
                                o.AddComponent<ParticleSystem>();
                                o.AddComponent<UIParticleRenderer>();
                                // A child with its own particle system and renderer, so the scale
                                // test can tell whether the factory reaches below the top object.
                                GameObject& sparks = o.GetScene().CreateObject("Sparks", &o.GetTransform());
                                sparks.AddComponent<ParticleSystem>();
                                sparks.AddComponent<UIParticleRenderer>();
                            }));
    }

    // Counts the objects with this name that have a RectTransform. Destroyed ones that are still
    // in the scene are left out.
    size_t Named(const std::string& name) {
        size_t n = 0;
        for (auto* rect : world.scene.FindComponents<RectTransform>(true))
            n += rect->GetGameObject().Name() == name && !rect->GetGameObject().Destroyed();
        return n;
    }

    UiWorld world;
};

// Half of the 2960 at which the canvas scale is 1, so here it is 1480 / 2960 = 0.5.
class UIFactoryHalfHeightTest : public UIFactoryTest {
protected:
    UIFactoryHalfHeightTest() : UIFactoryTest(1480) {}
};

// One row for each kind of cached panel. Both functions work on Component pointers, so one loop
// can compare and close panels whose interfaces have no common base.
struct CachedCase {
    const char* name;
    std::function<Component*(UIFactory&)> get;
    /// Ends the panel the way it ends in the game.
    std::function<void(Component*)> close;
};

// Casts sideways from the interface to the Component base of the same object. The result is null
// if the panel is not a component, which the cached-panel test asserts against.
template <typename I>
Component* AsComponent(I& panel) {
    return dynamic_cast<Component*>(&panel);
}

TEST_F(UIFactoryTest, ACachedPanelIsReturnedWhileOpenAndMadeAnewOnceItRaisesClosed) {
    const CachedCase cases[] = {
        {"LevelUI", [](UIFactory& f) { return AsComponent(f.GetLevelUI()); },
         [](Component* c) { dynamic_cast<ILevelUI*>(c)->Hide(); }},
        {"ProgressBar", [](UIFactory& f) { return AsComponent(f.GetProgressBar()); },
         [](Component* c) { dynamic_cast<IProgressBar*>(c)->Hide(); }},
        {"RewardButton", [](UIFactory& f) { return AsComponent(f.GetRewardButton()); },
         [](Component* c) { dynamic_cast<IRewardButton*>(c)->Hide(); }},
        {"Tutorial", [](UIFactory& f) { return AsComponent(f.GetTutorial(Int2::Up())); },
         [](Component* c) { dynamic_cast<ITutorialUI*>(c)->Hide(); }},
        // The settings panel raises Closed from its own buttons; its Hide does not.
        {"Settings", [](UIFactory& f) { return AsComponent(f.GetSettings()); },
         [](Component* c) { dynamic_cast<IGameSettingsUI*>(c)->Closed.Raise(); }},
    };
    UIFactory& factory = world.Start();
    for (const CachedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Component* first = c.get(factory);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(c.get(factory), first);
        EXPECT_EQ(first->GetTransform().Parent(), factory.Root());
        c.close(first);
        // Asked again in the same frame, while the closed one still exists.
        Component* second = c.get(factory);
        // The first object still exists at this point, so a different address really means a new
        // panel and not reused memory.
        EXPECT_NE(second, first);
        // The watch and the frame cover the late end of the first panel: when its object goes, it
        // must not take the second one with it or make the factory forget it.
        LifetimeWatch secondLife = second->Watch();
        world.loop.RunFrames(1);
        EXPECT_TRUE(secondLife.Alive());
        EXPECT_EQ(c.get(factory), second);
        c.close(second);
        world.loop.RunFrames(1);
    }
}

TEST_F(UIFactoryTest, AnOpenTutorialShowsEachNewSwipe) {
    UIFactory& factory = world.Start();
    auto& first = dynamic_cast<FakeTutorial&>(factory.GetTutorial(Int2::Up()));
    auto& again = dynamic_cast<FakeTutorial&>(factory.GetTutorial(Int2::Left()));
    // The second request makes no new panel but passes its direction to the open one, so the list
    // reads Up, then Left.
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(first.shown, (std::vector<Int2>{Int2::Up(), Int2::Left()}));
}

TEST_F(UIFactoryTest, RatePanelsAndDebugWindowsAreNewOnEveryCall) {
    UIFactory& factory = world.Start();
    IRateUsUI& a = factory.GetRateUs();
    IRateUsUI& b = factory.GetRateUs();
    EXPECT_NE(&a, &b);
    factory.GetDebugWindow();
    factory.GetDebugWindow();
    // The two names are added up because the object may be called after the path or after the
    // template. An object has one name, so none is counted twice.
    EXPECT_EQ(Named("Test/UI/DebugWindow") + Named("DebugWindow"), 2u);
}

TEST_F(UIFactoryTest, APanelWhoseObjectWentWithoutClosedIsNotHandedOutAgain) {
    UIFactory& factory = world.Start();
    Component* hud = AsComponent(factory.GetLevelUI());
    // Ends the panel without Closed, so the factory gets no event and has to notice for itself
    // that its kept panel is gone.
    Destroy(&hud->GetGameObject());
    world.loop.RunFrames(1);
    Component* next = AsComponent(factory.GetLevelUI());
    EXPECT_FALSE(next->Destroyed());
    EXPECT_TRUE(next->GetGameObject().ActiveInHierarchy());
}

TEST_F(UIFactoryTest, TheRootIsMadeOnceWithTheCanvasScaledByScreenHeightAndASafeArea) {
    UIFactory& factory = world.Start();
    Transform* root = factory.Root();
    ASSERT_NE(root, nullptr);
    // Start has already made the root, so this second call must leave it as it is.
    factory.SpawnRoot();
    EXPECT_EQ(factory.Root(), root);
    EXPECT_FLOAT_EQ(factory.ScaleFactor(), 1.0f);
    ASSERT_NE(factory.SafeAreaTransform(), nullptr);
    EXPECT_NE(factory.SafeAreaTransform()->GetGameObject().GetComponent<SafeArea>(), nullptr);
}

TEST_F(UIFactoryHalfHeightTest, WinParticlesAreScaledToTheCanvasAndRemadeUnderTheSafeAreaWhenDestroyed) {
    UIFactory& factory = world.Start();
    EXPECT_FLOAT_EQ(factory.ScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(factory.Root()->GetGameObject().GetComponent<Canvas>()->ScaleFactor(), 0.5f);
    ParticleSystem& first = factory.GetWinParticles();
    EXPECT_EQ(&factory.GetWinParticles(), &first);
    EXPECT_EQ(first.GetTransform().Parent(), factory.SafeAreaTransform());
    auto renderers = first.GetGameObject().GetComponentsInChildren<UIParticleRenderer>(true);
    ASSERT_EQ(renderers.size(), 2u);
    // Both renderers must be scaled, the one on the top object and the one on Sparks. At canvas
    // scale 0.5 the value is 50.
    for (UIParticleRenderer* r : renderers) EXPECT_FLOAT_EQ(r->Scale(), 50.0f);

    // After the coming frame the reference to the first system is dead, so its end is checked
    // through the watch. The assertion then makes sure that the second request really starts with
    // nothing to reuse.
    LifetimeWatch firstLife = first.Watch();
    Destroy(&first.GetGameObject());
    world.loop.RunFrames(1);
    ASSERT_FALSE(firstLife.Alive());
    ParticleSystem& second = factory.GetWinParticles();
    EXPECT_FALSE(second.Destroyed());
    EXPECT_EQ(second.GetTransform().Parent(), factory.SafeAreaTransform());
    EXPECT_FLOAT_EQ(second.GetGameObject().GetComponent<UIParticleRenderer>()->Scale(), 50.0f);
}

TEST_F(UIFactoryTest, AMissingOrWrongTemplateIsAnErrorNamingThePanelAndPathAndLeavesNothing) {
    UIFactory& factory = world.Start();
    Resources::Unregister(world.uiConfig.rewardButton);
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too: it has to
    // name both the panel and the path.
    try {
        factory.GetRewardButton();
        ADD_FAILURE() << "no error";
    } catch (const UITemplateError& e) {
        EXPECT_NE(std::string(e.what()).find("RewardButton"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Test/UI/RewardButton"), std::string::npos) << e.what();
    }
    Resources::Register(
        world.uiConfig.rewardButton,
        std::make_shared<FunctionTemplate>("Plain", [](GameObject& o) { o.AddComponent<RectTransform>(); }));
    // This template exists but has no IRewardButton component, so the request gets as far as an
    // object and must still fail. No object named Plain may be left afterwards.
    EXPECT_THROW(factory.GetRewardButton(), UITemplateError);
    world.loop.RunFrames(1);
    EXPECT_EQ(Named("Plain"), 0u);
    // The failed requests cached nothing: a good template works at once.
    RegisterPanel<FakeRewardButton>(world.uiConfig.rewardButton);
    EXPECT_NO_THROW(factory.GetRewardButton());
}

TEST(UIFactoryOrder, APanelBeforeTheRootIsAProgrammerErrorNotACrash) {
    UiWorld world;
    // Does part of Start's work by hand, because Start itself would also make the root. The error
    // is a std::logic_error, as the caller has the order wrong.
    world.provider = std::make_unique<LevelProvider>(world.config, *world.settings, world.store);
    UIFactory factory(world.container, world.uiConfig);
    EXPECT_THROW(factory.GetLevelUI(), std::logic_error);
}

}  // namespace
}  // namespace cascade
