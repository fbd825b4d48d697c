// cascade-levels: the level designer's tool.
//   validate [DIR]   check every level and configuration file under DIR (default: assets/)
//                    and warn about designers' traps
//   order [...]      print the order in which a player meets the levels
//   simulate LEVEL.json --swipes LETTERS [--seed S]   play swipes on a level headless
//   remote [--data-dir DIR] FILE|URL   run the publisher SDK's start-up of the remote configuration
//   report [--data-dir DIR] [--json]   summarise the analytics
//   solve, generate, levels-report   judge levels with the solver, make new ones, write their report

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <chrono>
#include <thread>

#include "engine/app/manual_frames.h"
#include "engine/core/argument_error.h"
#include "engine/core/log.h"
#include "engine/platform/data_folder.h"
#include "engine/publisher/analytics_report.h"
#include "engine/publisher/velto_sdk.h"
#include "engine/storage/sqlite_store.h"
#include "game/levels/game_assets.h"
#include "game/levels/level_file.h"
#include "game/levels/level_provider.h"
#include "game/levels/levels_config_json.h"
#include "game/levels/levels_warnings.h"
#include "game/levels/remote_config.h"
#include "game/tools/level_simulator.h"

#include "design_commands.h"
#include "par_command.h"

namespace fs = std::filesystem;
using namespace cascade;

