/*
 * Drives LevelProvider through whole games and compares the levels it serves with the progress it
 * leaves in the store. A typical test builds a config and settings, creates a provider over a
 * store, wins some levels through Play and then checks the served list, the counters or the stored
 * keys. Creating another provider over the same store stands for a restart of the game. Stores
 * that refuse or lock writes, and stored texts that do not parse, show what progress survives and
 * what is reported. The provider goes on using its config and store after construction, so both
 * must outlive it.
 */
#include "game/levels/level_provider.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "engine/core/argument_error.h"
#include "engine/core/log.h"
#include "engine/storage/json_store.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"
#include "game/levels/list_utils.h"
#include "level_test_helpers.h"

namespace cascade {
namespace {

using testing::MakeConfig;
using testing::MakeSettings;
using testing::OrdinaryLevels;
using testing::SpecialLevels;

// The text stored for a generator that has not drawn yet. Tests compare it as a whole string, so
// member order and the lack of spaces count too.
const std::string kDefaultState = R"({"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446})";

// What was seen of one level when it was served, before it was won. `played` is 1 for the first
// level of a fresh install, and with special levels enabled a `tillSpecial` of 0 goes with a
// special level.
struct Served {
    int32_t hashCode;
    LevelType type;
    bool mutated;
    int32_t played;
    int32_t tillSpecial;
    // Compares all five members, so two equal runs agree in their counters at every step and not
    // just in the order of levels.
    bool operator==(const Served&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup and uses it in failure messages, so
// it has to stay in the namespace of Served.
void PrintTo(const Served& s, std::ostream* os) {
    *os << "{" << s.hashCode << ", " << LevelTypeName(s.type) << (s.mutated ? ", mutated" : "") << ", played "
        << s.played << ", till " << s.tillSpecial << "}";
}

// Plays `count` levels as the game loop does: read Current, win it, MoveNext.
std::vector<Served> Play(LevelProvider& provider, int count) {
    std::vector<Served> served;
    for (int i = 0; i < count; ++i) {
        LevelPtr level = provider.Current();
        // Stopping here keeps a source without levels from being dereferenced; the caller gets the
        // shorter list along with the failure.
        if (!level) {
            ADD_FAILURE() << "no current level after " << i;
            break;
        }
        served.push_back({level->HashCode(), level->LevelType(), level->mutated, provider.LevelsPlayed(),
                          provider.LevelsTillNextSpecial()});
        // The result is left alone on purpose of the refusing stores: false means that the
        // progress was not stored, and play goes on from memory.
        provider.MoveNext();
    }
    return served;
}

std::vector<int32_t> Codes(const std::vector<Served>& served) {
    std::vector<int32_t> codes;
    for (const Served& s : served) codes.push_back(s.hashCode);
    return codes;
}

// GoogleTest builds a new fixture for each test, so `store` begins empty every time. Tests that
// need several independent installs create their own MemoryStore instead.
class LevelProviderTest : public ::testing::Test {
protected:
    MemoryStore store;
};

// A store whose writes can be refused, as a full disk or a file held elsewhere refuses them: all
// of them while `refuse` is set, and those numbered from `refuseFrom` up to (not including)
// `refuseTo`, counting every write from 1, and the texts of keys that begin with `refuseKeys`.
class RefusingStore final : public KeyValueStore {
public:
    bool refuse = false;
    std::string refuseKeys;
    // With both limits at the largest int the window is out of reach, so a new store accepts
    // everything until a test narrows it.
    int refuseFrom = std::numeric_limits<int>::max();
    int refuseTo = std::numeric_limits<int>::max();
    // Refused writes count as well. The total of a run on a working store can therefore be used to
    // place a window in a second run.
    int writes = 0;
    // Holds what got through. Tests also prepare and read it directly, which passes by both the
    // refusals and the count.
    MemoryStore kept;

    bool HasKey(const std::string& key) const override { return kept.HasKey(key); }
    bool DeleteKey(const std::string& key) override { return Accept() && kept.DeleteKey(key); }
    bool DeleteAll() override { return Accept() && kept.DeleteAll(); }
    int32_t GetInt(const std::string& key, int32_t value) const override { return kept.GetInt(key, value); }
    bool SetInt(const std::string& key, int32_t value) override { return Accept() && kept.SetInt(key, value); }
    float GetFloat(const std::string& key, float value) const override { return kept.GetFloat(key, value); }
    bool SetFloat(const std::string& key, float value) override { return Accept() && kept.SetFloat(key, value); }
    std::string GetString(const std::string& key, const std::string& value) const override {
        return kept.GetString(key, value);
    }
    bool SetString(const std::string& key, const std::string& value) override {
        // Accept comes first, so a text refused because of its key still counts as a write. The
        // prefix test applies to texts only; integers and floats under such a key are kept.
        return Accept() && (refuseKeys.empty() || !key.starts_with(refuseKeys)) && kept.SetString(key, value);
    }

private:
    // The window includes its start and excludes its end: with refuseFrom 1 and refuseTo 4 the
    // writes 1, 2 and 3 are refused and the fourth is kept.
    bool Accept() {
        ++writes;
        return !refuse && (writes < refuseFrom || writes >= refuseTo);
    }
};

// Every key of the provider, as text.
std::map<std::string, std::string> ProviderKeys(const KeyValueStore& store) {
    // A missing key becomes "absent", which keeps it apart from a stored 0 when two stores are
    // compared.
    std::map<std::string, std::string> keys;
    for (const char* key : {"LevelsPlayed", "LevelsTillNextSpecial", "SpecialLevelsPlayed", "CurrentIndex",
                            "SpecialCurrentIndex"})
        keys[key] = store.HasKey(key) ? std::to_string(store.GetInt(key)) : "absent";
    for (const char* key : {"CompletedLevels", "SpecialLevelsCountGenerator", "ShuffleState", "MutatorState",
                            "SpecialShuffleState", "SpecialMutatorState"})
        keys[key] = store.HasKey(key) ? store.GetString(key) : "absent";
    return keys;
}

TEST(LevelProviderStore, AStoreThatStopsKeepingWritesChangesNothingInTheRunAndIsWarnedOfOnce) {
    // Short runs and both sources' passes ending within the levels played.
    LevelsConfig config =
        MakeConfig(OrdinaryLevels(3), SpecialLevels({LevelType::Magnet, LevelType::Lock}), {1, 2});
    auto settings = MakeSettings(Features::Full);
    constexpr int kLevels = 24;
    // The run on a store that takes everything gives both the levels to expect and the number of
    // writes, creation included.
    RefusingStore working;
    std::vector<Served> expected;
    {
        LevelProvider provider(config, *settings, working);
        expected = Play(provider, kLevels);
    }
    const int all = working.writes;
    const int never = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        int refuseFrom, refuseTo;
    };
    // Apart from those at the start, the windows are shares of the measured total, so they stay in
    // the intended part of the run when the number of writes changes.
    const Case cases[] = {
        {"from the first write (a full disk at start)", 1, never},
        {"from a write in the middle of the run", all / 2, never},
        {"from the last few writes", all - 3, never},
        {"for a while, then kept again", all / 4, all / 2},
        {"only while the provider is created", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RefusingStore store;
        store.refuseFrom = c.refuseFrom;
        store.refuseTo = c.refuseTo;
        // The capture has to exist before the provider does, otherwise a warning given during
        // construction would be missed.
        LogCapture log(LogLevel::Warning);
        LevelProvider provider(config, *settings, store);
        EXPECT_EQ(Play(provider, kLevels), expected);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "lost at the next start"), 1);
        // A window without an end leaves the last step unstored. After a window that closes, the
        // later writes must bring over the missed values too, so the keys are compared with those
        // of the undisturbed run.
        if (c.refuseTo == never) {
            EXPECT_FALSE(provider.ProgressStored());
        } else {
            EXPECT_TRUE(provider.ProgressStored());
            EXPECT_EQ(ProviderKeys(store.kept), ProviderKeys(working.kept)) << "the store caught up whole";
        }
    }
}

