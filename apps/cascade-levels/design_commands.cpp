#include "design_commands.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/platform/file_read.h"
#include "engine/storage/json_reader.h"
#include "game/levels/game_assets.h"
#include "game/levels/level_file.h"
#include "game/levels/level_type.h"
#include "game/solver/level_generator.h"
#include "game/solver/solver.h"
#include "game/tools/model_check.h"

namespace fs = std::filesystem;
using namespace cascade;

namespace {

int Refuse(const std::string& command, const std::string& message, int status = 2) {
    std::cerr << "cascade-levels: " << command << ": " << message << '\n';
    return status;
}

bool ParseInt(const std::string& text, int low, int high, int& out) {
    int value = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return false;
    out = value;
    return true;
}

/// Flags of the form --name VALUE or --name=VALUE, switches, and positional arguments.
struct Flags {
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;

    static std::optional<std::string> Parse(const std::vector<std::string>& args,
                                            const std::vector<std::string>& valued,
                                            const std::vector<std::string>& switches, Flags& out) {
        for (size_t i = 0; i < args.size(); ++i) {
            std::string flag = args[i];
            if (!flag.starts_with("--")) {
                out.positional.push_back(flag);
                continue;
            }
            std::optional<std::string> value;
            if (auto eq = flag.find('='); eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
            }
            if (std::find(switches.begin(), switches.end(), flag) != switches.end() && !value) {
                out.values[flag] = "";
                continue;
            }
            if (std::find(valued.begin(), valued.end(), flag) == valued.end()) return "unknown flag " + flag;
            if (!value) {
                if (i + 1 >= args.size()) return flag + " needs a value";
                value = args[++i];
            }
            out.values[flag] = *value;
        }
        return std::nullopt;
    }
    bool Has(const std::string& flag) const { return values.count(flag) > 0; }
};

std::string Percent(double share) {
    return std::to_string(int(share * 100 + 0.5)) + "%";
}

/// The level names of the configuration's lists, ordinary ones first, in play order.
std::vector<std::pair<std::string, bool>> ConfiguredOrder(const fs::path& configFile) {
    std::string error;
    std::optional<std::string> text = ReadRegularFile(configFile, FileCap::kDataFile, error);
    if (!text) throw std::runtime_error(configFile.string() + ": cannot be read: " + error);
    Json json = Json::parse(*text);
    std::vector<std::pair<std::string, bool>> names;
    for (const char* list : {"defaultLevels", "specialLevels"})
        for (const Json& group : json.at(list))
            for (const Json& name : group.at("levels"))
                names.push_back({name.get<std::string>(), list[0] == 's'});
    return names;
}

std::string Bar(int n) {
    return std::string(size_t(std::max(0, n)), '#');
}

const char* DifficultyName(Level::Difficulty d) {
    switch (d) {
        case Level::Difficulty::Easy: return "Easy";
        case Level::Difficulty::Medium: return "Medium";
        case Level::Difficulty::Hard: return "Hard";
        case Level::Difficulty::Satisfy: return "Satisfy";
    }
    return "?";
}

bool AllNeeded(const std::vector<PieceNeed>& needs) {
    return std::all_of(needs.begin(), needs.end(), [](const PieceNeed& n) { return n.Needed(); });
}

/// What the report found wrong with the set; each turns false when so.
struct ReportChecks {
    bool allSolvable = true;
    bool firstNeedPieces = true;  ///< the first level of each special kind can only be won fast with its piece
    bool curveHolds = true;       ///< CheckCurve holds for the ordinary levels
    std::vector<std::string> difficultyOff;  ///< levels whose `difficulty` is not the measured one
};

/// The report of the configured levels, in play order, as Markdown.
std::string Report(const fs::path& assets, ReportChecks& checks) {
    std::vector<DataProblem> problems;
    std::map<std::string, LevelPtr> byName;
    for (LevelPtr& level : LoadLevelDirectory(assets / "levels", problems)) byName[level->name] = level;
    if (!problems.empty()) throw std::runtime_error(problems.front().ToString());
    checks = {};
    std::vector<SolveResult> ordinaryResults;
    std::ostringstream table, chart, firsts;
    int ordinary = 0, special = 0;
    std::map<std::string, int> perType;
    for (auto [name, isSpecial] : ConfiguredOrder(assets / "config" / "levels_config.json")) {
        auto it = byName.find(name);
        if (it == byName.end()) throw std::runtime_error("the configuration names no level file " + name);
        const Level& level = *it->second;
        SolveResult r = Solve(level);
        checks.allSolvable = checks.allSolvable && r.Solvable();
        if (!isSpecial && !level.tutorialNeeded) ordinaryResults.push_back(r);
        const Level::Difficulty measured = MeasuredDifficulty(r);
        std::string difficulty = DifficultyName(level.difficulty);
        if (level.difficulty != measured) {
            difficulty += std::string(" (measured ") + DifficultyName(measured) + ")";
            checks.difficultyOff.push_back(name);
        }
        ++(isSpecial ? special : ordinary);
        const std::string type(LevelTypeName(level.LevelType()));
        ++perType[type];
        const std::string size = std::to_string(level.Size().x) + "x" + std::to_string(level.Size().y);
        const std::vector<PieceNeed> needs = r.par ? CheckPiecesNeeded(level, *r.par) : std::vector<PieceNeed>{};
        const std::string needsCell = PieceNeedsText(needs);
        // A super level mixes pieces met before; it is listed, not held to it.
        if (isSpecial && perType[type] == 1 && !needs.empty()) {
            const bool all = AllNeeded(needs);
            const bool held = level.LevelType() != LevelType::Super;
            if (held) checks.firstNeedPieces = checks.firstNeedPieces && all;
            firsts << "- " << name << ": "
                   << (all ? "needs its piece" : (held ? "FAILS: " : "not held to it: ") + needsCell) << "\n";
        }
        char row[480];
        if (r.playouts)
            std::snprintf(row, sizeof row, "| %s | %s | %s | wins %s, median %d | | | | %s | | |\n", name.c_str(),
                          type.c_str(), size.c_str(), Percent(r.wins).c_str(), r.medianSwipes, difficulty.c_str());
        else
            std::snprintf(row, sizeof row, "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", name.c_str(),
                          type.c_str(), size.c_str(), r.par ? std::to_string(*r.par).c_str() : "none",
                          Percent(r.deadEnds).c_str(), Percent(r.deadBoards).c_str(),
                          r.par ? Percent(r.randomWins).c_str() : "", difficulty.c_str(), r.solution.c_str(),
                          needsCell.c_str());
        table << row;
        char line[200];
        const int height = r.playouts ? r.medianSwipes : r.par.value_or(0);
        const std::string marks = r.playouts ? " (median of playouts)"
                                             : std::string(size_t(r.deadEnds * 4 + 0.5), '*') +
                                                   std::string(size_t(r.deadBoards * 10 + 0.5), '-');
        std::snprintf(line, sizeof line, "%-15s %2d %s%s\n", name.c_str(), height, Bar(height).c_str(),
                      marks.c_str());
        chart << line;
    }
    std::ostringstream curve;
    for (const CurveRule& rule : CheckCurve(ordinaryResults)) {
        checks.curveHolds = checks.curveHolds && rule.holds;
        curve << "- " << (rule.holds ? "" : "FAILS: ") << rule.what << ": " << rule.detail << "\n";
    }
    std::ostringstream out;
    out << "# Levels report\n\n"
        << "Written by `cascade-levels levels-report`; do not edit by hand. Every configured level in play "
           "order "
           "within its list: ordinary levels, then special ones. `par` is the fewest swipes that win, found "
           "by "
           "a search over every reachable board; `dead ends` is the share of the four first swipes after "
           "which the level can no longer be won, `dead boards` the share of all reachable boards from which it "
           "can no longer be won; `random wins` is the share of 100 seeded playouts of a player who swipes at "
           "random (any swipe that moves something, each as likely) that win within three times par. "
           "`difficulty` is the level file's, with the measured one beside it when they differ: Hard when the "
           "random player wins at most a third of the time or 20 % of the boards or more are dead ends, Easy "
           "when no board is a dead end and par is at most 4, Medium otherwise (boss levels: Medium). Boss levels, whose blocks appear at random, are judged by "
           "100 seeded playouts of a simple greedy player. `needs its piece` (special levels): whether every "
           "line that wins within par + 2 swipes uses the level's own piece, found by solving the level again "
           "with the piece made inert (a magnet or math gate taken off, a moving wall fixed in place, a lock "
           "turned into a wall); when not, the inert board's par.\n\n"
        << ordinary << " ordinary levels (the two tutorials included) and " << special << " special levels:";
    for (auto& [type, n] : perType) out << " " << type << " " << n << ";";
    out.seekp(-1, std::ios_base::cur);
    out << ".\n\n| level | type | size | par | dead ends | dead boards | random wins | difficulty | solution | "
           "needs its piece |\n"
        << "|---|---|---|---|---|---|---|---|---|---|\n"
        << table.str() << "\n## First of each kind\n\nThe first level of each special kind in the "
        << "configured order introduces its piece, so every fast win of it must use the piece (super levels "
        << "mix the pieces met before and are only listed).\n\n"
        << firsts.str() << "\n## Traps\n\nWhat the ordinary levels (tutorials left out) promise a player "
        << "in play order: a gentle start, then first swipes that lose and boards full of dead ends, with par "
        << "rising slowly.\n\n"
        << curve.str() << "\n## The curve\n\nPar per level in play order (boss levels: median swipes of the "
        << "playouts); one `*` per dead-end first swipe, one `-` per tenth of the boards that are dead "
        << "ends.\n\n```\n"
        << chart.str() << "```\n";
    return out.str();
}

}  // namespace

