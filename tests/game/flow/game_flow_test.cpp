// The game end to end: a headless run of the whole game driven by scripts through the real
// input path, checked for what a player would notice.
#include "tests/game/flow/game_run.h"

#include "engine/haptics/haptics.h"
#include "engine/storage/folder_lock.h"
#include "engine/storage/sqlite_store.h"
#include "game/flow/tutorial.h"
#include "game/flow/velto_helper.h"
#include "game/input/input.h"
#include "game/levels/settings.h"
#include "engine/render/particle_system.h"
#include "engine/ui/text.h"
#include "game/ui/level_ui.h"
#include "game/ui/rate_us_ui.h"
#include "game/ui/ui_factory.h"
#include "game/ui/reward_button.h"
#include "game/ui/tutorial_ui.h"

namespace cascade::test {
namespace {

// The first five levels of a fresh install and swipes that win them.
const std::string kFirstFour =
    Solve("Tutorial_001", "RU") + Solve("Tutorial_002", "UR") + Solve("Level_001", "UR") +
    // The rate panel greets the fourth level; the player closes it.
    "until-level Magnet_001\nwait 0.5\nclick close\nwait 0.5\n" + Solve("Magnet_001", "UDRUL");

TEST(GameFlow, AFreshInstallPlaysTheFirstLevelsInOrderWithTheHandOnTutorialsAndTheRatePanelOnce) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);

    run.Play("until-level Tutorial_001\n");
    EXPECT_EQ(run.Count<TutorialUI>(), 1u) << "the hand shows the first scripted swipe";
    run.Play("swipe R\n");
    EXPECT_EQ(run.Count<TutorialUI>(), 0u) << "the hand goes on the swipe";
    run.Play("wait 0.8\n");
    EXPECT_EQ(run.Count<TutorialUI>(), 1u) << "and comes back for the next one once the board rests";
    run.Play("swipe U\nwait 0.8\n" + Solve("Tutorial_002", "UR") + "until-level Level_001\n");
    EXPECT_EQ(run.Count<TutorialUI>(), 0u) << "no hand on an ordinary level";
    EXPECT_EQ(run.Count<RateUsUI>(), 0u);

    run.Play(Solve("Level_001", "UR") + "until-level Magnet_001\nwait 0.5\n");
    EXPECT_EQ(run.Count<RateUsUI>(), 1u) << "the rate panel greets the fourth level";
    run.Play("click star5\nwait 0.5\nclick close\nwait 0.5\n" + Solve("Magnet_001", "UDRUL") +
             Solve("Level_005", "RU") + "until-level Level_003\nwait 0.5\n");
    EXPECT_EQ(run.Count<RateUsUI>(), 0u) << "and only that one";
    EXPECT_EQ(run.StartedLevels(), (std::vector<std::string>{"Tutorial_001", "Tutorial_002", "Level_001",
                                                             "Magnet_001", "Level_005", "Level_003"}));
    EXPECT_EQ(run.AnalyticsCount("level_completed"), 5);
    EXPECT_EQ(run.AnalyticsCount("rate_step"), 1);
}

// One ordinary drag decides two or three swipes while the finger is down; the board takes the
// first and drops the rest, and so must the tutorial, or the next hint never comes.
TEST(GameFlow, AFullDragInEitherTutorialBringsTheHintForTheNextScriptedSwipe) {
    struct Case {
        const char* level;
        std::string before;  // what wins the levels before it
        bool mouse;
    };
    const std::string reachSecond = Solve("Tutorial_001", "RU");
    for (const Case& c : {Case{"Tutorial_001", "", false}, Case{"Tutorial_001", "", true},
                          Case{"Tutorial_002", reachSecond, false}, Case{"Tutorial_002", reachSecond, true}}) {
        SCOPED_TRACE(std::string(c.level) + (c.mouse ? " with the mouse" : " with a finger"));
        TempFolder data;
        GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
        run.Play(c.before + "until-level " + c.level + "\nwait 0.5\n");
        Tutorial* tutorial = run.Service<LevelManager>()->CurrentTutorial();
        ASSERT_NE(tutorial, nullptr);
        ASSERT_EQ(tutorial->RemainingSwipes().front(), (Int2{1, 0}));
        const std::string start = run.Board();
        int raised = 0;
        Connection counting = run.Service<IInput>()->Swiped.Subscribe([&raised](Int2) { ++raised; });
        // 150 pixels to the right over a quarter of a second, from the middle of the screen.
        if (c.mouse)
            run.MouseDrag({270, 585}, {420, 585}, 17);
        else
            run.Play("drag 0.5 0.5 0.7778 0.5 0.25\n");
        run.Play("wait 0.8\n");
        ASSERT_GE(raised, 2) << "the drag was decided more than once";
        ASSERT_NE(run.Board(), start) << "the board took the drag";
        EXPECT_EQ(tutorial->RemainingSwipes().size(), 1u) << "one step of the script, not one per swipe";
        EXPECT_EQ(run.Count<TutorialUI>(), 1u) << "the hint for the second swipe is shown";
    }
}

