#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/json_reader.h"
#include "game/levels/level.h"

namespace cascade {

/// Largest width or height of a level's grid.
constexpr int32_t kMaxLevelSide = 16;
/// Largest block value: far above any playable value, and far enough below the 32-bit limit that
/// merges and the value shift of mutated copies never overflow.
constexpr int32_t kMaxBlockValue = 1000000;
/// Largest math gate value. A block gains a gate's value, so a full grid of gates at the most
/// after a block at the most stays well inside 32 bits too.
constexpr int32_t kMaxGateValue = kMaxBlockValue;
static_assert(int64_t(kMaxBlockValue) + int64_t(kMaxLevelSide) * kMaxLevelSide * (kMaxGateValue + 1) <
              int64_t(INT32_MAX));

/// A level as its file stores it: every field in declaration order, enumerations as numbers,
/// integer pairs as {"x":…,"y":…}. The name is the file's and is not stored.
Json LevelToJson(const Level& level);

/// Reads and checks a level: the form of every field, and that it can be played (positions on
/// the grid, one entity a cell, known entity types, block values and their min/max, a boss
/// exactly on boss levels). Every problem is recorded; nullopt when there was one.
std::optional<Level> ReadLevel(const Json& json, JsonReader& reader);

/// Loads one level file, named after the file. Problems are recorded in `problems`; nullptr then.
LevelPtr LoadLevelFile(const std::filesystem::path& path, std::vector<DataProblem>& problems);
/// Likewise, throwing DataError with every problem.
LevelPtr LoadLevelFile(const std::filesystem::path& path);
/// Writes the level in the layout of FormatDataFile.
void SaveLevelFile(const Level& level, const std::filesystem::path& path);

/// Every "*.json" file of the directory, in file name order, with each hash code used once.
/// Files with problems are left out, their problems recorded and their names added to `broken`.
std::vector<LevelPtr> LoadLevelDirectory(const std::filesystem::path& directory,
                                         std::vector<DataProblem>& problems,
                                         std::set<std::string>* broken = nullptr);

}  // namespace cascade
