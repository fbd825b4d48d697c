// The settings file: the settings asset and the choices offered to the player.

#include "fuzz/fuzz_target.h"
#include "game/levels/config_files.h"

using namespace cascade;

namespace {

bool Complete(const std::shared_ptr<Palette>& palette) {
    return palette && palette->environment && palette->block && !palette->block->materials.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = "settings.json";
    fuzz::QuietLog();
    std::vector<DataProblem> problems;
    std::optional<Json> json = fuzz::ParseChecked(fuzz::Text(data, size), file, problems);
    if (!json) return 0;
    JsonReader reader(file, problems);
    std::optional<SettingsAssets> assets = ReadSettingsAssets(*json, reader);
    if (!assets) {
        FUZZ_CHECK(!problems.empty(), "a refused settings file says why");
        fuzz::CheckProblems(problems, file, &*json);
        return 0;
    }
    FUZZ_CHECK(problems.empty(), "an accepted settings file has no problem");
    FUZZ_CHECK(assets->settings != nullptr, "accepted without settings");
    FUZZ_CHECK(!assets->options.palettes.empty(), "accepted without a palette to choose");
    // Start-up lends the default palette's sets to palettes lacking one; then every palette a
    // player can pick must colour the board.
    SettingsOptions options = assets->options;
    options.FillMissingColorSets();
    for (const auto& palette : options.palettes) FUZZ_CHECK(Complete(palette), "a palette without colours");

    Json written = SettingsAssetsToJson(*assets->settings, assets->options);
    std::vector<DataProblem> again;
    JsonReader rereader(file, again);
    std::optional<SettingsAssets> back = ReadSettingsAssets(written, rereader);
    FUZZ_CHECK(back.has_value(), again.front().ToString());
    FUZZ_CHECK(SettingsAssetsToJson(*back->settings, back->options) == written,
               "written and read back, the settings change");
    return 0;
}
