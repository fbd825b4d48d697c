#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/json_reader.h"
#include "game/levels/all_levels_config.h"
#include "game/levels/levels_config.h"
#include "game/levels/settings.h"

namespace cascade {

// Designers' traps: what the game plays as written but a designer seldom means. Nothing here
// changes what the game does; the designer's tool prints these next to the files' problems.

/// The lists of `config` (as the game sees them, remote groups included) whose levels come back,
/// once every level of the list has been won, as rotated, mirrored or value-shifted copies that
/// keep their original's name, so analytics count a copy's plays under the original's tag. One
/// warning per list, at "/defaultLevels" or "/specialLevels" of `file`.
std::vector<DataProblem> ReplayedCopyWarnings(const LevelsConfig& config, const std::string& file);

/// What the game makes of the levels text of a remote configuration, applied over `assets`.
struct RemoteLevelsFindings {
    /// Why the game ignores the whole text and keeps every configured value; empty when it
    /// applies the text.
    std::vector<DataProblem> refused;
    /// Traps in a text the game applies: a left-out specialLevelIn (read as (0, 0), so every
    /// level is a special one), other tuning members left out (read as 0), members the game does
    /// not read, hash codes that name no level, group texts that keep the configured groups, and
    /// the replayed copies of the lists the text replaces.
    std::vector<DataProblem> warnings;
    /// Why the lists the game is left with (the asset's, when it refuses the text) cannot serve
    /// the feature level, which the game then takes from the assets instead; empty when they can.
    std::vector<DataProblem> unservedFeature;
};

/// Checks `text` as ApplyRemoteLevelsConfig would apply it under `feature`, on copies: `assets`
/// and the levels of `allLevels` are left as they are. `file` names the text in the findings.
RemoteLevelsFindings CheckRemoteLevelsText(std::string_view text, const LevelsConfig& assets,
                                           const AllLevelsConfig& allLevels, const std::string& file,
                                           Features feature = Features::None);

}  // namespace cascade