int SolveCommand(const std::vector<std::string>& args) {
    Flags flags;
    if (auto error = Flags::Parse(args, {"--max-swipes"}, {"--json"}, flags)) return Refuse("solve", *error);
    if (flags.positional.size() != 1) return Refuse("solve", "name one level file or folder");
    SolveOptions options;
    if (flags.Has("--max-swipes") && !ParseInt(flags.values["--max-swipes"], 1, 1000, options.maxSwipes))
        return Refuse("solve", "--max-swipes needs a whole number from 1 to 1000, got \"" +
                                   flags.values["--max-swipes"] + "\"");
    const fs::path target = flags.positional[0];
    std::vector<DataProblem> problems;
    std::vector<LevelPtr> levels;
    std::error_code error;
    if (fs::is_directory(target, error)) {
        levels = LoadLevelDirectory(target, problems);
    } else if (fs::is_regular_file(target, error)) {
        if (LevelPtr level = LoadLevelFile(target, problems)) levels.push_back(level);
    } else {
        return Refuse("solve", target.string() + " is neither a level file nor a folder");
    }
    for (const DataProblem& p : problems) std::cerr << p.ToString() << '\n';
    if (!problems.empty()) return Refuse("solve", "some level files do not load", 1);
    bool all = true;
    for (const LevelPtr& level : levels) {
        SolveResult r;
        try {
            r = Solve(*level, options);
        } catch (const std::invalid_argument& e) {
            std::cerr << "cascade-levels: solve: " << level->name << ": " << e.what() << '\n';
            all = false;
            continue;
        }
        // The solution is played through the real engine too: the model must not be trusted alone.
        bool confirmed = false;
        if (r.par) {
            confirmed = EngineWins(*level, r.solution);
            if (!confirmed)
                std::cerr << "cascade-levels: solve: " << level->name << ": the engine does not win with "
                          << r.solution << '\n';
        }
        if (!r.Solvable() || (r.par && !confirmed)) all = false;
        const std::vector<PieceNeed> needs = r.par ? CheckPiecesNeeded(*level, *r.par) : std::vector<PieceNeed>{};
        if (!needs.empty()) r.needsPiece = AllNeeded(needs);
        std::string line = flags.Has("--json") ? r.ToJson() : SolveLine(r, options.maxSwipes, confirmed);
        if (!flags.Has("--json") && !needs.empty()) line += ", needs its piece: " + PieceNeedsText(needs);
        std::cout << line << std::endl;
    }
    return all ? 0 : 1;
}

