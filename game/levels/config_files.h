#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/storage/json_reader.h"
#include "game/levels/all_levels_config.h"
#include "game/levels/entities_config.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"
#include "game/levels/ui_config.h"

namespace cascade {

// Readers of the configuration files. Each records every problem with its JSON pointer and gives
// nothing when there was one; the writers give the same form back.

/// Level groups name their levels by file name, resolved against `allLevels`; names in
/// `brokenLevels` (files that exist but did not load) are left out without a problem of their own.
std::optional<LevelsConfig> ReadLevelsConfig(const Json& json, JsonReader& reader,
                                             const AllLevelsConfig& allLevels,
                                             const std::set<std::string>* brokenLevels = nullptr);
Json LevelsConfigToJson(const LevelsConfig& config);

std::optional<EntitiesConfig> ReadEntitiesConfig(const Json& json, JsonReader& reader);
Json EntitiesConfigToJson(const EntitiesConfig& config);

std::optional<UIConfig> ReadUIConfig(const Json& json, JsonReader& reader);
Json UIConfigToJson(const UIConfig& config);

/// The settings asset and the choices offered to the player, read from one file whose colour
/// sets, palettes and death effects the two share.
struct SettingsAssets {
    std::unique_ptr<Settings> settings;
    SettingsOptions options;
};
std::optional<SettingsAssets> ReadSettingsAssets(const Json& json, JsonReader& reader);
Json SettingsAssetsToJson(const Settings& settings, const SettingsOptions& options);

}  // namespace cascade
