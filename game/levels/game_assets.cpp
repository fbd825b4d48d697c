/*
 * Loads the asset folder in one pass: the level files first, because the level groups are resolved
 * against them, then the four configuration files, and last a check of the level lists against the
 * settings' feature level. Problems gather in one list and loading carries on past them, so a
 * single run can report faults in several files. Names of levels that failed are passed on to the
 * groups' reader, which leaves them out without a second complaint. Finding the folder is a
 * separate step that the loading functions do not call.
 */
#include "game/levels/game_assets.h"

#include "engine/platform/data_folder.h"
#include "game/levels/level_file.h"
#include "game/levels/levels_config_rules.h"

namespace cascade {
namespace {

// The reader is built with the file's name and the caller's list, so problems from parsing and
// from `read` end up together. A file that does not parse never reaches `read`.
template <typename T, typename F>
std::optional<T> LoadConfig(const std::filesystem::path& file, std::vector<DataProblem>& problems, F&& read) {
    JsonReader reader(file.string(), problems);
    std::optional<Json> json = reader.ParseFile(file);
    if (!json) return std::nullopt;
    return read(*json, reader);
}

}  // namespace

std::optional<LevelsConfig> LoadLevelsConfigFile(const std::filesystem::path& file,
                                                 const AllLevelsConfig& allLevels,
                                                 std::vector<DataProblem>& problems,
                                                 const std::set<std::string>* brokenLevels) {
    // Supplies the two arguments LoadConfig does not pass on.
    return LoadConfig<LevelsConfig>(file, problems, [&](const Json& j, JsonReader& r) {
        return ReadLevelsConfig(j, r, allLevels, brokenLevels);
    });
}

std::optional<SettingsAssets> LoadSettingsFile(const std::filesystem::path& file,
                                               std::vector<DataProblem>& problems) {
    return LoadConfig<SettingsAssets>(file, problems, ReadSettingsAssets);
}

std::optional<GameAssets> GameAssets::Load(const std::filesystem::path& root,
                                           std::vector<DataProblem>& problems) {
    // The caller's list may already hold entries, so success means that it has not grown since
    // here, not that it is empty.
    size_t before = problems.size();
    GameAssets assets;
    std::set<std::string> broken;
    // Must come before the levels configuration, which needs both the loaded levels and the names
    // in `broken`.
    assets.allLevels.allLevels = LoadLevelDirectory(root / LevelsFolder, problems, &broken);
    auto levels = LoadLevelsConfigFile(root / LevelsConfigFile, assets.allLevels, problems, &broken);
    auto entities = LoadConfig<EntitiesConfig>(root / EntitiesConfigFile, problems, ReadEntitiesConfig);
    auto ui = LoadConfig<UIConfig>(root / UIConfigFile, problems, ReadUIConfig);
    auto settings = LoadSettingsFile(root / SettingsFile, problems);
    // Runs only when nothing has failed so far, since lists shortened by broken levels could bring
    // up mere follow-on problems.
    if (problems.size() == before && levels && settings) {
        // The lists against the feature level the settings start from.
        JsonReader reader((root / LevelsConfigFile).string(), problems);
        LevelsConfigRules::KeepsALevelToPlay(levels->StoredDefaultLevels(), levels->StoredSpecialLevels(),
                                             settings->settings->Feature(), "/defaultLevels", "/specialLevels",
                                             reader);
    }
    // Compares the count again because the check above can add a problem after every file has been
    // read.
    if (problems.size() != before || !levels || !entities || !ui || !settings) return std::nullopt;
    assets.levelsConfig = std::move(*levels);
    assets.entitiesConfig = std::move(*entities);
    assets.uiConfig = std::move(*ui);
    assets.settings = std::move(settings->settings);
    assets.settingsOptions = std::move(settings->options);
    // Read after the verdict and without the problem list, so the optional table has no part in
    // it.
    assets.parTable = ParTable::Load(root / ParTableFile);
    return assets;
}

GameAssets GameAssets::Load(const std::filesystem::path& root) {
    std::vector<DataProblem> problems;
    std::optional<GameAssets> assets = Load(root, problems);
    if (!assets) throw DataError(std::move(problems));
    return std::move(*assets);
}

size_t GameAssets::FileCount(const std::filesystem::path& root) {
    // The four required configuration files; the optional par table is not counted. Ten level
    // files give 14.
    size_t count = 4;
    std::error_code error;
    // With an error code, a folder that cannot be opened yields an end iterator, so the count
    // stays at 4.
    for (const auto& entry : std::filesystem::directory_iterator(root / LevelsFolder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json") ++count;
    return count;
}

std::filesystem::path FindAssetsDirectory() {
#ifdef __EMSCRIPTEN__
    // The page packs them at this path of its file system.
    return std::filesystem::path(CASCADE_SOURCE_DIR) / "assets";
#else
    std::error_code error;
    std::filesystem::path executable = ExecutablePath();
    // Resolves symbolic links, so the search starts beside the real program; if that fails, the
    // path is used as it came.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(executable, error);
    if (!error) executable = canonical;
#ifdef CASCADE_BUILD_DIR
    std::filesystem::path build = std::filesystem::weakly_canonical(CASCADE_BUILD_DIR, error);
    std::filesystem::path source = std::filesystem::path(CASCADE_SOURCE_DIR) / "assets";
#else
    std::filesystem::path build, source;
#endif
    // The first match wins, so the candidates' order is the order of preference. A folder without
    // a levels folder inside is passed over.
    for (const std::filesystem::path& folder : ReadOnlyFolderCandidates(executable, "assets", build, source))
        if (std::filesystem::is_directory(folder / GameAssets::LevelsFolder, error)) return folder;
    return {};
#endif
}

}  // namespace cascade