TEST(LevelProviderStore, AStepWhoseProgressIsNotStoredSaysSoAndIsStoredWithTheNextOne) {
    LevelsConfig config = MakeConfig(OrdinaryLevels(3), SpecialLevels({LevelType::Magnet}), {5, 5});
    auto settings = MakeSettings(Features::Full);
    RefusingStore store;
    LevelProvider provider(config, *settings, store);
    EXPECT_TRUE(provider.ProgressStored());
    EXPECT_TRUE(provider.MoveNext());

    // Level 1 is already won and stored at this point; the win of level 2 is the one that gets
    // refused.
    store.refuse = true;
    EXPECT_FALSE(provider.MoveNext());
    EXPECT_FALSE(provider.ProgressStored());
    EXPECT_EQ(provider.Current()->HashCode(), 3) << "the game goes on from memory";
    // Setting the counter reports a refused write through its result, just as MoveNext does.
    EXPECT_FALSE(provider.SetLevelsPlayed(10));

    store.refuse = false;
    EXPECT_TRUE(provider.MoveNext());
    EXPECT_TRUE(provider.ProgressStored());
    EXPECT_EQ(store.kept.GetString("CompletedLevels"), R"({"list":[1,2,3]})") << "the missed level too";
}

TEST(LevelProviderStore, ARefusedWriteWhileCreatingIsReported) {
    LevelsConfig config = MakeConfig(OrdinaryLevels(3), SpecialLevels({LevelType::Magnet}), {5, 5});
    auto settings = MakeSettings(Features::Full);
    RefusingStore store;
    // Refusal is switched on before construction, so the provider's very first write fails and
    // ProgressStored must tell without a single MoveNext.
    store.refuse = true;
    LevelProvider provider(config, *settings, store);
    EXPECT_FALSE(provider.ProgressStored());
}

TEST_F(LevelProviderTest, AFreshInstallInterleavesOneSpecialLevelAfterEachRun) {
    LevelsConfig config =
        MakeConfig(OrdinaryLevels(5), SpecialLevels({LevelType::Magnet, LevelType::Lock}), {2, 2});
    auto settings = MakeSettings(Features::Full);
    LevelProvider provider(config, *settings, store);

    for (const auto& key : {"ShuffleState", "MutatorState", "SpecialShuffleState", "SpecialMutatorState"})
        EXPECT_EQ(store.GetString(key), kDefaultState) << key;
    // The range {2, 2} leaves a single possible interval, yet drawing it still advances the
    // generator, so this text differs from the initial one.
    EXPECT_NE(store.GetString("SpecialLevelsCountGenerator"), kDefaultState)
        << "advanced by the first interval";
    EXPECT_EQ(provider.LevelsTillNextSpecial(), 2);

    std::vector<Served> served = Play(provider, 6);
    // Columns are hash code, type, mutated, levels played and count to the next special level.
    // With an interval of 2 the count runs 2, 1, 0; the level served at 0 is the special one, and
    // passing it draws the next interval.
    EXPECT_EQ(served, (std::vector<Served>{{1, LevelType::Default, false, 1, 2},
                                           {2, LevelType::Default, false, 2, 1},
                                           {101, LevelType::Magnet, false, 3, 0},
                                           {3, LevelType::Default, false, 4, 2},
                                           {4, LevelType::Default, false, 5, 1},
                                           {102, LevelType::Lock, false, 6, 0}}));
    EXPECT_EQ(provider.SpecialLevelsPlayed(), 2);
    // The counter starts at 1 and goes up with each level passed, special ones included: 1 + 6 =
    // 7.
    EXPECT_EQ(provider.LevelsPlayed(), 7);
    EXPECT_EQ(store.GetString("CompletedLevels"), R"({"list":[1,2,101,3,4,102]})");
    // Both special levels are won by now, so the next one comes from a shuffled pass. That it is
    // 101 follows from the initial shuffle state, so another shuffle algorithm or state could
    // change it.
    EXPECT_EQ(provider.NextSpecialLevel()->HashCode(), 101) << "the special levels' first shuffled pass";
}

