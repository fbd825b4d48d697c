// The moments around a win, played through the real input path: a finished level stays finished
// while the next one comes, and a win is kept when the game closes in the pause after it.
#include "tests/game/flow/game_run.h"

namespace cascade::test {
namespace {

const std::string kToLevel001 = Solve("Tutorial_001", "RU") + Solve("Tutorial_002", "UR");
const std::string kToMagnet001 =
    kToLevel001 + Solve("Level_001", "UR") + "until-level Magnet_001\nwait 0.5\nclick close\nwait 0.5\n";

struct WonLevel {
    const char* what;
    std::string before;  // from a fresh install to the level, board at rest
    const char* level;
    std::string swipes;  // the last one wins
    const char* next;
};

// The player wins, taps restart at once and keeps swiping while the board slides out: the tap
// must not rebuild the finished level, and no swipe may reach the board or the next build.
TEST(LevelEnd, RestartAndSwipesRightAfterAWinChangeNothingAndTheNextLevelStartsClean) {
    const WonLevel cases[] = {
        {"blocks only", kToLevel001, "Level_001", "UR", "Magnet_001"},
        {"a magnet", kToMagnet001, "Magnet_001", "UDRUL", "Level_005"},
    };
    for (const WonLevel& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder data;
        GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
        std::string toWin = c.before + "until-level " + c.level + "\n";
        for (size_t i = 0; i + 1 < c.swipes.size(); ++i)
            toWin += std::string("swipe ") + c.swipes[i] + "\nwait 0.8\n";
        run.Play(toWin);
        std::optional<Vec2> restart = run.App().FindButton("restart");
        ASSERT_TRUE(restart);
        run.ClearEvents();

        run.Play(std::string("swipe ") + c.swipes.back() + "\n");
        for (int frame = 0; frame < 30 && run.Events().empty(); ++frame) run.Frames(1);
        ASSERT_EQ(run.Events(), std::vector<std::string>{"Completed"});
        for (int frame = 0; frame < 5; ++frame) {
            EXPECT_FALSE(run.App().FindButton("restart")) << "on " << frame << " frames after the win";
            run.Frames(1);
        }
        // Swipes through the slide-out, until about when the next board comes in.
        std::string chaos = run.TapLine(*restart);
        for (char swipe : std::string("RULDRULDR")) chaos += std::string("swipe ") + swipe + "\n";
        run.Play(chaos + "until-level " + c.next + "\n");
        EXPECT_EQ(run.Events(), (std::vector<std::string>{"Completed", "LevelHidden", "LevelStarted"}));
        EXPECT_EQ(run.StackedBlocks(), "") << run.Board();
        EXPECT_EQ(run.StartedLevels().back(), c.next);
        EXPECT_EQ(run.AnalyticsCount("level_completed", c.level), 1);
    }
}

// Closing the game in the half second between a win and the next level keeps the win: the next
// start goes on with the following level, as the analytics already counted the won one.
TEST(LevelEnd, AGameClosedInThePauseAfterAWinDoesNotReplayTheWonLevel) {
    TempFolder data;
    {
        GameRun first(data.Path(), RemoteConfig(false), AdAvailability::Never);
        first.Play("until-level Tutorial_001\nswipe R\nwait 0.8\n");
        first.ClearEvents();
        first.Play("swipe U\n");
        for (int frame = 0; frame < 30 && first.Events().empty(); ++frame) first.Frames(1);
        ASSERT_EQ(first.Events(), std::vector<std::string>{"Completed"});
        first.Frames(10);  // closed a sixth of a second into the pause
        EXPECT_EQ(first.StartedLevels(), std::vector<std::string>{"Tutorial_001"});
        EXPECT_EQ(first.AnalyticsCount("level_completed", "Tutorial_001"), 1);
    }
    GameRun second(data.Path(), RemoteConfig(false), AdAvailability::Never);
    second.Play("until-level Tutorial_002\n");
    EXPECT_EQ(second.StartedLevels(), std::vector<std::string>{"Tutorial_002"});
    EXPECT_EQ(second.App().Store().GetInt("LevelsPlayed", 0), 2);
}

}  // namespace
}  // namespace cascade::test
