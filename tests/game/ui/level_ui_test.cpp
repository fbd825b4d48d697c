/*
 * Drives the level HUD through taps and simulated time and checks the caption, the settings
 * button, the restart button and the closing of the HUD. The fixture registers a recording
 * settings panel before the world starts, so the HUD opens that one and the tests can raise its
 * Closed event themselves. Events and locks are checked at once, while spins, dimming and removal
 * need the loop to run first.
 */
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/levels/level.h"
#include "game/ui/level_ui.h"
#include "tests/game/ui/ui_world.h"

namespace cascade {
namespace {

using testing::MakeLevel;
using testing::UiWorld;

// A settings panel that counts its Hide calls and draws nothing. Like a real panel it removes its
// own object, so the tests can tell open panels from closed ones.
class RecordingSettings final : public Component, public IGameSettingsUI {
public:
    void Hide() override {
        ++hidden;
        Destroy(&GetGameObject());
    }
    int hidden = 0;
};

class LevelUITest : public ::testing::Test {
protected:
    LevelUITest() {
        // The template has to be registered before a settings panel is asked for, because the
        // panel is created from whatever is stored under this key.
        Resources::Register(world.uiConfig.gameSettingsUI,
                            std::make_shared<FunctionTemplate>("Settings", [](GameObject& o) {
                                o.AddComponent<RectTransform>();
                                o.AddComponent<RecordingSettings>();
                            }));
        world.Start();
        hud = dynamic_cast<LevelUI*>(&world.factory->GetLevelUI());
        world.loop.RunFrames(1);  // Start: the buttons are wired
    }

    // A destroyed object can still be found until the scene has removed it, so such panels are
    // filtered out; otherwise a panel closed in this frame would count as open.
    std::vector<RecordingSettings*> OpenSettings() {
        std::vector<RecordingSettings*> open;
        for (auto* s : world.scene.FindComponents<RecordingSettings>(true))
            if (!s->GetGameObject().Destroyed()) open.push_back(s);
        return open;
    }
    RectTransform& RectOf(Button& b) { return *b.GetGameObject().GetComponent<RectTransform>(); }