TEST_F(LevelProviderTest, IntervalsAreDrawnFromBothEndsOfTheRange) {
    LevelsConfig config =
        MakeConfig(OrdinaryLevels(7), SpecialLevels({LevelType::Magnet, LevelType::Super}), {3, 5});
    auto settings = MakeSettings(Features::Full);
    LevelProvider provider(config, *settings, store);
    // Maps the length of a run of ordinary levels to how often it occurred. A run still open after
    // the last level is not entered.
    std::map<int, int> runs;
    int run = 0;
    // One run with its special level takes at most 5 + 1 = 6 levels, so 400 levels hold at least
    // 66 complete runs, plenty for each of the three lengths to turn up.
    for (const Served& s : Play(provider, 400)) {
        if (s.type == LevelType::Default) {
            ++run;
            continue;
        }
        ++runs[run];
        run = 0;
    }
    // This check must stay ahead of the lookups below, because operator[] on a map would insert a
    // missing length and make the size 3 by itself.
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_GT(runs[3], 0);
    EXPECT_GT(runs[4], 0);
    EXPECT_GT(runs[5], 0);
}

TEST_F(LevelProviderTest, WithoutSpecialLevelsTheCountKeepsFallingUntilTheNextStart) {
    LevelsConfig config = MakeConfig(OrdinaryLevels(4), SpecialLevels({LevelType::Magnet}), {2, 2});
    auto settings = MakeSettings(Features::None);
    {
        LevelProvider provider(config, *settings, store);
        std::vector<Served> served = Play(provider, 4);
        EXPECT_EQ(Codes(served), (std::vector<int32_t>{1, 2, 3, 4}));
        // The count starts at 2 and falls with each of the four levels: 2 - 4 = -2. Reaching 0 on
        // the way serves no special level, since the feature is off.
        EXPECT_EQ(provider.LevelsTillNextSpecial(), -2);
        EXPECT_EQ(provider.SpecialLevelsPlayed(), 0);
    }
    LevelProvider restarted(config, *settings, store);
    EXPECT_EQ(restarted.LevelsTillNextSpecial(), 2) << "a new interval is drawn at the next start";
}

TEST_F(LevelProviderTest, NoBossLeavesBossLevelsOutOfTheSpecialLevels) {
    struct Case {
        Features feature;
        std::vector<int32_t> firstPass;
    };
    // Special levels are numbered from 101 in list order, so the boss level is 102 and has to be
    // missing from the first pass under NoBoss.
    for (const Case& c : {Case{Features::NoBoss, {101, 103}}, Case{Features::Full, {101, 102, 103}}}) {
        SCOPED_TRACE(int(c.feature));
        MemoryStore fresh;
        // An interval of 0: every level is a special one.
        LevelsConfig config = MakeConfig(
            OrdinaryLevels(3), SpecialLevels({LevelType::Magnet, LevelType::Boss, LevelType::Super}), {0, 0});
        auto settings = MakeSettings(c.feature);
        LevelProvider provider(config, *settings, fresh);
        // Thirty levels go far beyond the first pass, so the boss check below covers the shuffled
        // passes as well.
        std::vector<Served> served = Play(provider, 30);
        EXPECT_EQ(Codes({served.begin(), served.begin() + ptrdiff_t(c.firstPass.size())}), c.firstPass);
        bool boss = std::any_of(served.begin(), served.end(),
                                [](const Served& s) { return s.type == LevelType::Boss; });
        EXPECT_EQ(boss, c.feature == Features::Full);
    }
}

TEST_F(LevelProviderTest, TheFirstShuffledPassFollowsTheLastUncompletedLevel) {
    std::vector<LevelPtr> levels = OrdinaryLevels(4);
    // The level with code 2 is kept out of the shuffled passes but is still served once in the
    // first, ordered pass.
    levels[1]->useInRandom = false;
    LevelsConfig config = MakeConfig(levels, {}, {2, 2});
    auto settings = MakeSettings(Features::None);
    LevelProvider provider(config, *settings, store);

    // Four levels in their listed order, then six shuffled passes of the three levels that remain:
    // 22 in total.
    std::vector<Served> served = Play(provider, 4 + 3 * 6);
    EXPECT_EQ(Codes({served.begin(), served.begin() + 4}), (std::vector<int32_t>{1, 2, 3, 4}));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(served[size_t(i)].mutated);
    for (size_t pass = 0; pass < 6; ++pass) {
        std::set<int32_t> codes;
        for (size_t i = 0; i < 3; ++i) {
            // Skips the four ordered levels and then counts by passes of three: pass 2, i 1 is
            // entry 4 + 6 + 1 = 11.
            const Served& s = served[4 + pass * 3 + i];
            EXPECT_TRUE(s.mutated);
            codes.insert(s.hashCode);
        }
        EXPECT_EQ(codes, (std::set<int32_t>{1, 3, 4}))
            << "pass " << pass << " holds every level with useInRandom";
    }
    // Two passes of three levels could by chance come out alike. The initial states are fixed, so
    // the outcome is the same on every run, but another initial state might need a different
    // check.
    EXPECT_NE(Codes({served.begin() + 4, served.begin() + 7}),
              Codes({served.begin() + 7, served.begin() + 10}))
        << "each pass is drawn anew";
}