// The won board slides away under its own number and its own confetti; the next number comes,
// and the confetti goes, when it is out of sight.
TEST(GameFlow, TheCaptionChangesAndTheConfettiEndsOnlyOnceTheWonBoardHasLeft) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
    run.Play("until-level Tutorial_001\nwait 0.5\nswipe R\nwait 0.8\n");
    auto& factory = *run.Service<IUIFactory>();
    Text& caption = *dynamic_cast<LevelUI&>(factory.GetLevelUI()).levelText;
    ParticleSystem& confetti = factory.GetWinParticles();
    ASSERT_EQ(caption.GetText(), " 1");
    run.ClearEvents();
    run.Play("swipe U\n");
    bool confettiFell = false;
    int frame = 0;
    for (; frame < 240; ++frame) {
        run.Play("wait 0.0166\n");
        const auto& events = run.Events();
        if (std::find(events.begin(), events.end(), "LevelHidden") != events.end()) break;
        confettiFell = confettiFell || confetti.IsAlive();
        ASSERT_EQ(caption.GetText(), " 1") << "frame " << frame << ", the old board still on screen";
    }
    ASSERT_LT(frame, 240) << "the next level never came";
    EXPECT_TRUE(confettiFell) << "at frame " << frame;
    EXPECT_EQ(caption.GetText(), " 2");
    EXPECT_FALSE(confetti.IsAlive()) << "confetti over the next board";
}

TEST(GameFlow, TheSettingsSlideOutHoldsSwipesWhileOpenAndTheGameClosesCleanlyWithItOpen) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
    run.Play("until-level Tutorial_001\nwait 0.5\nclick settings\nwait 0.5\n");
    const std::string start = run.Board();
    // An arrow key, since a touch on the panel closes it before the drag is decided.
    run.Play("key Right\nwait 0.8\n");
    EXPECT_EQ(run.Board(), start) << "no swipe reaches the board while the slide-out is open";
    run.Play("tap 0.5 0.5\nwait 0.5\nkey Right\nwait 0.8\n");
    EXPECT_NE(run.Board(), start) << "a press closed it, and the key moves the board";
    run.Play("click settings\nwait 0.5\n");
    // The run ends here with the slide-out open: its lock outlives the input it was put on.
}

TEST(GameFlow, ARestartRebuildsTheSameBoardBehindALockAndRaisesRestartedThenLevelHidden) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
    run.Play("until-level Tutorial_001\n");
    // Board() sorts its cells, so two boards compare equal whatever order the entities are kept
    // in.
    const std::string start = run.Board();
    run.Play("swipe R\nwait 0.8\n");
    ASSERT_NE(run.Board(), start) << "the swipe merged two blocks";
    // Drops the events of the opening start, so that the list checked below holds only what the
    // restart raises.
    run.ClearEvents();

    // The wait is kept at 0.1 seconds so that the rebuild is still going on. The assertion that
    // follows guards this: with the rebuild over, the next swipe would be an ordinary move and
    // would prove nothing about the lock.
    run.Play("click restart\nwait 0.1\n");
    ASSERT_TRUE(run.Service<LevelManager>()->IsRestarting());
    run.Play("swipe U\nuntil-level Tutorial_001\n");
    EXPECT_EQ(run.Events(), (std::vector<std::string>{"Restarted", "LevelHidden"}));
    EXPECT_EQ(run.Board(), start) << "the swipe during the rebuild was refused";
    EXPECT_EQ(run.Count<TutorialUI>(), 1u) << "the tutorial starts again from its first swipe";
    // The names come from the captured log, which ClearEvents does not touch, so the one entry is
    // the first start of the level.
    EXPECT_EQ(run.StartedLevels(), std::vector<std::string>{"Tutorial_001"}) << "a restart starts no level";
}

