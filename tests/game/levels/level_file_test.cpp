/*
 * Checks how level files and the game's whole asset folder are read, and above all how they are
 * refused. Levels go out to JSON and back, one valid level is broken in many single ways, and a
 * private copy of the real assets is damaged and loaded as a whole. A refusal is judged by its
 * problems: the file, the JSON pointer to the faulty value and a part of the message. Files are
 * written in temporary folders, so the assets in the source tree are only read.
 */
#include "game/levels/level_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "game/levels/config_files.h"
#include "game/levels/game_assets.h"

namespace cascade {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, gone with the object, so tests cannot see each other's files.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X in place and creates the folder, so it needs a buffer it may
        // write to.
        std::string pattern = (fs::temp_directory_path() / "cascade-levels-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TempDir() {
        // With an error code remove_all reports a failed removal instead of throwing, which a
        // destructor must not do.
        std::error_code error;
        fs::remove_all(path, error);
    }
    fs::path Write(const std::string& name, const std::string& text) const {
        // Makes the parent folders as well, so a name such as "levels/Level_003.json" works in an
        // empty folder. A file already there is replaced.
        fs::create_directories((path / name).parent_path());
        std::ofstream(path / name, std::ios::binary) << text;
        return path / name;
    }
    fs::path path;
};

// A level that uses every field, the negative enumeration values and the key.
Level FullLevel() {
    Level level;
    // Width 3 and height 4: x runs from 0 to 2 and y from 0 to 3.
    level.SetSize({3, 4});
    level.difficulty = Level::Difficulty::Satisfy;
    level.tutorial = {Level::Direction::Left, Level::Direction::Up};
    // The broken cases below address these by index: 0 and 1 are the blocks, 2 the key, 4 the
    // gate. There are seven, so an entity appended by a case is number 7. Adding or reordering
    // entries here shifts those pointers.
    level.entities = {{EntityTypes::Block, {0, 0}, 1},     {EntityTypes::Block, {2, 3}, 3},
                      {EntityTypes::Key, {1, 0}, 0},       {EntityTypes::Lock, {1, 3}, 0},
                      {EntityTypes::MathGate, {2, 1}, 2},  {EntityTypes::Magnet, {0, 2}, 0},
                      {EntityTypes::MovingWall, {2, 0}, 0}};
    level.SetSwipes({{-1, 0}, {0, 1}});
    level.tutorialNeeded = true;
    level.useInRandom = false;
    level.blocks = {{{0, 0}, 1}};
    level.walls = {{{1, 1}}};
    level.SetHashCode(-123);
    // Has to agree with the blocks above, whose values are 1 and 3; the loader refuses a minimum
    // that is not the smallest block value.
    level.minValue = 1;
    level.maxValue = 3;
    level.SetLevelType(LevelType::Super);
    return level;
}

// The scripted swipes reach the tutorial only when the level asks for it.
TEST(LevelTest, ScriptedSwipesComeOnlyWithTheTutorial) {
    // Swipes() returns a pointer, and null means that the level wants no scripted swipes. An empty
    // list with the flag on is a different answer: the pointer is set and the list has no entries.
    Level level = FullLevel();
    ASSERT_NE(level.Swipes(), nullptr);
    EXPECT_EQ(*level.Swipes(), level.StoredSwipes());
    level.tutorialNeeded = false;
    EXPECT_EQ(level.Swipes(), nullptr) << "the list holds swipes, the flag is off";
    level.tutorialNeeded = true;
    level.SetSwipes({});
    ASSERT_NE(level.Swipes(), nullptr);
    EXPECT_TRUE(level.Swipes()->empty());
}

