/*
 * Solves the levels of an assets folder and either writes their pars to the table file or, with
 * --check, compares them with what the file holds. The levels load first, and a single load
 * problem ends the run before anything is solved or written. Both modes build the same text from a
 * map of level name to par, so the check compares whole strings. The exit status is 2 for bad
 * arguments, 1 for a failed load, check or write or for a level without a win, and 0 otherwise.
 */
#include "par_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "game/levels/game_assets.h"
#include "game/levels/level_file.h"
#include "game/levels/par_table.h"
#include "game/solver/solver.h"

namespace fs = std::filesystem;
using namespace cascade;

int ParTableCommand(const std::vector<std::string>& args) {
    bool check = false;
    std::vector<std::string> positional;
    for (const std::string& arg : args) {
        if (arg == "--check")
            check = true;
        else if (arg.starts_with("--"))
            return std::cerr << "cascade-levels: par-table: unknown flag " << arg << '\n', 2;
        else
            positional.push_back(arg);
    }
    if (positional.size() > 1) return std::cerr << "cascade-levels: par-table: name at most one assets folder\n", 2;
    const fs::path assets = positional.empty() ? FindAssetsDirectory() : fs::path(positional[0]);
    const fs::path file = assets / GameAssets::ParTableFile;

    std::vector<DataProblem> problems;
    const std::vector<LevelPtr> levels = LoadLevelDirectory(assets / GameAssets::LevelsFolder, problems);
    for (const DataProblem& p : problems) std::cerr << p.ToString() << '\n';
    if (!problems.empty()) return std::cerr << "cascade-levels: par-table: some level files do not load\n", 1;
    std::map<std::string, int> pars;
    int unsolved = 0;
    for (const LevelPtr& level : levels) {
        if (level->LevelType() == LevelType::Boss) continue;  // won by chance: no par
        const SolveResult result = Solve(*level);
        // A level without a win is left out of the table but does not end the run: the file is
        // still written or checked, and the count only turns the exit status into 1.
        if (!result.par) {
            std::cerr << "cascade-levels: par-table: " << level->name << " has no win within "
                      << SolveOptions{}.maxSwipes << " swipes\n";
            ++unsolved;
            continue;
        }
        pars[level->name] = *result.par;
    }
    const std::string text = ParTable(std::move(pars)).ToJson();
    if (check) {
        // A file that cannot be opened reads as empty text and is compared like any other content.
        std::ifstream in(file);
        std::stringstream current;
        current << in.rdbuf();
        if (current.str() != text) {
            std::cerr << "cascade-levels: par-table: " << file.string()
                      << " does not match the solver; run cascade-levels par-table to write it\n";
            return 1;
        }
        std::cout << file.string() << " matches the solver\n";
        return unsolved == 0 ? 0 : 1;
    }
    std::ofstream out(file);
    out << text;
    if (!out) return std::cerr << "cascade-levels: par-table: cannot write " << file.string() << '\n', 1;
    std::cout << "wrote " << file.string() << '\n';
    return unsolved == 0 ? 0 : 1;
}
