#pragma once

#include <string_view>

#include "game/levels/all_levels_config.h"
#include "game/levels/levels_config.h"
#include "game/levels/levels_config_json.h"
#include "game/levels/settings.h"

namespace cascade {

/// Applies the levels text of the remote configuration: parses it as a LevelsConfigJson, resolves
/// its two group texts against `allLevels` (ordinary first) and hands the record to
/// LevelsConfig::Parse. A text that is empty, not a JSON object of that form, or holding a value
/// the asset file would refuse leaves every asset value in force and logs one warning naming each
/// refused member by its JSON pointer; false then.
bool ApplyRemoteLevelsConfig(std::string_view text, LevelsConfig& config, const AllLevelsConfig& allLevels);

/// The game mode (1 is Like2048, anything else Default), the feature level (copied unchecked) and
/// whether skipping is allowed (only 1 allows it).
void ApplyRemoteSettings(const VeltoGameConfig& remote, Settings& settings);

}  // namespace cascade
