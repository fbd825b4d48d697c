// A panel over the board is modal: the idle animations behind it (a magnet's sparks) stand still
// while it is open, and move again however it goes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/frame_demand.h"
#include "engine/scene/game_object.h"
#include "game/ui/game_settings_window_ui.h"
#include "game/ui/panel_world.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/settings_slider_ui.h"

namespace cascade::testing {
namespace {

// open makes the panel through the world's factory and hands it back as a Component, the one type
// the loop needs to hide or destroy it.
struct ModalCase {
    const char* name;
    std::string settingsPanel;  // the settings panel the world is configured with
    std::function<Component&(PanelWorld&)> open;
};

TEST(ModalPanelsTest, HoldIdleAnimationsWhileOpenWhetherHiddenOrDestroyed) {
    const ModalCase cases[] = {
        {"rate us", ui_paths::SettingsSlider,
         [](PanelWorld& w) -> Component& { return dynamic_cast<RateUsUI&>(w.factory->GetRateUs()); }},
        {"settings slider", ui_paths::SettingsSlider,
         [](PanelWorld& w) -> Component& { return dynamic_cast<SettingsSliderUI&>(w.factory->GetSettings()); }},
        {"settings window", ui_paths::SettingsWindow,
         [](PanelWorld& w) -> Component& {
             return dynamic_cast<GameSettingsWindowUI&>(w.factory->GetSettings());
         }},
    };
    for (const ModalCase& c : cases) {
        for (bool hide : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (hide ? ", hidden" : ", destroyed"));
            PanelWorld world;
            world.uiConfig.gameSettingsUI = c.settingsPanel;
            world.Start();
            // This frame and the check after it set a baseline. IdleHeld is static, so a hold left
            // behind by the previous pass would fail here and not be taken for this panel's own.
            world.loop.RunFrames(1);
            ASSERT_FALSE(FrameDemand::IdleHeld());
            Component& panel = c.open(world);
            world.loop.RunFrames(1);
            EXPECT_TRUE(FrameDemand::IdleHeld());
            // Hide is not part of Component, so the cast finds the interface that has it. The rate
            // panel gives null for IGameSettingsUI and goes to the second branch, where a
            // reference cast throws if the panel is neither.
            if (hide)
                dynamic_cast<IGameSettingsUI*>(&panel) ? dynamic_cast<IGameSettingsUI&>(panel).Hide()
                                                        : dynamic_cast<IRateUsUI&>(panel).Hide();
            else
                cascade::Destroy(&panel.GetGameObject());
            // The hold is checked a frame later, which gives both ways of closing the same time to
            // take effect.
            world.loop.RunFrames(1);
            EXPECT_FALSE(FrameDemand::IdleHeld());
        }
    }
}

}  // namespace
}  // namespace cascade::testing