int GenerateCommand(const std::vector<std::string>& args) {
    Flags flags;
    if (auto error = Flags::Parse(
            args, {"--type", "--size", "--seed", "--par", "--count", "--out", "--hash-from", "--dead-boards"}, {},
            flags))
        return Refuse("generate", *error);
    if (!flags.positional.empty()) return Refuse("generate", "unexpected argument " + flags.positional[0]);
    GenerateOptions options;
    const std::map<std::string, LevelType> types = {{"default", LevelType::Default},
                                                    {"magnet", LevelType::Magnet},
                                                    {"moving-wall", LevelType::MovingWall},
                                                    {"lock", LevelType::Lock},
                                                    {"math-gate", LevelType::MathGate},
                                                    {"boss", LevelType::Boss},
                                                    {"super", LevelType::Super}};
    if (!flags.Has("--type")) return Refuse("generate", "--type is needed");
    auto type = types.find(flags.values["--type"]);
    if (type == types.end())
        return Refuse("generate",
                      "--type takes default, magnet, moving-wall, lock, math-gate, boss or super, got \"" +
                          flags.values["--type"] + "\"");
    options.type = type->second;
    if (!flags.Has("--size")) return Refuse("generate", "--size is needed");
    {
        const std::string& s = flags.values["--size"];
        const size_t x = s.find('x');
        if (x == std::string::npos || !ParseInt(s.substr(0, x), 2, 8, options.size.x) ||
            !ParseInt(s.substr(x + 1), 2, 8, options.size.y))
            return Refuse("generate", "--size needs WxH with sides from 2 to 8, got \"" + s + "\"");
    }
    if (!flags.Has("--seed")) return Refuse("generate", "--seed is needed");
    int seed = 0;
    if (!ParseInt(flags.values["--seed"], 0, 2147483647, seed))
        return Refuse("generate", "--seed needs a whole number from 0 to 2147483647, got \"" +
                                      flags.values["--seed"] + "\"");
    options.seed = uint32_t(seed);
    if (flags.Has("--par")) {
        const std::string& s = flags.values["--par"];
        const size_t dash = s.find('-');
        if (dash == std::string::npos || !ParseInt(s.substr(0, dash), 1, 60, options.parMin) ||
            !ParseInt(s.substr(dash + 1), options.parMin, 60, options.parMax))
            return Refuse("generate", "--par needs MIN-MAX with 1 <= MIN <= MAX <= 60, got \"" + s + "\"");
    }
    if (flags.Has("--dead-boards")) {
        int percent = 0;
        if (!ParseInt(flags.values["--dead-boards"], 1, 100, percent))
            return Refuse("generate", "--dead-boards needs a whole percentage from 1 to 100, got \"" +
                                          flags.values["--dead-boards"] + "\"");
        if (options.type == LevelType::Boss)
            return Refuse("generate", "--dead-boards is not for boss levels, whose blocks fall at random");
        options.deadBoardsMin = percent / 100.0;
    }
    if (flags.Has("--count") && !ParseInt(flags.values["--count"], 1, 1000, options.count))
        return Refuse("generate",
                      "--count needs a whole number from 1 to 1000, got \"" + flags.values["--count"] + "\"");
    int hashFrom = 5000;
    if (flags.Has("--hash-from") && !ParseInt(flags.values["--hash-from"], 1, 2000000000, hashFrom))
        return Refuse("generate",
                      "--hash-from needs a whole number from 1, got \"" + flags.values["--hash-from"] + "\"");
    options.firstHashCode = hashFrom;
    options.attempts = 2000 * options.count;
    options.namePrefix = std::string(LevelTypeName(options.type)) + "_" + std::to_string(options.size.x) +
                         "x" + std::to_string(options.size.y) + "_s" + std::to_string(seed);

    // Levels already in the output folder count as the set a new one must differ from.
    std::vector<Level> existing;
    std::optional<fs::path> out;
    if (flags.Has("--out")) {
        out = flags.values["--out"];
        std::error_code error;
        if (!fs::is_directory(*out, error))
            return Refuse("generate", "--out: " + out->string() + " is not a folder");
        std::vector<DataProblem> problems;
        for (LevelPtr& level : LoadLevelDirectory(*out, problems)) existing.push_back(*level);
        // Neither a name nor a hash code of the folder is taken twice.
        for (const Level& level : existing) {
            if (!flags.Has("--hash-from"))
                options.firstHashCode = std::max(options.firstHashCode, level.HashCode() + 1);
            if (level.name.starts_with(options.namePrefix + "_")) ++options.firstIndex;
        }
    }
    const std::vector<GeneratedLevel> made = GenerateLevels(options, existing);
    for (const GeneratedLevel& g : made) {
        if (out) SaveLevelFile(g.level, *out / (g.level.name + ".json"));
        std::cout << g.result.ToJson() << std::endl;
    }
    if (int(made.size()) < options.count) {
        std::cerr << "cascade-levels: generate: " << made.size() << " of " << options.count
                  << " levels found; try another seed, size or par range\n";
        return 1;
    }
    return 0;
}

