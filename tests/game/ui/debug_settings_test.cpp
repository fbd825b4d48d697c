/*
 * Drives the settings panel with the debug button through a running UI world and checks how its
 * two buttons take turns. The fixture picks the panel by configuration, starts the world and
 * fetches the panel from the factory. The tests then advance the loop by fractions of the panel's
 * own time and delay, and read button scales, interactability and the store.
 */
#include <gtest/gtest.h>

#include "engine/ui/toggle.h"
#include "game/ui/debug_window.h"
#include "game/ui/panel_world.h"
#include "game/ui/settings_slider_debug_ui.h"

namespace cascade::testing {
namespace {

// The component's object must carry a RectTransform; the result is dereferenced unchecked.
RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

class DebugSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before Start, so the factory hands out the debug panel; with another kind the
        // reference cast below throws instead of leaving a null panel.
        world.uiConfig.gameSettingsUI = ui_paths::DebugSettings;
        world.Start();
        world.loop.RunFrames(1);
        panel = &dynamic_cast<SettingsSliderDebugUI&>(world.factory->GetSettings());
        world.loop.RunFrames(1);
    }
    float ToggleScale() const { return panel->vibrationButton->GetTransform().LocalScale().x; }
    float DebugScale() const { return panel->debugButton->GetTransform().LocalScale().x; }

    PanelWorld world;
    SettingsSliderDebugUI* panel = nullptr;
};

TEST_F(DebugSettingsTest, TheToggleFliesOutOnlyOnceTheDebugButtonIsOut) {
    const double time = panel->time;
    // Stops at 0.9 and then 2.1 times `time`: first inside the debug button's flight, then past
    // two such flights back to back.
    world.loop.RunFor(time * 0.9);
    EXPECT_GT(DebugScale(), 0.5f);
    EXPECT_NEAR(ToggleScale(), 0, 1e-3f) << "still waiting for the debug button";
    EXPECT_FALSE(panel->vibrationButton->GetToggle()->Interactable());
    world.loop.RunFor(time * 1.2);
    EXPECT_NEAR(ToggleScale(), 1, 1e-4f);
    EXPECT_TRUE(panel->vibrationButton->GetToggle()->Interactable());
    EXPECT_TRUE(panel->debugButton->Interactable());
    world.Tap(RectOf(*panel->vibrationButton));
    // The fallback is 1, so a tap that stored nothing would read 1 and fail here.
    EXPECT_EQ(world.store.GetInt("Vibration", 1), 0);
}

TEST_F(DebugSettingsTest, OnHidingTheToggleGoesAtOnceAndTheDebugButtonAfterItsDelay) {
    world.loop.RunFor(1);
    Ref<GameObject> object(panel->GetGameObject());
    panel->Hide();
    EXPECT_TRUE(world.input.Allows({1, 0}));
    world.loop.RunFor(panel->delay * 0.8);
    EXPECT_LT(ToggleScale(), 1.0f);
    EXPECT_NEAR(DebugScale(), 1, 1e-4f) << "the debug button waits";
    // In all 1.8 delays and one `time` have passed since Hide, more than the wait and the flight
    // together.
    world.loop.RunFor(panel->time + panel->delay);
    EXPECT_FALSE(object) << "gone with the debug button's flight";
}

TEST_F(DebugSettingsTest, TheDebugButtonOpensAWindowThatDoesNotOutliveItsFirstFrame) {
    world.loop.RunFor(1);
    world.backend.TouchDown(RectOf(*panel->debugButton).WorldRect().Center());
    world.loop.RunFrames(1);
    world.backend.TouchUp(RectOf(*panel->debugButton).WorldRect().Center());
    world.loop.RunFrames(1);  // the click opens the window
    ASSERT_EQ(world.scene.FindComponents<DebugWindow>().size(), 1u);
    world.loop.RunFrames(1);
    EXPECT_TRUE(world.scene.FindComponents<DebugWindow>().empty());
}

}  // namespace
}  // namespace cascade::testing
