/*
 * Checks how a levels configuration is built, replaced and refused. Most tests start from a
 * fixture whose catalogue and configuration share the same level records, then feed a JSON text to
 * the remote path and look at the returned bool, the captured log and the resulting values. A
 * refused text has to leave the asset's values standing, while an accepted one also writes random
 * flags into the shared levels. Later tests run the asset reader and the text checker beside the
 * remote path to hold them to the same rules, and then cover the settings and the record that
 * arrive with the remote text.
 */
#include "game/levels/levels_config.h"

#include <gtest/gtest.h>

#include "engine/core/argument_error.h"
#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "game/levels/all_levels_config.h"
#include "game/levels/config_files.h"
#include "game/levels/level_provider.h"
#include "game/levels/levels_warnings.h"
#include "game/levels/remote_config.h"
#include "level_test_helpers.h"

namespace cascade {
namespace {

using testing::MakeGroup;
using testing::MakeLevel;

// Four different allowances make a mix-up between difficulties visible. A value outside the
// enumeration has to throw instead of falling back to one of the four.
TEST(LevelsConfigTest, SwipeAllowanceByDifficulty) {
    LevelsConfig config;
    config.easySwipesTillReward = 10;
    config.mediumSwipesTillReward = 20;
    config.hardSwipesTillReward = 30;
    config.satisfySwipesTillReward = 5;
    EXPECT_EQ(config.GetRewardedSwipesCount(Level::Difficulty::Easy), 10);
    EXPECT_EQ(config.GetRewardedSwipesCount(Level::Difficulty::Medium), 20);
    EXPECT_EQ(config.GetRewardedSwipesCount(Level::Difficulty::Hard), 30);
    EXPECT_EQ(config.GetRewardedSwipesCount(Level::Difficulty::Satisfy), 5);
    for (int32_t bad : {3, -2}) {
        try {
            config.GetRewardedSwipesCount(Level::Difficulty(bad));
            // Reached only when the call returns normally, so a silently accepted value fails here
            // with its number.
            ADD_FAILURE() << bad << " accepted";
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "difficulty");
        }
    }
}

// Four levels with hash codes 5, 6, 7, 8; the asset has one ordinary and one special group.
class RemoteConfigTest : public ::testing::Test {
protected:
    // Index i of the catalogue holds hash code i + 5, so allLevels[3] is level 8. Level 7 sits in
    // neither list, which lets a test tell a list resolved from a text from the asset's own.
    RemoteConfigTest() {
        for (int32_t code : {5, 6, 7, 8})
            all.allLevels.push_back(MakeLevel("L" + std::to_string(code), code));
        all.allLevels[3]->SetLevelType(LevelType::Magnet);
        // The groups take the same pointers as the catalogue, so a flag written while a text is
        // resolved is seen through the configuration too.
        config.SetStoredDefaultLevels({MakeGroup({all.allLevels[0], all.allLevels[1]})});
        config.SetStoredSpecialLevels({MakeGroup({all.allLevels[3]})});
        // These values are non-zero on purpose: a member missing from an applied text reads as 0,
        // so a wrongly applied text shows up against them.
        config.specialLevelIn = {2, 4};
        config.easySwipesTillReward = 20;
        config.buildTime = 0.5f;
        config.easeIn = Ease::OutBack;
        config.horizontal = 0.7f;
    }
    // Flattens the groups in order and loses their boundaries. A test that cares which group a
    // level is in passes a span of one group.
    std::vector<int32_t> Codes(std::span<const LevelGroup> groups) {
        std::vector<int32_t> codes;
        for (const LevelGroup& g : groups)
            for (const LevelPtr& l : g.levels) codes.push_back(l->HashCode());
        return codes;
    }
    void ExpectAssetValues() { ExpectAssetValues(config); }
    // Compares with the constructor's values, so the two must change together. Tests that apply a
    // text to a copy pass that copy; the overload without arguments checks the fixture's own
    // configuration.
    void ExpectAssetValues(const LevelsConfig& checked) {
        EXPECT_EQ(Codes(checked.DefaultLevels()), (std::vector<int32_t>{5, 6}));
        EXPECT_EQ(Codes(checked.SpecialLevels()), (std::vector<int32_t>{8}));
        EXPECT_EQ(checked.SpecialLevelIn(), (Int2{2, 4}));
        EXPECT_EQ(checked.EasySwipesTillReward(), 20);
        EXPECT_FLOAT_EQ(checked.BuildTime(), 0.5f);
        EXPECT_EQ(checked.EaseIn(), Ease::OutBack);
        EXPECT_FLOAT_EQ(checked.horizontal, 0.7f);
    }
    AllLevelsConfig all;
    LevelsConfig config;
};

// Codes are looked up in the catalogue, unknown ones are dropped and repeats are kept: [5,9,5]
// gives 5, 5 because no level has code 9. A group left without levels disappears, and when no
// group remains the result is empty instead of a list of size 0.
TEST_F(RemoteConfigTest, GroupTextsResolveToTheNamedLevels) {
    struct Case {
        const char* text;
        std::vector<std::vector<int32_t>> groups;  // empty: nothing
    };
    // In the last row the middle group names only 42, which is unknown, so three groups in the
    // text become two. Its third group has no useInRandom and still resolves.
    const Case cases[] = {
        {"", {}},
        {"  \n", {}},
        {R"({"list":[]})", {}},
        {R"({"list":[{"useInRandom":true,"hashCodes":[]}]})", {}},
        {R"({"list":[{"useInRandom":true,"hashCodes":[99]}]})", {}},
        {R"({"list":[{"useInRandom":true,"hashCodes":[5,9,5]}]})", {{5, 5}}},
        {R"({"list":[{"useInRandom":false,"hashCodes":[7]},{"useInRandom":true,"hashCodes":[42]},{"hashCodes":[6,8]}]})",
         {{7}, {6, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto groups = all.JsonToLevelGroup(c.text);
        if (c.groups.empty()) {
            EXPECT_FALSE(groups.has_value());
            continue;
        }
        // Fatal assertions, because the lines below dereference the optional and index the groups
        // by the expected count.
        ASSERT_TRUE(groups.has_value());
        ASSERT_EQ(groups->size(), c.groups.size());
        // One group at a time goes through Codes, so levels that landed in the wrong group are
        // noticed.
        for (size_t i = 0; i < c.groups.size(); ++i)
            EXPECT_EQ(Codes(std::span(&(*groups)[i], 1)), c.groups[i]);
    }
}

// Groups are handled in text order and each writes its flag into the shared level. Level 5 is set
// to true by the first group and to false by the second, so it ends as false, although the first
// group still reports true for itself.
TEST_F(RemoteConfigTest, AGroupsFlagIsWrittenIntoItsLevelsAndTheLastGroupWins) {
    // Level 7 starts as true, so finding false afterwards proves that the second group wrote it.
    all.allLevels[2]->useInRandom = true;
    auto groups = all.JsonToLevelGroup(
        R"({"list":[{"useInRandom":true,"hashCodes":[5]},{"useInRandom":false,"hashCodes":[5,7]}]})");
    ASSERT_TRUE(groups);
    EXPECT_TRUE((*groups)[0].UseInRandom());
    EXPECT_EQ((*groups)[0][0], all.allLevels[0]) << "the shared record, not a copy";
    EXPECT_FALSE(all.allLevels[0]->useInRandom);
    EXPECT_FALSE(all.allLevels[2]->useInRandom);
    EXPECT_TRUE(all.allLevels[1]->useInRandom) << "levels the text does not name keep their flag";
    // The first group holds a single level, so index 1 is one past its end and has to throw.
    EXPECT_THROW((*groups)[0][1], ArgumentOutOfRangeError);
}

TEST_F(RemoteConfigTest, TheRemoteTextReplacesEveryTuningValueAndTheListsThatResolve) {
    LogCapture log(LogLevel::Warning);
    // The group lists are strings that contain JSON of their own, hence the escaped quotes. The
    // member "unknown" checks that an unrecognised name neither refuses the text nor logs a
    // warning.
    const char* text =
        R"({"defaultLevels":"","specialLevels":"{\"list\":[{\"useInRandom\":true,\"hashCodes\":[7,8]}]}",
        "specialLevelIn":{"x":3,"y":5},"easySwipesTillReward":11,"mediumSwipesTillReward":12,"hardSwipesTillReward":13,
        "satisfySwipesTillReward":14,"disappearTime":0.25,"animateDelay":0.1,"timeOut":0.3,"easeOut":7,"timeIn":0.2,
        "easeIn":27,"horizontal":0.8,"vertical":0.5,"unknown":1})";
    EXPECT_TRUE(ApplyRemoteLevelsConfig(text, config, all));
    EXPECT_EQ(Codes(config.DefaultLevels()), (std::vector<int32_t>{5, 6}))
        << "an empty list text keeps the asset's";
    EXPECT_EQ(Codes(config.SpecialLevels()), (std::vector<int32_t>{7, 8}));
    // The default groups come first and the special groups after them, here 5, 6 and then 7, 8.
    EXPECT_EQ(Codes(config.AllLevels()), (std::vector<int32_t>{5, 6, 7, 8}));
    EXPECT_EQ(config.SpecialLevelIn(), (Int2{3, 5}));
    EXPECT_EQ(config.EasySwipesTillReward(), 11);
    EXPECT_EQ(config.MediumSwipesTillReward(), 12);
    EXPECT_EQ(config.HardSwipesTillReward(), 13);
    EXPECT_EQ(config.SatisfySwipesTillReward(), 14);
    EXPECT_FLOAT_EQ(config.BuildTime(), 0) << "a value the text leaves out reads as 0";
    EXPECT_FLOAT_EQ(config.DisappearTime(), 0.25f);
    EXPECT_FLOAT_EQ(config.AnimateDelay(), 0.1f);
    EXPECT_FLOAT_EQ(config.TimeOut(), 0.3f);
    EXPECT_EQ(config.EaseOut(), Ease::InOutQuad);
    EXPECT_FLOAT_EQ(config.TimeIn(), 0.2f);
    EXPECT_EQ(config.EaseIn(), Ease::OutBack);
    EXPECT_FLOAT_EQ(config.horizontal, 0.8f);
    EXPECT_FLOAT_EQ(config.vertical, 0.5f);
    EXPECT_EQ(log.Lines().size(), 0u);
}

// A remote text is not merged over the asset value by value: the asset's allowance of 20 becomes 0
// because the text does not mention it.
TEST_F(RemoteConfigTest, ATextThatLeavesMembersOutSetsThemToZeroAndIsApplied) {
    // Only the members a text names are checked; the rest read as 0, as they always have.
    LogCapture log(LogLevel::Warning);
    // Both camera factors have to be present even in this short text, since a factor that is left
    // out reads as 0 and gets the text refused.
    EXPECT_TRUE(ApplyRemoteLevelsConfig(
        R"({"specialLevelIn":{"x":2,"y":2},"buildTime":0.4,"horizontal":0.7,"vertical":0.45})", config, all));
    EXPECT_EQ(config.SpecialLevelIn(), (Int2{2, 2}));
    EXPECT_FLOAT_EQ(config.BuildTime(), 0.4f);
    EXPECT_EQ(config.EasySwipesTillReward(), 0);
    EXPECT_EQ(config.SatisfySwipesTillReward(), 0);
    EXPECT_FLOAT_EQ(config.TimeIn(), 0);
    EXPECT_EQ(log.Lines().size(), 0u);
}

// The configuration is not rebuilt between cases, so a value leaking from a refused text also
// shows in the cases that follow.
TEST_F(RemoteConfigTest, ABrokenRemoteTextLeavesEveryAssetValueWithOneWarning) {
    struct Case {
        const char* text;
        const char* warning;  // what the one line mentions
        LogLevel level = LogLevel::Warning;
    };
    const Case cases[] = {
        // No text is the publisher overriding nothing: one line for the log file, no warning.
        {"", "empty", LogLevel::Debug},
        {"   ", "empty", LogLevel::Debug},
        {"{\"buildTime\":", "not valid JSON"},
        {"[1,2]", "a levels configuration"},
        {R"({"buildTime":"slow"})", "/buildTime"},
        {R"({"specialLevelIn":{"x":1}})", "/specialLevelIn/y"},
        {R"({"easeIn":36})", "/easeIn"},
        {R"({"defaultLevels":{"list":[]}})", "/defaultLevels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Captures from Debug upwards, otherwise the line for an empty text would be missed. A new
        // capture per case keeps the count of one line meaningful.
        LogCapture log(LogLevel::Debug);
        EXPECT_FALSE(ApplyRemoteLevelsConfig(c.text, config, all));
        // Fatal, because the failure message below reads the first captured line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(c.level, c.warning), 1) << log.Lines()[0].second;
        ExpectAssetValues();
    }
}

// A fault inside a group text costs just that list, and the rest of the text is applied. This
// differs from a defaultLevels member that is not a string at all, which refuses the whole text.
TEST_F(RemoteConfigTest, ABrokenGroupTextKeepsTheAssetGroupsWithAWarning) {
    LogCapture log(LogLevel::Warning);
    EXPECT_TRUE(ApplyRemoteLevelsConfig(
        R"({"defaultLevels":"{\"list\":[{\"hashCodes\":[\"5\"]}]}","buildTime":0.4,"horizontal":0.7,"vertical":0.45,
        "easySwipesTillReward":1,"mediumSwipesTillReward":1,"hardSwipesTillReward":1,"satisfySwipesTillReward":1})",
        config, all));
    EXPECT_EQ(Codes(config.DefaultLevels()), (std::vector<int32_t>{5, 6}));
    EXPECT_FLOAT_EQ(config.BuildTime(), 0.4f);
    // The pointer starts at the root of the inner group text and not at /defaultLevels, because
    // that string is parsed as a document of its own.
    EXPECT_EQ(log.Count(LogLevel::Warning, "/list/0/hashCodes/0"), 1);
}

// A levels configuration file and a remote levels text that are valid in every tuning value.
Json ValidAssetFile() {
    // The asset file lists levels by name, as in "L5", where a remote text lists hash codes. Each
    // value has to stay valid, since tests change one member and expect exactly one problem.
    return Json::parse(R"({"defaultLevels":[{"useInRandom":true,"levels":["L5"]}],"specialLevels":[],
        "platformPrefab":"Prefabs/Platform","specialLevelIn":{"x":2,"y":4},"easySwipesTillReward":20,
        "mediumSwipesTillReward":20,"hardSwipesTillReward":20,"satisfySwipesTillReward":20,"buildTime":0.5,
        "disappearTime":0.5,"animateDelay":0.1,"timeOut":0.3,"easeOut":7,"timeIn":0.3,"easeIn":27,
        "horizontal":0.7,"vertical":0.45})");
}
Json ValidRemoteText() {
    Json text = ValidAssetFile();
    // The asset's list form is an array of groups, while a remote text carries each list as a
    // string, so the lists cannot be carried over.
    for (const char* member : {"defaultLevels", "specialLevels", "platformPrefab"}) text.erase(member);
    // The bounds 1, 1 and the allowance 9 differ from the fixture's 2, 4 and 20. A refused text
    // that was still written would therefore fail ExpectAssetValues.
    text["specialLevelIn"] = Json::parse(R"({"x":1,"y":1})");
    text["easySwipesTillReward"] = 9;
    return text;
}

// One rule per value, whichever source gives it: the asset file refuses what the remote text
// refuses, and a refused remote text keeps every asset value.
TEST_F(RemoteConfigTest, BothSourcesAcceptAndRefuseEachValueByTheSameRule) {
    struct Case {
        const char* member;
        const char* value;
        bool accepted;
    };
    // Each limit is tried from both sides where it matters: 3 seconds passes and 3.5 does not,
    // ease 35 passes and 36 does not. Counts accept 3.0 because it is whole, but an ease must be
    // written as an integer, so 27.0 is refused. Bounds may be equal, while 5, 3 is reversed.
    const Case cases[] = {
        {"specialLevelIn", R"({"x":0,"y":0})", true},
        {"specialLevelIn", R"({"x":3,"y":3})", true},
        {"specialLevelIn", R"({"x":-1,"y":3})", false},
        {"specialLevelIn", R"({"x":5,"y":3})", false},
        {"specialLevelIn", R"({"x":2,"y":-2})", false},
        {"easySwipesTillReward", "1", true},
        {"easySwipesTillReward", "3.0", true},
        {"easySwipesTillReward", "0", true},  // the skip offered at once
        {"mediumSwipesTillReward", "-4", true},
        {"hardSwipesTillReward", "2.5", false},
        {"satisfySwipesTillReward", "\"3\"", false},
        {"buildTime", "0", true},
        {"buildTime", "-0.1", false},
        {"disappearTime", "-1", false},
        {"animateDelay", "-1", false},
        {"timeOut", "-0.5", false},
        {"timeIn", "-2", false},
        {"horizontal", "-0.7", false},
        {"vertical", "0", false},  // the board would not be drawn at all
        {"vertical", "1e39", false},
        {"easeOut", "35", true},
        {"easeOut", "36", false},
        {"easeIn", "-1", false},
        {"easeIn", "27.0", false},
        {"buildTime", R"("slow")", false},
        // Bounds a player accepts: a level change is five of these times in a row.
        {"buildTime", "3", true},
        {"buildTime", "3.5", false},
        {"disappearTime", "100000", false},
        {"animateDelay", "100000", false},
        {"timeOut", "100000", false},
        {"timeIn", "100000", false},
        {"horizontal", "0.1", true},
        {"horizontal", "0.05", false},
        {"vertical", "1", true},
        {"vertical", "1.5", false},
        {"easySwipesTillReward", "1000", true},
        {"satisfySwipesTillReward", "100000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.value);
        const std::string pointer = std::string("/") + c.member;

        // Starts from a fresh valid document, so the member under test is the only possible cause
        // of a problem.
        Json file = ValidAssetFile();
        file[c.member] = Json::parse(c.value);
        std::vector<DataProblem> problems;
        JsonReader reader("levels_config.json", problems);
        std::optional<LevelsConfig> read = ReadLevelsConfig(file, reader, all);
        EXPECT_EQ(read.has_value(), c.accepted) << "asset file";
        if (!c.accepted) {
            ASSERT_EQ(problems.size(), 1u);
            // A value that is out of range is reported at the member itself: x of -1 gives
            // /specialLevelIn, not /specialLevelIn/x.
            EXPECT_EQ(problems[0].pointer, pointer);
        }

        Json text = ValidRemoteText();
        text[c.member] = Json::parse(c.value);
        // Applies to a copy, so an accepted value does not carry over into the next case.
        LevelsConfig remote = config;
        LogCapture log(LogLevel::Warning);
        EXPECT_EQ(ApplyRemoteLevelsConfig(text.dump(), remote, all), c.accepted) << "remote text";
        if (c.accepted) {
            EXPECT_EQ(log.Lines().size(), 0u);
            // The optional is dereferenced on the next line, so a refused file has to end the test
            // here.
            ASSERT_TRUE(read);
            // Going through JSON lets one comparison serve members of different types. Just the
            // tested member is compared, because the two base documents differ elsewhere, for
            // example 20 against 9 easy swipes.
            EXPECT_EQ(LevelsConfigToJson(*read)[c.member], LevelsConfigToJson(remote)[c.member])
                << "both sources take the value alike";
        } else {
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Count(LogLevel::Warning, pointer + ": "), 1) << log.Lines()[0].second;
            ExpectAssetValues(remote);
        }
    }
}

// Checking goes on after the first fault, and the findings are joined into one log line. The order
// of the names within it is not tested.
TEST_F(RemoteConfigTest, TheOneWarningOfARefusedTextNamesEveryRefusedMember) {
    Json text = ValidRemoteText();
    // The lower bound 4 is above the upper bound 2, which is the reversed case looked for below.
    text["specialLevelIn"] = Json::parse(R"({"x":4,"y":2})");
    text["buildTime"] = -1;
    text["hardSwipesTillReward"] = 1.5;
    LogCapture log(LogLevel::Warning);
    EXPECT_FALSE(ApplyRemoteLevelsConfig(text.dump(), config, all));
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& warning = log.Lines()[0].second;
    for (const char* named : {"/specialLevelIn: ", "the bounds are reversed", "/buildTime: ",
                              "/hardSwipesTillReward: "})
        EXPECT_NE(warning.find(named), std::string::npos) << named << " in " << warning;
    ExpectAssetValues();
}

// A text after which the game would, sooner or later, have no level to play or no board to see is
// refused as a whole, by the game and by `validate` alike, and leaves the levels' flags alone.
TEST_F(RemoteConfigTest, ATextThatLeavesNothingToPlayOrSeeIsRefusedAsAWhole) {
    // With one boss and one magnet level, a special list can be made of bosses alone or of a mix,
    // which is what the NoBoss cases need.
    all.allLevels[2]->SetLevelType(LevelType::Boss);  // 7 is a boss level, 8 a magnet level
    auto groups = [](const char* list) {
        return std::string(R"({"list":[)") + list + "]}";
    };
    struct Case {
        const char* what;
        // The value's form decides how it is set: an empty string erases the member, one starting
        // with a brace is stored as a string, and anything else is parsed as JSON.
        std::vector<std::pair<const char*, std::string>> members;  // set on a valid text; "" erases
        Features feature;
        const char* pointer;  // of the refusal; nullptr: the text is applied
        const char* why;
    };
    // The outcome depends on the feature level as well as on the text. A special list that never
    // comes back is refused under Full but applied under None. Under NoBoss the boss levels are
    // set aside first, so with 7 set to true and 8 to false only 8 is left, and its flag is off.
    // Flags are judged after both lists are resolved, so a special group naming 5 and 6 can empty
    // the ordinary rotation.
    const Case cases[] = {
        {"no ordinary level comes back", {{"defaultLevels", groups(R"({"useInRandom":false,"hashCodes":[5,6]})")}},
         Features::None, "/defaultLevels", "no ordinary level has useInRandom set"},
        {"a special group takes the flag of every ordinary level",
         {{"specialLevels", groups(R"({"useInRandom":false,"hashCodes":[5,6]},{"useInRandom":true,"hashCodes":[8]})")}},
         Features::Full, "/defaultLevels", "no ordinary level has useInRandom set"},
        {"no special level comes back", {{"specialLevels", groups(R"({"useInRandom":false,"hashCodes":[8]})")}},
         Features::Full, "/specialLevels", "no special level it serves has useInRandom set"},
        {"the same without special levels", {{"specialLevels", groups(R"({"useInRandom":false,"hashCodes":[8]})")}},
         Features::None, nullptr, ""},
        {"NoBoss with only boss levels", {{"specialLevels", groups(R"({"useInRandom":true,"hashCodes":[7]})")}},
         Features::NoBoss, "/specialLevels", "the special levels hold only boss levels"},
        {"the same with every special level", {{"specialLevels", groups(R"({"useInRandom":true,"hashCodes":[7]})")}},
         Features::Full, nullptr, ""},
        {"NoBoss where only the boss level comes back",
         {{"specialLevels", groups(R"({"useInRandom":true,"hashCodes":[7]},{"useInRandom":false,"hashCodes":[8]})")}},
         Features::NoBoss, "/specialLevels", "no special level it serves has useInRandom set"},
        {"the camera factors left out", {{"horizontal", ""}, {"vertical", ""}}, Features::None, "/horizontal",
         "left out, so it reads as 0"},
        {"a level change of 28 hours", {{"timeIn", "100000"}}, Features::None, "/timeIn", "from 0 to 3 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Levels are shared between cases, and an applied text such as the one that sets level 8
        // to false would otherwise influence the next case.
        for (const LevelPtr& level : all.allLevels) level->useInRandom = true;  // an applied text wrote them
        Json text = ValidRemoteText();
        for (const auto& [member, value] : c.members) {
            // The test for an empty string has to come first, because front() on an empty string
            // is undefined.
            if (value.empty())
                text.erase(member);
            else if (value.front() == '{')
                text[member] = value;  // a group text is a string of its own
            else
                text[member] = Json::parse(value);
        }
        LevelsConfig remote = config;
        LogCapture log(LogLevel::Warning);
        const bool applied = ApplyRemoteLevelsConfig(text.dump(), remote, all, c.feature);
        // Given the same text and feature level as the call above, so both verdicts can be
        // compared. It runs against the untouched fixture configuration.
        RemoteLevelsFindings findings = CheckRemoteLevelsText(text.dump(), config, all, "remote.json", c.feature);
        if (!c.pointer) {
            EXPECT_TRUE(applied);
            // The streamed message is evaluated only when the expectation fails, so indexing the
            // empty list does not happen on success.
            EXPECT_TRUE(findings.refused.empty()) << findings.refused[0].ToString();
            continue;
        }
        EXPECT_FALSE(applied);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Warning, std::string(c.pointer) + ": "), 1) << log.Lines()[0].second;
        EXPECT_EQ(log.Count(LogLevel::Warning, c.why), 1) << log.Lines()[0].second;
        ExpectAssetValues(remote);
        // Judging the text needs the flags it would set, yet after a refusal none of them may
        // remain changed, in either of the two calls.
        for (const LevelPtr& level : all.allLevels) EXPECT_TRUE(level->useInRandom) << level->name;
        ASSERT_FALSE(findings.refused.empty()) << "validate reports it as a problem";
        EXPECT_EQ(findings.refused[0].file, "remote.json");
        EXPECT_EQ(findings.refused[0].pointer, c.pointer);
    }
}

// A text that stopped the game was cached and is read back at every start: refused now, the
// asset's lists serve the player who had won every level of the text's list.
TEST_F(RemoteConfigTest, AStartAfterACachedTextThatStoppedTheGamePlaysOn) {
    Json text = ValidRemoteText();
    // Both levels are kept out of the random rotation, and the store below records both as won, so
    // this list would have nothing left to offer.
    text["defaultLevels"] = R"({"list":[{"useInRandom":false,"hashCodes":[5,6]}]})";
    MemoryStore store;
    store.SetString(LevelProvider::CompletedLevelsKey, R"({"list":[5,6]})");
    std::unique_ptr<Settings> settings = testing::MakeSettings(Features::None);
    // The store lives outside the loop, so the second start sees whatever the first one left in
    // it. The configuration is copied anew from the asset each time.
    for (int start = 0; start < 2; ++start) {
        LevelsConfig played = config;
        LogCapture log(LogLevel::Warning);
        // The result is not checked here; what counts is that the provider has a level before and
        // after moving on.
        ApplyRemoteLevelsConfig(text.dump(), played, all, settings->Feature());
        LevelProvider provider(played, *settings, store);
        ASSERT_NE(provider.Current(), nullptr) << "start " << start;
        provider.MoveNext();
        EXPECT_NE(provider.Current(), nullptr) << "start " << start;
    }
}

// The second argument is the feature level to fall back to. It replaces the remote one when that
// value is unknown or the special list cannot serve it, and the return value says whether the
// remote one was kept.
TEST(RemoteSettingsTest, AFeatureLevelTheListsCannotServeGivesWayToTheAssets) {
    LevelPtr boss = MakeLevel("B", 7, LevelType::Boss), magnet = MakeLevel("M", 8, LevelType::Magnet);
    // The special list holds a single boss level, so Full can be served and NoBoss cannot.
    LevelsConfig config = testing::MakeConfig({MakeLevel("L", 5)}, {boss}, {2, 3});
    struct Case {
        Features remote;
        Features kept;
        const char* why;  // of the warning; nullptr: none
    };
    const Case cases[] = {
        {Features::Full, Features::Full, nullptr},
        {Features::NoBoss, Features::None, "only boss levels"},
        {Features(7), Features::None, "is not 0, 1 or 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int32_t(c.remote));
        std::unique_ptr<Settings> settings = testing::MakeSettings(c.remote);
        LogCapture log(LogLevel::Warning);
        EXPECT_EQ(KeepServableFeatureLevel(*settings, Features::None, config), c.why == nullptr);
        EXPECT_EQ(settings->Feature(), c.kept);
        EXPECT_EQ(log.Lines().size(), c.why ? 1u : 0u);
        if (c.why) {
            EXPECT_EQ(log.Count(LogLevel::Warning, c.why), 1) << log.Lines()[0].second;
        }
    }
    // One level that is not a boss is enough to make NoBoss servable, even with the boss level
    // still in the list.
    config.SetStoredSpecialLevels({MakeGroup({boss, magnet})});
    std::unique_ptr<Settings> noBoss = testing::MakeSettings(Features::NoBoss);
    EXPECT_TRUE(KeepServableFeatureLevel(*noBoss, Features::None, config)) << "a magnet level to serve";
}

// Mode and skip are narrowed while the feature level is not: a mode of 2 or -1 becomes Default,
// and skipping is allowed for exactly 1, so 2 does not count as true. A feature level of 7 passes
// through unchanged.
TEST(RemoteSettingsTest, ModeFeatureAndSkipAreTakenAsTheGameTakesThem) {
    struct Case {
        VeltoGameConfig remote;
        GameMode mode;
        int32_t feature;
        bool allowSkip;
    };
    const Case cases[] = {
        {{1, 2, 1, ""}, GameMode::Like2048, 2, true},
        {{0, 0, 0, ""}, GameMode::Default, 0, false},
        {{2, 1, 2, ""}, GameMode::Default, 1, false},
        {{-1, 7, -1, ""}, GameMode::Default, 7, false},
    };
    for (const Case& c : cases) {
        Settings settings;
        int modeEvents = 0;
        settings.GameModeChanged.SubscribeForever([&](GameMode) { ++modeEvents; });
        ApplyRemoteSettings(c.remote, settings);
        EXPECT_EQ(settings.GameMode(), c.mode);
        EXPECT_EQ(int32_t(settings.Feature()), c.feature) << "copied unchecked; the provider refuses it";
        EXPECT_EQ(settings.AllowSkip(), c.allowSkip);
        // One application raises one event, whether the mode ends as Default or as Like2048.
        EXPECT_EQ(modeEvents, 1);
    }
}

// An object is written back to compact text and a string is taken as it stands, so later code has
// one form to parse. Numbers that are left out read as 0.
TEST(RemoteSettingsTest, TheRemoteRecordReadsItsLevelsTextAsTextOrObject) {
    std::vector<DataProblem> problems;
    JsonReader reader("remote.json", problems);
    auto record =
        ReadVeltoGameConfig(Json::parse(R"({"gameMode":1,"levelsConfig":{"buildTime":0.2}})"), reader);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->gameMode, 1);
    EXPECT_EQ(record->featureLevel, 0);
    EXPECT_EQ(record->levelsConfig, R"({"buildTime":0.2})");
    record = ReadVeltoGameConfig(Json::parse(R"({"levelsConfig":"{}","allowSkip":1})"), reader);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->levelsConfig, "{}");
    // The reader is shared by the calls, so this has to come before the faulty record below adds
    // its problem.
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(ReadVeltoGameConfig(Json::parse(R"({"featureLevel":"full"})"), reader));
    ASSERT_EQ(problems.size(), 1u);
    // Compares just the file name and pointer, which are 26 characters long, and leaves the
    // wording of the reason open.
    EXPECT_EQ(problems[0].ToString().substr(0, 26), "remote.json: /featureLevel");
}

}  // namespace
}  // namespace cascade