TEST(GameFlow, AWatchedRewardedVideoSkipsTheLevelAndOneClosedEarlyDoesNot) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(true, 2), AdAvailability::Always);
    // Two movements of the board earn the button: down, then up, with no merge.
    run.Play("until-level Tutorial_001\nswipe D\nwait 0.8\n");
    EXPECT_EQ(run.Count<RewardButton>(), 0u) << "one movement so far";
    run.Play("swipe U\nwait 0.8\n");
    ASSERT_EQ(run.Count<RewardButton>(), 1u) << "the second movement offers the skip";

    run.Play("click reward\nwait 1\n");
    EXPECT_EQ(VeltoHelper::AdsOnScreen(), 1) << "the button asks through the glue, which holds swipes back";
    run.Play("click close\nwait 1\n");
    EXPECT_EQ(VeltoHelper::AdsOnScreen(), 0);
    EXPECT_EQ(run.Service<LevelManager>()->CurrentLevel()->name, "Tutorial_001") << "closed early: no skip";
    EXPECT_EQ(run.Count<RewardButton>(), 1u) << "the button stays for another try";

    run.ClearEvents();
    run.Play("click reward\nwait 9.5\nuntil-level Tutorial_002\n");
    EXPECT_EQ(run.Events().front(), "Completed");
    EXPECT_EQ(run.Count<RewardButton>(), 0u) << "a new level earns its button anew";
    EXPECT_EQ(run.AnalyticsCount("level_completed", "Tutorial_001"), 1);
}

TEST(GameFlow, InterstitialsComeFromTheFifthLevelOnWithThePlacementOfWhatHidTheBoard) {
    TempFolder data;
    // Every request the glue makes, so the SDK's pacing is off.
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Always, 0.0f);
    run.Play(kFirstFour);
    EXPECT_EQ(run.AnalyticsCount("ad_shown", "interstitial"), 0) << "nothing before the fifth level";
    // Hiding the fourth board starts the fifth level: the first interstitial, after a win.
    run.Play("wait 3\n");
    EXPECT_EQ(run.AnalyticsCount("ad_shown", "ad_interstitial_afterWin"), 1);
    // The next board is live under the ad, but no swipe reaches it until the ad is closed.
    run.Play("until-level Level_005\nwait 0.5\n");
    const std::string underAd = run.Board();
    run.Play("swipe R\nwait 0.8\nswipe U\nwait 0.8\n");
    EXPECT_EQ(run.Board(), underAd) << "a swipe under the ad moved the board";
    run.Play("wait 3\nclick close\nuntil-level Level_005\nclick restart\nwait 2\n");
    EXPECT_EQ(run.AnalyticsCount("ad_shown", "ad_interstitial_afterRestart"), 1)
        << ::testing::PrintToString(run.Events());
    EXPECT_EQ(run.AnalyticsCount("ad_shown", "interstitial"), 2);
    // A restart followed by a win: the board the win hides gets the after-win placement again.
    run.Play("wait 5\nclick close\n" + Solve("Level_005", "RU") + "wait 3\n");
    EXPECT_EQ(run.AnalyticsCount("ad_shown", "ad_interstitial_afterWin"), 2);
    EXPECT_EQ(run.AnalyticsCount("ad_shown", "ad_interstitial_afterRestart"), 1);
}

TEST(GameFlow, ProgressSurvivesClosingAndReopeningTheGameInTheMiddleOfALevel) {
    TempFolder data;
    std::string board;
    {
        // The inner scope destroys the first game, which shuts its loop down, before a second one
        // opens the same folder. The board text is copied out because it must outlive that game.
        GameRun first(data.Path(), RemoteConfig(false), AdAvailability::Never);
        // Tutorial_002 takes two swipes, U and R. Only U is made, so the game quits with the level
        // half played.
        first.Play(Solve("Tutorial_001", "RU") + "until-level Tutorial_002\nswipe U\nwait 0.8\nquit\n");
        board = first.Board();
    }
    GameRun second(data.Path(), RemoteConfig(false), AdAvailability::Never);
    second.Play("until-level Tutorial_002\n");
    // Each GameRun captures its own log, so the list would show Tutorial_001 first if the second
    // run had begun from the start.
    EXPECT_EQ(second.StartedLevels(), std::vector<std::string>{"Tutorial_002"})
        << "it resumes where it stopped";
    EXPECT_NE(second.Board(), board) << "a level comes back from its start, not half played";
    // The full solution, U included, must work again, and reaching Level_001 shows that progress
    // goes on from the resumed level.
    second.Play(Solve("Tutorial_002", "UR") + "until-level Level_001\n");
}