TEST_F(LevelProviderTest, ALevelListedTwiceIsCompletedByPlayingItOnce) {
    std::vector<LevelPtr> levels = OrdinaryLevels(3);
    levels.insert(levels.begin() + 2, levels[0]);  // 1, 2, 1, 3
    LevelsConfig config = MakeConfig(levels, {}, {2, 2});
    auto settings = MakeSettings(Features::None);
    {
        LevelProvider provider(config, *settings, store);
        EXPECT_EQ(Codes(Play(provider, 2)), (std::vector<int32_t>{1, 2}));
    }
    LevelProvider restarted(config, *settings, store);
    // Completion is recorded by hash code. Winning code 1 once therefore removes both of its
    // entries at the restart, and with 2 won as well only 3 remains.
    EXPECT_EQ(restarted.Current()->HashCode(), 3);
    EXPECT_EQ(store.GetInt("CurrentIndex"), 0) << "the uncompleted pass starts at its beginning";
}

// After a restart the ordinary source already stands on the first level not yet won, so passing
// the special level must not move it on once more.
TEST_F(LevelProviderTest, ARestartWhileTheSpecialLevelIsDueResumesWithItAndSkipsNoLevel) {
    LevelsConfig config =
        MakeConfig(OrdinaryLevels(5), SpecialLevels({LevelType::Lock, LevelType::MathGate}), {2, 2});
    auto settings = MakeSettings(Features::Full);
    {
        LevelProvider provider(config, *settings, store);
        // Winning levels 1 and 2 brings the count down to 0 and stores it, so the restart happens
        // exactly when the special level is due.
        Play(provider, 2);
        ASSERT_EQ(provider.LevelsTillNextSpecial(), 0);
    }
    LevelProvider restarted(config, *settings, store);
    EXPECT_EQ(restarted.Current()->HashCode(), 101);
    EXPECT_EQ(Codes(Play(restarted, 3)), (std::vector<int32_t>{101, 3, 4}));
}

// A first interval of 0 makes a special level the very first one. Passing it must not move the
// ordinary source on: it still stands on its first level (the first tutorial), never played.
TEST_F(LevelProviderTest, AFirstIntervalOfZeroPlaysTheSpecialLevelFirstAndSkipsNoOrdinaryLevel) {
    LevelsConfig config =
        MakeConfig(OrdinaryLevels(4), SpecialLevels({LevelType::Magnet, LevelType::Lock}), {0, 0});
    auto settings = MakeSettings(Features::Full);
    LevelProvider provider(config, *settings, store);
    ASSERT_EQ(provider.LevelsTillNextSpecial(), 0);
    // The provider reads the interval from this config object at each draw, so a change made after
    // construction affects the next intervals but not the 0 already drawn.
    config.specialLevelIn = {2, 2};  // the later draws
    EXPECT_EQ(Play(provider, 5), (std::vector<Served>{{101, LevelType::Magnet, false, 1, 0},
                                                      {1, LevelType::Default, false, 2, 2},
                                                      {2, LevelType::Default, false, 3, 1},
                                                      {102, LevelType::Lock, false, 4, 0},
                                                      {3, LevelType::Default, false, 5, 2}}));
    EXPECT_EQ(store.GetString("CompletedLevels"), R"({"list":[101,1,2,102,3]})");
}

// The stored count of ordinary levels to the next special one, as a start of the game finds it.
// A count drawn under an earlier, longer interval (a remote configuration changed since) is the
// player's progress and is played out; only a count no interval could give is drawn anew.
TEST_F(LevelProviderTest, AStoredCountToTheNextSpecialLevelIsKeptUnlessNoIntervalCouldGiveIt) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        // Without a value the key is left out of the store, which is the case of a fresh install.
        std::optional<int32_t> stored;
        int32_t till;          // after the provider is created
        int ordinaryBefore;    // ordinary levels served before the first special one
        int warnings;
    };
    // Missing and negative counts are redrawn silently, because the count does fall below zero
    // while special levels are off. Counts from 0 to 1000 are kept, and from 1001 on the interval
    // of 2 replaces them with a warning.
    const Case cases[] = {
        {std::nullopt, 2, 2, 0}, {-1, 2, 2, 0}, {-7, 2, 2, 0}, {0, 0, 0, 0},
        {1, 1, 1, 0},           {5, 5, 5, 0},  {1000, 1000, 1000, 0}, {1001, 2, 2, 1},
        {kMax, 2, 2, 1},
    };
    LevelsConfig config = MakeConfig(OrdinaryLevels(3), SpecialLevels({LevelType::Magnet}), {2, 2});
    auto settings = MakeSettings(Features::Full);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        MemoryStore fresh;
        if (c.stored) fresh.SetInt("LevelsTillNextSpecial", *c.stored);
        LogCapture log(LogLevel::Warning);
        LevelProvider provider(config, *settings, fresh);
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"LevelsTillNextSpecial\""), c.warnings);
        EXPECT_EQ(provider.LevelsTillNextSpecial(), c.till);
        int ordinary = 0;
        // The second condition ends the loop one level past the expected number, so a special
        // level that never comes fails the test instead of hanging it. A count of 1000 runs
        // through many shuffled passes of the three ordinary levels.
        while (provider.Current()->LevelType() == LevelType::Default && ordinary <= c.ordinaryBefore) {
            provider.MoveNext();
            ++ordinary;
        }
        EXPECT_EQ(ordinary, c.ordinaryBefore);
        EXPECT_EQ(provider.Current()->HashCode(), 101);
    }
}

