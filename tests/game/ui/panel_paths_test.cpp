// Which panel a configured path opens, and the input locks of panels however they go.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/toggle.h"
#include "game/ui/debug_window.h"
#include "game/ui/game_settings_window_ui.h"
#include "game/ui/panel_world.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/settings_slider_debug_ui.h"
#include "game/ui/settings_slider_ui.h"

namespace cascade::testing {
namespace {

std::string SettingsKind(IGameSettingsUI& panel) {
    // The debug slide-out is asked for first, so a panel that answers to both slide-out types is
    // reported as the debug one.
    if (dynamic_cast<SettingsSliderDebugUI*>(&panel)) return "debug slide-out";
    if (dynamic_cast<SettingsSliderUI*>(&panel)) return "slide-out";
    if (dynamic_cast<GameSettingsWindowUI*>(&panel)) return "window";
    return "something else";
}

TEST(PanelPathsTest, TheSettingsPathPicksThePanelAndTheUnreadDebugEntryChangesNothing) {
    struct Case {
        const char* gameSettingsUI;
        const char* debugGameSettingsUI;
        const char* opens;
    };
    // The expected kind follows the first path in each row. The last three rows put a slide-out, a
    // rate panel and a tutorial path in the debug entry, and the result must stay what the first
    // path says.
    for (const Case& c : {
             Case{ui_paths::SettingsSlider, ui_paths::DebugSettings, "slide-out"},
             Case{ui_paths::SettingsWindow, ui_paths::DebugSettings, "window"},
             Case{ui_paths::DebugSettings, ui_paths::SettingsSlider, "debug slide-out"},
             Case{ui_paths::SettingsSlider, ui_paths::SettingsSlider, "slide-out"},
             Case{ui_paths::SettingsSlider, ui_paths::RateUs, "slide-out"},
             Case{ui_paths::SettingsWindow, ui_paths::TutorialHand, "window"},
         }) {
        SCOPED_TRACE(std::string(c.gameSettingsUI) + " with the debug entry " + c.debugGameSettingsUI);
        PanelWorld world;
        world.uiConfig.gameSettingsUI = c.gameSettingsUI;
        world.uiConfig.debugGameSettingsUI = c.debugGameSettingsUI;
        world.Start();
        world.loop.RunFrames(1);
        IGameSettingsUI& settings = world.factory->GetSettings();
        EXPECT_EQ(SettingsKind(settings), c.opens);
        // The settings panel is closed and given time to leave before the rate panel opens, so the
        // lock seen below belongs to the rate panel alone.
        settings.Hide();
        world.loop.RunFor(1);

        IRateUsUI& rate = world.factory->GetRateUs();
        EXPECT_NE(dynamic_cast<RateUsUI*>(&rate), nullptr) << "the rate panel is still the rate panel";
        // No frame runs between opening and this check, so the lock has to be taken while the
        // panel is being opened.
        EXPECT_FALSE(world.input.Allows({1, 0}));
        rate.Hide();
        world.loop.RunFrames(1);
        EXPECT_TRUE(world.input.Allows({1, 0})) << "no lock is left once both panels are gone";
    }
}

// The list validate checks against is the list the factory can open.
TEST(PanelPathsTest, EveryPathOfTheGameOpensAPanelOfTheKindItIsListedAs) {
    VeltoScope velto;  // the reward button asks the SDK
    // The cases come from the game's own list, so a new entry of a known kind is tested without a
    // change here.
    for (const UITemplateEntry& entry : BuiltInUITemplates()) {
        // The root is what Start opens; the win burst is the effect library's, made by the game.
        if (entry.kind == UITemplateKind::Root || entry.kind == UITemplateKind::WinParticles) continue;
        SCOPED_TRACE(std::string(entry.path));
        PanelWorld world;
        const std::string path(entry.path);
        // The switch only prepares the call. The lambdas capture by reference and read
        // world.factory when they run, which is after Start.
        std::function<Component*()> open;
        switch (entry.kind) {
            case UITemplateKind::TutorialUI:
                world.uiConfig.tutorialUI = path;
                open = [&] { return dynamic_cast<Component*>(&world.factory->GetTutorial({1, 0})); };
                break;
            case UITemplateKind::LevelUI:
                world.uiConfig.levelUI = path;
                open = [&] { return dynamic_cast<Component*>(&world.factory->GetLevelUI()); };
                break;
            case UITemplateKind::GameSettingsUI:
                world.uiConfig.gameSettingsUI = path;
                open = [&] { return dynamic_cast<Component*>(&world.factory->GetSettings()); };
                break;
            case UITemplateKind::DebugWindow:
                world.uiConfig.debugWindow = path;
                // The result of GetDebugWindow is not used. The window is looked up in the scene,
                // and null is returned when none is found, which fails the check at the end.
                open = [&]() -> Component* {
                    world.factory->GetDebugWindow();
                    auto windows = world.scene.FindComponents<cascade::DebugWindow>(true);
                    return windows.empty() ? nullptr : windows.front();
                };
                break;
            case UITemplateKind::RateUs:
                world.uiConfig.rateUs = path;
                open = [&] { return dynamic_cast<Component*>(&world.factory->GetRateUs()); };
                break;
            case UITemplateKind::ProgressBar:
                world.uiConfig.progressBar = path;
                open = [&] { return dynamic_cast<Component*>(&world.factory->GetProgressBar()); };
                break;
            case UITemplateKind::RewardButton:
                world.uiConfig.rewardButton = path;
                open = [&] { return dynamic_cast<Component*>(&world.factory->GetRewardButton()); };
                break;
            default:
                // FAIL returns from the test, so a kind without a case here stops the loop and the
                // entries after it are not tried.
                FAIL() << "a kind this test does not know";
        }
        world.Start();
        // It stays null if open throws, and a dynamic_cast gives null if the opened object is not
        // a Component. Either way the last check reports it under the path of the trace.
        Component* opened = nullptr;
        EXPECT_NO_THROW(opened = open());
        EXPECT_NE(opened, nullptr);
    }
}

// However a panel with an input lock goes, the lock goes with it; otherwise no swipe would ever
// reach the board again.
TEST(PanelPathsTest, APanelGoneWithoutItsClosePathLeavesNoInputLock) {
    struct Case {
        const char* name;
        std::function<void(PanelWorld&)> openAndDrop;
    };
    // Wraps an opener into a full case: open, let a frame pass, see the lock, destroy the object
    // without calling Hide. The opener is copied into the returned lambda, so it outlives this
    // call.
    auto destroyed = [](auto open) {
        return [open](PanelWorld& world) {
            Component& panel = open(world);
            world.loop.RunFrames(1);
            // Inside a lambda this assertion leaves only the lambda. A panel without a lock is
            // then reported and not destroyed, and the checks after openAndDrop still run.
            ASSERT_FALSE(world.input.Allows({0, 1})) << "locked while open";
            cascade::Destroy(&panel.GetGameObject());
        };
    };
    const Case cases[] = {
        {"the slide-out destroyed",
         destroyed([](PanelWorld& w) -> Component& { return dynamic_cast<Component&>(w.factory->GetSettings()); })},
        {"the debug slide-out destroyed", destroyed([](PanelWorld& w) -> Component& {
             w.uiConfig.gameSettingsUI = ui_paths::DebugSettings;
             return dynamic_cast<Component&>(w.factory->GetSettings());
         })},
        {"the rate panel destroyed",
         destroyed([](PanelWorld& w) -> Component& { return dynamic_cast<Component&>(w.factory->GetRateUs()); })},
        // A settings template where the rate panel should be: the factory refuses and removes it.
        {"a debug slide-out refused as the rate panel",
         [](PanelWorld& w) {
             // The path is set after world.Start(), so the throw also shows that the factory reads
             // the config when it is asked for the panel.
             w.uiConfig.rateUs = ui_paths::DebugSettings;
             EXPECT_THROW(w.factory->GetRateUs(), UITemplateError);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelWorld world;
        world.Start();
        world.loop.RunFrames(1);
        c.openAndDrop(world);
        world.loop.RunFrames(1);
        // An empty list says more than the next check, since a leftover restriction that happened
        // to let {0, 1} through would pass that one.
        EXPECT_TRUE(world.input.Restrictions().empty());
        EXPECT_TRUE(world.input.Allows({0, 1}));
    }
}

}  // namespace
}  // namespace cascade::testing
