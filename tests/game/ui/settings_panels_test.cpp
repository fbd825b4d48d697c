/*
 * Checks the settings slide-out, the settings window and their toggles, from the tap to what it
 * changes. In the slide-out a tap flips a toggle, and the choice goes on to haptics or preferences
 * and into the store; opening and closing must write nothing there. Its toggles are locked until
 * the fly-out is over, so half a second is run before tapping. The window instead stops game time
 * through the shared time scale and has to give it back however it goes away.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/application.h"
#include "engine/audio/audio_mixer.h"
#include "engine/core/time.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/effects/preferences.h"
#include "game/ui/custom_toggle.h"
#include "game/ui/game_settings_window_ui.h"
#include "game/ui/level_ui.h"
#include "game/ui/panel_world.h"
#include "game/ui/settings_slider_ui.h"

namespace cascade::testing {
namespace {

RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

class SettingsSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Start();
        world.loop.RunFrames(1);
    }
    SettingsSliderUI& Open() {
        auto& panel = dynamic_cast<SettingsSliderUI&>(world.factory->GetSettings());
        world.loop.RunFrames(1);
        return panel;
    }
    Toggle& VibrationToggle(SettingsSliderUI& panel) { return *panel.vibrationButton->GetToggle(); }

    PanelWorld world;
};

TEST_F(SettingsSliderTest, OpeningShowsTheHapticsStateWithoutWritingTheKey) {
    world.haptics.SetEnabled(false);
    SettingsSliderUI& panel = Open();
    EXPECT_FALSE(VibrationToggle(panel).IsOn());
    // The key's absence shows that setting the toggle on opening did not take the path of a user's
    // switch.
    EXPECT_FALSE(world.store.HasKey("Vibration"));
    EXPECT_FALSE(world.input.Allows({1, 0})) << "the board takes no swipe while the slide-out is open";
}

TEST_F(SettingsSliderTest, SwitchingOffStoresZeroAndTurnsHapticsOffAtOnce) {
    SettingsSliderUI& panel = Open();
    int heard = 0;
    Connection c = panel.VibrationClicked.Subscribe([&] { ++heard; });
    world.loop.RunFor(0.5);  // past the fly-out
    world.Tap(RectOf(*panel.vibrationButton));
    EXPECT_FALSE(world.haptics.Enabled());
    // The fallback is the opposite of the expected value, so a key that was never written fails
    // the check instead of passing by default.
    EXPECT_EQ(world.store.GetInt("Vibration", 1), 0);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(panel.vibrationButton->cross->GetGameObject().ActiveSelf()) << "the slash shows while off";
    world.Tap(RectOf(*panel.vibrationButton));
    EXPECT_TRUE(world.haptics.Enabled());
    EXPECT_EQ(world.store.GetInt("Vibration", 0), 1);
}

TEST_F(SettingsSliderTest, TheToggleIsLockedWhileItFlies) {
    SettingsSliderUI& panel = Open();
    Toggle& toggle = VibrationToggle(panel);
    EXPECT_FALSE(toggle.Interactable());
    world.loop.RunFor(0.5);
    EXPECT_TRUE(toggle.Interactable());
    EXPECT_TRUE(Approximately(panel.vibrationButton->GetTransform().LocalScale(), Vec3::One()));
    panel.Hide();
    EXPECT_FALSE(toggle.Interactable());
    // Tapped during the fly-in: the lock set by Hide must keep haptics and the store as they were.
    world.Tap(RectOf(*panel.vibrationButton));
    EXPECT_TRUE(world.haptics.Enabled());
    EXPECT_FALSE(world.store.HasKey("Vibration"));
}

TEST_F(SettingsSliderTest, APressOutsideTheToggleClosesItThroughTheHudWhichUnlocksAtOnce) {
    auto& hud = dynamic_cast<LevelUI&>(world.factory->GetLevelUI());
    world.loop.RunFrames(1);
    // Opened through the HUD's own button, so that the HUD takes part in closing the panel and its
    // SettingsOpen state can be checked as well.
    world.Tap(RectOf(*hud.settingsButton));
    auto panels = world.scene.FindComponents<SettingsSliderUI>();
    ASSERT_EQ(panels.size(), 1u);
    Ref<GameObject> object(panels[0]->GetGameObject());
    EXPECT_FALSE(world.input.Allows({0, 1}));
    world.loop.RunFor(0.5);
    world.backend.TouchDown({683, 1000});
    world.loop.RunFrames(1);
    world.backend.TouchUp({683, 1000});
    // No frame has run since the release, so the lock went with the press.
    EXPECT_TRUE(world.input.Allows({0, 1})) << "the lock goes with Hide, before the fly-in ends";
    EXPECT_TRUE(object) << "the toggle flies in first";
    EXPECT_FALSE(hud.SettingsOpen());
    world.loop.RunFor(0.5);
    EXPECT_FALSE(object);
    EXPECT_FALSE(world.store.HasKey("Vibration"));
}

TEST_F(SettingsSliderTest, TheSoundAndMotionTogglesShowTheChoicesAndSwitchingStoresAndAppliesThemAtOnce) {
    // One row describes a toggle: a pointer to the panel's member, its key, the number stored when
    // switched off, and a check of the live effect. Sound stores the choice itself, so off is 0;
    // motion stores its opposite, reduced motion, so off is 1.
    struct Case {
        const char* name;
        Ref<CustomToggle> SettingsSliderUI::*toggle;
        const char* key;
        int storedWhenOff;
        std::function<bool(PanelWorld&)> applied;  // whether the choice "on" is in force
    };
    const Case cases[] = {
        {"sound", &SettingsSliderUI::soundButton, Preferences::SoundKey, 0,
         [](PanelWorld& w) { return w.preferences.SoundOn() && !AudioMixer::Instance().Muted(); }},
        {"motion", &SettingsSliderUI::motionButton, Preferences::ReducedMotionKey, 1,
         [](PanelWorld& w) { return !w.preferences.ReducedMotion(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsSliderUI& panel = Open();
        CustomToggle& toggle = *(panel.*c.toggle);
        EXPECT_TRUE(toggle.GetToggle()->IsOn());
        EXPECT_FALSE(toggle.GetToggle()->Interactable()) << "locked while it flies out";
        EXPECT_FALSE(world.store.HasKey(c.key)) << "opening writes nothing";
        world.loop.RunFor(0.5);
        world.Tap(RectOf(toggle));
        EXPECT_EQ(world.store.GetInt(c.key, -1), c.storedWhenOff);
        EXPECT_FALSE(c.applied(world));
        EXPECT_TRUE(toggle.cross->GetGameObject().ActiveSelf()) << "the slash shows while off";
        EXPECT_TRUE(world.haptics.Enabled()) << "vibration stays as it was";
        // A tap on the name beside the icon switches it as well.
        world.Tap(RectOf(
            *toggle.GetGameObject().GetTransform().Find("Label")->GetGameObject().GetComponent<Image>()));
        // Switching back stores the other value: 1 for sound, 0 for motion.
        EXPECT_EQ(world.store.GetInt(c.key, -1), 1 - c.storedWhenOff);
        EXPECT_TRUE(c.applied(world));
        EXPECT_FALSE(toggle.cross->GetGameObject().ActiveSelf());
        // The half second lets the panel fly in and go, so the next round opens a new one with its
        // toggles locked again.
        panel.Hide();
        world.loop.RunFor(0.5);
    }
    EXPECT_TRUE(world.scene.FindComponents<SettingsSliderUI>().empty());
}

TEST_F(SettingsSliderTest, AChoiceChangedElsewhereWhileItIsOpenShowsOnItsToggle) {
    world.preferences.SetReducedMotion(true);
    SettingsSliderUI& panel = Open();
    EXPECT_FALSE(panel.motionButton->GetToggle()->IsOn()) << "motion off: reduced";
    // Changed while the panel is open: its toggles have to follow the preferences without being
    // tapped or reopened.
    world.preferences.SetSoundOn(false);
    world.preferences.SetReducedMotion(false);
    EXPECT_FALSE(panel.soundButton->GetToggle()->IsOn());
    EXPECT_TRUE(panel.soundButton->cross->GetGameObject().ActiveSelf());
    EXPECT_TRUE(panel.motionButton->GetToggle()->IsOn());
}

TEST(CustomToggleTest, TheCrossShowsWhenTheStateDiffersFromInverted) {
    struct Case {
        bool inverted, on, crossShown;
    };
    // The cross follows on != inverted. With inverted set it marks the off state, as the slash in
    // the slide-out does.
    for (Case c : {Case{false, true, true}, Case{false, false, false}, Case{true, true, false},
                   Case{true, false, true}}) {
        Scene scene;
        GameObject& object = scene.CreateObject("Toggle");
        auto& toggle = object.AddComponent<Toggle>();
        GameObject& crossObject = scene.CreateObject("Cross", &object.GetTransform());
        auto& custom = object.AddComponent<CustomToggle>();
        custom.cross = &crossObject.AddComponent<Image>();
        custom.inverted = c.inverted;
        // Starts from the opposite state so that SetIsOn below is a real change and goes through
        // the toggle's event; the quiet setter has to update the cross by itself.
        custom.SetIsOnWithoutNotify(!c.on);
        toggle.SetIsOn(c.on);  // through the toggle's own event
        EXPECT_EQ(crossObject.ActiveSelf(), c.crossShown) << "inverted " << c.inverted << ", on " << c.on;
        custom.SetIsOnWithoutNotify(!c.on);
        EXPECT_EQ(crossObject.ActiveSelf(), !c.crossShown);
    }
}

TEST(SettingsVersionTest, EverySettingsPanelShowsTheBuildsVersion) {
    for (const char* path : {ui_paths::SettingsSlider, ui_paths::SettingsWindow, ui_paths::DebugSettings}) {
        // A new world for each panel, since the configured path has to be set before Start.
        PanelWorld world;
        world.uiConfig.gameSettingsUI = path;
        world.Start();
        world.loop.RunFrames(1);
        world.factory->GetSettings();
        world.loop.RunFrames(1);
        std::vector<std::string> shown;
        for (Text* text : world.scene.FindComponents<Text>())
            if (text->GetGameObject().Name() == "VersionLabel") shown.push_back(text->GetText());
        // Comparing the whole list also demands exactly one version label.
        EXPECT_EQ(shown, std::vector<std::string>{"Version " + Application::Version()}) << path;
    }
    // An empty version would let the comparison above pass on the bare prefix.
    EXPECT_FALSE(Application::Version().empty());
}

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to precede Start; without it the factory hands out the slide-out, as in
        // SettingsSliderTest.
        world.uiConfig.gameSettingsUI = ui_paths::SettingsWindow;
        world.Start();
        world.loop.RunFrames(1);
    }
    PanelWorld world;
};

TEST_F(SettingsWindowTest, PausesWhileOpenAndAlwaysResumesAtFullSpeed) {
    // A speed other than 1 going in shows that Hide sets full speed and does not bring back the
    // earlier 0.5.
    Time::SetTimeScale(0.5f);
    auto& window = dynamic_cast<GameSettingsWindowUI&>(world.factory->GetSettings());
    EXPECT_EQ(Time::TimeScale(), 0);
    world.loop.RunFrames(2);
    window.Hide();
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(SettingsWindowTest, AWindowGoneWithoutHideDoesNotLeaveTheGamePaused) {
    auto& window = dynamic_cast<GameSettingsWindowUI&>(world.factory->GetSettings());
    // Goes around Hide; once the frame after it has run, the window must have released the time
    // scale on this path too.
    cascade::Destroy(&window.GetGameObject());
    world.loop.RunFrames(1);
    EXPECT_EQ(Time::TimeScale(), 1);
}

TEST_F(SettingsWindowTest, ButtonsRaiseTheirEventsAndAPressOutsideCloses) {
    auto& window = dynamic_cast<GameSettingsWindowUI&>(world.factory->GetSettings());
    world.loop.RunFrames(1);
    std::vector<std::string> heard;
    Connection a = window.SoundClicked.Subscribe([&] { heard.push_back("sound"); });
    Connection b = window.VibrationClicked.Subscribe([&] { heard.push_back("vibration"); });
    Connection c = window.Closed.Subscribe([&] { heard.push_back("closed"); });
    world.Tap(RectOf(*window.soundButton));
    world.Tap(RectOf(*window.vibrationButton));
    // The window stays up after its close button, so the press outside it raises Closed a second
    // time.
    world.Tap(RectOf(*window.closeButton));
    world.backend.TouchDown({40, 40});
    world.loop.RunFrames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"sound", "vibration", "closed", "closed"}));
}

}  // namespace
}  // namespace cascade::testing