TEST(LevelFileTest, EveryFieldSurvivesTheFileAndEnumerationsStayNumbers) {
    TempDir dir;
    Level level = FullLevel();
    fs::path file = dir.path / "Super_007.json";
    SaveLevelFile(level, file);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Looks at the raw text, because a round trip alone would also pass if writer and reader
    // agreed on names. The tutorial directions Left and Up must appear as 3 and 0, the key as type
    // 20.
    for (const char* part :
         {R"("levelType": -1)", R"("difficulty": -1)", R"({"type":20,"position":{"x":1,"y":0})",
          R"("size": {"x":3,"y":4})", R"("tutorial": [3,0])", R"("hashCode": -123)"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;

    LevelPtr loaded = LoadLevelFile(file);
    EXPECT_EQ(loaded->name, "Super_007") << "named after its file";
    // The name comes from the file, while the level that was saved has none, so it is cleared
    // before the two are compared field for field.
    loaded->name.clear();
    EXPECT_EQ(*loaded, level);
}

// One way to break a valid level, and the problem it must cause.
struct BrokenCase {
    const char* name;
    // Changes the level's JSON just before it is written to disk.
    std::function<void(Json&)> edit;
    // JSON pointer to the faulty value; for a missing member it names the place where the member
    // belongs.
    const char* pointer;
    const char* expected;  // part of the message
};

TEST(LevelFileTest, ABrokenLevelIsRefusedNamingFilePointerAndWhatWasExpected) {
    // The base is a valid Super level; cases that need a boss level set the level type to 5
    // themselves.
    Level boss = FullLevel();
    const BrokenCase cases[] = {
        {"missing size", [](Json& j) { j.erase("size"); }, "/size",
         "missing member \"size\", expected an integer pair"},
        {"size as an array",
         [](Json& j) {
             // A pair is written as an object with x and y, so a two-number array is refused even
             // though its values are right.
             j["size"] = Json::array({3, 4});
         },
         "/size", "expected an integer pair"},
        {"size of zero", [](Json& j) { j["size"]["x"] = 0; }, "/size", "width and height from 1"},
        {"position outside", [](Json& j) { j["entities"][1]["position"]["x"] = 3; }, "/entities/1/position",
         "expected a cell inside the 3 x 4 grid, got (3, 3)"},
        {"negative position", [](Json& j) { j["entities"][0]["position"]["y"] = -1; }, "/entities/0/position",
         "inside the 3 x 4 grid"},
        {"entity type 8", [](Json& j) { j["entities"][2]["type"] = 8; }, "/entities/2/type",
         "or 20 Key, got 8"},
        {"entity type None", [](Json& j) { j["entities"][2]["type"] = 0; }, "/entities/2/type", "got 0"},
        {"entity type as text", [](Json& j) { j["entities"][2]["type"] = "Key"; }, "/entities/2/type",
         "got \"Key\""},
        {"missing extra value", [](Json& j) { j["entities"][0].erase("extraValue"); },
         "/entities/0/extraValue", "expected an integer"},
        {"level type 6", [](Json& j) { j["levelType"] = 6; }, "/levelType", "-1 Super, got 6"},
        {"difficulty 3", [](Json& j) { j["difficulty"] = 3; }, "/difficulty", "-1 Satisfy, got 3"},
        {"direction 4", [](Json& j) { j["tutorial"][1] = 4; }, "/tutorial/1", "3 Left, got 4"},
        {"fractional hash", [](Json& j) { j["hashCode"] = 1.5; }, "/hashCode",
         "expected an integer, got 1.5"},
        {"huge hash", [](Json& j) { j["hashCode"] = int64_t(1) << 40; }, "/hashCode", "32-bit integer"},
        {"shared cell",
         [](Json& j) {
             // Moves the second block onto the first at (0, 0). The later entity is the one
             // reported, and the message points back to the one that holds the cell.
             j["entities"][1]["position"] = {{"x", 0}, {"y", 0}};
         },
         "/entities/1/position", "already taken by /entities/0"},
        {"typo", [](Json& j) { j["useInRandon"] = true; }, "/useInRandon", "unknown member"},
        {"wrong minimum", [](Json& j) { j["minValue"] = 2; }, "/minValue",
         "expected 1, the smallest block value"},
        {"block of 0", [](Json& j) { j["entities"][0]["extraValue"] = 0; }, "/entities/0/extraValue",
         "from 1 to 1000000, got 0"},
        // A mutated copy adds one to every block value; at the 32-bit limit that overflowed.
        {"block at the 32-bit limit",
         [](Json& j) {
             j["entities"][0]["extraValue"] = 2147483647;
             // Raised together with the block, so that the file stays consistent and the size of
             // the value is what gets refused.
             j["maxValue"] = 2147483647;
         },
         "/entities/0/extraValue", "from 1 to 1000000, got 2147483647"},
        // A block gains a gate's value: a gate past the block values' cap could push it past 32 bits.
        {"gate of 0", [](Json& j) { j["entities"][4]["extraValue"] = 0; }, "/entities/4/extraValue",
         "gate value from 1 to 1000000, got 0"},
        {"gate at the 32-bit limit", [](Json& j) { j["entities"][4]["extraValue"] = 2147483647; },
         "/entities/4/extraValue", "gate value from 1 to 1000000, got 2147483647"},
        {"diagonal swipe",
         [](Json& j) {
             // Swipes are single steps along one axis; (1, 1) moves along both.
             j["swipes"][0] = {{"x", 1}, {"y", 1}};
         },
         "/swipes/0", "swipe direction"},
        {"boss outside a boss level",
         [](Json& j) {
             // Type 7 is the boss, placed at (-1, -1), outside the grid. The level type is still
             // Super, and that is what makes the entity wrong.
             j["entities"].push_back({{"type", 7}, {"position", {{"x", -1}, {"y", -1}}}, {"extraValue", 9}});
         },
         "/entities/7/type", "only in a boss level"},
        {"boss level without a boss", [](Json& j) { j["levelType"] = 5; }, "/entities",
         "needs a Boss entity"},
        // A mutated copy shifts the blocks to 4 at most, which would already reach this target.
        {"boss target one above the blocks",
         [](Json& j) {
             j["levelType"] = 5;
             // The largest block is 3 and the target must be at least 2 more, so 5 is the smallest
             // accepted target and 4 falls one short.
             j["entities"].push_back({{"type", 7}, {"position", {{"x", -1}, {"y", -1}}}, {"extraValue", 4}});
         },
         "/entities/7/extraValue", "must exceed the largest block value 3 by at least 2"},
        {"no block",
         [](Json& j) {
             // Rebuilds the list without type 2, the blocks, keeping the other five entities.
             Json kept = Json::array();
             for (auto& e : j["entities"])
                 if (e["type"] != 2) kept.push_back(e);
             j["entities"] = kept;
         },
         "/entities", "at least one block"},
    };
    TempDir dir;
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made afresh for each case, so one edit never carries over into the next.
        Json json = LevelToJson(boss);
        c.edit(json);
        fs::path file = dir.Write("Broken.json", json.dump());
        std::vector<DataProblem> problems;
        EXPECT_EQ(LoadLevelFile(file, problems), nullptr);
        ASSERT_FALSE(problems.empty());
        bool found = false;
        // One edit may cause more than one problem, so a single match is enough, but every problem
        // has to name the right file.
        for (const DataProblem& p : problems) {
            EXPECT_EQ(p.file, file.string());
            found |= p.pointer == c.pointer && p.message.find(c.expected) != std::string::npos;
        }
        EXPECT_TRUE(found) << problems[0].ToString();
    }
}

TEST(LevelFileTest, ADirectoryGivesEachHashCodeToOneLevel) {
    TempDir dir;
    Level level = FullLevel();
    SaveLevelFile(level, dir.path / "A.json");
    // The same level saved twice, so both files carry the hash code -123. A keeps it, and B is
    // refused as the later one.
    SaveLevelFile(level, dir.path / "B.json");
    // Valid JSON, but an array where a level object belongs; its problem concerns the whole
    // document, hence the empty pointer checked below.
    dir.Write("C.json", "[]");
    // Not a .json file, so it is passed over: it appears neither among the problems nor among the
    // broken names.
    dir.Write("notes.txt", "not a level");
    std::vector<DataProblem> problems;
    std::set<std::string> broken;
    std::vector<LevelPtr> levels = LoadLevelDirectory(dir.path, problems, &broken);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->name, "A");
    EXPECT_EQ(broken, (std::set<std::string>{"B", "C"}));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].ToString(),
              (dir.path / "B.json").string() + ": /hashCode: hash code -123 is already used by A");
    EXPECT_EQ(problems[1].pointer, "");
}

