#pragma once

#include <optional>
#include <string_view>

#include "game/levels/all_levels_config.h"
#include "game/levels/levels_config.h"
#include "game/levels/levels_config_json.h"
#include "game/levels/settings.h"

namespace cascade {

/// A copy of a level configuration whose levels are copies too: resolving remote groups writes
/// the levels' useInRandom flags, which must not reach the designer's records while a text is
/// only being judged.
struct LevelsScratch {
    AllLevelsConfig allLevels;
    LevelsConfig config;

    LevelsScratch(const LevelsConfig& assets, const AllLevelsConfig& all);
};

/// Reads a remote levels text and judges it as the game would apply it over `config`, on
/// copies: the form and every value by the data rules, then the level lists the game is left
/// with, which must keep a level to play under `feature`. Each reason to refuse the text is
/// recorded; the record (its groups not yet resolved) when there is none.
std::optional<LevelsConfigJson> ReadRemoteLevelsText(std::string_view text, const LevelsConfig& config,
                                                     const AllLevelsConfig& allLevels, Features feature,
                                                     JsonReader& reader);

/// Applies the levels text of the remote configuration: parses it as a LevelsConfigJson, resolves
/// its two group texts against `allLevels` (ordinary first) and hands the record to
/// LevelsConfig::Parse. A text that is empty, not a JSON object of that form, holding a value
/// the asset file would refuse, or leaving the game without a level to play under `feature`
/// (with None only the ordinary list is judged) leaves every asset value in force and logs one
/// warning naming each refused member by its JSON pointer; false then.
bool ApplyRemoteLevelsConfig(std::string_view text, LevelsConfig& config, const AllLevelsConfig& allLevels,
                             Features feature = Features::None);

/// The game mode (1 is Like2048, anything else Default), the feature level (copied unchecked) and
/// whether skipping is allowed (only 1 allows it).
void ApplyRemoteSettings(const VeltoGameConfig& remote, Settings& settings);

/// Keeps the feature level of `settings` when the level lists of `config` can serve it;
/// otherwise puts back `fallback` (the asset's) with one warning saying why, and answers false.
bool KeepServableFeatureLevel(Settings& settings, Features fallback, const LevelsConfig& config);

}  // namespace cascade