int LevelsReportCommand(const std::vector<std::string>& args) {
    Flags flags;
    if (auto error = Flags::Parse(args, {"--out"}, {"--check"}, flags))
        return Refuse("levels-report", *error);
    if (flags.positional.size() > 1) return Refuse("levels-report", "name at most one assets folder");
    const fs::path assets = flags.positional.empty() ? FindAssetsDirectory() : fs::path(flags.positional[0]);
    const fs::path file = flags.Has("--out") ? fs::path(flags.values["--out"])
                                             : assets.parent_path() / "docs" / "levels-report.md";
    ReportChecks checks;
    const std::string text = Report(assets, checks);
    if (!checks.firstNeedPieces)
        std::cerr << "cascade-levels: levels-report: the first level of a kind can be won as fast without "
                     "its piece (see \"First of each kind\" in "
                  << file.string() << ")\n";
    if (!checks.curveHolds)
        std::cerr << "cascade-levels: levels-report: the ordinary levels break a rule of their curve (see "
                     "\"Traps\" in "
                  << file.string() << ")\n";
    for (const std::string& name : checks.difficultyOff)
        std::cerr << "cascade-levels: levels-report: " << name
                  << ": the difficulty is not the measured one (see its row in " << file.string() << ")\n";
    const bool solvable =
        checks.allSolvable && checks.firstNeedPieces && checks.curveHolds && checks.difficultyOff.empty();
    if (flags.Has("--check")) {
        std::string error;
        std::optional<std::string> current = ReadRegularFile(file, FileCap::kDataFile, error);
        if (!current && std::filesystem::exists(file)) {
            std::cerr << "cascade-levels: levels-report: " << file.string() << ": cannot be read: " << error << "\n";
            return 1;
        }
        if (current.value_or("") != text) {
            std::cerr << "cascade-levels: levels-report: " << file.string()
                      << " is not current; run cascade-levels levels-report to write it\n";
            return 1;
        }
        std::cout << file.string() << " is current\n";
        return solvable ? 0 : 1;
    }
    std::ofstream(file) << text;
    std::cout << "wrote " << file.string() << '\n';
    return solvable ? 0 : 1;
}