namespace {

// Order joins this name to the data folder, so two runs given the same --data-dir open the same
// store and the second carries on from the first.
constexpr const char* kStoreFile = "store.sqlite";

// Printed exactly as written here. The defaults it quotes are typed by hand, for example 20 levels
// for order, so a change to OrderOptions or to a flag parser has to be repeated in this text.
const char* const kHelp = R"(cascade-levels: the level designer's tool

Usage:
  cascade-levels validate [DIR] [--remote-config FILE]
      Checks every level file (DIR/levels/*.json) and configuration file
      (DIR/config/*.json) and prints each problem with its file and JSON pointer.
      Exit status 1 when there is a problem. DIR defaults to the repository's assets/.
      --remote-config FILE  also checks a remote game configuration against the assets:
                            what the game would refuse is a problem.
      Lines starting with "warning:" name what the game plays as written but is seldom
      meant (levels replayed as copies under their own name, a remote text leaving out
      specialLevelIn, members the game does not read, hash codes that name no level);
      they do not change the exit status.

  cascade-levels order [flags]
      Runs the real level provider and prints one JSON line per level served, in the
      order a player meets them, advancing after each as a win does:
        {"played":…,"name":…,"hashCode":…,"levelType":…,"size":{"x":…,"y":…},
         "mutated":…,"tillSpecial":…}
      --levels DIR          level files (default: assets/levels)
      --config FILE         level configuration (default: assets/config/levels_config.json)
      --remote-config FILE  a remote game configuration as JSON: gameMode, featureLevel,
                            allowSkip, levelsConfig (a text or an object); applied as the game
                            applies it. Without it the feature level of assets/config/settings.json
                            holds.
      --data-dir DIR        keep the progress in DIR/store.sqlite, so runs continue where the last
                            stopped (default: a fresh temporary store)
      --count N             levels to serve (default 20)
      --restart-every K     create a new provider from the same store every K levels, as a
                            restart of the game does

  cascade-levels remote [--data-dir DIR] FILE|URL
      Runs the publisher SDK's start-up as the game does (the address, or the file, then the
      cached copy in DIR/remote-config.json, then nothing) and prints one JSON line:
        {"source":"fetched"|"file"|"cached"|"none","address":…,"warning":…,"gameConfig":{…}}
      A good download is cached in DIR. Exit status 0 whenever the game would still play.
      DIR defaults to the game's data folder.

  cascade-levels report [--data-dir DIR] [--json]
      Summarises DIR/analytics.jsonl, after DIR/analytics.jsonl.1 (the older events the game
      moves aside once the file reaches 4 MiB): levels started and completed, the completion rate per
      level tag, restarts, rewarded skips and advertisements shown; lines that do not read
      are named and left out. --json prints one JSON object instead of the table.

  cascade-levels simulate LEVEL.json --swipes LETTERS [--seed S]
      Builds the level headless as the game does and plays the swipes (U, R, D, L), each to
      its end on a clock of 60 frames a second, the next given once the last has ended.
      Prints one JSON line per swipe:
        {"swipe":"R","dropped":…,"moved":…,"steps":…,"haptics":[…],"completed":…,
         "entities":[{"type":"Block","x":…,"y":…,"value":…,"frozen":…},…]}
      dropped: given after the level had ended; moved: counted as a movement; steps: step
      waits; haptics: the powers of the haptic pulses; completed: the level was won during it.
      The boss stands at (-1, -1). --seed S (a 32-bit integer) fixes the random state, so the
      blocks of boss levels replay exactly. Timings come from assets/config/entities_config.json.

  cascade-levels solve LEVEL.json|DIR [--max-swipes N] [--json]
      The fewest swipes that win each level, by a search over every reachable board, with one
      optimal sequence that the real engine then plays to confirm it, the number of boards
      reached and the share of first swipes after which the level can no longer be won. Boss
      levels are judged by 100 seeded playouts of a simple player instead. --json prints
        {"level":…,"par":…,"solution":…,"states":…,"deadEnds":…}
      (par and solution null without a win) or {"level":…,"wins":…,"medianSwipes":…}.
      Exit status 1 when a level cannot be won within --max-swipes (default 40).

  cascade-levels generate --type TYPE --size WxH --seed S [--par MIN-MAX] [--count N] [--out DIR]
                          [--hash-from H]
      New level files of TYPE (default, magnet, moving-wall, lock, math-gate, boss, super), the
      same for the same flags, kept only when solvable with a par in MIN-MAX (default 3-12;
      boss levels: won by half the playouts with a median in range), not won by repeating one
      direction, and no rotation or mirror image of a level in DIR or made before. Prints one
      solve line per level; writes them to DIR when given, hash codes from H (default 5000).

  cascade-levels levels-report [DIR] [--out FILE] [--check]
      Solves every configured level of DIR (default: assets/) in play order and writes the
      report (default: docs/levels-report.md beside DIR); --check only compares it with the file.

  cascade-levels par-table [DIR] [--check]
      Solves every level of DIR (default: assets/) but the boss levels and writes their pars to
      DIR/config/par.json, which the game shows beside the swipe count; --check only compares.

  cascade-levels --help     this text
)";

// Returns 2 so that a caller can write "return Usage(...)". That keeps a wrong command line apart
// from status 1, which the commands here give when the input or the data has problems.
int Usage(const std::string& message) {
    std::cerr << "cascade-levels: " << message << "\n(see cascade-levels --help)\n";
    return 2;
}

// Standard output is the default because the problems are themselves the result of validate.
// Simulate passes std::cerr instead, so its standard output holds nothing but swipe lines.
void PrintProblems(const std::vector<DataProblem>& problems, std::ostream& out = std::cout) {
    for (const DataProblem& p : problems) out << p.ToString() << '\n';
}

fs::path DefaultAssets() {
    fs::path assets = FindAssetsDirectory();
    // An empty path is how the search reports that it found nothing. Throwing here spares the
    // callers a check; main catches it, prints the message and exits with 1.
    if (assets.empty())
        throw std::runtime_error("cannot find the assets folder; name it on the command line");
    return assets;
}

// The remote game configuration in `file` as the game would take it over the assets: what it
// refuses is a problem, what it plays as written but is seldom meant a warning.
void CheckRemoteConfigFile(const fs::path& file, const GameAssets& assets, std::vector<DataProblem>& problems,
                           std::vector<DataProblem>& warnings) {
    JsonReader reader(file.string(), problems);
    std::optional<Json> json = reader.ParseFile(file);
    std::optional<VeltoGameConfig> remote = json ? ReadVeltoGameConfig(*json, reader) : std::nullopt;
    // Without a parsed configuration there is no feature level or levels text to judge, so the
    // remaining checks are skipped.
    if (!remote) return;
    // A number outside the known feature levels is reported but does not end the check. The levels
    // text is then judged under the feature level of the settings, so one run can show problems of
    // both members.
    const bool knownFeature = IsFeatureLevel(remote->featureLevel);
    if (!knownFeature)
        reader.Problem("/featureLevel", "expected a feature level: 0 None, 1 NoBoss or 2 Full, got " +
                                            std::to_string(remote->featureLevel));
    // The game judges the levels text under the feature level it plays with.
    const Features feature = knownFeature ? Features(remote->featureLevel) : assets.settings->Feature();
    RemoteLevelsFindings findings = CheckRemoteLevelsText(remote->levelsConfig, assets.levelsConfig,
                                                          assets.allLevels, file.string(), feature);
    // An unserved feature level only matters when the remote file changes it. When it equals the
    // one in the settings there is nothing to fall back from. An out-of-range number does not get
    // here either, because feature was then taken from the settings.
    if (feature != assets.settings->Feature())
        for (const DataProblem& p : findings.unservedFeature)
            reader.Problem("/featureLevel", "the level lists the game is left with cannot serve it, so the "
                                            "game keeps the feature level of the settings: " +
                                                p.pointer + ": " + p.message);
    // The levels text sits inside the file under /levelsConfig.
    auto inside = [](DataProblem p) {
        // The parameter is a copy, so the findings themselves stay unchanged. A pointer such as
        // "/defaultLevels/0" becomes "/levelsConfig/defaultLevels/0", and an empty pointer becomes
        // "/levelsConfig".
        p.pointer = "/levelsConfig" + p.pointer;
        return p;
    };
    for (const DataProblem& p : findings.refused) problems.push_back(inside(p));
    for (const DataProblem& w : findings.warnings) warnings.push_back(inside(w));
}

// Collects everything before printing: the assets are loaded first, then the optional remote file
// is judged against them. The status is 2 for a bad command line, 1 for at least one problem and 0
// otherwise; warnings do not count.
int Validate(const std::vector<std::string>& args) {
    std::optional<fs::path> remoteConfig;
    std::vector<std::string> folders;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--remote-config" || args[i].starts_with("--remote-config=")) {
            // The bare flag is exactly 15 characters long, so a longer argument must have its '='
            // at index 15 and its value from index 16. "--remote-config=a.json" gives "a.json".
            // "--remote-config=" gives an empty text, as does a bare flag at the end of the line,
            // and both are refused below.
            std::string value =
                args[i].size() > 15 ? args[i].substr(16) : (i + 1 < args.size() ? args[++i] : "");
            if (value.empty()) return Usage("--remote-config needs a file");
            // A repeated flag replaces the earlier value, while folders are collected and counted
            // after the loop.
            remoteConfig = value;
        } else if (args[i].starts_with("--")) {
            return Usage("unknown flag " + args[i] + " for validate");
        } else {
            folders.push_back(args[i]);
        }
    }
    if (folders.size() > 1) return Usage("validate takes at most one folder");
    fs::path root = folders.empty() ? DefaultAssets() : fs::path(folders[0]);
    std::error_code error;
    // With the error_code overload a path that is missing or cannot be examined counts as not
    // being a folder instead of throwing.
    if (!fs::is_directory(root, error)) return Usage(root.string() + " is not a folder");

    std::vector<DataProblem> problems, warnings;
    std::optional<GameAssets> assets = GameAssets::Load(root, problems);
    // Counted from the folder and not from what was loaded, so the summary has a file count even
    // when loading fails.
    size_t files = GameAssets::FileCount(root);
    if (assets) {
        // This assignment replaces the whole list, so it has to come before CheckRemoteConfigFile,
        // which appends to it.
        warnings = ReplayedCopyWarnings(assets->levelsConfig, (root / GameAssets::LevelsConfigFile).string());
        if (remoteConfig) {
            CheckRemoteConfigFile(*remoteConfig, *assets, problems, warnings);
            ++files;
        }
    } else if (remoteConfig) {
        // The remote check compares against the loaded levels and settings, which do not exist
        // when the assets fail to load. The line tells the user that the flag was not acted on
        // yet.
        std::cout << "the remote configuration is checked once the assets have no problem\n";
    }
    PrintProblems(problems);
    for (const DataProblem& w : warnings) std::cout << "warning: " << w.ToString() << '\n';
    std::cout << root.string() << ": " << files << " files checked, " << problems.size()
              << (problems.size() == 1 ? " problem" : " problems") << ", " << warnings.size()
              << (warnings.size() == 1 ? " warning" : " warnings") << '\n';
    // Only problems decide the status; a run with nothing but warnings still gives 0.
    return problems.empty() ? 0 : 1;
}

// What the flags of order ask for. A path left unset means its default is used. A restartEvery of
// 0 means no restarts, and it can only come from this default because ParseCount refuses anything
// below 1.
struct OrderOptions {
    std::optional<fs::path> levels, config, remoteConfig, dataDir;
    int count = 20;
    int restartEvery = 0;
};

bool ParseCount(const std::string& flag, const std::string& text, int& out, std::string& error) {
    // Digits only: no sign, no spaces, nothing after the number.
    int value = 0;
    // from_chars skips no spaces, takes no plus sign and stops at the first character that does
    // not belong to the number. "12x" therefore yields 12 with end before the 'x', which the
    // comparison with the end of the text refuses. A number too big for int sets failure.
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && text[0] != '-' && failure == std::errc() && end == text.data() + text.size() &&
        value >= 1 && value <= 1000000) {
        // Written only on success, so a refused text leaves the caller's default in place.
        out = value;
        return true;
    }
    error = flag + " needs a whole number from 1 to 1000000, got \"" + text + "\"";
    return false;
}

// Returns nothing on success and the message to show on failure. Flags are handled from left to
// right, so the last of several equal ones wins, except that the first bad one ends the parse.
std::optional<std::string> ParseOrderFlags(const std::vector<std::string>& args, OrderOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        bool inlineValue = false;
        // Cuts at the first '=' only, so the value may contain more of them: "--levels=a=b" gives
        // the flag "--levels" and the value "a=b".
        if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        static const std::vector<std::string> known = {"--levels",   "--config", "--remote-config",
                                                       "--data-dir", "--count",  "--restart-every"};
        // Order takes no positional arguments, so a plain word is refused here as an unknown flag
        // too.
        if (std::find(known.begin(), known.end(), flag) == known.end())
            return "unknown flag " + flag + " for order";
        if (!inlineValue) {
            if (i + 1 >= args.size()) return flag + " needs a value";
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with "--". Advancing i keeps it from being read as a flag in the next round.
            value = args[++i];
        }
        // Catches both "--levels=" and an empty argument after the flag.
        if (value.empty()) return flag + " needs a value";
        std::string error;
        // The last two branches are entered only when their number does not parse. After a good
        // number the condition is false, the chain runs out and the loop goes on with the value
        // already stored in options.
        if (flag == "--levels")
            options.levels = value;
        else if (flag == "--config")
            options.config = value;
        else if (flag == "--remote-config")
            options.remoteConfig = value;
        else if (flag == "--data-dir")
            options.dataDir = value;
        else if (flag == "--count" && !ParseCount(flag, value, options.count, error))
            return error;
        else if (flag == "--restart-every" && !ParseCount(flag, value, options.restartEvery, error))
            return error;
    }
    return std::nullopt;
}

// Reads the counters from the provider as they stand, so it must be called before MoveNext;
// afterwards played and tillSpecial could belong to the next level.
Json ServedLevelJson(const LevelProvider& provider, const Level& level) {
    Json line = Json::object();
    line["played"] = provider.LevelsPlayed();
    line["name"] = level.name;
    line["hashCode"] = level.HashCode();
    line["levelType"] = std::string(LevelTypeName(level.LevelType()));
    line["size"] = Int2ToJson(level.Size());
    line["mutated"] = level.mutated;
    line["tillSpecial"] = provider.LevelsTillNextSpecial();
    return line;
}

// A temporary folder that is removed with everything in it when the run ends.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp needs the pattern to end in six X characters and overwrites them in place with a
        // unique name, which is why the text is held in a writable string and copied to path only
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "cascade-levels-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path = pattern;
    }
    ~TempDir() {
        // The error_code overload keeps remove_all from reporting a failure by throwing out of a
        // destructor. A folder that cannot be removed is left behind silently.
        std::error_code error;
        fs::remove_all(path, error);
    }
};

// Loads levels, level configuration and settings, lays the remote configuration over them if one
// is given, then lets a LevelProvider serve from a store. The loading steps depend on each other
// in this order, and no level is printed unless all of them succeed.
int Order(const std::vector<std::string>& args) {
    OrderOptions options;
    if (auto error = ParseOrderFlags(args, options)) return Usage(*error);

    std::vector<DataProblem> problems;
    fs::path assets;
    // The assets folder is looked up here only when a default path is needed. With both --levels
    // and --config given, the fallback paths built from the empty path below are not used.
    if (!options.levels || !options.config) assets = DefaultAssets();
    fs::path levelsDir = options.levels.value_or(assets / GameAssets::LevelsFolder);
    fs::path configFile = options.config.value_or(assets / GameAssets::LevelsConfigFile);
    std::error_code fsError;
    if (!fs::is_directory(levelsDir, fsError))
        return Usage("--levels: " + levelsDir.string() + " is not a folder");
    if (!fs::is_regular_file(configFile, fsError))
        return Usage("--config: " + configFile.string() + " is not a file");

    AllLevelsConfig allLevels;
    std::set<std::string> broken;
    // Has to run before the level configuration is read, because that loader is given both the
    // levels and the set of broken names collected here.
    allLevels.allLevels = LoadLevelDirectory(levelsDir, problems, &broken);
    std::optional<LevelsConfig> config = LoadLevelsConfigFile(configFile, allLevels, problems, &broken);
    // The settings have no flag of their own, so they come from the assets folder even when levels
    // and configuration lie elsewhere.
    if (assets.empty()) assets = FindAssetsDirectory();
    std::optional<SettingsAssets> settingsAssets =
        LoadSettingsFile(assets / GameAssets::SettingsFile, problems);
    // Any entry in the list ends the run, even if all three parts loaded. Past this point the list
    // is empty, so what is printed for a bad remote file concerns that file alone.
    if (!problems.empty() || !config || !settingsAssets) {
        PrintProblems(problems);
        std::cerr << "cascade-levels: the files above have problems; run cascade-levels validate\n";
        return 1;
    }
    // The remote settings are applied to this clone.
    std::unique_ptr<Settings> settings = settingsAssets->settings->Clone();

    if (options.remoteConfig) {
        JsonReader reader(options.remoteConfig->string(), problems);
        std::optional<Json> json = reader.ParseFile(*options.remoteConfig);
        std::optional<VeltoGameConfig> remote = json ? ReadVeltoGameConfig(*json, reader) : std::nullopt;
        if (!remote) {
            PrintProblems(problems);
            std::cerr << "cascade-levels: --remote-config: not a remote game configuration\n";
            return 1;
        }
        // Must be read before ApplyRemoteSettings, which works on the same settings object. The
        // value is needed twice afterwards: to judge the levels text and as the feature level to
        // fall back to.
        const Features assetFeature = settings->Feature();
        ApplyRemoteSettings(*remote, *settings);
        // As the game: a feature level out of range gives way to the asset's before the text is judged.
        ApplyRemoteLevelsConfig(remote->levelsConfig, *config, allLevels,
                                IsFeatureLevel(remote->featureLevel) ? settings->Feature() : assetFeature);
        // Comes last because it weighs the feature level against the level lists that are left
        // once the remote text has been applied.
        KeepServableFeatureLevel(*settings, assetFeature, *config);
    }

    // Declared before the store and the provider on purpose. Locals are destroyed in reverse
    // order, so the provider goes first, then the store, and only then is the folder with the
    // store's file removed.
    std::optional<TempDir> temp;
    fs::path dataDir;
    if (options.dataDir) {
        dataDir = *options.dataDir;
        // The result is not looked at; if the folder could not be made, the check on the next line
        // fails and reports it.
        fs::create_directories(dataDir, fsError);
        if (!fs::is_directory(dataDir, fsError))
            return Usage("--data-dir: " + dataDir.string() + " is not a folder");
    } else {
        temp.emplace();
        dataDir = temp->path;
    }
    // Outlives every provider made below, which is how progress passes from one provider to the
    // next.
    SqliteStore store((dataDir / kStoreFile).string());

    std::unique_ptr<LevelProvider> provider;
    try {
        provider = std::make_unique<LevelProvider>(*config, *settings, store);
        for (int served = 0; served < options.count; ++served) {
            // With --restart-every 3 and --count 7 the restarts fall before the fourth and the
            // seventh level, at served 3 and 6. The first test also keeps the remainder from
            // dividing by zero, and served > 0 avoids a pointless restart at the start.
            if (options.restartEvery > 0 && served > 0 && served % options.restartEvery == 0) {
                // Assigning alone would build the new provider while the old one still exists. The
                // reset makes sure the old one is gone before the store is read again.
                provider.reset();  // a restart of the game: nothing but the store survives
                provider = std::make_unique<LevelProvider>(*config, *settings, store);
            }
            LevelPtr level = provider->Current();
            if (!level) {
                // Works out which list ran dry: with special levels switched on and the countdown
                // at zero or below, a special level was due, otherwise an ordinary one.
                bool special =
                    settings->Feature() != Features::None && provider->LevelsTillNextSpecial() <= 0;
                std::cerr << "cascade-levels: no level to serve after " << served << " levels: the "
                          << (special ? "special" : "ordinary") << " levels are "
                          << (served == 0 ? "empty" : "used up (no level has useInRandom set)") << '\n';
                // The lines of the levels served so far have already been written and stay; the
                // status tells that fewer than --count were served.
                return 1;
            }
            std::cout << ServedLevelJson(*provider, *level).dump() << '\n';
            provider->MoveNext();
        }
    } catch (const ArgumentOutOfRangeError& e) {
        std::cerr << "cascade-levels: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

// Reads "--data-dir DIR" (or "--data-dir=DIR") and the switches in `switches` from `args`; the
// rest stays in `rest`. An error message when a flag is unknown or has no value.
std::optional<std::string> ParseDataFlags(const std::string& command, const std::vector<std::string>& args,
                                          const std::vector<std::string>& switches, fs::path& dataDir,
                                          std::set<std::string>& given, std::vector<std::string>& rest) {
    // One pass over the arguments shared by remote and report. An absent --data-dir leaves dataDir
    // as the caller set it, empty in both cases, and the caller then fills in the game's folder.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--data-dir" || arg.starts_with("--data-dir=")) {
            // "--data-dir=" is 11 characters long, so "--data-dir=run1" gives "run1". A missing
            // next argument and an empty value both end as an empty text and are refused by the
            // same test.
            std::string value = arg == "--data-dir" ? (i + 1 < args.size() ? args[++i] : "") : arg.substr(11);
            if (value.empty()) return "--data-dir needs a folder";
            dataDir = value;
        } else if (std::find(switches.begin(), switches.end(), arg) != switches.end()) {
            given.insert(arg);
        } else if (arg.starts_with("--")) {
            return "unknown flag " + arg + " for " + command;
        } else {
            rest.push_back(arg);
        }
    }
    return std::nullopt;
}

// Drives the SDK through its start-up without a window and prints what it settled on. Only a bad
// command line or an unusable data folder is refused.
int Remote(const std::vector<std::string>& args) {
    fs::path dataDir;
    std::set<std::string> given;
    std::vector<std::string> rest;
    if (auto error = ParseDataFlags("remote", args, {}, dataDir, given, rest)) return Usage(*error);
    if (rest.size() != 1) return Usage("remote needs one file or http(s) address");
    if (dataDir.empty()) dataDir = DataFolder();
    std::error_code fsError;
    fs::create_directories(dataDir, fsError);
    if (!fs::is_directory(dataDir, fsError))
        return Usage("--data-dir: " + dataDir.string() + " is not a folder");

    Log::SetStderrLevel(LogLevel::Error);  // the warning is part of the line printed
    VeltoSdk::Options options;
    options.dataFolder = dataDir;
    options.remoteConfig = rest[0];
    VeltoSdk sdk(options);
    sdk.init({});
    // The same frames the loading screen runs, with real time passing for the download.
    while (!sdk.Started()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ManualFrames::Step();
    }
    const RemoteConfigResult& result = sdk.RemoteConfig();
    Json line = Json::object();
    line["source"] = RemoteConfigSourceName(result.source);
    line["address"] = rest[0];
    // An empty warning is printed as null, so the member is always present and a reader can test
    // it without comparing texts.
    line["warning"] = result.warning.empty() ? Json(nullptr) : Json(result.warning);
    line["gameConfig"] = result.config.ToJson();
    // The -1 keeps the JSON on one line. The replace handler swaps bytes that are not valid UTF-8
    // for the replacement character; the default handler would throw, for instance on an odd file
    // name in address.
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    // A failed download does not change the status; it can be seen only in source and warning.
    return 0;
}

int Report(const std::vector<std::string>& args) {
    fs::path dataDir;
    std::set<std::string> given;
    std::vector<std::string> rest;
    if (auto error = ParseDataFlags("report", args, {"--json"}, dataDir, given, rest)) return Usage(*error);
    if (!rest.empty()) return Usage("report takes no argument but its flags, got " + rest[0]);
    if (dataDir.empty()) dataDir = DataFolder();
    std::string error;
    std::optional<AnalyticsReport> report =
        AnalyticsReport::ReadFile(dataDir / VeltoSdk::kAnalyticsFile, error);
    // No report means the events could not be read at all, and error then holds the reason.
    if (!report) {
        std::cerr << "cascade-levels: report: " << error << '\n';
        return 1;
    }
    if (given.count("--json"))
        std::cout << report->ToJson().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    else
        std::cout << report->ToTable();
    return 0;
}

// Accepts a leading minus but no plus sign, and refuses 2147483648 as out of range. For "12x" it
// returns false although out already holds 12, so callers should pass a scratch variable and copy
// it only on success.
bool ParseSeed(const std::string& text, int32_t& out) {
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && failure == std::errc() && end == text.data() + text.size();
}

// Refusals of simulate exit with 1, and nothing is printed for the swipes then.
int Refuse(const std::string& message) {
    std::cerr << "cascade-levels: simulate: " << message << '\n';
    return 1;
}

// Checks the whole command line first, then loads the level and the timings, and plays last. A
// typing mistake is therefore reported before any file is opened.
int Simulate(const std::vector<std::string>& args) {
    std::optional<fs::path> levelFile;
    std::optional<std::string> letters;
    std::optional<int32_t> seed;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        if (!flag.starts_with("--")) {
            if (levelFile) return Refuse("one level file only, got " + levelFile->string() + " and " + flag);
            levelFile = flag;
            continue;
        }
        bool inlineValue = false;
        if (auto eq = flag.find('='); eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            inlineValue = true;
        }
        // Tested before a value is fetched, so an unknown flag is named as such even when it is
        // the last argument.
        if (flag != "--swipes" && flag != "--seed") return Refuse("unknown flag " + flag);
        if (!inlineValue) {
            if (i + 1 >= args.size()) return Refuse(flag + " needs a value");
            value = args[++i];
        }
        if (value.empty()) return Refuse(flag + " needs a value");
        if (flag == "--swipes") {
            // Every letter is checked here, which is what allows the play loop below to
            // dereference SwipeFromLetter without a test. Positions are reported from 1: "URX" is
            // refused at position 3.
            for (size_t k = 0; k < value.size(); ++k)
                if (!SwipeFromLetter(value[k]))
                    return Refuse("--swipes takes the letters U, R, D and L, got \"" +
                                  std::string(1, value[k]) + "\" at position " + std::to_string(k + 1) +
                                  " of \"" + value + "\"");
            letters = value;
        } else {
            int32_t parsed = 0;
            if (!ParseSeed(value, parsed))
                return Refuse("--seed needs a whole number (32-bit), got \"" + value + "\"");
            // Without --seed the optional stays empty, and the simulator is told that no seed was
            // chosen instead of getting 0.
            seed = parsed;
        }
    }
    if (!levelFile) return Refuse("name a level file");
    if (!letters) return Refuse("--swipes is needed");

    std::vector<DataProblem> problems;
    LevelPtr level = LoadLevelFile(*levelFile, problems);
    if (!level) {
        PrintProblems(problems, std::cerr);
        return Refuse(levelFile->string() + " is not a level that loads");
    }
    // The timings come from the default assets folder even when the level file lies somewhere
    // else, so simulate cannot run without that folder.
    fs::path assets = DefaultAssets();
    fs::path entitiesFile = assets / GameAssets::EntitiesConfigFile;
    JsonReader reader(entitiesFile.string(), problems);
    std::optional<Json> json = reader.ParseFile(entitiesFile);
    std::optional<EntitiesConfig> entitiesConfig = json ? ReadEntitiesConfig(*json, reader) : std::nullopt;
    if (!entitiesConfig || !problems.empty()) {
        PrintProblems(problems, std::cerr);
        return Refuse(entitiesFile.string() + " does not load");
    }

    // The lines are held back until the last swipe has been played. If the simulator throws
    // halfway, standard output stays empty instead of showing part of a run.
    std::vector<std::string> lines;
    try {
        // One simulator plays all the letters, so each swipe starts from the board the one before
        // it left.
        LevelSimulator simulator(*level, *entitiesConfig, LevelsConfig{}, seed);
        for (char letter : *letters)
            lines.push_back(simulator.Play(*SwipeFromLetter(letter)).ToJson().dump());
    } catch (const std::exception& e) {
        // Caught here and not in main so that the message names the level file.
        return Refuse(levelFile->string() + ": " + e.what());
    }
    for (const std::string& line : lines) std::cout << line << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("name a command: validate, order, simulate, remote or report");
    std::string command = args[0];
    // Removed so that each command sees only its own arguments, starting at index 0.
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kHelp;
        return 0;
    }
    // Help wins over everything else after the command and is looked for before any parsing. Even
    // "order --levels --help" prints the text instead of taking "--help" as the folder.
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return 0;
        }
    // The commands let exceptions through for failures they cannot continue from, such as a
    // missing assets folder. They all end here as one line on standard error and status 1.
    try {
        if (command == "validate") return Validate(args);
        if (command == "order") return Order(args);
        if (command == "remote") return Remote(args);
        if (command == "report") return Report(args);
        if (command == "simulate") return Simulate(args);
        if (command == "solve") return SolveCommand(args);
        if (command == "generate") return GenerateCommand(args);
        if (command == "levels-report") return LevelsReportCommand(args);
        if (command == "par-table") return ParTableCommand(args);
    } catch (const std::exception& e) {
        std::cerr << "cascade-levels: " << e.what() << '\n';
        return 1;
    }
    // Reached only when no name matched, since each match above returns.
    return Usage("unknown command " + command);
}
