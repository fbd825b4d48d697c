/*
 * Checks which parts of a levels configuration are reported as warnings and which remote texts are
 * reported as refused, and compares both with what the game does with the same text. The fixture
 * builds three levels and a configuration that lists them, and gtest makes a fresh fixture for
 * each test, so a test may clear a flag or apply a text without affecting the next. Remote texts
 * are joined from the shared constants and the members a case is about. They go through Check
 * first; two tests then pass the text to ApplyRemoteLevelsConfig, to show that a warned text still
 * applies and a refused one does not.
 */
#include "game/levels/levels_warnings.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/levels/remote_config.h"
#include "level_test_helpers.h"

namespace cascade {
namespace {

using testing::MakeGroup;
using testing::MakeLevel;

// Every swipe allowance, which a remote text has to name.
const std::string kAllowances =
    R"("easySwipesTillReward":5,"mediumSwipesTillReward":5,"hardSwipesTillReward":5,"satisfySwipesTillReward":5)";
// The camera factors, which a remote text has to name too.
const std::string kCamera = R"("horizontal":0.7,"vertical":0.45)";
// Every other tuning member.
const std::string kTimings =
    R"("buildTime":0.5,"disappearTime":0.5,"animateDelay":0,"timeOut":0.3,"easeOut":0,"timeIn":0.3,"easeIn":0,"horizontal":0.7,"vertical":0.45)";

// Ordinary levels L1 (replayed), L2 (played once); special level S9 (played once).
class LevelsWarningsTest : public ::testing::Test {
protected:
    // The lists take their levels from all.allLevels, and the tests rely on both sides sharing the
    // level objects: a flag cleared through all is seen through assets. The numbers 1, 2 and 9 are
    // the hash codes remote lists use, so 77 names no level.
    LevelsWarningsTest() {
        all.allLevels = {MakeLevel("L1", 1), MakeLevel("L2", 2, LevelType::Default, false),
                         MakeLevel("S9", 9, LevelType::Magnet, false)};
        assets.SetStoredDefaultLevels({MakeGroup({all.allLevels[0], all.allLevels[1]})});
        assets.SetStoredSpecialLevels({MakeGroup({all.allLevels[2]})});
        // Differs from (0, 0), so a test can tell that an applied text has replaced it.
        assets.specialLevelIn = {2, 3};
        assets.easySwipesTillReward = 20;
    }
    // Runs against the fixture as it stands at the call; "remote.json" is only the label that
    // comes back as the file of a finding.
    RemoteLevelsFindings Check(const std::string& text) {
        return CheckRemoteLevelsText(text, assets, all, "remote.json");
    }
    AllLevelsConfig all;
    LevelsConfig assets;
};

TEST_F(LevelsWarningsTest, ListsWithReplayedLevelsWarnThatTheCopiesKeepTheOriginalsName) {
    std::vector<DataProblem> warnings = ReplayedCopyWarnings(assets, "levels_config.json");
    ASSERT_EQ(warnings.size(), 1u) << "the special list replays nothing";
    // The first 34 characters are the file label (18), the colon and space (2) and the pointer
    // (14), so this pins where the warning points without fixing its wording.
    EXPECT_EQ(warnings[0].ToString().substr(0, 34), "levels_config.json: /defaultLevels");
    EXPECT_NE(warnings[0].message.find("1 level with useInRandom (L1)"), std::string::npos);
    EXPECT_NE(warnings[0].message.find("\"Default L1\""), std::string::npos) << "the analytics tag";

    // With the last replayed level gone no copies are made, so the warning has to go too.
    all.allLevels[0]->useInRandom = false;
    EXPECT_TRUE(ReplayedCopyWarnings(assets, "levels_config.json").empty());
}

// The traps of a text the game applies as written, each named by its pointer; a complete,
// tidy text has none.
TEST_F(LevelsWarningsTest, ARemoteTextTheGameAppliesGetsAWarningForEachTrap) {
    struct Case {
        std::string text;
        // In the order the check reports them, since they are compared by index; empty for a tidy
        // text.
        std::vector<std::pair<std::string, std::string>> warnings;  // pointer, part of the message
    };
    // A remote list is JSON inside a string, so the pointer stops at the outer member and the
    // message gives the place within. With [9,77] level 9 remains and only 77 is reported; with
    // [77] nothing remains, which adds a second warning. In the last case the group's flag
    // overrides the level's own: L1 sits in a group with false and goes unreported although its
    // flag is set, while L2 and S9 are reported although theirs are clear.
    const Case cases[] = {
        {"{" + kAllowances + "," + kTimings + R"(,"specialLevelIn":{"x":1,"y":2}})", {}},
        {"{" + kAllowances + "," + kTimings + "}",
         {{"/specialLevelIn",
           "reads as (0, 0): with special levels on, every level from then on is a special"}}},
        {"{" + kAllowances + "," + kCamera + R"(,"specialLevelIn":{"x":1,"y":2},"buildTime":0.2})",
         {{"", "read as 0 (the text replaces every tuning value): disappearTime, animateDelay"}}},
        {"{" + kTimings + R"(,"specialLevelIn":{"x":1,"y":2},"easySwipesTillReward":3,)" +
             R"("mediumSwipesTillReward":0,"hardSwipesTillReward":-2,"satisfySwipesTillReward":1})",
         {{"/mediumSwipesTillReward", "0 swipes: the rewarded skip is offered at once"},
          {"/hardSwipesTillReward", "-2 swipes: the rewarded skip is offered at once"}}},
        {"{" + kAllowances + "," + kTimings +
             R"(,"specialLevelIn":{"x":1,"y":2},"specialLevelin":{"x":1,"y":1}})",
         {{"/specialLevelin", "not a member the game reads; ignored (did you mean \"specialLevelIn\"?)"}}},
        {"{" + kAllowances + "," + kTimings +
             R"(,"specialLevelIn":{"x":1,"y":2},"specialLevels":"{\"list\":[{\"hashCodes\":[9,77]}]}"})",
         {{"/specialLevels", "the hash code at /list/0/hashCodes/1 names no level; skipped"}}},
        {"{" + kAllowances + "," + kTimings +
             R"(,"specialLevelIn":{"x":1,"y":2},"defaultLevels":"{\"list\":[{\"hashCodes\":[77]}]}"})",
         {{"/defaultLevels", "the hash code at /list/0/hashCodes/0 names no level; skipped"},
          {"/defaultLevels", "names no level; the configured ordinary groups stay"}}},
        {"{" + kAllowances + "," + kTimings +
             R"(,"specialLevelIn":{"x":1,"y":2},"defaultLevels":"{\"list\":[{\"hashCodes\":\"2\"}]}"})",
         {{"/defaultLevels", "does not read (/list/0/hashCodes: expected an array"}}},
        // A remote group that replays L2 and S9: the copies of the lists it replaces.
        {"{" + kAllowances + "," + kTimings +
             R"(,"specialLevelIn":{"x":1,"y":2},"defaultLevels":"{\"list\":[{\"useInRandom\":false,\"hashCodes\":[1]},{\"useInRandom\":true,\"hashCodes\":[2]}]}",
             "specialLevels":"{\"list\":[{\"useInRandom\":true,\"hashCodes\":[9]}]}"})",
         {{"/defaultLevels", "1 level with useInRandom (L2)"}, {"/specialLevels", "\"Magnet S9\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteLevelsFindings findings = Check(c.text);
        // The streamed part is evaluated only on failure, so refused[0] is not touched when the
        // list is empty.
        EXPECT_TRUE(findings.refused.empty()) << findings.refused[0].ToString();
        // Has to be an ASSERT: the loop below indexes both lists by the same i.
        ASSERT_EQ(findings.warnings.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(findings.warnings[i].file, "remote.json");
            EXPECT_EQ(findings.warnings[i].pointer, c.warnings[i].first);
            EXPECT_NE(findings.warnings[i].message.find(c.warnings[i].second), std::string::npos)
                << findings.warnings[i].message;
        }
        // The check works on copies: the designer's levels keep their flags.
        EXPECT_TRUE(all.allLevels[0]->useInRandom);
        // The last case replays L2 and S9, so it would set these two flags if it worked on the
        // originals.
        EXPECT_FALSE(all.allLevels[1]->useInRandom);
        EXPECT_FALSE(all.allLevels[2]->useInRandom);
        // That case also brings two ordinary groups, which must not replace the single configured
        // one.
        EXPECT_EQ(assets.DefaultLevels().size(), 1u);
    }
}

// The warnings change nothing: the game applies the trap as written, (0, 0) included.
TEST_F(LevelsWarningsTest, TheGameStillAppliesATextThatLeavesOutTheInterval) {
    const std::string text = "{" + kAllowances + "," + kTimings + "}";
    ASSERT_EQ(Check(text).warnings.size(), 1u);
    LogCapture log(LogLevel::Warning);
    EXPECT_TRUE(ApplyRemoteLevelsConfig(text, assets, all));
    EXPECT_EQ(assets.SpecialLevelIn(), (Int2{0, 0}));
    // The game accepts the text without a log line at warning level, so nothing but the check
    // points out the interval.
    EXPECT_EQ(log.Lines().size(), 0u);
}

// What the game refuses is told apart from the traps, with the reasons the game's warning gives.
TEST_F(LevelsWarningsTest, ARefusedRemoteTextIsReportedAsRefusedWithItsPointers) {
    struct Case {
        std::string text;
        std::vector<std::string> pointers;
        const char* message;  // part of the first
    };
    // The first two texts also leave out tuning members, which alone would give a warning, yet a
    // refused text is expected to carry none. The third has two bad values and both must be
    // reported, in this order. An empty pointer stands for the text as a whole.
    const Case cases[] = {
        {"{" + kAllowances + "," + kCamera + R"(,"specialLevelIn":{"x":4,"y":2}})",
         {"/specialLevelIn"},
         "the bounds are reversed"},
        {"{" + kCamera + R"(,"specialLevelIn":{"x":1,"y":2},"easySwipesTillReward":3,"hardSwipesTillReward":0.5})",
         {"/hardSwipesTillReward"},
         "integer"},
        {"{" + kAllowances + "," + kCamera + R"(,"buildTime":-1,"easeIn":40})",
         {"/buildTime", "/easeIn"},
         "from 0 to 3 seconds"},
        {" ", {""}, "empty"},
        {"[]", {""}, "a levels configuration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RemoteLevelsFindings findings = Check(c.text);
        EXPECT_TRUE(findings.warnings.empty());
        ASSERT_EQ(findings.refused.size(), c.pointers.size());
        for (size_t i = 0; i < c.pointers.size(); ++i) EXPECT_EQ(findings.refused[i].pointer, c.pointers[i]);
        EXPECT_NE(findings.refused[0].message.find(c.message), std::string::npos)
            << findings.refused[0].message;
        LogCapture log(LogLevel::Warning);
        EXPECT_FALSE(ApplyRemoteLevelsConfig(c.text, assets, all)) << "the game refuses it as well";
    }
}

}  // namespace
}  // namespace cascade
