#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/storage/json_store.h"
#include "engine/storage/memory_store.h"
#include "engine/storage/sqlite_store.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        _path = fs::temp_directory_path() / ("cascade-store-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(_path);
    }
    ~TempDir() { fs::remove_all(_path); }
    std::string File(const char* name) const { return (_path / name).string(); }
    const fs::path& Path() const { return _path; }

private:
    fs::path _path;
};

// The same contract for both backends.
template <typename T>
class StoreContract : public testing::Test {
protected:
    std::unique_ptr<KeyValueStore> Make() {
        if constexpr (std::is_same_v<T, SqliteStore>) return std::make_unique<SqliteStore>(dir.File("store.db"));
        else return std::make_unique<MemoryStore>();
    }
    TempDir dir;
};
using Backends = testing::Types<MemoryStore, SqliteStore>;
TYPED_TEST_SUITE(StoreContract, Backends);

TYPED_TEST(StoreContract, RoundTripsEveryTypeAndDeletes) {
    auto store = this->Make();
    EXPECT_FALSE(store->HasKey("LevelsPlayed"));
    EXPECT_EQ(store->GetInt("LevelsPlayed", 5), 5);
    store->SetInt("LevelsPlayed", -12);
    store->SetFloat("Volume", 0.25f);
    store->SetString("Palette", "Default \"quoted\" ünïcode");
    store->SetString("Empty", "");
    EXPECT_EQ(store->GetInt("LevelsPlayed"), -12);
    EXPECT_FLOAT_EQ(store->GetFloat("Volume"), 0.25f);
    EXPECT_EQ(store->GetString("Palette"), "Default \"quoted\" ünïcode");
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_EQ(store->GetString("Empty", "fallback"), "");

    EXPECT_EQ(store->GetString("LevelsPlayed", "other type"), "other type") << "a key of another type reads as absent";
    store->SetString("LevelsPlayed", "now a string");
    EXPECT_EQ(store->GetInt("LevelsPlayed", 3), 3);

    store->DeleteKey("Volume");
    EXPECT_FALSE(store->HasKey("Volume"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("Palette"));
}

TEST(JsonStore, RandomStateIsStoredCompactInMemberOrder) {
    MemoryStore store;
    SetJson(store, "ShuffleState", RandomState{-84652898, 1108502381, 626203079, 1209481446});
    EXPECT_EQ(store.GetString("ShuffleState"), R"({"s0":-84652898,"s1":1108502381,"s2":626203079,"s3":1209481446})");
    RandomState back;
    ASSERT_TRUE(GetJson(store, "ShuffleState", back));
    EXPECT_EQ(back, (RandomState{-84652898, 1108502381, 626203079, 1209481446}));
    EXPECT_FALSE(GetJson(store, "Absent", back));
}

TEST(JsonStore, UnparsableTextThrowsNamingTheKeyAndLeavesTheValue) {
    MemoryStore store;
    RandomState value{1, 2, 3, 4};
    for (const char* text : {"", "{", R"({"s0":1})", R"({"s0":"a","s1":1,"s2":1,"s3":1})", "[1,2,3,4]"}) {
        store.SetString("MutatorState", text);
        try {
            GetJson(store, "MutatorState", value);
            ADD_FAILURE() << "accepted " << text;
        } catch (const StoredValueError& e) {
            EXPECT_EQ(e.Key(), "MutatorState");
            EXPECT_NE(std::string(e.what()).find("MutatorState"), std::string::npos);
        }
        EXPECT_EQ(value, (RandomState{1, 2, 3, 4}));
    }
}

TEST(SqliteStore, KeepsWritesAcrossReopening) {
    TempDir dir;
    std::string path = dir.File("nested/folder/store.db");
    {
        SqliteStore store(path);
        store.SetInt("CurrentIndex", 7);
        store.SetString("CompletedLevels", R"({"list":[1001,1002]})");
        store.SetInt("CurrentIndex", 8);  // overwrite
    }
    SqliteStore reopened(path);
    EXPECT_EQ(reopened.GetInt("CurrentIndex"), 8);
    EXPECT_EQ(reopened.GetString("CompletedLevels"), R"({"list":[1001,1002]})");
    EXPECT_TRUE(reopened.SetAsidePath().empty());
}

TEST(SqliteStore, WritesAreVisibleToASecondConnectionAtOnce) {
    // What a killed game leaves behind is what another process opening the file reads.
    TempDir dir;
    SqliteStore writer(dir.File("store.db"));
    writer.SetInt("LevelsPlayed", 41);
    SqliteStore reader(dir.File("store.db"));
    EXPECT_EQ(reader.GetInt("LevelsPlayed"), 41);
}

TEST(SqliteStore, CorruptFileIsMovedAsideNotWiped) {
    TempDir dir;
    std::string path = dir.File("store.db");
    const std::string junk = "this is not a database, but somebody's data all the same\n";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 200; ++i) out << junk;
    }
    LogCapture log;
    SqliteStore store(path);
    ASSERT_FALSE(store.SetAsidePath().empty());
    EXPECT_TRUE(fs::exists(store.SetAsidePath()));
    EXPECT_EQ(fs::file_size(store.SetAsidePath()), junk.size() * 200) << "the damaged file is kept whole";
    EXPECT_EQ(log.Count(LogLevel::Error, "moved it aside"), 1);
    store.SetInt("LevelsPlayed", 1);
    EXPECT_EQ(store.GetInt("LevelsPlayed"), 1) << "the replacement store works";
}

}  // namespace
}  // namespace cascade