// Progress survives restarts: a run that restarts after every level, reopening the SQLite file
// each time, serves what an uninterrupted run serves while levels are still uncompleted.
TEST_F(LevelProviderTest, ProgressContinuesAcrossRestartsOnTheDeviceStore) {
    // Ten levels with runs of 2 or 3 hold at most eight ordinary levels (3 + 3 + 2) and at most
    // three special ones, so neither source finishes its first pass and a restart cannot change a
    // shuffled order.
    LevelsConfig config = MakeConfig(
        OrdinaryLevels(8), SpecialLevels({LevelType::Magnet, LevelType::Boss, LevelType::Lock}), {2, 3});
    auto settings = MakeSettings(Features::Full);
    std::vector<Served> uninterrupted;
    {
        LevelProvider provider(config, *settings, store);
        uninterrupted = Play(provider, 10);
    }
    // The run's random seed and the address of the fixture go into the name to keep tests that run
    // side by side from sharing a file.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("cascade-provider-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(this)) + ".sqlite");
    std::filesystem::remove(file);
    std::vector<Served> restarted;
    for (int i = 0; i < 10; ++i) {
        // The store is declared before the provider and therefore destroyed after it, so the file
        // closes once nothing uses it and the next round reads from disk.
        SqliteStore disk(file.string());
        LevelProvider provider(config, *settings, disk);
        std::vector<Served> one = Play(provider, 1);
        restarted.insert(restarted.end(), one.begin(), one.end());
    }
    EXPECT_EQ(restarted, uninterrupted);
    // SQLite may keep a write-ahead log and a shared-memory file beside the database; remove
    // reports a missing file by its result and does not throw for it.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// Another program (a backup, a second connection) holds the store's write lock for a while.
class WriteLock {
public:
    // Opens a connection of its own, so the lock conflicts with that of the store under test.
    // BEGIN EXCLUSIVE takes the write lock at once instead of waiting for a first write.
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &_db);
        sqlite3_exec(_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    ~WriteLock() { Release(); }
    // May be called early and again by the destructor: the handle is null by then, so no COMMIT is
    // sent, and sqlite3_close accepts a null handle.
    void Release() {
        if (_db) sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
        _db = nullptr;
    }

private:
    sqlite3* _db = nullptr;
};

TEST_F(LevelProviderTest, AStoreLockedElsewhereIsWaitedForOnceAndThenCaughtUpWhole) {
    // Sixteen levels with an interval of 3 make four rounds of three ordinary levels and the
    // special one, so later rounds serve that single special level in its mutated form.
    LevelsConfig config = MakeConfig(OrdinaryLevels(30), SpecialLevels({LevelType::Magnet}), {3, 3});
    auto settings = MakeSettings(Features::Full);
    std::vector<Served> uninterrupted;
    {
        LevelProvider provider(config, *settings, store);
        uninterrupted = Play(provider, 16);
    }
    struct Case {
        const char* what;
        int before, locked;  // levels played before the lock is taken, and while it is held
    };
    // With 6 levels under the lock and 1 after it, the cases have served 7 and 11 levels by the
    // time the file is reopened.
    const Case cases[] = {{"locked from the start", 0, 6}, {"locked after some play", 4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("cascade-locked-" + std::to_string(::getpid()) + ".sqlite");
        // The process id is the same for both cases, so they share a file name and each has to
        // begin without the other's files.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
        std::vector<Served> served;
        {
            // The wait for a lock is cut to 50 milliseconds, since each case is meant to run into
            // it.
            SqliteStore disk(file.string(), std::chrono::milliseconds(50));
            {
                // The start stored its state once already: a later start is what is locked out.
                LevelProvider provider(config, *settings, disk);
                served = Play(provider, c.before);
            }
            WriteLock lock(file.string());
            LogCapture log(LogLevel::Warning);
            // Created while the lock is held: it can read the stored state but cannot write, so it
            // has to go on from what the previous provider left.
            LevelProvider provider(config, *settings, disk);
            EXPECT_EQ(provider.Current()->HashCode(), uninterrupted[size_t(c.before)].hashCode)
                << "the player stays where the stored state says";
            std::vector<Served> during = Play(provider, c.locked);
            EXPECT_FALSE(provider.ProgressStored());
            EXPECT_EQ(disk.LockWaits(), 1) << "one wait, not one for every write";
            EXPECT_EQ(log.Count(LogLevel::Warning, "lost at the next start"), 1);
            EXPECT_LE(log.Count(LogLevel::Warning), 2) << "the store's reason and the provider's one line";
            // Releasing the lock stores nothing by itself. The next level passed triggers the
            // write that also brings over the six levels won in the meantime.
            lock.Release();
            std::vector<Served> after = Play(provider, 1);
            EXPECT_TRUE(provider.ProgressStored()) << "once free, the whole progress is stored again";
            served.insert(served.end(), during.begin(), during.end());
            served.insert(served.end(), after.begin(), after.end());
        }
        SqliteStore reopened(file.string());
        LevelProvider provider(config, *settings, reopened);
        // Plays what is left of the sixteen levels, 9 or 5, from a store opened anew, so the
        // comparison below rests on what reached the disk.
        std::vector<Served> resumed = Play(provider, 16 - int(served.size()));
        served.insert(served.end(), resumed.begin(), resumed.end());
        EXPECT_EQ(served, uninterrupted) << "no level skipped, none replayed";
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    }
}

// The pass after the uncompleted one, as the source draws it from the stored states.
std::vector<Level> DrawPass(std::vector<LevelPtr> levels, const KeyValueStore& store,
                            const LevelProvider::Keys& keys) {
    // The states are read into local copies, so drawing here leaves the stored ones untouched and
    // the provider can start from the same values.
    RandomState shuffle, mutator;
    EXPECT_TRUE(GetJson(store, keys.ShuffleState, shuffle));
    EXPECT_TRUE(GetJson(store, keys.MutatorState, mutator));
    // Levels without useInRandom must go before the shuffle; leaving them in would change the list
    // that is shuffled and with it the order.
    std::erase_if(levels, [](const LevelPtr& l) { return !l->useInRandom; });
    ListUtils::Shuffle(levels, shuffle);
    std::vector<Level> pass;
    // Copies the levels themselves and not the pointers, so that mutating the pass leaves the
    // shared source levels as they were.
    for (const LevelPtr& level : levels) pass.push_back(*level);
    ListUtils::Modify(
        pass, [](const Level& l) { return l.Mutate(); }, mutator);
    return pass;
}

// Records every level as won under the provider's own key. Called before a provider is created, it
// makes that provider start directly in the shuffled phase.
void CompleteAll(KeyValueStore& store, const std::vector<LevelPtr>& levels) {
    SerializableList<int32_t> completed;
    for (const LevelPtr& l : levels) completed.list.push_back(l->HashCode());
    SetJson(store, "CompletedLevels", completed);
}

TEST_F(LevelProviderTest, AStoredIndexInTheShuffledPhaseResumesOneLevelEarlierInAFreshPass) {
    std::vector<LevelPtr> levels = OrdinaryLevels(6);
    CompleteAll(store, levels);
    SetJson(store, "ShuffleState", Random::StateFromSeed(4));
    SetJson(store, "MutatorState", Random::StateFromSeed(5));
    store.SetInt("CurrentIndex", 3);
    // Drawn before the provider exists, so the prediction uses the states exactly as stored above.
    std::vector<Level> pass = DrawPass(levels, store, LevelProvider::DefaultKeys);

    LevelsConfig config = MakeConfig(levels, {}, {2, 2});
    auto settings = MakeSettings(Features::None);
    LevelProvider provider(config, *settings, store);
    ASSERT_TRUE(provider.Current());
    // In the shuffled phase the stored index is one ahead of the level on screen: 3 resumes at
    // pass[2], and moving on shows pass[3] and stores 4.
    EXPECT_EQ(*provider.Current(), pass[2]);
    provider.MoveNext();
    EXPECT_EQ(*provider.Current(), pass[3]);
    EXPECT_EQ(store.GetInt("CurrentIndex"), 4);
}

TEST_F(LevelProviderTest, RestartsWithinOnePassDrawTheSameOrder) {
    std::vector<LevelPtr> levels = OrdinaryLevels(6);
    CompleteAll(store, levels);
    LevelsConfig config = MakeConfig(levels, {}, {2, 2});
    auto settings = MakeSettings(Features::None);
    { LevelProvider(config, *settings, store).MoveNext(); }  // one level into the pass
    // Both lists come from a restart with the stored index at 1. Equal codes show that playing on
    // inside a pass does not change the states the pass is drawn from.
    std::vector<Served> first, second;
    {
        LevelProvider provider(config, *settings, store);
        first = Play(provider, 1);
    }
    store.SetInt("CurrentIndex", 1);  // back to where the first restart was
    {
        LevelProvider provider(config, *settings, store);
        second = Play(provider, 1);
    }
    EXPECT_EQ(Codes(first), Codes(second));
}

TEST_F(LevelProviderTest, AStoredIndexPastThePassReshufflesItAndKeepsTheIndex) {
    std::vector<LevelPtr> levels = OrdinaryLevels(3);
    CompleteAll(store, levels);
    // An index of 10 is beyond a pass of three levels, so the provider draws a second time during
    // construction.
    store.SetInt("CurrentIndex", 10);
    SetJson(store, "ShuffleState", Random::StateFromSeed(8));
    SetJson(store, "MutatorState", Random::StateFromSeed(9));
    LevelsConfig config = MakeConfig(levels, {}, {2, 2});
    auto settings = MakeSettings(Features::None);

    // The pass drawn at start, drawn once more from the same stored states.
    std::vector<Level> firstDraw = DrawPass(levels, store, LevelProvider::DefaultKeys);
    // The second draw works on the result of the first, shuffling an already shuffled order and
    // mutating already mutated copies. They are wrapped in pointers so that DrawPass can take them
    // as its source.
    std::vector<LevelPtr> again;
    for (const Level& l : firstDraw) again.push_back(std::make_shared<Level>(l));
    std::vector<Level> expected = DrawPass(again, store, LevelProvider::DefaultKeys);

    LevelProvider provider(config, *settings, store);
    EXPECT_EQ(store.GetInt("CurrentIndex"), 10);
    RandomState stored;
    ASSERT_TRUE(GetJson(store, "ShuffleState", stored));
    EXPECT_NE(stored, Random::StateFromSeed(8)) << "the advanced states are stored";
    ASSERT_TRUE(provider.Current());
    // The index stays at 10 in the store, yet the redrawn pass is served from its beginning.
    EXPECT_EQ(*provider.Current(), expected[0]);
}

TEST_F(LevelProviderTest, AnUnknownFeatureLevelIsRefusedBeforeAnythingIsStored) {
    LevelsConfig config = MakeConfig(OrdinaryLevels(2), SpecialLevels({LevelType::Magnet}), {2, 2});
    // Neither value is a known feature level; the cast lets them through the enum type, so it is
    // up to the constructor to refuse them.
    for (int32_t feature : {3, -1}) {
        auto settings = MakeSettings(Features(feature));
        try {
            LevelProvider provider(config, *settings, store);
            ADD_FAILURE() << "feature level " << feature << " accepted";
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "featureLevel");
        }
    }
    // The exception must come before the first write: a provider that cannot be created leaves no
    // keys behind, not even initial generator states.
    EXPECT_EQ(store.Size(), 0u);
}

TEST_F(LevelProviderTest, AnEmptySourceHasNoCurrentLevel) {
    LevelsConfig config = MakeConfig(OrdinaryLevels(2), {}, {0, 0});
    auto settings = MakeSettings(Features::Full);
    LevelProvider provider(config, *settings, store);
    EXPECT_EQ(provider.Current(), nullptr) << "a special level is due and there is none";
    // Passing a missing level is allowed and still counts, which takes the counter from 1 to 2.
    provider.MoveNext();
    EXPECT_EQ(provider.LevelsPlayed(), 2);
}

// Damaged progress: each bad text falls back to its default with one warning naming the key;
// every other key keeps its value.
TEST_F(LevelProviderTest, UnreadableRandomStatesFallBackToTheInitialState) {
    // Besides text that is not JSON, this covers missing members, a number too large for 32 bits,
    // a string in place of a number, an array, and a well-formed state whose members are all 0.
    const char* texts[] = {"",
                           "garbage",
                           R"({"s0":1})",
                           R"({"s0":1,"s1":2,"s2":3,"s3":1e20})",
                           R"({"s0":1,"s1":2,"s2":3,"s3":"4"})",
                           "[1,2,3,4]",
                           R"({"s0":0,"s1":0,"s2":0,"s3":0})"};
    std::vector<LevelPtr> levels = OrdinaryLevels(5);
    LevelsConfig config = MakeConfig(levels, {}, {2, 2});
    auto settings = MakeSettings(Features::None);

    // Has the same completed levels but no stored states, so its provider draws the pass from the
    // initial ones.
    MemoryStore reference;
    CompleteAll(reference, levels);
    LevelProvider expected(config, *settings, reference);

    for (const char* text : texts) {
        SCOPED_TRACE(text);
        MemoryStore damaged;
        CompleteAll(damaged, levels);
        damaged.SetString("ShuffleState", text);
        damaged.SetString("MutatorState", text);
        // An unrelated counter, to show that falling back on the generator states does not reset
        // the rest of the progress.
        damaged.SetInt("LevelsPlayed", 41);
        LogCapture log(LogLevel::Warning);
        LevelProvider provider(config, *settings, damaged);
        // The quotes belong to the search text: without the leading one, a warning about
        // "SpecialShuffleState" would be counted here as well.
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"ShuffleState\""), 1);
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"MutatorState\""), 1);
        ASSERT_TRUE(provider.Current());
        EXPECT_EQ(*provider.Current(), *expected.Current()) << "drawn from the initial states";
        EXPECT_EQ(provider.LevelsPlayed(), 41);
        EXPECT_EQ(damaged.GetString("CompletedLevels"), reference.GetString("CompletedLevels"));
    }
}

