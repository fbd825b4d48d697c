/*
 * Turns level files into Level objects and back, and refuses levels that read well but could not
 * be played properly. Reading has two stages: the fields are read into a fresh Level with problems
 * recorded on the way, and only if that added none do the play checks run on the finished object.
 * Success is told by comparing the reader's problem count before and after, so one run can report
 * several faults. Loading a directory adds a check across files, that no two levels it returns
 * share a hash code. Writing emits the same members that reading looks for, so a new stored field
 * has to be added on both sides.
 */
#include "game/levels/level_file.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>

namespace cascade {
namespace {

// Used for a missing type as well as for a wrong one. It is written by hand, so a new kind must be
// added here too; None is not offered because IsPlaceableEntityType refuses it.
constexpr std::string_view kEntityTypesText =
    "an entity type: 1 Wall, 2 Block, 3 Magnet, 4 MovingWall, 5 Lock, 6 MathGate, 7 Boss or 20 Key";
constexpr std::string_view kLevelTypesText =
    "a level type: 0 Default, 1 Magnet, 2 MovingWall, 3 Lock, 4 MathGate, 5 Boss or -1 Super";
constexpr std::string_view kDifficultyText = "a difficulty: 0 Easy, 1 Medium, 2 Hard or -1 Satisfy";
constexpr std::string_view kDirectionText = "a direction: 0 Up, 1 Right, 2 Down or 3 Left";

std::string CellText(Int2 cell) {
    return "(" + std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
}

// Goes on after a bad member so that the others are checked as well. The result covers this entity
// alone, because only problems added since `before` count, unknown members included.
bool ReadEntity(const Json& v, const std::string& p, Level::EntityDescription& e, JsonReader& reader) {
    if (!reader.ExpectObject(v, p, "an entity {\"type\":…,\"position\":…,\"extraValue\":…}")) return false;
    size_t before = reader.ProblemCount();
    if (const Json* type = reader.Find(v, p, "type", JsonReader::Need::Required, kEntityTypesText))
        reader.ReadEnum(*type, JsonReader::Pointer(p, "type"), e.type, IsPlaceableEntityType,
                        kEntityTypesText);
    reader.Member(v, p, "position", e.position);
    reader.Member(v, p, "extraValue", e.extraValue);
    reader.RejectUnknownMembers(v, p, {"type", "position", "extraValue"});
    return reader.ProblemCount() == before;
}

// Swipes are stored as plain vectors, so nothing in their type limits them to the four directions;
// (0, 0), (1, 1) and (2, 0) all fail here.
bool IsUnitDirection(Int2 v) {
    return v == Int2::Up() || v == Int2::Right() || v == Int2::Down() || v == Int2::Left();
}

// What makes a well-formed level unplayable or surprising in play.
void CheckPlayable(const Level& level, JsonReader& reader) {
    Int2 size = level.Size();
    // Both ends are allowed: a side of 1 and a side of kMaxLevelSide pass.
    if (size.x < 1 || size.y < 1 || size.x > kMaxLevelSide || size.y > kMaxLevelSide) {
        reader.Problem("/size", "expected a width and height from 1 to " + std::to_string(kMaxLevelSide) +
                                    ", got " + CellText(size));
        return;  // positions cannot be judged against a broken size
    }

    // Maps a cell to the index of the first entity on it. try_emplace leaves an existing entry
    // alone, so a third entity on the same cell is also reported against the first.
    std::map<std::pair<int, int>, size_t> occupied;
    int bosses = 0, blocks = 0;
    // These mean something only once `blocks` is above zero.
    int32_t lowest = 0, highest = 0;
    for (size_t i = 0; i < level.entities.size(); ++i) {
        const auto& e = level.entities[i];
        std::string p = JsonReader::Pointer("/entities", i);
        // In a level of another kind each Boss entity is reported as misplaced; in a boss level
        // only the second and later ones are. The target is checked in either case.
        if (e.type == EntityTypes::Boss) {
            ++bosses;
            if (level.LevelType() != LevelType::Boss)
                reader.Problem(p + "/type", "a Boss entity belongs only in a boss level (levelType 5)");
            else if (bosses > 1)
                reader.Problem(
                    p + "/type",
                    "a boss level has one Boss entity; the first is at /entities/" +
                        std::to_string(std::find_if(level.entities.begin(), level.entities.end(),
                                                    [](auto& d) { return d.type == EntityTypes::Boss; }) -
                                       level.entities.begin()));
            if (e.extraValue < 1)
                reader.Problem(p + "/extraValue",
                               "expected a boss target of at least 1, got " + std::to_string(e.extraValue));
            continue;  // the boss stands off the grid whatever its position says
        }
        Int2 cell = e.position;
        // Cells count from 0, so the last one of a 5 x 4 grid is (4, 3). A cell outside the grid
        // is not entered in `occupied`, so two entities on the same outside cell give two grid
        // problems and no clash.
        if (cell.x < 0 || cell.y < 0 || cell.x >= size.x || cell.y >= size.y) {
            reader.Problem(p + "/position", "expected a cell inside the " + std::to_string(size.x) + " x " +
                                                std::to_string(size.y) + " grid, got " + CellText(cell));
        } else if (auto [it, fresh] = occupied.try_emplace({cell.x, cell.y}, i); !fresh) {
            reader.Problem(p + "/position", "cell " + CellText(cell) + " is already taken by /entities/" +
                                                std::to_string(it->second));
        }
        if (e.type == EntityTypes::Block) {
            if (e.extraValue < 1 || e.extraValue > kMaxBlockValue)
                reader.Problem(p + "/extraValue", "expected a block value from 1 to " +
                                                      std::to_string(kMaxBlockValue) + ", got " +
                                                      std::to_string(e.extraValue));
            // The first block sets both bounds, since the starting 0 would otherwise remain the
            // lowest. Blocks 3, 5 and 2 give a lowest of 3, 3, 2 and a highest of 3, 5, 5. A value
            // reported as out of range still counts, so minValue and maxValue are compared with
            // what the entities really hold.
            lowest = blocks == 0 ? e.extraValue : std::min(lowest, e.extraValue);
            highest = blocks == 0 ? e.extraValue : std::max(highest, e.extraValue);
            ++blocks;
        } else if (e.type == EntityTypes::MathGate && (e.extraValue < 1 || e.extraValue > kMaxGateValue)) {
            reader.Problem(p + "/extraValue", "expected a gate value from 1 to " + std::to_string(kMaxGateValue) +
                                                  ", got " + std::to_string(e.extraValue));
        }
    }

    // Without a block there is no smallest or largest value, so the stored minValue and maxValue
    // are not judged.
    if (blocks == 0) {
        reader.Problem("/entities", "a level needs at least one block (type 2) to be won");
    } else {
        // The value change of mutated copies trusts these to decide whether values may go down.
        if (level.minValue != lowest)
            reader.Problem("/minValue", "expected " + std::to_string(lowest) +
                                            ", the smallest block value, got " +
                                            std::to_string(level.minValue));
        if (level.maxValue != highest)
            reader.Problem("/maxValue", "expected " + std::to_string(highest) +
                                            ", the largest block value, got " +
                                            std::to_string(level.maxValue));
    }
    if (level.LevelType() == LevelType::Boss) {
        if (bosses == 0)
            reader.Problem("/entities", "a boss level (levelType 5) needs a Boss entity (type 7)");
        // Needs a second pass, because a boss may stand before some blocks in the list and
        // `highest` is final only after the first pass. With a largest block of 4, a target of 5
        // is refused (5 <= 4 + 1) and 6 passes. The sum is done in 64 bits because an out-of-range
        // block value could be the largest int32_t, where adding one would overflow.
        for (size_t i = 0; i < level.entities.size(); ++i) {
            const auto& e = level.entities[i];
            // A mutated copy may shift every block up by one and leaves the target as it is.
            if (e.type == EntityTypes::Boss && blocks > 0 && int64_t(e.extraValue) <= int64_t(highest) + 1) {
                reader.Problem(JsonReader::Pointer("/entities", i) + "/extraValue",
                               "the boss target " + std::to_string(e.extraValue) +
                                   " must exceed the largest block value " + std::to_string(highest) +
                                   " by at least 2, or the first movement of a copy with its values "
                                   "shifted up by one wins the level");
                // One report is enough; further bosses have already been reported as surplus.
                break;
            }
        }
    }
    // Checks the stored list even when tutorialNeeded is false, where Swipes() would give nullptr.
    for (size_t i = 0; i < level.StoredSwipes().size(); ++i)
        if (!IsUnitDirection(level.StoredSwipes()[i]))
            reader.Problem(
                JsonReader::Pointer("/swipes", i),
                "expected a swipe direction {\"x\":0,\"y\":1}, {\"x\":1,\"y\":0}, {\"x\":0,\"y\":-1} or "
                "{\"x\":-1,\"y\":0}, got " +
                    CellText(level.StoredSwipes()[i]));
}

}  // namespace

// Empty lists are written too, because the reader requires the members to be there. The name is
// left out: loading takes it from the file name. `mutated` is not stored either, so a saved copy
// loads as an ordinary level.
Json LevelToJson(const Level& level) {
    Json j = Json::object();
    j["size"] = Int2ToJson(level.Size());
    // Enumerations are stored as their numbers, so Satisfy becomes -1 and a Key entity's type 20.
    j["difficulty"] = int32_t(level.difficulty);
    j["tutorial"] = Json::array();
    for (auto d : level.tutorial) j["tutorial"].push_back(int32_t(d));
    j["entities"] = Json::array();
    for (const auto& e : level.entities) {
        Json entity = Json::object();
        entity["type"] = int32_t(e.type);
        entity["position"] = Int2ToJson(e.position);
        entity["extraValue"] = e.extraValue;
        j["entities"].push_back(std::move(entity));
    }
    j["swipes"] = Json::array();
    // Uses the stored list, so a script whose tutorial is switched off survives a save.
    for (Int2 s : level.StoredSwipes()) j["swipes"].push_back(Int2ToJson(s));
    j["tutorialNeeded"] = level.tutorialNeeded;
    j["useInRandom"] = level.useInRandom;
    // The legacy lists are carried through unchanged, so that loading and saving a level does not
    // drop them.
    j["blocks"] = Json::array();
    for (const auto& b : level.blocks) {
        Json block = Json::object();
        block["position"] = Int2ToJson(b.position);
        block["value"] = b.value;
        j["blocks"].push_back(std::move(block));
    }
    j["walls"] = Json::array();
    for (const auto& w : level.walls) {
        Json wall = Json::object();
        wall["position"] = Int2ToJson(w.position);
        j["walls"].push_back(std::move(wall));
    }
    j["hashCode"] = level.HashCode();
    j["minValue"] = level.minValue;
    j["maxValue"] = level.maxValue;
    j["levelType"] = int32_t(level.LevelType());
    return j;
}

// The empty string is the JSON pointer of the whole document. Only a value that is not an object
// ends the reading early; after any other problem the remaining fields are still read.
std::optional<Level> ReadLevel(const Json& json, JsonReader& reader) {
    if (!reader.ExpectObject(json, "", "a level")) return std::nullopt;
    size_t before = reader.ProblemCount();
    Level level;

    // The size is private to Level, so it is read into a local and passed through the setter. The
    // swipes, hash code and level type below go the same way.
    Int2 size;
    reader.Member(json, "", "size", size);
    level.SetSize(size);
    if (const Json* v = reader.Find(json, "", "difficulty", JsonReader::Need::Required, kDifficultyText))
        reader.ReadEnum(*v, "/difficulty", level.difficulty, IsDifficulty, kDifficultyText);
    if (const Json* v =
            reader.Find(json, "", "tutorial", JsonReader::Need::Required, "an array of directions"))
        reader.ReadArray(*v, "/tutorial", level.tutorial,
                         [&](const Json& e, const std::string& p, Level::Direction& d) {
                             return reader.ReadEnum(e, p, d, IsDirection, kDirectionText);
                         });
    if (const Json* v = reader.Find(json, "", "entities", JsonReader::Need::Required, "an array of entities"))
        reader.ReadArray(*v, "/entities", level.entities,
                         [&](const Json& e, const std::string& p, Level::EntityDescription& d) {
                             return ReadEntity(e, p, d, reader);
                         });
    std::vector<Int2> swipes;
    reader.Member(json, "", "swipes", swipes);
    level.SetSwipes(std::move(swipes));
    reader.Member(json, "", "tutorialNeeded", level.tutorialNeeded);
    reader.Member(json, "", "useInRandom", level.useInRandom);
    if (const Json* v = reader.Find(json, "", "blocks", JsonReader::Need::Required,
                                    "an array (the legacy block list, usually empty)"))
        reader.ReadArray(*v, "/blocks", level.blocks,
                         [&](const Json& e, const std::string& p, Level::BlockDescription& b) {
                             if (!reader.ExpectObject(e, p, "a block {\"position\":…,\"value\":…}"))
                                 return false;
                             bool ok = reader.Member(e, p, "position", b.position);
                             // The call stands before `&& ok` on purpose: the other way round, a
                             // bad position would skip reading the value and hide its problems.
                             ok = reader.Member(e, p, "value", b.value) && ok;
                             // An unknown member does not change the returned flag, but the
                             // problem it records still makes ReadLevel give nothing.
                             reader.RejectUnknownMembers(e, p, {"position", "value"});
                             return ok;
                         });
    if (const Json* v = reader.Find(json, "", "walls", JsonReader::Need::Required,
                                    "an array (the legacy wall list, usually empty)"))
        reader.ReadArray(*v, "/walls", level.walls,
                         [&](const Json& e, const std::string& p, Level::WallDescription& w) {
                             if (!reader.ExpectObject(e, p, "a wall {\"position\":…}")) return false;
                             bool ok = reader.Member(e, p, "position", w.position);
                             reader.RejectUnknownMembers(e, p, {"position"});
                             return ok;
                         });
    int32_t hashCode = 0;
    reader.Member(json, "", "hashCode", hashCode);
    level.SetHashCode(hashCode);
    reader.Member(json, "", "minValue", level.minValue);
    reader.Member(json, "", "maxValue", level.maxValue);
    LevelType levelType = LevelType::Default;
    if (const Json* v = reader.Find(json, "", "levelType", JsonReader::Need::Required, kLevelTypesText))
        reader.ReadEnum(*v, "/levelType", levelType, IsLevelType, kLevelTypesText);
    level.SetLevelType(levelType);
    // Must list every member read above, or a correct file would be refused. A misspelt "entities"
    // is reported twice, once as missing and once as unknown.
    reader.RejectUnknownMembers(
        json, "",
        {"size", "difficulty", "tutorial", "entities", "swipes", "tutorialNeeded", "useInRandom", "blocks",
         "walls", "hashCode", "minValue", "maxValue", "levelType"});

    // Play checks only make sense on a level whose fields all read.
    if (reader.ProblemCount() == before) CheckPlayable(level, reader);
    // Compares with the same starting count, so this covers the field problems and those of the
    // play checks alike.
    if (reader.ProblemCount() != before) return std::nullopt;
    return level;
}

// Gives nullptr when the file does not parse or ReadLevel refuses it; the reasons are then in
// `problems`.
LevelPtr LoadLevelFile(const std::filesystem::path& path, std::vector<DataProblem>& problems) {
    JsonReader reader(path.string(), problems);
    std::optional<Json> json = reader.ParseFile(path);
    if (!json) return nullptr;
    std::optional<Level> level = ReadLevel(*json, reader);
    if (!level) return nullptr;
    // The stem drops the folder and the last extension only: "levels/a.b.json" becomes "a.b". The
    // level groups refer to levels by this name.
    level->name = path.stem().string();
    return std::make_shared<Level>(std::move(*level));
}

// The list is local, so the exception carries this file's problems and no others.
LevelPtr LoadLevelFile(const std::filesystem::path& path) {
    std::vector<DataProblem> problems;
    LevelPtr level = LoadLevelFile(path, problems);
    if (!level) throw DataError(std::move(problems));
    return level;
}

// Writes the level without running the play checks, so one that loading would refuse can still be
// saved.
void SaveLevelFile(const Level& level, const std::filesystem::path& path) {
    // Opening empties an existing file at once. Binary mode keeps line ends the same on every
    // platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A stream keeps a failure in its state and does not throw by default, so it is tested by hand
    // here and again after writing.
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
    out << FormatDataFile(LevelToJson(level));
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

// Returns the levels that loaded even when others failed, so a caller has to look at `problems` to
// learn whether the set is complete.
std::vector<LevelPtr> LoadLevelDirectory(const std::filesystem::path& directory,
                                         std::vector<DataProblem>& problems, std::set<std::string>* broken) {
    std::vector<LevelPtr> levels;
    std::error_code error;
    // A missing folder is a problem, while an existing one without level files just gives an empty
    // list.
    if (!std::filesystem::is_directory(directory, error)) {
        problems.push_back({directory.string(), "", "is not a directory of level files"});
        return levels;
    }
    std::vector<std::filesystem::path> files;
    // Looks at this folder only, not at those below it, and the extension must be lower case.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    // Directory order is unspecified. Sorting fixes the order of the result and also which of two
    // levels with the same hash code is kept. Paths compare as text, so "10.json" comes before
    // "2.json".
    std::sort(files.begin(), files.end());

    // Maps each hash code to the name of the level that took it first.
    std::map<int32_t, std::string> owners;
    for (const auto& file : files) {
        LevelPtr level = LoadLevelFile(file, problems);
        if (!level) {
            // There is no Level to ask for its name here, so it is taken from the file just as
            // LoadLevelFile does.
            if (broken) broken->insert(file.stem().string());
            continue;
        }
        // The hash code is the level's identity in the progress record and the remote groups.
        if (auto [it, fresh] = owners.try_emplace(level->HashCode(), level->name); !fresh) {
            // The first level in file order keeps the code and the later one is dropped, although
            // it read without a problem of its own.
            problems.push_back(
                {file.string(), "/hashCode",
                 "hash code " + std::to_string(level->HashCode()) + " is already used by " + it->second});
            // Counts as broken too, so that a group naming it does not report it as unknown on top
            // of this.
            if (broken) broken->insert(level->name);
            continue;
        }
        levels.push_back(std::move(level));
    }
    return levels;
}

}  // namespace cascade
