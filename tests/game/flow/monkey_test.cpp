// A monkey plays along the autoplayer over many levels: random swipes, taps on restart, reward,
// close and settings, Escape and Space, at random moments and around every win. Nothing may
// crash, no board at rest may hold two blocks in one cell, every level must end, and what the
// store counts must agree with what the analytics recorded, though the run stops at a random
// moment after its last win. The long runs: scripts/monkey --seeds N.
#include <cstdio>
#include <regex>

#include "engine/storage/sqlite_store.h"
#include "game/flow/autoplay.h"
#include "tests/game/flow/game_run.h"

namespace cascade::test {
namespace {

constexpr int kLevels = 16;

/// The "level" numbers of the analytics' completions, in order.
std::vector<int> CompletedNumbers(const std::string& analytics) {
    std::vector<int> numbers;
    const std::regex completed(R"re("event":"level_completed".*"level":(\d+))re");
    std::istringstream lines(analytics);
    std::smatch match;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_search(line, match, completed)) numbers.push_back(std::stoi(match[1]));
    return numbers;
}

TEST(Monkey, RandomPlayAroundWinsNeverStacksBlocksEndsEveryLevelAndKeepsStoreAndAnalyticsAgreed) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TempFolder data;
        std::string analytics;
        {
            GameRun run(data.Path(), RemoteConfig(true), AdAvailability::Always);
            std::FILE* lines = std::tmpfile();
            ASSERT_NE(lines, nullptr);
            Autoplayer player(run.App(), run.Backend(), {540, 1170}, kLevels, lines);
            player.SetMonkey(seed);
            Autoplayer::State state = Autoplayer::State::Running;
            for (int frame = 0; frame < 60 * 60 * 30 && state == Autoplayer::State::Running; ++frame) {
                state = player.BeforeFrame(run.Now());
                run.Frames(1);
            }
            std::fclose(lines);
            ASSERT_EQ(state, Autoplayer::State::Finished) << player.Error();
            analytics = run.Analytics();
        }
        std::vector<int> expected(kLevels);
        for (int i = 0; i < kLevels; ++i) expected[size_t(i)] = i + 1;
        EXPECT_EQ(CompletedNumbers(analytics), expected) << "each level completed once, none replayed";
        SqliteStore store((data.Path() / GameApp::StoreFile).string());
        EXPECT_EQ(store.GetInt("LevelsPlayed", 0), kLevels + 1)
            << "the store took every step analytics counted";
    }
}

}  // namespace
}  // namespace cascade::test
