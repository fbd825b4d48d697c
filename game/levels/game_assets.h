#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/json_reader.h"
#include "game/levels/all_levels_config.h"
#include "game/levels/config_files.h"
#include "game/levels/entities_config.h"
#include "game/levels/levels_config.h"
#include "game/levels/par_table.h"
#include "game/levels/settings.h"
#include "game/levels/ui_config.h"

namespace cascade {

/// The designers' data of the game as the asset folder holds it:
///   levels/*.json                one level a file, named after the file
///   config/levels_config.json    LevelsConfig (groups name their levels by file name)
///   config/entities_config.json  EntitiesConfig
///   config/ui_config.json        UIConfig
///   config/settings.json         Settings and SettingsOptions with palettes and death effects
struct GameAssets {
    static constexpr const char* LevelsFolder = "levels";
    static constexpr const char* LevelsConfigFile = "config/levels_config.json";
    static constexpr const char* EntitiesConfigFile = "config/entities_config.json";
    static constexpr const char* UIConfigFile = "config/ui_config.json";
    static constexpr const char* SettingsFile = "config/settings.json";
    /// Optional: a par it does not give is worked out in play (see ParTable::Load).
    static constexpr const char* ParTableFile = "config/par.json";

    AllLevelsConfig allLevels;  ///< every level file, in file name order
    LevelsConfig levelsConfig;
    EntitiesConfig entitiesConfig;
    UIConfig uiConfig;
    std::unique_ptr<Settings> settings;  ///< the asset; the running game gets its Clone()
    SettingsOptions settingsOptions;
    ParTable parTable;

    /// Loads and checks everything, recording every problem of every file; nullopt when there was one.
    static std::optional<GameAssets> Load(const std::filesystem::path& root,
                                          std::vector<DataProblem>& problems);
    /// Likewise, throwing DataError with every problem: the game does not start on broken assets.
    static GameAssets Load(const std::filesystem::path& root);
    /// How many files Load reads under the root (for reports).
    static size_t FileCount(const std::filesystem::path& root);
};

/// Loads the level configuration file against the given levels (the designer's tool points it at
/// other folders). Problems are recorded; nullopt when there was one.
std::optional<LevelsConfig> LoadLevelsConfigFile(const std::filesystem::path& file,
                                                 const AllLevelsConfig& allLevels,
                                                 std::vector<DataProblem>& problems,
                                                 const std::set<std::string>* brokenLevels = nullptr);
std::optional<SettingsAssets> LoadSettingsFile(const std::filesystem::path& file,
                                               std::vector<DataProblem>& problems);

/// The game's assets folder: PREFIX/share/cascade for an installed game, else an assets folder
/// beside the executable or up to two folders above it (build/bin/../../assets), else, for a
/// program of the build tree only, the source tree's. Empty when none exists.
std::filesystem::path FindAssetsDirectory();

}  // namespace cascade
