// The remote game configuration: its record, and the levels text it carries, applied over the
// real levels configuration. A text that is refused leaves every configured value in force.

#include "game/levels/remote_config.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "engine/core/log.h"
#include "fuzz/fuzz_target.h"
#include "game/levels/config_files.h"
#include "game/levels/level_file.h"
#include "game/levels/levels_config_rules.h"

using namespace cascade;

namespace {

// The baseline shared by every input. It is handed out const, and each run works on copies, so one
// input cannot affect the next.
struct Assets {
    std::vector<LevelPtr> levels;
    LevelsConfig config;
    Json state;  // State(config), taken once: every input starts from the same configuration
};

Json State(const LevelsConfig& config);

// The static is built on the first call and reused afterwards, so the asset files are read once
// per process. An exception while building leaves it unset and reaches the caller.
const Assets& Loaded() {
    static const Assets assets = [] {
        std::string root = std::string(CASCADE_SOURCE_DIR) + "/assets";
        std::vector<DataProblem> problems;
        Assets a;
        a.levels = LoadLevelDirectory(root + "/levels", problems);
        AllLevelsConfig all{a.levels};
        JsonReader reader("levels_config.json", problems);
        std::optional<Json> json = reader.ParseFile(root + "/config/levels_config.json");
        if (json)
            if (auto config = ReadLevelsConfig(*json, reader, all)) a.config = std::move(*config);
        // The level directory and the configuration report into the same list, so one exception
        // carries the problems of both.
        if (!problems.empty()) throw DataError(problems);
        a.state = State(a.config);
        return a;
    }();
    return assets;
}

// The groups the game plays from (remote ones resolved): each one's flag and level names.
Json GroupsState(std::span<const LevelGroup> groups) {
    Json list = Json::array();
    for (const LevelGroup& group : groups) {
        Json names = Json::array();
        // A null level is written as an empty name, so a snapshot can be taken of any group. Names
        // keep their order, which makes a reordered group count as a change.
        for (const LevelPtr& level : group.levels) names.push_back(level ? level->name : std::string());
        list.push_back({{"useInRandom", group.useInRandom}, {"levels", std::move(names)}});
    }
    return list;
}

// Everything the levels text can change, for comparing before and after.
Json State(const LevelsConfig& config) {
    // The groups are added as resolved lists beside the configuration's own JSON. Levels are
    // compared by name only, not by content.
    Json state = LevelsConfigToJson(config);
    state["groups"] = {{"defaultLevels", GroupsState(config.DefaultLevels())},
                       {"specialLevels", GroupsState(config.SpecialLevels())}};
    return state;
}

// Applies the text to a copy of the baseline. A refusal must leave the copy equal to the baseline
// snapshot and log the right number of warnings; an acceptance must read again on its own and
// leave groups that can be played.
void ApplyLevelsText(std::string_view text, Features feature) {
    // Fresh copies: resolving remote groups writes the levels' useInRandom flags.
    AllLevelsConfig all;
    for (const LevelPtr& level : Loaded().levels) all.allLevels.push_back(std::make_shared<Level>(*level));
    LevelsConfig config = Loaded().config;
    const Json& before = Loaded().state;

    // Must exist before the text is applied, or its warning would be missed.
    LogCapture log(LogLevel::Warning);
    bool applied = ApplyRemoteLevelsConfig(text, config, all, feature);
    if (!applied) {
        FUZZ_CHECK(State(config) == before, "a refused text changed the configuration");
        // No text at all overrides nothing: that is said in the log file only.
        const bool blank =
            std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
        // An empty text or "  \n" counts as blank and expects 0 lines; "{" expects 1. A failed
        // check throws, so front() below is reached only when there is a line.
        FUZZ_CHECK(log.Lines().size() == (blank ? 0u : 1u),
                   "a refused text is one warning, an empty one none");
        if (!blank) FUZZ_CHECK(fuzz::IsValidUtf8(log.Lines().front().second), log.Lines().front().second);
        return;
    }
    std::vector<DataProblem> problems;
    JsonReader reader("remote", problems);
    // The same text is read a second time with a separate reader, so acceptance does not rest on
    // the return value alone.
    FUZZ_CHECK(LevelsConfigJson::FromText(text, reader).has_value(), "applied a text that does not read");
    for (const auto groups : {config.DefaultLevels(), config.SpecialLevels()})
        for (const LevelGroup& group : groups) {
            FUZZ_CHECK(!group.levels.empty(), "an empty remote group");
            for (const LevelPtr& level : group.levels) FUZZ_CHECK(level != nullptr, "a group holds no level");
        }
    std::vector<DataProblem> stops;
    JsonReader stopReader("applied", stops);
    // Uses the same feature level as the application above, since that decides which groups count.
    // The two paths only label problems in stops, which is not examined.
    FUZZ_CHECK(LevelsConfigRules::KeepsALevelToPlay(config.DefaultLevels(), config.SpecialLevels(), feature,
                                                    "/defaultLevels", "/specialLevels", stopReader),
               "an applied text leaves the game without a level to play");
}

}  // namespace

// The input is used twice: first directly as a levels text, then as a whole configuration record.
// The first use reaches the levels reader without the input having to be a valid record with that
// text embedded as a string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string_view text = fuzz::Text(data, size);
    ApplyLevelsText(text, Features::Full);

    const std::string file = "remote game configuration";
    std::vector<DataProblem> problems;
    std::optional<Json> json = fuzz::ParseChecked(text, file, problems);
    if (!json) return 0;
    JsonReader reader(file, problems);
    std::optional<VeltoGameConfig> remote = ReadVeltoGameConfig(*json, reader);
    if (!remote) {
        FUZZ_CHECK(!problems.empty(), "a refused configuration says why");
        fuzz::CheckProblems(problems, file, &*json);
        return 0;
    }
    FUZZ_CHECK(problems.empty(), "an accepted configuration has no problem");
    Settings settings;
    ApplyRemoteSettings(*remote, settings);
    // Compares two truth values, so it holds both ways: gameMode 1 must give Like2048, and any
    // other number, such as 0 or 2, must not.
    FUZZ_CHECK((settings.GameMode() == GameMode::Like2048) == (remote->gameMode == 1), "game mode");
    FUZZ_CHECK(settings.AllowSkip() == (remote->allowSkip == 1), "allowSkip");
    // The embedded text is tried only under a recognised feature level. Feature() is read after
    // ApplyRemoteSettings, so the text is applied with the level the record has just set.
    if (IsFeatureLevel(remote->featureLevel)) ApplyLevelsText(remote->levelsConfig, settings.Feature());
    return 0;
}
