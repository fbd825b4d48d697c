#include "game/levels/remote_config.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace cascade {

bool ApplyRemoteLevelsConfig(std::string_view text, LevelsConfig& config, const AllLevelsConfig& allLevels) {
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
        // No levels text is the publisher's way of overriding nothing.
        Log::Debug("The remote levels configuration is empty; the configured levels and timings stay");
        return false;
    }
    std::vector<DataProblem> problems;
    JsonReader reader("remote levels configuration", problems);
    std::optional<LevelsConfigJson> record = LevelsConfigJson::FromText(text, reader);
    if (!record) {
        // Half a configuration is worse than none: one refused value keeps every asset value.
        std::string why;
        for (const DataProblem& problem : problems)
            why += why.empty()
                       ? problem.ToString()
                       : "; " + (problem.pointer.empty() ? "" : problem.pointer + ": ") + problem.message;
        Log::Warning("The remote levels configuration is ignored, the configured levels and timings stay: ",
                     why.empty() ? std::string("not a levels configuration") : why);
        return false;
    }
    record->DefaultLevels = allLevels.JsonToLevelGroup(record->defaultLevels);
    record->SpecialLevels = allLevels.JsonToLevelGroup(record->specialLevels);
    config.Parse(*record);
    return true;
}

void ApplyRemoteSettings(const VeltoGameConfig& remote, Settings& settings) {
    settings.SetGameMode(remote.gameMode == 1 ? GameMode::Like2048 : GameMode::Default);
    settings.SetFeature(Features(remote.featureLevel));
    settings.SetAllowSkip(remote.allowSkip == 1);
}

}  // namespace cascade
