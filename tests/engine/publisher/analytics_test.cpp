/*
 * Exercises both ends of the analytics file: the code that writes one JSON line per event, and the
 * report that reads those lines back. The writing tests put the file in a fresh temporary folder
 * and read it while the writer is still alive, with both clocks replaced where exact text or times
 * matter. The reading tests use a fixture file, streams built in memory, or a file the SDK has
 * just written, and compare counts, seconds and the list of problems. A line that cannot be used
 * must end up in that list without stopping the rest.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/publisher/analytics_log.h"
#include "engine/publisher/analytics_report.h"
#include "engine/publisher/velto_sdk.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// The path starts at the source tree given by the build, so the test finds its fixture whatever
// folder it is run from.
const fs::path kFixture = fs::path(CASCADE_SOURCE_DIR) / "tests/engine/publisher/fixtures/analytics.jsonl";

std::chrono::system_clock::time_point ChristmasEve() {
    // 2026-12-24T16:00:00Z
    return std::chrono::system_clock::time_point(std::chrono::seconds(1798128000));
}

class AnalyticsLogTest : public testing::Test {
protected:
    // mkdtemp replaces the X characters inside the string it is given, so it needs writable
    // storage. Only after it succeeds does _dir take the finished name.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "analytics-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
    }
    void TearDown() override { fs::remove_all(_dir); }
    // The file is opened anew on each call, so the result shows only what the writer has already
    // handed to the system. A file that does not exist gives an empty vector.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::ifstream in(_dir / VeltoSdk::kAnalyticsFile);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    fs::path _dir;
};

TEST_F(AnalyticsLogTest, EachEventIsOneJsonLineInTheFileAsSoonAsItHappens) {
    auto now = ChristmasEve() + std::chrono::milliseconds(7);
    VeltoSdk::Options options;
    options.dataFolder = _dir;
    // The lambda holds `now` by reference, so moving `now` forward later changes the time of the
    // next event without touching the SDK.
    options.clock = [&] { return now; };
    options.adClock = [] { return 12.5; };
    VeltoSdk sdk(options);
    sdk.trackLevelStarted("Default level_3", 3, 0, "Default level_3");
    ASSERT_EQ(Lines().size(), 1u) << "written before the next event, not at exit";
    now += std::chrono::seconds(61);
    sdk.trackLevelCompleted("Boss \"big\" one\n", 4, 0, "Boss \"big\" one\n");
    sdk.trackLevelStarted("Default \xff\xfe", 5, 0, "");  // bytes that are not UTF-8 must not lose the line

    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // Comparing the whole text also fixes the order of the keys and the form of the numbers: 7 ms
    // is padded to ".007", and 12.5 from the ad clock becomes "t".
    EXPECT_EQ(
        lines[0],
        R"({"time":"2026-12-24T16:00:00.007Z","event":"level_started","t":12.5,"tag":"Default level_3","level":3,)"
        R"("score":0,"extra":"Default level_3"})");
    Json second = Json::parse(lines[1]);
    // 16:00:00.007 plus 61 s is 16:01:01.007, so seconds and minutes both carry while the
    // milliseconds stay.
    EXPECT_EQ(second["time"], "2026-12-24T16:01:01.007Z");
    EXPECT_EQ(second["event"], "level_completed");
    EXPECT_EQ(second["tag"], "Boss \"big\" one\n");
    EXPECT_EQ(second["level"], 4);
    EXPECT_TRUE(Json::accept(lines[2]));
    // Each of the two bad bytes is replaced by U+FFFD, which is EF BF BD in UTF-8, so the tag ends
    // with that sequence twice.
    EXPECT_EQ(Json::parse(lines[2])["tag"], "Default \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(AnalyticsLogTest, AFailedWriteIsOneWarningAndTheNextGoodWriteCarriesOn) {
    struct Case {
        const char* name;
        fs::path file;
    };
    // The two cases fail at different steps: /dev/full can be opened but refuses the data, while a
    // file in a missing folder cannot even be opened.
    const Case cases[] = {{"a full disk", "/dev/full"},
                          {"a missing folder", _dir / "gone" / "analytics.jsonl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GTEST_SKIP returns from the whole test body, not just from this pass of the loop.
        if (c.file == "/dev/full" && !fs::exists(c.file)) GTEST_SKIP() << "no /dev/full here";
        LogCapture log(LogLevel::Warning);
        AnalyticsLog analytics(c.file);
        EXPECT_FALSE(analytics.Append("level_started"));
        EXPECT_FALSE(analytics.Append("level_completed"));
        // The one warning must name the first event that failed. With the line count below, this
        // shows that the second failure was silent.
        EXPECT_EQ(log.Count(LogLevel::Warning, "level_started"), 1);
        EXPECT_EQ(log.Lines().size(), 1u) << "a stuck disk is not a warning a frame";
    }
    // The folder comes back: the same log writes again.
    LogCapture log(LogLevel::Warning);
    // The log is built while its folder is still missing, so Append has to try the file again
    // after a failure. Opening it once in the constructor would not pass.
    AnalyticsLog analytics(_dir / "later" / "analytics.jsonl");
    EXPECT_FALSE(analytics.Append("level_started"));
    fs::create_directories(_dir / "later");
    EXPECT_TRUE(analytics.Append("level_completed"));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(AnalyticsReportTest, TheFixtureIsCountedAndEveryBadLineNamed) {
    std::string error;
    // Bad lines do not make ReadFile fail: the report still comes back and lists them in
    // `problems`, in file order.
    std::optional<AnalyticsReport> report = AnalyticsReport::ReadFile(kFixture, error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->levelsStarted, 3);
    EXPECT_EQ(report->levelsCompleted, 3);
    ASSERT_EQ(report->tags.size(), 3u);
    EXPECT_EQ(report->tags["Default level_1"].started, 1);
    EXPECT_EQ(report->tags["Default level_1"].completed, 1);
    EXPECT_EQ(report->tags["Boss boss_1"].completed, 1);
    EXPECT_EQ(AnalyticsReport::CompletionRate(report->tags["Default level_2"]), 1.0);
    EXPECT_EQ(report->restarts, 2);
    EXPECT_EQ(report->rewardedSkips, 1);
    EXPECT_EQ(report->rewardedClosedEarly, 1);
    EXPECT_EQ(report->interstitialsShown, 1);
    EXPECT_EQ(report->rewardedShown, 2);
    EXPECT_EQ(report->shownByPlacement["ad_rewarded_skip"], 2);
    EXPECT_EQ(report->rateSteps, 1);
    // This check is fatal because the next ones index the vector up to 2.
    ASSERT_EQ(report->problems.size(), 3u);
    EXPECT_NE(report->problems[0].find("analytics.jsonl:16: not a JSON line"), std::string::npos)
        << report->problems[0];
    EXPECT_NE(report->problems[1].find(":17: level_started: \"tag\""), std::string::npos)
        << report->problems[1];
    EXPECT_NE(report->problems[2].find(":20: cut short"), std::string::npos) << report->problems[2];

    Json json = report->ToJson();
    EXPECT_EQ(json["levelsStarted"], 3);
    // The tags come out with "Boss" ahead of the "Default" ones, so index 0 is the boss level.
    EXPECT_EQ(json["tags"][0]["tag"], "Boss boss_1");
    EXPECT_EQ(json["tags"][0]["completionRate"], 1.0);
    EXPECT_EQ(json["adsShown"]["interstitial"], 1);
    std::string table = report->ToTable();
    EXPECT_NE(table.find("Default level_2"), std::string::npos);
    EXPECT_NE(table.find("Rewarded skips"), std::string::npos);
}

TEST(AnalyticsReportTest, WhatTheSdkWritesIsWhatTheReportReads) {
    fs::path dir = fs::temp_directory_path() / ("analytics-round-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner scope destroys the SDK before the report opens the file. Neither init nor a
        // scene is needed for these calls to be recorded.
        VeltoSdk::Options options;
        options.dataFolder = dir;
        options.ads = AdAvailability::Never;
        VeltoSdk sdk(options);
        sdk.trackLevelStarted("Default a", 0, 0, "Default a");
        sdk.trackLevelStarted("Default b", 1, 0, "Default b");
        sdk.trackLevelCompleted("Default b", 1, 0, "Default b");
        // This question is what the report counts as a restart. It counts although the answer is
        // no, since no advertisement is ever available here.
        sdk.isInterstitialAvailable("ad_interstitial_afterRestart");
        sdk.showCustomRateAppPopup(0);
    }
    std::string error;
    std::optional<AnalyticsReport> report = AnalyticsReport::ReadFile(dir / VeltoSdk::kAnalyticsFile, error);
    ASSERT_TRUE(report) << error;
    EXPECT_TRUE(report->problems.empty());
    // One event for each call above: two starts, one completion, one interstitial question and one
    // rate step.
    EXPECT_EQ(report->events, 5);
    EXPECT_EQ(report->tags["Default a"].completed, 0);
    EXPECT_EQ(AnalyticsReport::CompletionRate(report->tags["Default a"]), 0.0);
    EXPECT_EQ(report->tags["Default b"].completed, 1);
    EXPECT_EQ(report->restarts, 1);
    EXPECT_EQ(report->rateSteps, 1);
    fs::remove_all(dir);
}

TEST(AnalyticsReportTest, AdTimeIsSetAgainstPlayTimeRunByRun) {
    std::string text;
    for (const char* line : {
             // A run of 40 s with a 5 s interstitial.
             R"({"event":"level_started","t":0,"tag":"a","level":1})",
             R"({"event":"ad_shown","t":10,"type":"interstitial","placement":"p"})",
             R"({"event":"ad_closed","t":15,"type":"interstitial","placement":"p","seconds":5})",
             R"({"event":"level_started","t":40,"tag":"b","level":2})",
             // "t" goes back: a new run of 24 s, ending with a video on screen for its last 4 s.
             R"({"event":"level_started","t":1,"tag":"c","level":3})",
             R"({"event":"ad_shown","t":21,"type":"rewarded","placement":"ad_rewarded_skip"})",
             R"({"event":"rate_step","t":"late","rate":0})",
             R"({"event":"ad_closed","t":22,"type":"interstitial","placement":"p","seconds":-3})",
             R"({"event":"level_started","t":25,"tag":"c","level":3})",
         })
        text += std::string(line) + "\n";
    // The first run lasts from 0 to 40 and the second from 1 to 25, so 40 + 24 = 64 s in total.
    // The rewarded video shown at 21 has no usable close, because the close at 22 is rejected for
    // its negative seconds. It therefore counts up to the end of its run: 25 - 21 = 4 s.
    std::istringstream in(text);
    AnalyticsReport report = AnalyticsReport::Read(in, "runs.jsonl");
    EXPECT_NEAR(report.adSeconds, 5 + 4, 1e-9);
    // Play time is what remains after the advertisements: 64 - 9 = 55 s. The share is taken of the
    // full 64 s, and 9 / 64 is about 0.141, printed as 14%.
    EXPECT_NEAR(report.playSeconds, 40 + 24 - 9, 1e-9);
    ASSERT_TRUE(report.AdShare());
    EXPECT_NEAR(*report.AdShare(), 9.0 / 64, 1e-9);
    ASSERT_EQ(report.problems.size(), 2u);
    // Lines are numbered from 1, so the seventh and eighth strings above are the ones named.
    EXPECT_NE(report.problems[0].find(":7: rate_step: \"t\""), std::string::npos) << report.problems[0];
    EXPECT_NE(report.problems[1].find(":8: ad_closed: \"seconds\""), std::string::npos) << report.problems[1];
    EXPECT_NE(report.ToTable().find("Ad share of the time                    14%"), std::string::npos)
        << report.ToTable();
    EXPECT_EQ(report.ToJson()["adSeconds"], 9.0);

    // Without any "t" the share is absent rather than zero, so a caller must test it before
    // reading the value.
    std::istringstream timeless(R"({"event":"level_started","tag":"a","level":1})");
    EXPECT_FALSE(AnalyticsReport::Read(timeless, "old.jsonl").AdShare()) << "no time, no share";
}

TEST(AnalyticsReportTest, ANestedOrHugeOrMissingFileNeverStopsTheReport) {
    // Three lines that each fail differently: 100000 open arrays, an object nested 5000 deep under
    // "event", and well-formed JSON whose number is beyond the range of a double. Each must count
    // as a line and a problem, but not as an event.
    std::istringstream hostile(std::string(100000, '[') + "\n" + "{\"event\":" + std::string(5000, '{') +
                               "\n" + "{\"event\":\"level_started\",\"tag\":\"x\",\"level\":1e400}\n");
    AnalyticsReport report = AnalyticsReport::Read(hostile, "hostile.jsonl");
    EXPECT_EQ(report.lines, 3);
    EXPECT_EQ(report.events, 0);
    EXPECT_EQ(report.problems.size(), 3u);
    std::string error;
    // A file that cannot be opened gives no report at all, with the path in `error`, unlike a bad
    // line inside a readable file.
    EXPECT_FALSE(AnalyticsReport::ReadFile("/no/such/analytics.jsonl", error));
    EXPECT_NE(error.find("/no/such/analytics.jsonl"), std::string::npos);
}

}  // namespace
}  // namespace cascade
