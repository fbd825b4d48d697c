// Par, stars and the best stars kept: the rule, the stored value, the table the game ships, a par
// worked out while the level is played, and whole wins played through the real input path.
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/effects/preferences.h"
#include "game/flow/level_manager.h"
#include "game/flow/level_scores.h"
#include "game/levels/level_file.h"
#include "game/solver/board_model.h"
#include "game/solver/solver.h"
#include "game/ui/level_ui.h"
#include "tests/game/flow/game_run.h"

namespace cascade::test {
namespace {

LevelPtr ShippedLevel(const std::string& name) {
    std::vector<DataProblem> problems;
    LevelPtr level =
        LoadLevelFile(fs::path(CASCADE_SOURCE_DIR) / "assets" / "levels" / (name + ".json"), problems);
    EXPECT_TRUE(level) << name;
    return level;
}

TEST(StarRule, ThreeInParTwoWithinTwoMoreOneBeyond) {
    struct Case {
        int swipes, par, stars;
    } const cases[] = {{1, 4, 3}, {4, 4, 3}, {5, 4, 2}, {6, 4, 2}, {7, 4, 1}, {40, 4, 1}, {2, 2, 3}, {3, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelScores::StarsFor(c.swipes, c.par), c.stars) << c.swipes << " swipes, par " << c.par;
}

TEST(BestStars, OnlyABetterResultIsKeptAndADamagedValueStartsAgainWithOneWarning) {
    MemoryStore store;
    const ParTable none;
    {
        LevelScores scores(store, none);
        EXPECT_EQ(scores.BestStars("Level_001"), 0);
        EXPECT_TRUE(scores.RecordStars("Level_001", 2));
        EXPECT_FALSE(scores.RecordStars("Level_001", 1)) << "a worse win keeps the best";
        EXPECT_TRUE(scores.RecordStars("Level_001", 3));
        EXPECT_TRUE(scores.RecordStars("Level_002", 1));
    }
    EXPECT_EQ(store.GetString(LevelScores::kStoreKey), R"({"Level_001":3,"Level_002":1})");
    EXPECT_EQ(LevelScores(store, none).BestStars("Level_001"), 3) << "read back in the next run";

    struct Case {
        const char* what;
        const char* stored;
        int level001;  // what it reads as
    } const cases[] = {
        {"not JSON", "{\"Level_001\":3", 0},
        {"not an object", "[3]", 0},
        {"a star count out of range among good ones", R"({"Level_001":3,"Level_002":7})", 3},
        {"a text for a count", R"({"Level_001":"3"})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetString(LevelScores::kStoreKey, c.stored);
        store.SetInt("Sound", 1);
        LogCapture log;
        LevelScores scores(store, none);
        EXPECT_EQ(scores.BestStars("Level_001"), c.level001);
        EXPECT_EQ(scores.BestStars("Level_002"), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "BestStars"), 1) << "the warning names the key";
        EXPECT_EQ(store.GetInt("Sound", 0), 1) << "nothing else in the store is touched";
    }
}

TEST(ParTableText, ReadsWholeParsAndNamesWhatIsWrongByPointer) {
    std::string problem;
    std::optional<ParTable> table = ParTable::Parse(R"({"Level_001":2,"a/b":5})", problem);
    ASSERT_TRUE(table) << problem;
    EXPECT_EQ(table->Find("Level_001"), 2);
    EXPECT_EQ(table->Find("a/b"), 5);
    EXPECT_EQ(table->Find("Level_002"), std::nullopt);
    EXPECT_EQ(ParTable::Parse(table->ToJson(), problem)->Pars(), table->Pars()) << "its own text reads back";

    struct Case {
        const char* text;
        const char* problem;
    } const cases[] = {
        {"{\"Level_001\":", "/: not JSON"},
        {"[2]", "/: an object of level names and pars is expected"},
        {R"({"Level_001":0})", "/Level_001: a whole number of swipes from 1 to 1000 is expected, got 0"},
        {R"({"a/b":2.5})", "/a~1b: a whole number of swipes from 1 to 1000 is expected, got 2.5"},
        {R"({"Level_001":"2"})", "/Level_001: a whole number of swipes from 1 to 1000 is expected, got \"2\""},
    };
    for (const Case& c : cases) {
        problem.clear();
        EXPECT_FALSE(ParTable::Parse(c.text, problem)) << c.text;
        EXPECT_EQ(problem, c.problem);
    }
}

// The file as the game finds it: missing is quietly empty; damaged, or not a regular file, is
// empty with one warning naming the file, so every par is then worked out in play.
TEST(ParTableFile, AMissingFileIsEmptyAndABadOneIsEmptyWithOneWarning) {
    TempFolder folder;
    const fs::path file = folder.Path() / "par.json";
    {
        LogCapture log;
        EXPECT_TRUE(ParTable::Load(file).Empty());
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
    std::ofstream(file) << R"({"Level_001":2})";
    EXPECT_EQ(ParTable::Load(file).Find("Level_001"), 2);
    for (const char* bad : {"{\"Level_001\":-2}", "not json"}) {
        std::ofstream(file) << bad;
        LogCapture log;
        EXPECT_TRUE(ParTable::Load(file).Empty()) << bad;
        EXPECT_EQ(log.Count(LogLevel::Warning, file.string()), 1) << bad;
    }
    fs::remove(file);
    fs::create_directory(file);  // a folder where the file should be: refused, never read
    LogCapture log;
    EXPECT_TRUE(ParTable::Load(file).Empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "not a regular file"), 1);
}

// A par the table does not give comes from a search on the worker; the table's own wins for an
// unmutated level, a boss has none, and a new level stops a search still running.
TEST(LevelScoresPar, FromTheTableOrWorkedOutOffTheFrameAndNoneForABoss) {
    MemoryStore store;
    const ParTable table(std::map<std::string, int>{{"Level_001", 7}});
    LevelScores scores(store, table);
    LevelPtr level = ShippedLevel("Level_001");
    ASSERT_TRUE(level);

    scores.BeginLevel(*level);
    EXPECT_EQ(scores.Par(), 7) << "the table's par, at once";
    EXPECT_FALSE(scores.Searching());

    Level mutated = *level;
    mutated.mutated = true;  // a copy turned or shifted: the table's entry is not its own
    scores.BeginLevel(mutated);
    EXPECT_TRUE(scores.HasPar());
    for (int i = 0; i < 2000 && scores.Searching() && !scores.Par(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(scores.Par(), Solve(*level).par) << "the solver's par";

    LevelPtr big = ShippedLevel("Level_064");
    ASSERT_TRUE(big);
    Level other = *big;
    other.mutated = true;
    scores.BeginLevel(other);
    scores.BeginLevel(*ShippedLevel("Boss_001"));  // stops the running search and joins it
    EXPECT_FALSE(scores.HasPar());
    EXPECT_FALSE(scores.Searching());
    EXPECT_EQ(scores.Par(), std::nullopt);
}

/// A line of swipes winning the level on the model in exactly `length` swipes, each of them
/// moving the board (so each is counted), none winning earlier.
std::string WinningLine(const Level& level, int length) {
    const char letters[] = "URDL";
    const Int2 directions[] = {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()};
    for (int code = 0; code < (1 << (2 * length)); ++code) {
        BoardModel board = BoardModel::FromLevel(level);
        std::string line;
        bool counted = true;
        for (int i = 0; i < length && counted; ++i) {
            const int d = (code >> (2 * i)) & 3;
            line += letters[d];
            counted = board.Swipe(directions[d]).moved && (board.BlockCount() > 1) == (i + 1 < length);
        }
        if (counted) return line;
    }
    return {};
}

struct PlayedWin {
    const char* what;
    int extraSwipes;  // beyond par
    bool restartFirst;
    bool reducedMotion;
    int stars;
};

// Tutorial_002 won by the real input path: in par, two over and three over, once after a
// restart (which starts the count again), once with reduced motion (the stars come at once).
TEST(StarsInPlay, AWinShowsItsStarsBesideTheCountAndKeepsTheBest) {
    LevelPtr level = ShippedLevel("Tutorial_002");
    ASSERT_TRUE(level);
    const int par = *Solve(*level).par;
    const PlayedWin cases[] = {
        {"in par", 0, false, false, 3},
        {"in par after a restart", 0, true, false, 3},
        {"two over par", 2, false, false, 2},
        {"three over par, reduced motion", 3, false, true, 1},
    };
    for (const PlayedWin& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = WinningLine(*level, par + c.extraSwipes);
        ASSERT_FALSE(line.empty());
        TempFolder data;
        GameRun run(data.Path(), RemoteConfig(false), AdAvailability::Never);
        run.Play(Solve("Tutorial_001", "RU") + "until-level Tutorial_002\nwait 0.5\n");
        auto* preferences = run.Service<Preferences>();
        ASSERT_TRUE(preferences);
        preferences->SetReducedMotion(c.reducedMotion);
        LevelManager& manager = *run.Service<LevelManager>();
        LevelUI& hud = *run.App().Scenes().ActiveScene().FindComponents<LevelUI>().at(0);
        EXPECT_EQ(hud.swipesText->GetText(), "Swipes 0 / Par " + std::to_string(par));
        if (c.restartFirst) {
            // The first swipe of a shortest win moves something (else a shorter win would exist).
            run.Play(std::string("swipe ") + WinningLine(*level, par)[0] + "\nwait 0.8\n");
            EXPECT_EQ(manager.SwipesMade(), 1);
            std::optional<Vec2> restart = run.App().FindButton("restart");
            ASSERT_TRUE(restart);
            run.Play(run.TapLine(*restart) + "wait 2\n");
            EXPECT_EQ(manager.SwipesMade(), 0) << "a restart starts the count again";
            EXPECT_EQ(hud.swipesText->GetText(), "Swipes 0 / Par " + std::to_string(par));
        }
        std::string play;
        for (size_t i = 0; i + 1 < line.size(); ++i) play += std::string("swipe ") + line[i] + "\nwait 0.8\n";
        run.Play(play + "swipe " + line.back() + "\n");
        for (int frame = 0; frame < 40 && manager.LastStars() == 0; ++frame) run.Frames(1);
        EXPECT_EQ(manager.LastStars(), c.stars) << line;
        EXPECT_EQ(hud.StarsShown(), c.stars);
        EXPECT_EQ(hud.swipesText->GetText(),
                  "Swipes " + std::to_string(par + c.extraSwipes) + " / Par " + std::to_string(par));
        const float scale = hud.stars[2]->GetTransform().LocalScale().x;
        if (c.reducedMotion)
            EXPECT_EQ(scale, 1.0f) << "no pop with reduced motion";
        else
            EXPECT_LT(scale, 0.5f) << "the last star pops in after the others";
        EXPECT_EQ(run.App().Store().GetString(LevelScores::kStoreKey),
                  "{\"Tutorial_001\":3,\"Tutorial_002\":" + std::to_string(c.stars) + "}");
        run.Play("until-level Level_001\n");
        EXPECT_EQ(hud.StarsShown(), 0) << "the stars go with the won board";
        EXPECT_EQ(manager.SwipesMade(), 0);
    }
}

// A level skipped for a rewarded video is not won by play: no stars, no best kept for it.
TEST(StarsInPlay, ASkippedLevelEarnsNoStars) {
    TempFolder data;
    GameRun run(data.Path(), RemoteConfig(true, 1), AdAvailability::Always);
    run.Play("until-level Tutorial_001\nswipe D\nwait 0.8\nclick reward\nwait 9.5\n");
    LevelManager& manager = *run.Service<LevelManager>();
    EXPECT_EQ(manager.CurrentLevel()->name, "Tutorial_001") << "skipped, still on screen";
    EXPECT_EQ(manager.LastStars(), 0);
    LevelUI& hud = *run.App().Scenes().ActiveScene().FindComponents<LevelUI>().at(0);
    EXPECT_EQ(hud.StarsShown(), 0);
    run.Play("until-level Tutorial_002\n");
    EXPECT_FALSE(run.App().Store().HasKey(LevelScores::kStoreKey));
}

}  // namespace
}  // namespace cascade::test