TEST_F(LevelProviderTest, AnUnreadableIntervalStateIsReplacedByAValidOne) {
    store.SetString("SpecialLevelsCountGenerator", "{broken");
    LevelsConfig config = MakeConfig(OrdinaryLevels(3), SpecialLevels({LevelType::Magnet}), {2, 4});
    auto settings = MakeSettings(Features::Full);
    LogCapture log(LogLevel::Warning);
    LevelProvider provider(config, *settings, store);
    EXPECT_EQ(log.Count(LogLevel::Warning, "SpecialLevelsCountGenerator"), 1);
    // The range {2, 4} makes the first interval depend on the generator. Matching a fresh install
    // in both the interval and the state stored after drawing it shows that the initial state was
    // used.
    MemoryStore fresh;
    LevelProvider reference(config, *settings, fresh);
    EXPECT_EQ(provider.LevelsTillNextSpecial(), reference.LevelsTillNextSpecial());
    EXPECT_EQ(store.GetString("SpecialLevelsCountGenerator"), fresh.GetString("SpecialLevelsCountGenerator"));
}

// Counters at the 32-bit limits, from a damaged store or an extreme remote interval, stop there
// instead of wrapping round to the other end.
TEST_F(LevelProviderTest, CountersAtTheirLimitsStayThere) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    {
        std::vector<LevelPtr> levels = OrdinaryLevels(3);
        // With all levels won the provider is in the shuffled phase, where CurrentIndex is kept
        // across the start and not set back to 0.
        CompleteAll(store, levels);
        store.SetInt("CurrentIndex", kMax);
        store.SetInt("LevelsPlayed", kMax);
        LevelsConfig config = MakeConfig(levels, {}, {2, 2});
        auto settings = MakeSettings(Features::None);
        LevelProvider provider(config, *settings, store);
        // Adding one to either counter would overflow; both have to stay at the maximum while a
        // level is still available.
        provider.MoveNext();
        EXPECT_EQ(store.GetInt("CurrentIndex"), kMax);
        EXPECT_EQ(provider.LevelsPlayed(), kMax);
        EXPECT_TRUE(provider.Current());
    }
    // A second store is needed because `store` now holds the counters of the first part.
    MemoryStore fresh;
    fresh.SetInt("SpecialLevelsPlayed", kMax);
    LevelsConfig config = MakeConfig(OrdinaryLevels(2), SpecialLevels({LevelType::Magnet}), {kMin, kMin});
    auto settings = MakeSettings(Features::Full);
    LevelProvider provider(config, *settings, fresh);
    // The interval is taken over as configured, even though it is negative, and a count this low
    // makes the special level due at once.
    ASSERT_EQ(provider.LevelsTillNextSpecial(), kMin);
    provider.MoveNext();
    // Passing the special level draws the interval again and gets kMin once more, while the count
    // of special levels is already at its maximum and stays there.
    EXPECT_EQ(provider.LevelsTillNextSpecial(), kMin) << "passed and redrawn";
    EXPECT_EQ(provider.SpecialLevelsPlayed(), kMax);
}

