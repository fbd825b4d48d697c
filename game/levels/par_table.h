#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace cascade {

/// The fewest swipes that win each shipped level, by level name, as `cascade-levels par-table`
/// writes it from the solver: {"Level_001":2,…}. Boss levels, won by chance, are not in it.
class ParTable {
public:
    ParTable() = default;
    explicit ParTable(std::map<std::string, int> pars) : _pars(std::move(pars)) {}

    /// The par of the level of that name, or nothing when the table does not know it.
    std::optional<int> Find(const std::string& levelName) const;
    const std::map<std::string, int>& Pars() const { return _pars; }
    bool Empty() const { return _pars.empty(); }

    /// The table's text: one member a line, in name order.
    std::string ToJson() const;

    /// Reads a table's text; nothing when it is not an object of whole numbers from 1, and then
    /// `problem` names the JSON pointer and why.
    static std::optional<ParTable> Parse(const std::string& text, std::string& problem);
    /// Reads the file. A missing file is an empty table; a damaged one is an empty table with one
    /// warning naming the file and the problem: the game then works each par out as it goes.
    static ParTable Load(const std::filesystem::path& file);

private:
    std::map<std::string, int> _pars;
};

}  // namespace cascade
