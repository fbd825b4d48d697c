#include <gtest/gtest.h>

#include "game/solver/level_generator.h"
#include "game/solver/solver.h"

namespace cascade {
namespace {

/// A level from rows written top row first: "." empty, a number a block, "W" a wall, "M" a
/// magnet, "K" a key, "L" a lock, "V" a moving wall, "G2" a gate of +2.
Level Board(std::vector<std::string> rows, LevelType type = LevelType::Default) {
    Level level;
    level.name = "Test";
    level.SetLevelType(type);
    const int h = int(rows.size());
    int w = 0;
    for (int r = 0; r < h; ++r) {
        std::istringstream in(rows[size_t(r)]);
        int x = 0;
        for (std::string t; in >> t; ++x) {
            const Int2 cell{x, h - 1 - r};
            if (t == ".") continue;
            if (t == "W")
                level.entities.push_back({EntityTypes::Wall, cell, 0});
            else if (t == "M")
                level.entities.push_back({EntityTypes::Magnet, cell, 0});
            else if (t == "K")
                level.entities.push_back({EntityTypes::Key, cell, 0});
            else if (t == "L")
                level.entities.push_back({EntityTypes::Lock, cell, 0});
            else if (t == "V")
                level.entities.push_back({EntityTypes::MovingWall, cell, 0});
            else if (t[0] == 'G')
                level.entities.push_back({EntityTypes::MathGate, cell, std::stoi(t.substr(1))});
            else
                level.entities.push_back({EntityTypes::Block, cell, std::stoi(t)});
        }
        w = std::max(w, x);
    }
    level.SetSize({w, h});
    return level;
}

struct SolveCase {
    const char* name;
    std::vector<std::string> rows;
    std::optional<int> par;
    double deadEnds;
    double deadBoards;
};

class Solves : public ::testing::TestWithParam<SolveCase> {};

TEST_P(Solves, TheFewestSwipesAndTheDeadEnds) {
    const SolveCase& c = GetParam();
    const Level level = Board(c.rows);
    const SolveResult r = Solve(level);
    EXPECT_EQ(r.par, c.par);
    EXPECT_DOUBLE_EQ(r.deadEnds, c.deadEnds);
    EXPECT_NEAR(r.deadBoards, c.deadBoards, 1e-9);
    EXPECT_TRUE(r.complete);
    if (r.par) {
        EXPECT_EQ(int(r.solution.size()), *r.par);
        EXPECT_TRUE(ModelWins(level, r.solution)) << r.solution;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, Solves,
    ::testing::Values(
        // One block: the first swipe that moves anything wins.
        SolveCase{"OneBlock", {". 1"}, 1, 0, 0}, SolveCase{"TwoEqualBlocks", {"1 . 1"}, 1, 0, 0},
        // The 1s merge only if the 2 is not met first: left wins, right strands a 1 beside a 2 for good.
        SolveCase{"OrderMatters", {"1 1 1 2"}, std::nullopt, 1.0, 1.0},
        SolveCase{"AroundAWall", {"1 W", ". 1"}, 2, 0, 0},
        // A key opens the lock beside it; then the blocks can meet.
        SolveCase{"KeyFirst", {"1 L K", "1 . ."}, 1, 0, 0},
        // A gate lifts the 1 to a 2 on its way to the other 2; the 2 going left takes the gate to
        // a 3 and strands both for good: that board and the one the next swipe makes of it are
        // dead, the start is not.
        SolveCase{"GateMakesEquals", {"1 G1 2"}, 1, 0.25, 2.0 / 3.0},
        // The 2 is frozen in the magnet, the 1s merge below it and join it from underneath.
        SolveCase{"ThroughTheMagnet", {"2 . M", "1 1 ."}, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Solver, RepeatingOneDirectionIsDetected) {
    EXPECT_TRUE(WonByRepeating(Board({"1 1 2"}), Int2::Left()));
    EXPECT_FALSE(WonByRepeating(Board({"1 2 2 ."}), Int2::Right())) << "a 3 and a 1 are left";
    EXPECT_FALSE(WonByRepeating(Board({"1 W", ". 1"}), Int2::Up()));
}

TEST(Solver, TheRandomPlayerWinsAsOftenAsItsChoicesAllow) {
    // Every swipe that moves wins.
    EXPECT_DOUBLE_EQ(Solve(Board({". 1"})).randomWins, 1.0);
    // Of the two swipes that move, right wins and left strands the blocks for good; the swipes
    // that move nothing are never drawn, or the player would win less than a coin's toss.
    const SolveResult gate = Solve(Board({"1 G1 2"}));
    EXPECT_GT(gate.randomWins, 0.35);
    EXPECT_LT(gate.randomWins, 0.65);
    EXPECT_EQ(Solve(Board({"1 G1 2"})).ToJson(), gate.ToJson()) << "seeded: the same every time";
    EXPECT_DOUBLE_EQ(Solve(Board({"1 1 1 2"})).randomWins, 0) << "no par, nothing to win";
    EXPECT_NE(gate.ToJson().find("\"deadBoards\":0.67,\"randomWins\":"), std::string::npos) << gate.ToJson();
}

TEST(Solver, TheMeasuredDifficultyFollowsDeadEndsAndTheRandomPlayer) {
    struct Case {
        double deadBoards, randomWins;
        Level::Difficulty want;
    };
    for (const Case& c : {Case{0, 0.9, Level::Difficulty::Easy}, Case{0, 0.4, Level::Difficulty::Easy},
                          Case{0, 0.39, Level::Difficulty::Medium}, Case{0.01, 0.9, Level::Difficulty::Medium},
                          Case{0.19, 0.5, Level::Difficulty::Medium}, Case{0.2, 0.9, Level::Difficulty::Hard},
                          Case{0, 0.09, Level::Difficulty::Hard}, Case{0, 0.1, Level::Difficulty::Medium}}) {
        SolveResult r;
        r.par = 5;
        r.deadBoards = c.deadBoards;
        r.randomWins = c.randomWins;
        EXPECT_EQ(MeasuredDifficulty(r), c.want) << c.deadBoards << " dead, " << c.randomWins << " won";
    }
    SolveResult boss;
    boss.playouts = true;
    EXPECT_EQ(MeasuredDifficulty(boss), Level::Difficulty::Medium);
}

/// Results for a curve: one letter a level, "." a plain level, "f" one whose first swipe can
/// lose, "d" one with a fifth of its boards dead as well; pars given alongside.
std::vector<SolveResult> Curve(const std::string& kinds, const std::vector<int>& pars) {
    std::vector<SolveResult> out;
    for (size_t i = 0; i < kinds.size(); ++i) {
        SolveResult r;
        r.level = "L" + std::to_string(i + 1);
        r.par = pars[std::min(i, pars.size() - 1)];
        if (kinds[i] != '.') r.deadEnds = 0.25, r.deadBoards = 0.05;
        if (kinds[i] == 'd') r.deadBoards = 0.2;
        out.push_back(r);
    }
    return out;
}

TEST(Solver, TheCurveRules) {
    const std::string plain14(14, '.');
    // 60 levels, each rule just kept: 40 after the 20th need 14 that can lose, 20 after the 40th
    // need 10 with dead boards.
    const std::string good = plain14 + "......" + "f....f....f....f...." + "dd.dd.dd.dd.dd......";
    ASSERT_EQ(good.size(), 60u);
    struct Case {
        const char* name;
        std::string kinds;
        std::vector<int> pars;
        std::vector<bool> holds;  // gentle start, a third can lose, half with dead boards, par's rise
    };
    std::vector<int> rising;
    for (int i = 0; i < 60; ++i) rising.push_back(2 + i / 8);
    std::vector<int> jump = rising, fall = rising, dip = rising;
    jump[30] += 2;
    fall[45] = rising[45] - 2;
    dip[45] = rising[45] - 1;
    std::string early = good, fewFirst = good, fewDead = good;
    early[13] = 'f';
    fewFirst[20] = '.';  // 13 of 40 can lose
    fewDead[40] = 'f';   // 9 of 20 with dead boards, 14 still can lose
    for (const Case& c : {Case{"good", good, rising, {true, true, true, true}},
                          Case{"a trap among the first 14", early, rising, {false, true, true, true}},
                          Case{"too few first swipes that lose", fewFirst, rising, {true, false, true, true}},
                          Case{"too few dead boards", fewDead, rising, {true, true, false, true}},
                          Case{"par jumps by two", good, jump, {true, true, true, false}},
                          Case{"par falls two below the top", good, fall, {true, true, true, false}},
                          Case{"par dips one", good, dip, {true, true, true, true}}}) {
        const std::vector<CurveRule> rules = CheckCurve(Curve(c.kinds, c.pars));
        ASSERT_EQ(rules.size(), c.holds.size()) << c.name;
        for (size_t i = 0; i < rules.size(); ++i)
            EXPECT_EQ(rules[i].holds, c.holds[i]) << c.name << ": " << rules[i].what << ": " << rules[i].detail;
    }
    std::vector<SolveResult> unsolved = Curve(good, rising);
    unsolved[50].par.reset();
    EXPECT_FALSE(CheckCurve(unsolved).back().holds) << "a level without a par breaks the rise";
}

TEST(Solver, BossLevelsAreJudgedByPlayouts) {
    Level level = Board({"1 . .", ". 1 .", ". . 2"}, LevelType::Boss);
    level.entities.push_back({EntityTypes::Boss, {-1, -1}, 4});
    const SolveResult r = Solve(level);
    EXPECT_TRUE(r.playouts);
    EXPECT_GT(r.wins, 0.5);
    EXPECT_GT(r.medianSwipes, 2);
    EXPECT_EQ(r.ToJson().find("\"par\""), std::string::npos);
    EXPECT_EQ(Solve(level).ToJson(), r.ToJson()) << "seeded: the same every time";
}

// A plan wants one shortest win: the search stops at its depth with the full search's answer
// and none of its judgements; without a win it looks as far as the full one.
TEST(Solver, AShortestWinSearchStopsAtTheWinningDepth) {
    SolveOptions planOnly;
    planOnly.shortestWinOnly = true;
    for (const std::vector<std::string>& rows :
         {std::vector<std::string>{"1 . 2 .", ". 1 . 3", "2 . 1 .", ". 4 . 1"},
          std::vector<std::string>{"1 W", ". 1"}, std::vector<std::string>{"1 1 1 2"},
          std::vector<std::string>{"2 . M", "1 1 ."}, std::vector<std::string>{"1 G1 2"}}) {
        const Level level = Board(rows);
        const SolveResult full = Solve(level), plan = Solve(level, planOnly);
        SCOPED_TRACE(rows.front());
        EXPECT_EQ(plan.par, full.par);
        EXPECT_EQ(plan.solution, full.solution);
        EXPECT_EQ(plan.randomWins, 0);
        if (full.par)
            EXPECT_LE(plan.states, full.states);
        else
            EXPECT_EQ(plan.states, full.states);
    }
}

TEST(Solver, TheStateCapLeavesTheSearchIncomplete) {
    SolveOptions options;
    options.maxStates = 10;
    const SolveResult r = Solve(Board({"1 . 2 .", ". 1 . 3", "2 . 1 .", ". 4 . 1"}), options);
    EXPECT_FALSE(r.complete);
    EXPECT_GE(r.states, 10);
}

struct PieceCase {
    const char* name;
    std::vector<std::string> rows;
    LevelType type;
    std::vector<PieceNeed> needs;
};

class Pieces : public ::testing::TestWithParam<PieceCase> {};

TEST_P(Pieces, NeededWhenNoFastWinIgnoresThem) {
    const PieceCase& c = GetParam();
    const Level level = Board(c.rows, c.type);
    const SolveResult r = Solve(level);
    ASSERT_TRUE(r.par);
    const std::vector<PieceNeed> needs = CheckPiecesNeeded(level, *r.par);
    ASSERT_EQ(needs.size(), c.needs.size());
    for (size_t i = 0; i < needs.size(); ++i) {
        EXPECT_EQ(needs[i].piece, c.needs[i].piece) << i;
        EXPECT_EQ(needs[i].parWithout, c.needs[i].parWithout) << EntityTypeName(needs[i].piece);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, Pieces,
    ::testing::Values(
        // The 1s meet in one swipe that never crosses the magnet.
        PieceCase{"MagnetAside", {"1 . 1", ". M ."}, LevelType::Magnet, {{EntityTypes::Magnet, 1}}},
        // Only the gate makes a 2 of the 1.
        PieceCase{"GateNeeded", {"1 G1 2"}, LevelType::MathGate, {{EntityTypes::MathGate, std::nullopt}}},
        // A lock that never opens is a wall between the 1s.
        PieceCase{"LockNeeded", {"1 L K 1"}, LevelType::Lock, {{EntityTypes::Lock, std::nullopt}}},
        // The 1 in the corner is walled in until the moving wall above it is pushed away.
        PieceCase{"MovingWallNeeded", {". . 1", "V . .", "1 W ."}, LevelType::MovingWall,
                  {{EntityTypes::MovingWall, std::nullopt}}},
        // An ordinary level has no piece to judge.
        PieceCase{"Ordinary", {"1 . 1", ". M ."}, LevelType::Default, {}},
        // A super level is judged on every kind it holds, in a fixed order.
        PieceCase{"SuperEachKind",
                  {"1 G1 2", ". M ."},
                  LevelType::Super,
                  {{EntityTypes::Magnet, 1}, {EntityTypes::MathGate, std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Generator, RotationsAndMirrorsShareTheirCanonicalBoard) {
    const Level a = Board({"1 2 .", ". . W"});
    const Level rotated = Board({"W .", ". .", ". 1"});  // a turned a quarter
    const Level mirrored = Board({". 2 1", "W . ."});
    const Level other = Board({"2 1 .", ". . W"});
    EXPECT_EQ(CanonicalBoard(a), CanonicalBoard(mirrored));
    EXPECT_NE(CanonicalBoard(a), CanonicalBoard(other));
    Level turned = Board({"W .", ". 2", ". 1"});
    EXPECT_EQ(CanonicalBoard(a), CanonicalBoard(turned));
    EXPECT_NE(CanonicalBoard(a), CanonicalBoard(rotated));
}

TEST(Generator, KeepsOnlyLevelsItCanVouchFor) {
    GenerateOptions options;
    options.type = LevelType::Magnet;
    options.size = {4, 4};
    options.seed = 3;
    options.parMin = 4;
    options.parMax = 7;
    options.count = 3;
    const std::vector<GeneratedLevel> made = GenerateLevels(options, {});
    ASSERT_EQ(made.size(), 3u);
    std::set<std::string> boards;
    for (const GeneratedLevel& g : made) {
        ASSERT_TRUE(g.result.par);
        EXPECT_GE(*g.result.par, 4);
        EXPECT_LE(*g.result.par, 7);
        EXPECT_EQ(Solve(g.level).par, g.result.par);
        for (Int2 d : {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()})
            EXPECT_FALSE(WonByRepeating(g.level, d));
        bool magnet = false;
        for (const auto& e : g.level.entities) magnet = magnet || e.type == EntityTypes::Magnet;
        EXPECT_TRUE(magnet);
        boards.insert(CanonicalBoard(g.level));
    }
    EXPECT_EQ(boards.size(), 3u);
    const std::vector<GeneratedLevel> again = GenerateLevels(options, {});
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2].level, made[2].level) << "deterministic by seed";
    // Given the first run as the set, a second run makes none of the same boards.
    std::vector<Level> existing;
    for (const GeneratedLevel& g : made) existing.push_back(g.level);
    for (const GeneratedLevel& g : GenerateLevels(options, existing))
        EXPECT_FALSE(boards.count(CanonicalBoard(g.level)));
}

TEST(Generator, AimsForDeadEnds) {
    GenerateOptions options;
    options.size = {4, 4};
    options.seed = 5;
    options.parMin = 3;
    options.parMax = 8;
    options.count = 2;
    options.deadBoardsMin = 0.2;
    const std::vector<GeneratedLevel> made = GenerateLevels(options, {});
    ASSERT_EQ(made.size(), 2u);
    for (const GeneratedLevel& g : made) {
        const SolveResult again = Solve(g.level);
        EXPECT_GE(again.deadBoards, 0.2) << g.level.name;
        EXPECT_GT(again.deadEnds, 0) << g.level.name << ": a first swipe loses";
        EXPECT_EQ(g.level.difficulty, MeasuredDifficulty(again)) << g.level.name;
    }
}

}  // namespace
}  // namespace cascade