TEST_F(LevelProviderTest, UnreadableCompletedLevelsKeepWhatStillReads) {
    struct Case {
        const char* text;
        int32_t current;  // the first uncompleted level
    };
    // A bare array is still read as the list, so [1,2] leads to level 3. In the last text the
    // entries 1 and 3 survive while "two" and 2.5 are dropped, which leaves level 2 as the first
    // one not won.
    const Case cases[] = {
        {"{\"list\":", 1}, {"[1,2]", 3}, {"{\"list\":7}", 1}, {R"({"list":[1,"two",2.5,3]})", 2}};
    LevelsConfig config = MakeConfig(OrdinaryLevels(4), {}, {2, 2});
    auto settings = MakeSettings(Features::None);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MemoryStore damaged;
        damaged.SetString("CompletedLevels", c.text);
        damaged.SetInt("LevelsPlayed", 9);
        LogCapture log(LogLevel::Warning);
        LevelProvider provider(config, *settings, damaged);
        EXPECT_EQ(log.Count(LogLevel::Warning, "\"CompletedLevels\""), 1);
        EXPECT_EQ(provider.Current()->HashCode(), c.current);
        provider.MoveNext();
        EXPECT_EQ(provider.LevelsPlayed(), 10);
        SerializableList<int32_t> completed;
        ASSERT_TRUE(GetJson(damaged, "CompletedLevels", completed)) << "a valid record is written back";
        // Completions are appended, so the level just passed is the last entry of the rewritten
        // list.
        EXPECT_EQ(completed.list.back(), c.current);
        EXPECT_EQ(damaged.GetString("CompletedLevels.unreadable"), c.text) << "after it was kept aside";
    }
}