TEST(GameFlow, ASecondGameOnTheDataFolderInUseIsRefusedAndTheFirstLosesNothing) {
    TempFolder data;
    {
        GameRun first(data.Path(), RemoteConfig(false), AdAvailability::Never);
        first.Play(Solve("Tutorial_001", "RU") + "until-level Tutorial_002\n");
        // A second window on the same folder would write the progress of its own memory whole
        // over the first game's.
        GameApp::Options options;
        options.dataFolder = data.Path();
        options.folderWait = std::chrono::milliseconds(0);
        try {
            GameApp second(std::move(options));
            ADD_FAILURE() << "a second game started on the folder in use";
        } catch (const FolderInUseError& e) {
            EXPECT_NE(std::string(e.what()).find(data.Path().string()), std::string::npos) << e.what();
        }
        first.Play(Solve("Tutorial_002", "UR") + "until-level Level_001\n");
    }
    GameRun later(data.Path(), RemoteConfig(false), AdAvailability::Never);
    later.Play("until-level Level_001\n");
    EXPECT_EQ(later.StartedLevels(), std::vector<std::string>{"Level_001"}) << "both wins were kept";
}

TEST(GameFlow, AGoldenReplayOfFixedSwipesEndsOnAKnownSequenceAndBoard) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
    // Level_005 is won elsewhere by R and U. These three swipes do not win it, so the run stays on
    // the fifth level with its board still there to compare.
    run.Play(kFirstFour + "until-level Level_005\nswipe D\nwait 0.8\nswipe L\nwait 0.8\nswipe U\nwait 0.8\n");
    EXPECT_EQ(run.StartedLevels(), (std::vector<std::string>{"Tutorial_001", "Tutorial_002", "Level_001",
                                                             "Magnet_001", "Level_005"}));
    // The designer's simulator ends these swipes on the same board: the cascades of the game match.
    EXPECT_EQ(run.Board(), "Block(0,2)=5 Block(1,2)=5");
}

TEST(GameFlow, TheFirstStartStoresTheChoicesAndALaterOneRestoresThemOrFallsBackWithoutRewriting) {
    TempFolder data;
    std::string palette, effect;
    {
        GameRun first(data.Path(), RemoteConfig(false), AdAvailability::Never);
        first.Play("until-level Tutorial_001\nquit\n");
        // Palette name and effect are copied into strings declared outside the scope, since the
        // settings are reached through a game that ends with it.
        Settings* settings = first.App().Installer()->SettingsBackup();
        palette = settings->Palette()->name;
        effect = settings->CurrentDeathEffect();
        EXPECT_TRUE(first.Service<IHaptics>()->Enabled()) << "no stored choice: vibration on";
    }
    {
        // The store is opened between the two games, after the first has closed and before the
        // second starts, and it closes with the scope so that the second game reads the edited
        // values.
        SqliteStore store((data.Path() / GameApp::StoreFile).string());
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(store.GetInt("Initialized", -1), 0);
        EXPECT_EQ(store.GetString("Palette"), palette);
        EXPECT_EQ(store.GetString("Effect"), effect);
        // Three cases are prepared: a different palette that exists, an effect name that does not,
        // and vibration turned off.
        store.SetString("Palette", "HighContrast");
        store.SetString("Effect", "an effect that was removed");
        store.SetInt("Vibration", 0);
    }
    // A feature level no provider can serve would keep the game from starting: it is refused.
    GameRun second(data.Path(), R"({"featureLevel":7})", AdAvailability::Never);
    second.Play("until-level Tutorial_001\n");
    Settings* settings = second.App().Installer()->SettingsBackup();
    // If the first start had already picked HighContrast, the next check would pass without
    // anything being restored.
    ASSERT_NE(palette, "HighContrast");
    EXPECT_EQ(settings->Palette()->name, "HighContrast") << "the stored palette is restored";
    EXPECT_EQ(settings->CurrentDeathEffect(), effect) << "an effect that is gone falls back to the default";
    EXPECT_FALSE(second.Service<IHaptics>()->Enabled()) << "the stored choice switches haptics off";
    SqliteStore store((data.Path() / GameApp::StoreFile).string());
    // The fallback lives in the running settings only; the unknown name must still be in the store
    // after the second start.
    EXPECT_EQ(store.GetString("Effect"), "an effect that was removed") << "a later start only reads";
}

}  // namespace
}  // namespace cascade::test
