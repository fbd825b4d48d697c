// The player's keys (R, M) and the sound and motion choices, end to end on a headless run.
#include <algorithm>

#include "engine/audio/audio_mixer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/toggle.h"
#include "game/effects/motion_sensitive_particles.h"
#include "game/effects/preferences.h"
#include "game/ui/custom_toggle.h"
#include "game/ui/settings_slider_ui.h"
#include "tests/game/flow/game_run.h"

namespace cascade::test {
namespace {

class KeysAndChoices : public ::testing::Test {
protected:
    // The mixer is one instance shared by the whole process, so a test that ends muted would pass
    // its silence on to the next one.
    void TearDown() override { AudioMixer::Instance().SetMuted(false); }

    static SettingsSliderUI* SlideOut(GameRun& run) {
        // Gives null while the active scene has no slide-out, which is why the callers assert on
        // the pointer before reading its buttons.
        auto found = run.App().Scenes().ActiveScene().FindComponents<SettingsSliderUI>();
        return found.empty() ? nullptr : found.front();
    }
    static int Count(const std::vector<std::string>& events, const std::string& name) {
        return int(std::count(events.begin(), events.end(), name));
    }
};

// Each case plays on its own new folder, reaches the state in which R is pressed, and then counts
// the Restarted events the key caused.
TEST_F(KeysAndChoices, RPressesTheRestartButtonOnlyWhenAFingerCould) {
    struct Case {
        const char* name;
        std::string before;  // from a fresh install up to the key
        bool restarts;
    };
    const std::string moved = "until-level Tutorial_001\nswipe R\nwait 0.8\n";
    const Case cases[] = {
        {"on a resting board", moved, true},
        {"under the settings slide-out", moved + "click settings\nwait 0.5\n", false},
        // The button is off while the board moves after a swipe.
        {"while the button is off", "until-level Tutorial_001\nswipe R\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
        run.Play("until-level Tutorial_001\n");
        // Taken before the first swipe, as the position a restart has to bring back.
        const std::string start = run.Board();
        run.Play(c.before);
        // Drops what was heard on the way here, so the count below belongs to the key alone.
        run.ClearEvents();
        run.Play("key R\nwait 0.1\n");
        EXPECT_EQ(Count(run.Events(), "Restarted"), c.restarts ? 1 : 0);
        if (c.restarts) {
            run.Play("until-level Tutorial_001\n");
            EXPECT_EQ(run.Board(), start) << "rebuilt as the restart button does";
        }
    }
}

TEST_F(KeysAndChoices, MSwitchesTheSoundAndAnOpenSlideOutShowsIt) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
    run.Play("until-level Tutorial_001\nkey M\nwait 0.1\n");
    EXPECT_FALSE(run.App().Choices().SoundOn());
    EXPECT_TRUE(AudioMixer::Instance().Muted());
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(run.App().Store().GetInt(Preferences::SoundKey, -1), 0);
    run.Play("click settings\nwait 0.5\n");
    SettingsSliderUI* panel = SlideOut(run);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->soundButton->GetToggle()->IsOn());
    run.Play("key M\nwait 0.1\n");
    // The panel was opened before this key press, so its toggle has to follow a change made
    // elsewhere, not just read the choice when it opens.
    EXPECT_TRUE(panel->soundButton->GetToggle()->IsOn());
    EXPECT_FALSE(AudioMixer::Instance().Muted());
    EXPECT_EQ(run.App().Store().GetInt(Preferences::SoundKey, -1), 1);
}

TEST_F(KeysAndChoices, TheChoicesMadeOnTheSlideOutSurviveARestartOfTheGame) {
    TempFolder data;
    {
        // The inner scope destroys the first run before the second is made on the same folder, as
        // closing and reopening the game would.
        GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
        run.Play("until-level Tutorial_001\nclick settings\nwait 0.5\nclick sound\nclick motion\nwait 0.1\n");
        EXPECT_TRUE(AudioMixer::Instance().Muted()) << "applied at once";
        EXPECT_TRUE(run.App().Choices().ReducedMotion());
    }
    // The shared mixer is still muted by the first run. Turning it back on here means that the
    // mute seen below can come only from the stored choice.
    AudioMixer::Instance().SetMuted(false);
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
    EXPECT_TRUE(AudioMixer::Instance().Muted()) << "muted from the start";
    EXPECT_TRUE(run.App().Choices().ReducedMotion());
    EXPECT_FALSE(run.App().Store().HasKey("Vibration")) << "the vibration choice was not touched";
    run.Play("until-level Tutorial_001\nclick settings\nwait 0.5\n");
    SettingsSliderUI* panel = SlideOut(run);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->soundButton->GetToggle()->IsOn());
    // The toggle shows motion, not its reduction, so it is off while ReducedMotion() is true.
    EXPECT_FALSE(panel->motionButton->GetToggle()->IsOn());
    EXPECT_TRUE(panel->vibrationButton->GetToggle()->IsOn());
}

TEST_F(KeysAndChoices, WithReducedMotionAWinKeepsItsGlowWithoutConfettiAndTheNextBoardComesSooner) {
    struct Seen {
        int confetti = 0;  // most particles at once in the systems reduced motion quiets
        int glow = 0;
        double secondsToNextBoard = 0;
    };
    // Plays the same win with or without the reduced motion choice and samples it every 0.05 s
    // until the next level starts, so the two results differ only by that choice.
    auto play = [](bool reduced) {
        TempFolder data;
        GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
        run.Play("until-level Tutorial_001\n");
        if (reduced) run.Play("click settings\nwait 0.5\nclick motion\nkey Escape\nwait 0.5\n");
        run.Play("swipe R\nwait 0.8\n");
        run.ClearEvents();
        run.Play("swipe U\n");
        Seen seen;
        SceneManager& scenes = run.App().Scenes();
        // At most 60 steps of 0.05 s, or 3 s, so a next level that never comes ends the loop
        // rather than hanging it.
        for (int step = 0; step < 60 && Count(run.Events(), "LevelStarted") == 0; ++step) {
            run.Play("wait 0.05\n");
            // The step in which the win is heard counts in full, so the measured time is a
            // multiple of 0.05 s and can be off by about one step.
            if (Count(run.Events(), "Completed") > 0) seen.secondsToNextBoard += 0.05;
            int confetti = 0, glow = 0;
            // Both scenes are searched and summed within a step, so the peaks below hold the total
            // at one moment, whichever scene an effect lives in.
            for (Scene* scene : {&scenes.PersistentScene(), &scenes.ActiveScene()}) {
                for (auto* quiet : scene->FindComponents<MotionSensitiveParticles>())
                    confetti += quiet->GetGameObject().GetComponent<ParticleSystem>()->ParticleCount();
                for (auto* system : scene->FindComponents<ParticleSystem>())
                    if (system->GetGameObject().Name() == "Glow") glow += system->ParticleCount();
            }
            seen.confetti = std::max(seen.confetti, confetti);
            seen.glow = std::max(seen.glow, glow);
        }
        EXPECT_EQ(Count(run.Events(), "Completed"), 1);
        run.Play("until-level Tutorial_002\n");
        return seen;
    };
    const Seen full = play(false);
    const Seen reduced = play(true);
    EXPECT_GT(full.confetti, 0);
    EXPECT_EQ(reduced.confetti, 0);
    EXPECT_GT(reduced.glow, 0) << "the win still shows";
    // The slides take 0.4 + 0.45 s in full and about a third of that reduced.
    EXPECT_NEAR(full.secondsToNextBoard - reduced.secondsToNextBoard, 0.55, 0.11);
}

}  // namespace
}  // namespace cascade::test
