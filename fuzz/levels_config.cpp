// The levels configuration file, resolved against the real level files.

#include "fuzz/fuzz_target.h"
#include "game/levels/config_files.h"
#include "game/levels/level_file.h"

using namespace cascade;

namespace {

const std::string kFile = "levels_config.json";

const AllLevelsConfig& Levels() {
    // Built on the first call and kept for the life of the process, so the level directory is read
    // once and not for each input.
    static const AllLevelsConfig all = [] {
        std::vector<DataProblem> problems;
        AllLevelsConfig config;
        config.allLevels = LoadLevelDirectory(std::string(CASCADE_SOURCE_DIR) + "/assets/levels", problems);
        return config;
    }();
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::vector<DataProblem> problems;
    std::optional<Json> json = fuzz::ParseChecked(fuzz::Text(data, size), kFile, problems);
    if (!json) return 0;
    // One real level file stands for one that exists but did not load.
    const std::set<std::string> broken = {"Level_012"};
    JsonReader reader(kFile, problems);
    // The reader resolves the configuration against the loaded levels and the broken set. The
    // second reading below must get the same two, or a difference could come from them and not
    // from the writer.
    std::optional<LevelsConfig> config = ReadLevelsConfig(*json, reader, Levels(), &broken);
    if (!config) {
        FUZZ_CHECK(!problems.empty(), "a refused configuration says why");
        fuzz::CheckProblems(problems, kFile, &*json);
        return 0;
    }
    FUZZ_CHECK(problems.empty(), "an accepted configuration has no problem");
    FUZZ_CHECK(!config->StoredDefaultLevels().empty(), "accepted without ordinary levels");
    // The list holds addresses, so both stored lists are walked in place without copying the
    // groups.
    for (const auto* groups : {&config->StoredDefaultLevels(), &config->StoredSpecialLevels()})
        for (const LevelGroup& group : *groups)
            for (const LevelPtr& level : group.levels) FUZZ_CHECK(level != nullptr, "a group holds no level");
    // The bounds must be ordered and not negative: (3, 5) and (0, 0) pass, (5, 3) fails.
    FUZZ_CHECK(config->specialLevelIn.x >= 0 && config->specialLevelIn.x <= config->specialLevelIn.y,
               "an interval the provider cannot draw from");

    Json written = LevelsConfigToJson(*config);
    std::vector<DataProblem> again;
    JsonReader rereader(kFile, again);
    std::optional<LevelsConfig> back = ReadLevelsConfig(written, rereader, Levels(), &broken);
    FUZZ_CHECK(back.has_value(), again.front().ToString());
    // Compares JSON with JSON, so a value the writer drops in both passes goes unnoticed here.
    FUZZ_CHECK(LevelsConfigToJson(*back) == written, "written and read back, the configuration changes");
    return 0;
}