// Thirty levels won, then one byte of the stored list damaged: only what that byte falls in is lost.
TEST_F(LevelProviderTest, ADamagedByteInTheCompletedLevelsLosesOnlyTheEntryItFallsIn) {
    LevelsConfig config = MakeConfig(OrdinaryLevels(40), {}, {2, 2});
    auto settings = MakeSettings(Features::None);
    // Builds {"list":[1,2,...,30]} by hand, so the cases below can aim at exact bytes of the text.
    std::string sound = R"({"list":[)";
    for (int i = 1; i <= 30; ++i) sound += std::to_string(i) + (i < 30 ? "," : "]}");
    auto damagedAt = [&](size_t at, char byte) {
        std::string text = sound;
        text[at] = byte;
        return text;
    };
    struct Case {
        std::string what, text;
        int32_t current;  // the first level not read as won
        size_t kept;      // completions that still read
    };
    // Changing the 2 of 12 costs that entry alone and leaves 29. Turning the comma before 12 into
    // a semicolon spoils "11;12" as one entry, so both are lost and 28 remain, with 11 the first
    // level to play. The other three cases touch only the frame around the numbers, so all 30
    // survive.
    const Case cases[] = {
        {"a digit", damagedAt(sound.find(",12,") + 2, '\x07'), 12, 29},
        {"a comma", damagedAt(sound.find(",12,"), ';'), 11, 28},
        {"the member's name", damagedAt(3, '\xff'), 31, 30},
        {"the closing brace", sound.substr(0, sound.size() - 1), 31, 30},
        {"the opening brace", damagedAt(0, '['), 31, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStore damaged;
        damaged.SetString("CompletedLevels", c.text);
        // The first name for a copy is already taken, so the new copy has to go under the next
        // one, with "-2" appended.
        damaged.SetString("CompletedLevels.unreadable", "an earlier damage");
        LogCapture log(LogLevel::Warning);
        LevelProvider provider(config, *settings, damaged);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_EQ(provider.CompletedLevels().size(), c.kept);
        EXPECT_EQ(provider.Current()->HashCode(), c.current) << "the tutorial does not replay";
        provider.MoveNext();
        // The level just won joins the entries that were read, which shows that the provider goes
        // on from them and not from an empty list.
        EXPECT_EQ(provider.CompletedLevels().size(), c.kept + 1);
        EXPECT_EQ(damaged.GetString("CompletedLevels.unreadable-2"), c.text) << "never written over";
        EXPECT_EQ(damaged.GetString("CompletedLevels.unreadable"), "an earlier damage");
    }

    // A store that cannot keep the copy aside does not lose its only copy either.
    RefusingStore refusing;
    refusing.kept.SetString("CompletedLevels", cases[0].text);
    // The final dot matters: it matches the keys of the copies but not "CompletedLevels" itself,
    // whose writes would be accepted.
    refusing.refuseKeys = "CompletedLevels.";  // only the copy aside is refused
    LevelProvider provider(config, *settings, refusing);
    provider.MoveNext();
    // Without a copy set aside the provider holds back the new list and reports the step as not
    // stored, so the old text stays in place.
    EXPECT_FALSE(provider.ProgressStored());
    EXPECT_EQ(refusing.kept.GetString("CompletedLevels"), cases[0].text);
}

}  // namespace
}  // namespace cascade
