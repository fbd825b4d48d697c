#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "game/levels/level_file.h"
#include "game/solver/solver.h"

namespace cascade {
namespace {

// The shipped set's promise to players: every level needs thought, none falls to one direction.
TEST(ShippedLevels, NoneIsWonByRepeatingOneDirection) {
    std::vector<DataProblem> problems;
    const std::vector<LevelPtr> levels =
        LoadLevelDirectory(std::filesystem::path(CASCADE_SOURCE_DIR) / "assets" / "levels", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    ASSERT_GE(levels.size(), 90u);
    for (const LevelPtr& level : levels) {
        if (level->LevelType() == LevelType::Boss) continue;  // its new blocks fall at random
        for (Int2 d : {Int2::Up(), Int2::Right(), Int2::Down(), Int2::Left()})
            EXPECT_FALSE(WonByRepeating(*level, d))
                << level->name << " falls to (" << d.x << ", " << d.y << ")";
    }
}

// The autoplayer plans each level with a search for one shortest win: the same plan as the full
// search's, from a small part of the boards the full one keeps (about 22 thousand for the whole
// set against 860 thousand).
TEST(ShippedLevels, AShortestWinSearchPlansAsTheFullOneFromFewerBoards) {
    std::vector<DataProblem> problems;
    const std::vector<LevelPtr> levels =
        LoadLevelDirectory(std::filesystem::path(CASCADE_SOURCE_DIR) / "assets" / "levels", problems);
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    SolveOptions planOnly;
    planOnly.shortestWinOnly = true;
    int64_t fullStates = 0, planStates = 0, largestPlan = 0;
    for (const LevelPtr& level : levels) {
        if (level->LevelType() == LevelType::Boss) continue;
        const SolveResult full = Solve(*level), plan = Solve(*level, planOnly);
        EXPECT_EQ(plan.par, full.par) << level->name;
        EXPECT_EQ(plan.solution, full.solution) << level->name;
        EXPECT_LE(plan.states, full.states) << level->name;
        fullStates += full.states;
        planStates += plan.states;
        largestPlan = std::max(largestPlan, plan.states);
    }
    EXPECT_LT(planStates * 20, fullStates) << "boards kept to plan every level: " << planStates
                                          << " against " << fullStates << " (largest plan " << largestPlan << ")";
}

// The shipped levels by name and the configured order they are played in.
void LoadShippedSet(std::map<std::string, LevelPtr>& byName, nlohmann::json& config) {
    const std::filesystem::path assets = std::filesystem::path(CASCADE_SOURCE_DIR) / "assets";
    std::vector<DataProblem> problems;
    for (LevelPtr& level : LoadLevelDirectory(assets / "levels", problems)) byName[level->name] = level;
    ASSERT_TRUE(problems.empty()) << problems.front().ToString();
    std::ifstream in(assets / "config" / "levels_config.json");
    config = nlohmann::json::parse(in);
}

// The first magnet, moving-wall, lock and math-gate level of the configured order introduces its
// piece: no fast win may ignore it. Super levels mix pieces already met and are not held to it.
TEST(ShippedLevels, TheFirstOfEachKindNeedsItsPiece) {
    std::map<std::string, LevelPtr> byName;
    nlohmann::json config;
    ASSERT_NO_FATAL_FAILURE(LoadShippedSet(byName, config));
    std::set<LevelType> met;
    for (const nlohmann::json& group : config.at("specialLevels"))
        for (const nlohmann::json& name : group.at("levels")) {
            const LevelPtr& level = byName[name.get<std::string>()];
            ASSERT_TRUE(level) << name;
            if (level->LevelType() == LevelType::Super || !met.insert(level->LevelType()).second) continue;
            if (SpecialPieces(*level).empty()) continue;  // a boss is the goal itself
            const SolveResult r = Solve(*level);
            ASSERT_TRUE(r.par) << level->name;
            for (const PieceNeed& need : CheckPiecesNeeded(*level, *r.par))
                EXPECT_TRUE(need.Needed()) << level->name << " is won in " << *need.parWithout << " swipes with its "
                                           << EntityTypeName(need.piece) << " made inert (par " << *r.par << ")";
        }
    EXPECT_EQ(met.size(), 5u) << "magnet, moving wall, lock, math gate and boss levels are configured";
}

// A careless swipe must be able to cost a level, more often as the player goes on, while par
// rises slowly; and each level's difficulty, which sets when the rewarded skip is offered, is the
// one its measures give.
TEST(ShippedLevels, TheCurveHasTrapsAndEachDifficultyIsMeasured) {
    std::map<std::string, LevelPtr> byName;
    nlohmann::json config;
    ASSERT_NO_FATAL_FAILURE(LoadShippedSet(byName, config));
    std::vector<SolveResult> ordinary;
    for (const char* list : {"defaultLevels", "specialLevels"})
        for (const nlohmann::json& group : config.at(list))
            for (const nlohmann::json& name : group.at("levels")) {
                const LevelPtr& level = byName[name.get<std::string>()];
                ASSERT_TRUE(level) << name;
                const SolveResult r = Solve(*level);
                EXPECT_EQ(int(level->difficulty), int(MeasuredDifficulty(r)))
                    << level->name << ": " << r.ToJson();
                if (list[0] == 'd' && !level->tutorialNeeded) ordinary.push_back(r);
            }
    ASSERT_GE(ordinary.size(), 60u);
    for (const CurveRule& rule : CheckCurve(ordinary)) EXPECT_TRUE(rule.holds) << rule.what << ": " << rule.detail;
}

}  // namespace
}  // namespace cascade
