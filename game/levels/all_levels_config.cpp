/*
 * Turns a remote text of level hash codes into groups of known levels, in two stages. The text is
 * first read into plain entries, then each hash code is looked up in allLevels and the matches are
 * collected group by group. JsonToLevelGroup wraps this with its own problem list and logs the
 * first problem. Resolving also changes the levels themselves, although the methods are const.
 */
#include "game/levels/all_levels_config.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/storage/json_reader.h"

namespace cascade {
namespace {

// Reads the wrapper leniently, the way the remote text is meant: missing members are empty.
std::optional<std::vector<LevelGroupJson>> ReadGroupList(std::string_view text, JsonReader& reader) {
    std::optional<Json> json = reader.Parse(text);
    if (!json || !reader.ExpectObject(*json, "", "a level group list {\"list\":[…]}")) return std::nullopt;
    std::vector<LevelGroupJson> groups;
    const Json* list = reader.Find(*json, "", "list", JsonReader::Need::Optional);
    if (!list) return groups;
    bool ok =
        reader.ReadArray(*list, "/list", groups, [&](const Json& v, const std::string& p, LevelGroupJson& g) {
            if (!reader.ExpectObject(v, p, "a level group {\"useInRandom\":…,\"hashCodes\":[…]}"))
                return false;
            // The result is held in a variable so that hashCodes is read even after useInRandom
            // failed, and both problems get recorded.
            bool fine = reader.Member(v, p, "useInRandom", g.useInRandom, JsonReader::Need::Optional);
            return reader.Member(v, p, "hashCodes", g.hashCodes, JsonReader::Need::Optional) && fine;
        });
    if (!ok) return std::nullopt;
    return groups;
}

}  // namespace

std::optional<std::vector<LevelGroup>> AllLevelsConfig::JsonToLevelGroup(std::string_view json) const {
    std::vector<DataProblem> problems;
    JsonReader reader("remote level groups", problems);
    std::optional<std::vector<LevelGroup>> groups = ResolveLevelGroups(json, reader);
    if (!problems.empty())
        Log::Warning("Remote level groups ignored, the configured groups stay: ",
                     problems.front().ToString());
    return groups;
}

std::optional<std::vector<LevelGroup>> AllLevelsConfig::ResolveLevelGroups(
    std::string_view json, JsonReader& reader, std::vector<std::string>* unmatched) const {
    // True for an empty text as well; no problem is recorded, so JsonToLevelGroup stays silent
    // about it.
    if (std::all_of(json.begin(), json.end(), [](unsigned char c) { return std::isspace(c); }))
        return std::nullopt;

    // The reader may already hold problems from earlier, so only growth past this count shows that
    // this text was explained.
    size_t before = reader.ProblemCount();
    std::optional<std::vector<LevelGroupJson>> entries = ReadGroupList(json, reader);
    if (!entries) {
        if (reader.ProblemCount() == before) reader.Problem("", "not a level group list");
        return std::nullopt;
    }

    std::vector<LevelGroup> groups;
    for (size_t g = 0; g < entries->size(); ++g) {
        const LevelGroupJson& entry = (*entries)[g];
        LevelGroup group;
        group.useInRandom = entry.useInRandom;
        for (size_t i = 0; i < entry.hashCodes.size(); ++i) {
            LevelPtr level = FindByHashCode(entry.hashCodes[i]);
            if (!level) {
                if (unmatched)
                    unmatched->push_back(JsonReader::Pointer(
                        JsonReader::Pointer(JsonReader::Pointer("/list", g), "hashCodes"), i));
                continue;
            }
            // A level named in two groups ends with the flag of the later one: true in group 0 and
            // false in group 1 leaves false.
            level->useInRandom =
                entry.useInRandom;  // the shared record: it holds wherever the level is played
            group.levels.push_back(std::move(level));
        }
        if (!group.levels.empty()) groups.push_back(std::move(group));
    }
    if (groups.empty()) return std::nullopt;
    return groups;
}

// A linear scan per hash code; null entries in the list are skipped.
LevelPtr AllLevelsConfig::FindByHashCode(int32_t hashCode) const {
    for (const LevelPtr& level : allLevels)
        if (level && level->HashCode() == hashCode) return level;
    return nullptr;
}

LevelPtr AllLevelsConfig::FindByName(std::string_view name) const {
    for (const LevelPtr& level : allLevels)
        if (level && level->name == name) return level;
    return nullptr;
}

}  // namespace cascade
