/*
 * Turns a table of pars into JSON text and back, and looks a par up by level name. Load reads the
 * file and hands its text to Parse, which accepts the whole table or nothing; a failure in either
 * step ends in one warning and an empty table. ToJson writes text that Parse takes back as long as
 * the pars lie within 1 to 1000.
 */
#include "game/levels/par_table.h"


#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/file_read.h"

namespace cascade {

namespace {
/// The JSON pointer of an object member.
std::string MemberPointer(const std::string& name) {
    std::string out = "/";
    // Going character by character keeps an inserted tilde from being escaped again: a/b~c gives
    // /a~1b~0c.
    for (char c : name) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}
}  // namespace

std::optional<int> ParTable::Find(const std::string& levelName) const {
    auto it = _pars.find(levelName);
    if (it == _pars.end()) return std::nullopt;
    return it->second;
}

std::string ParTable::ToJson() const {
    std::string out = "{";
    bool first = true;
    for (const auto& [name, par] : _pars) {
        out += first ? "\n" : ",\n";
        out += "  " + nlohmann::json(name).dump() + ": " + std::to_string(par);
        first = false;
    }
    return out + "\n}\n";
}

std::optional<ParTable> ParTable::Parse(const std::string& text, std::string& problem) {
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        problem = "/: not JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        problem = "/: an object of level names and pars is expected";
        return std::nullopt;
    }
    std::map<std::string, int> pars;
    for (const auto& [name, value] : json.items()) {
        // The type is tested first because get would throw on a string or an object; 2.0 is
        // refused too, being stored as a float.
        if (!value.is_number_integer() || value.get<int64_t>() < 1 || value.get<int64_t>() > 1000) {
            problem = MemberPointer(name) +
                      ": a whole number of swipes from 1 to 1000 is expected, got " + value.dump();
            return std::nullopt;
        }
        pars[name] = int(value.get<int64_t>());
    }
    return ParTable(std::move(pars));
}

ParTable ParTable::Load(const std::filesystem::path& file) {
    std::error_code missing;
    // exists follows links, so a link without a target looks missing; the second test sends it on
    // to the read instead of silently giving an empty table.
    if (!std::filesystem::exists(file, missing) && !std::filesystem::is_symlink(file, missing)) return {};
    std::string problem;
    std::optional<std::string> text = ReadRegularFile(file, FileCap::kDataFile, problem);
    std::optional<ParTable> table;
    if (text) table = Parse(*text, problem);
    if (!table) {
        Log::Warning(file.string(), ": ", problem, "; every par is worked out as its level is played");
        return {};
    }
    return std::move(*table);
}

}  // namespace cascade
