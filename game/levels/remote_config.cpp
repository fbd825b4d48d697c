#include "game/levels/remote_config.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/core/log.h"
#include "game/levels/levels_config_rules.h"

namespace cascade {
namespace {

// Every problem in one line: the first with its file, the rest by pointer.
std::string OneLine(const std::vector<DataProblem>& problems) {
    std::string why;
    for (const DataProblem& problem : problems)
        why += why.empty() ? problem.ToString()
                           : "; " + (problem.pointer.empty() ? "" : problem.pointer + ": ") + problem.message;
    return why;
}

}  // namespace

LevelsScratch::LevelsScratch(const LevelsConfig& assets, const AllLevelsConfig& all) : config(assets) {
    std::map<const Level*, LevelPtr> copies;
    auto copyOf = [&](const LevelPtr& level) -> LevelPtr {
        if (!level) return nullptr;
        auto [it, fresh] = copies.try_emplace(level.get());
        if (fresh) it->second = std::make_shared<Level>(*level);
        return it->second;
    };
    for (const LevelPtr& level : all.allLevels) allLevels.allLevels.push_back(copyOf(level));
    auto copyGroups = [&](std::span<const LevelGroup> groups) {
        std::vector<LevelGroup> out(groups.begin(), groups.end());
        for (LevelGroup& group : out)
            for (LevelPtr& level : group.levels) level = copyOf(level);
        return out;
    };
    config.SetStoredDefaultLevels(copyGroups(assets.StoredDefaultLevels()));
    config.SetStoredSpecialLevels(copyGroups(assets.StoredSpecialLevels()));
}

std::optional<LevelsConfigJson> ReadRemoteLevelsText(std::string_view text, const LevelsConfig& config,
                                                     const AllLevelsConfig& allLevels, Features feature,
                                                     JsonReader& reader) {
    std::optional<LevelsConfigJson> record = LevelsConfigJson::FromText(text, reader);
    // A text refused for a value has its lists judged too, so that one warning names every reason.
    std::string defaultLevels, specialLevels;
    if (record) {
        defaultLevels = record->defaultLevels;
        specialLevels = record->specialLevels;
    } else {
        std::vector<DataProblem> told;  // already, by the reading above
        JsonReader quiet("", told);
        std::optional<Json> json = quiet.Parse(text);
        if (!json || !json->is_object()) return std::nullopt;
        auto groupText = [&json](const char* member) {
            auto it = json->find(member);
            return it != json->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        defaultLevels = groupText("defaultLevels");
        specialLevels = groupText("specialLevels");
    }
    // The lists as the game would play them: the groups resolved in the game's order, each
    // writing its flag into its levels, over the asset's lists where a text names no level.
    LevelsScratch scratch(config, allLevels);
    std::vector<DataProblem> ignored;  // a group text that does not read keeps the asset's groups
    JsonReader groupReader("", ignored);
    LevelsConfigJson resolved;
    resolved.DefaultLevels = scratch.allLevels.ResolveLevelGroups(defaultLevels, groupReader);
    resolved.SpecialLevels = scratch.allLevels.ResolveLevelGroups(specialLevels, groupReader);
    scratch.config.Parse(resolved);  // only the lists are judged; the values were above
    if (!LevelsConfigRules::KeepsALevelToPlay(scratch.config.DefaultLevels(), scratch.config.SpecialLevels(),
                                              feature, "/defaultLevels", "/specialLevels", reader))
        return std::nullopt;
    return record;
}

bool ApplyRemoteLevelsConfig(std::string_view text, LevelsConfig& config, const AllLevelsConfig& allLevels,
                             Features feature) {
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
        // No levels text is the publisher's way of overriding nothing.
        Log::Debug("The remote levels configuration is empty; the configured levels and timings stay");
        return false;
    }
    std::vector<DataProblem> problems;
    JsonReader reader("remote levels configuration", problems);
    std::optional<LevelsConfigJson> record = ReadRemoteLevelsText(text, config, allLevels, feature, reader);
    if (!record) {
        // Half a configuration is worse than none: one refused value keeps every asset value.
        std::string why = OneLine(problems);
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
    // Any number but 1 selects Default, so an unknown mode is no error; allowSkip likewise turns
    // on only for 1.
    settings.SetGameMode(remote.gameMode == 1 ? GameMode::Like2048 : GameMode::Default);
    settings.SetFeature(Features(remote.featureLevel));
    settings.SetAllowSkip(remote.allowSkip == 1);
}

bool KeepServableFeatureLevel(Settings& settings, Features fallback, const LevelsConfig& config) {
    if (settings.Feature() == fallback) return true;
    std::vector<DataProblem> problems;
    JsonReader reader("remote configuration", problems);
    if (IsFeatureLevel(int32_t(settings.Feature())) &&
        LevelsConfigRules::KeepsALevelToPlay(config.DefaultLevels(), config.SpecialLevels(), settings.Feature(),
                                             "/defaultLevels", "/specialLevels", reader))
        return true;
    Log::Warning("remote configuration: featureLevel ", int32_t(settings.Feature()),
                 problems.empty() ? std::string(" is not 0, 1 or 2") : " cannot be served: " + OneLine(problems),
                 "; the asset's feature level ", int32_t(fallback), " stays");
    settings.SetFeature(fallback);
    return false;
}

}  // namespace cascade