    UiWorld world;
    LevelUI* hud = nullptr;
};

TEST_F(LevelUITest, TheCaptionShowsTheLevelNumberOrTheBossInTheColourOfTheSpecialLevelsPlayed) {
    const auto& colours = world.settings->BlockColors()->Materials();
    struct Case {
        LevelType type;
        int32_t levelsPlayed;
        int32_t specialsPlayed;
        const char* text;
        Color color;
    };
    // Ordinary levels show the number of levels played after a space, in the HUD's own colour. A
    // boss level ignores that number and picks its colour by the special levels played, modulo
    // four: 5 gives 1, and -1 gives 3. Plain C++ `%` would give -1 there, an index outside the
    // palette.
    const Case cases[] = {
        {LevelType::Default, 7, 0, " 7", hud->levelTextColor},
        {LevelType::Magnet, 12, 3, " 12", hud->levelTextColor},
        {LevelType::Boss, 5, 0, "BOSS LEVEL", colours[0]},
        {LevelType::Boss, 5, 2, "BOSS LEVEL", colours[2]},
        {LevelType::Boss, 5, 5, "BOSS LEVEL", colours[1]},   // wraps around the palette's four
        {LevelType::Boss, 5, -1, "BOSS LEVEL", colours[3]},  // a damaged count wraps, never crashes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.specialsPlayed) + " special levels");
        world.provider->SetLevelsPlayed(c.levelsPlayed);
        world.provider->SetSpecialLevelsPlayed(c.specialsPlayed);
        hud->UpdateText(*MakeLevel("L", 1, c.type));
        EXPECT_EQ(hud->levelText->GetText(), c.text);
        EXPECT_EQ(hud->levelText->GetColor(), c.color);
    }
    // A palette without block colours keeps the caption's own colour rather than failing.
    world.settings->BlockColors()->materials.clear();
    hud->UpdateText(*MakeLevel("B", 2, LevelType::Boss));
    EXPECT_EQ(hud->levelText->GetColor(), hud->levelTextColor);
}

TEST_F(LevelUITest, TheSettingsButtonOpensOnePanelSpinsAndTurnsBackWhenThePanelCloses) {
    Button& button = *hud->settingsButton;
    world.Tap(RectOf(button));
    ASSERT_EQ(OpenSettings().size(), 1u);
    EXPECT_TRUE(hud->SettingsOpen());
    EXPECT_FALSE(button.Interactable());  // spinning
    world.loop.RunFor(0.5);
    EXPECT_TRUE(button.Interactable());
    // A full turn may end near 0 or near 360. The remainder measures the distance to the nearest
    // whole turn, so 359.8 counts as 0.2 off upright.
    EXPECT_NEAR(std::fabs(std::remainder(button.GetTransform().EulerAngles().z, 360.0f)), 0.0f, 0.5f);

    // Open already: another click changes nothing.
    world.Tap(RectOf(button));
    EXPECT_EQ(OpenSettings().size(), 1u);
    // Still interactable right after the tap means that no new spin began, as a spin switches the
    // button off.
    EXPECT_TRUE(button.Interactable());

    RecordingSettings* panel = OpenSettings().front();
    panel->Closed.Raise();  // the player touched outside it
    // The counter can still be read because Destroy doesn't free the panel on the spot; after the
    // loop has run, this pointer must not be used.
    EXPECT_EQ(panel->hidden, 1);
    EXPECT_FALSE(hud->SettingsOpen());
    EXPECT_FALSE(button.Interactable());
    world.loop.RunFor(0.5);
    EXPECT_TRUE(button.Interactable());
    EXPECT_TRUE(OpenSettings().empty());

    world.Tap(RectOf(button));
    EXPECT_EQ(OpenSettings().size(), 1u);  // a fresh panel, the closed one forgotten
}

TEST_F(LevelUITest, APanelClosedMidSpinLeavesTheButtonUpright) {
    Button& button = *hud->settingsButton;
    world.Tap(RectOf(button));
    // Three frames leave the opening spin unfinished, so the turn back starts from a tilted button
    // and must neither add to the old spin nor stop short.
    world.loop.RunFrames(3);
    OpenSettings().front()->Closed.Raise();
    world.loop.RunFor(0.6);
    EXPECT_TRUE(button.Interactable());
    EXPECT_NEAR(std::fabs(std::remainder(button.GetTransform().EulerAngles().z, 360.0f)), 0.0f, 0.5f);
}

TEST_F(LevelUITest, RestartRaisesItsEventOnlyWhileInteractable) {
    int restarts = 0;
    Connection heard = hud->RestartClicked.Subscribe([&] { ++restarts; });
    Button& button = *hud->restartButton;
    world.Tap(RectOf(button));
    EXPECT_EQ(restarts, 1);
    // Time passes after the accepted tap so that it has no part in the next result. The third tap
    // follows the refused one directly: a refused tap must not hold up the next.
    world.loop.RunFor(1.1);
    hud->SetRestartInteractable(false);
    world.Tap(RectOf(button));
    EXPECT_EQ(restarts, 1);
    hud->SetRestartInteractable(true);
    world.Tap(RectOf(button));
    EXPECT_EQ(restarts, 2);
}

// Off at once in both cases; only the long lock shows it dimmed.
TEST_F(LevelUITest, TheRestartButtonDimsOnlyWhenItStaysOffLongerThanASwipe) {
    Button& button = *hud->restartButton;
    Graphic& face = *button.TargetGraphic();
    const Color normal = face.Tint();
    int restarts = 0;
    Connection heard = hud->RestartClicked.Subscribe([&] { ++restarts; });
    hud->SetRestartInteractable(false);  // a swipe's lock
    world.Tap(RectOf(button));
    // The tint is read after each frame, since a brief flicker would be missed by looking only at
    // the end.
    for (int frame = 0; frame < 12; ++frame) {
        world.loop.RunFrames(1);
        EXPECT_EQ(face.Tint(), normal) << "frame " << frame;
    }
    hud->SetRestartInteractable(true);
    // Unlocking has to cancel the waiting dim as well; half a second more shows that it doesn't
    // arrive late.
    world.loop.RunFor(0.5);
    EXPECT_EQ(face.Tint(), normal);
    EXPECT_EQ(restarts, 0);

    hud->SetRestartInteractable(false);  // the end of a level
    // The delay has to run out first, and the extra 0.3 seconds let the fade reach its final
    // colour.
    world.loop.RunFor(LevelUI::kRestartDimDelay + 0.3);
    EXPECT_EQ(face.Tint(), button.Colors().disabledColor);
    world.Tap(RectOf(button));
    EXPECT_EQ(restarts, 0);
    hud->SetRestartInteractable(true);
    world.loop.RunFor(0.3);
    EXPECT_EQ(face.Tint(), normal);
}

TEST_F(LevelUITest, HideRaisesClosedAndRemovesTheHud) {
    int closed = 0;
    Connection heard = hud->Closed.Subscribe([&] { ++closed; });
    // The watch is taken while the HUD still exists, because `hud` itself can't be asked once it
    // is gone. Closed is raised inside Hide, but the removal shows only after a frame.
    LifetimeWatch life = hud->Watch();
    hud->Hide();
    EXPECT_EQ(closed, 1);
    world.loop.RunFrames(1);
    EXPECT_FALSE(life.Alive());
}

}  // namespace
}  // namespace cascade