// A copy of the repository's assets with a few files broken, loaded as the game loads them.
class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = FindAssetsDirectory();
        // A fatal failure in SetUp skips the test body, so no test runs on a missing assets
        // folder.
        ASSERT_FALSE(source.empty());
        // The tests damage this copy, never the assets it was taken from.
        fs::copy(source, dir.path, fs::copy_options::recursive);
    }
    std::vector<DataProblem> Load() {
        std::vector<DataProblem> problems;
        // For tests that expect a refusal: it fails if the damaged copy loads after all. A test in
        // which loading may succeed calls GameAssets::Load itself.
        EXPECT_FALSE(GameAssets::Load(dir.path, problems).has_value());
        return problems;
    }
    static bool Has(const std::vector<DataProblem>& problems, const std::string& file,
                    const std::string& pointer, const std::string& text) {
        // The file is compared by its ending, since the temporary folder has a different name in
        // each run; the pointer must match exactly, the text only in part.
        for (const DataProblem& p : problems)
            if (p.file.ends_with(file) && p.pointer == pointer && p.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    fs::path source;
    TempDir dir;
};

TEST_F(AssetsTest, TheStarterSetLoadsWhole) {
    GameAssets assets = GameAssets::Load(source);
    int ordinary = 0, tutorials = 0;
    std::map<LevelType, int> special;
    for (const LevelPtr& level : assets.allLevels.allLevels) {
        // The level type decides first: only levels of the default type are divided into tutorials
        // and ordinary levels.
        if (level->LevelType() != LevelType::Default) {
            ++special[level->LevelType()];
        } else if (level->tutorialNeeded) {
            ++tutorials;
            EXPECT_GE(level->StoredSwipes().size(), 1u) << level->name;
            EXPECT_FALSE(level->useInRandom) << "tutorials are not replayed";
        } else {
            ++ordinary;
        }
    }
    EXPECT_EQ(ordinary, 64);
    EXPECT_EQ(tutorials, 2);
    EXPECT_EQ(special, (std::map<LevelType, int>{{LevelType::Magnet, 5},
                                                 {LevelType::MovingWall, 5},
                                                 {LevelType::Lock, 5},
                                                 {LevelType::MathGate, 5},
                                                 {LevelType::Boss, 5},
                                                 {LevelType::Super, 5}}));
    // A set of hash codes counts a level once even if several groups list it. As each code belongs
    // to one level, an equal size means that no level was left out.
    std::set<int32_t> grouped;
    for (const LevelGroup& group : assets.levelsConfig.AllLevels())
        for (const LevelPtr& level : group.levels) grouped.insert(level->HashCode());
    EXPECT_EQ(grouped.size(), assets.allLevels.allLevels.size()) << "every level is in a group";
    EXPECT_EQ(assets.levelsConfig.DefaultLevels()[0][0]->name, "Tutorial_001");
    EXPECT_EQ(assets.settings->Feature(), Features::Full);
    EXPECT_EQ(assets.settingsOptions.Palettes().size(), 3u);
}

TEST_F(AssetsTest, BrokenFilesAreEachNamedWithTheirPointers) {
    // Parses as an object but lacks the members a level needs.
    dir.Write("levels/Level_003.json", "{}");
    Json config = Json::parse(std::ifstream(dir.path / "config/levels_config.json"));
    // Appended at the end; the pointer expected below ends in 64, as the 64 names already in the
    // group take 0 to 63.
    config["defaultLevels"][1]["levels"].push_back("Level_999");
    config["specialLevelIn"] = {{"x", 4}, {"y", 2}};
    config["easeIn"] = 40;
    dir.Write("config/levels_config.json", config.dump());
    Json settings = Json::parse(std::ifstream(dir.path / "config/settings.json"));
    settings["palettes"][1]["block"] = "Missing";
    settings["settings"]["features"] = 3;
    dir.Write("config/settings.json", settings.dump());
    fs::remove(dir.path / "config/ui_config.json");

    // One load has to collect the faults of all the files, so it must not stop at the first broken
    // one.
    std::vector<DataProblem> problems = Load();
    EXPECT_TRUE(Has(problems, "levels/Level_003.json", "/size", "missing member"));
    EXPECT_TRUE(Has(problems, "config/levels_config.json", "/defaultLevels/1/levels/64",
                    "no level file named \"Level_999.json\""));
    EXPECT_TRUE(Has(problems, "config/levels_config.json", "/specialLevelIn", "expected 0 <= x <= y"));
    EXPECT_TRUE(Has(problems, "config/levels_config.json", "/easeIn", "from 0 to 35, got 40"));
    EXPECT_TRUE(Has(problems, "config/settings.json", "/palettes/1/block", "no entry named \"Missing\""));
    EXPECT_TRUE(Has(problems, "config/settings.json", "/settings/features", "got 3"));
    EXPECT_TRUE(Has(problems, "config/ui_config.json", "", "cannot be read"));
    // The level list may still name Level_003, whose file is broken but present; that must not add
    // a second problem about the same level.
    for (const DataProblem& p : problems)
        EXPECT_FALSE(p.file.ends_with("levels_config.json") &&
                     p.message.find("Level_003") != std::string::npos)
            << "a broken level file is reported once, by itself";
}

TEST_F(AssetsTest, EachInterfacePathMustNameATemplateOfItsKindButTheUnreadEntryIsFree) {
    struct Case {
        const char* member;
        const char* path;
        const char* problem;  // nullptr: the file loads
    };
    // The first four load: a settings entry takes either of two settings panels, and
    // debugGameSettingsUI accepts even a path that leads nowhere. The others name a template of
    // another kind or none at all.
    for (const Case& c : {
             Case{"gameSettingsUI", "Prefabs/UI/SettingsWindow", nullptr},
             Case{"gameSettingsUI", "Prefabs/UI/DebugSettings", nullptr},
             Case{"debugGameSettingsUI", "Prefabs/UI/RateUs", nullptr},
             Case{"debugGameSettingsUI", "Nowhere/At/All", nullptr},
             Case{"gameSettingsUI", "Prefabs/UI/RateUs",
                  "expected the path of a settings panel (\"Prefabs/UI/SettingsSlider\", "
                  "\"Prefabs/UI/SettingsWindow\" or \"Prefabs/UI/DebugSettings\"), got "
                  "\"Prefabs/UI/RateUs\", the path of a rate panel"},
             Case{"rateUs", "Prefabs/UI/DebugSettings", "got \"Prefabs/UI/DebugSettings\", the path of a settings panel"},
             Case{"tutorialUI", "Prefabs/UI/Tutorial", "expected the path of a tutorial hand (\"Prefabs/UI/TutorialHand\"), "
                                                       "got \"Prefabs/UI/Tutorial\", which names no template"},
             Case{"winParticles", "Prefabs/UI/Root", "got \"Prefabs/UI/Root\", the path of the interface root"},
         }) {
        SCOPED_TRACE(std::string(c.member) + " = " + c.path);
        // Read from the untouched source each time, so that only this case's member differs from
        // the shipped file.
        Json ui = Json::parse(std::ifstream(source / "config/ui_config.json"));
        ui[c.member] = c.path;
        dir.Write("config/ui_config.json", ui.dump());
        std::vector<DataProblem> problems;
        std::optional<GameAssets> assets = GameAssets::Load(dir.path, problems);
        if (!c.problem) {
            EXPECT_TRUE(assets.has_value());
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(problems.empty()) << problems.front().ToString();
            continue;
        }
        EXPECT_FALSE(assets.has_value());
        // Exactly one: a wrong path must not set off further problems elsewhere.
        EXPECT_EQ(problems.size(), 1u);
        EXPECT_TRUE(Has(problems, "config/ui_config.json", std::string("/") + c.member, c.problem))
            << (problems.empty() ? "no problem" : problems.front().ToString());
    }
}

// Lists that would leave the game without a level once played through, under the feature level
// the settings start from, refuse the assets as a whole.
TEST_F(AssetsTest, ListsThatRunOutOfLevelsAreNamedWithTheFeatureLevel) {
    Json config = Json::parse(std::ifstream(dir.path / "config/levels_config.json"));
    config["defaultLevels"] = Json::array({config["defaultLevels"][0]});  // the tutorials, played once
    // These may be replayed, so the group is refused only because the feature level below leaves
    // out the boss levels it consists of.
    config["specialLevels"] = Json::parse(R"([{"useInRandom":true,"levels":["Boss_001","Boss_002"]}])");
    dir.Write("config/levels_config.json", config.dump());
    Json settings = Json::parse(std::ifstream(dir.path / "config/settings.json"));
    settings["settings"]["features"] = 1;
    dir.Write("config/settings.json", settings.dump());

    std::vector<DataProblem> problems = Load();
    // One for each list. Both are reported against the level lists, although the second also
    // depends on the feature level in the settings file.
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_TRUE(Has(problems, "config/levels_config.json", "/defaultLevels", "no ordinary level has useInRandom"));
    EXPECT_TRUE(Has(problems, "config/levels_config.json", "/specialLevels",
                    "with the feature level 1 (NoBoss), which leaves boss levels out, the special levels hold "
                    "only boss levels"));
}

}  // namespace
}  // namespace cascade
