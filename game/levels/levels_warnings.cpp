/*
 * Tries a remote levels text on scratch copies and lists what a designer should know about the
 * result. CheckRemoteLevelsText first reads the text by the game's rules; a refusal ends the check
 * with the reasons and a look at whether the asset's lists serve the feature level. An accepted
 * text is parsed again to see which members it names, then its group texts are resolved and
 * applied to the scratch configuration. The warnings on replayed copies come last, because they
 * need the resulting groups.
 */
#include "game/levels/levels_warnings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

#include "game/levels/levels_config_json.h"
#include "game/levels/levels_config_rules.h"
#include "game/levels/remote_config.h"

namespace cascade {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal reads as many characters of b as a has. The casts
    // keep tolower defined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<DataProblem> ReplayedCopies(std::span<const LevelGroup> groups, const std::string& file,
                                          const std::string& pointer) {
    // Levels are told apart by address, so one that sits in two groups counts once. They stay in
    // order of first appearance, which decides the names shown below.
    std::vector<const Level*> replayed;
    for (const LevelGroup& group : groups)
        for (const LevelPtr& level : group.levels)
            if (level && level->useInRandom &&
                std::find(replayed.begin(), replayed.end(), level.get()) == replayed.end())
                replayed.push_back(level.get());
    if (replayed.empty()) return std::nullopt;
    std::string names;
    // Five levels give three names and an ellipsis, with 5 as the count in front.
    for (size_t i = 0; i < replayed.size() && i < 3; ++i) names += (i ? ", " : "") + replayed[i]->name;
    if (replayed.size() > 3) names += ", …";
    const Level& first = *replayed.front();
    return DataProblem{file, pointer,
                       std::to_string(replayed.size()) + (replayed.size() == 1 ? " level" : " levels") +
                           " with useInRandom (" + names +
                           ") come back as rotated, mirrored or value-shifted copies once every level "
                           "of the list has been won; a copy keeps its original's name, so analytics "
                           "count its plays under the original's tag (\"" +
                           std::string(LevelTypeName(first.LevelType())) + " " + first.name + "\")"};
}

}  // namespace

std::vector<DataProblem> ReplayedCopyWarnings(const LevelsConfig& config, const std::string& file) {
    std::vector<DataProblem> warnings;
    if (auto w = ReplayedCopies(config.DefaultLevels(), file, "/defaultLevels")) warnings.push_back(*w);
    if (auto w = ReplayedCopies(config.SpecialLevels(), file, "/specialLevels")) warnings.push_back(*w);
    return warnings;
}

RemoteLevelsFindings CheckRemoteLevelsText(std::string_view text, const LevelsConfig& assets,
                                           const AllLevelsConfig& allLevels, const std::string& file,
                                           Features feature) {
    RemoteLevelsFindings findings;
    auto warn = [&](std::string pointer, std::string message) {
        findings.warnings.push_back({file, std::move(pointer), std::move(message)});
    };
    // A refused text leaves the game with the asset's lists, which must serve the feature level.
    auto refuse = [&] {
        // This reader writes to unservedFeature, so a gap in the asset's lists is not taken for a
        // reason the text was refused.
        JsonReader featureReader(file, findings.unservedFeature);
        LevelsConfigRules::KeepsALevelToPlay(assets.DefaultLevels(), assets.SpecialLevels(), feature,
                                             "/defaultLevels", "/specialLevels", featureReader);
        return findings;
    };
    // all_of is true for no characters, so an empty text is caught here along with a blank one.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) {
        findings.refused.push_back({file, "", "the levels text is empty"});
        return refuse();
    }
    JsonReader reader(file, findings.refused);
    std::optional<LevelsConfigJson> record = ReadRemoteLevelsText(text, assets, allLevels, feature, reader);
    if (!record) {
        // Keeps refused from staying empty after a refusal, since an empty list means the text was
        // applied.
        if (findings.refused.empty()) reader.Problem("", "not a levels configuration");
        return refuse();
    }
    // The record cannot tell a member left out from one written as 0, so the checks below look in
    // the JSON itself. parse throws on malformed text, so it has to follow the successful read.
    const Json json = Json::parse(text);  // it read above

    if (!json.contains("specialLevelIn"))
        warn("/specialLevelIn",
             "left out, so it reads as (0, 0): with special levels on, every level from then on is a "
             "special level");
    std::string leftOut;
    for (std::string_view name : LevelsConfigRules::TuningMembers())
        if (name != "specialLevelIn" && !json.contains(name))
            leftOut += (leftOut.empty() ? "" : ", ") + std::string(name);
    if (!leftOut.empty())
        warn("", "left out, so they read as 0 (the text replaces every tuning value): " + leftOut);
    for (std::string_view name : LevelsConfigRules::TuningMembers()) {
        // Left-out members were listed above; here only a written whole number of 0 or less, such
        // as -5, gets a warning.
        auto value = json.find(name);
        if (name.ends_with("SwipesTillReward") && value != json.end() && value->is_number_integer() &&
            value->get<int64_t>() <= 0)
            warn(JsonReader::Pointer("", name),
                 std::to_string(value->get<int64_t>()) + " swipes: the rewarded skip is offered at once");
    }
    for (const auto& [name, value] : json.items()) {
        const auto& known = LevelsConfigRules::TuningMembers();
        if (name == "defaultLevels" || name == "specialLevels" ||
            std::find(std::begin(known), std::end(known), name) != std::end(known))
            continue;
        // For "buildtime" the message suggests buildTime, as SameLetters ignores case.
        std::string message = "not a member the game reads; ignored";
        for (std::string_view candidate : known)
            if (SameLetters(candidate, name))
                message += " (did you mean \"" + std::string(candidate) + "\"?)";
        warn(JsonReader::Pointer("", name), message);
    }

    LevelsScratch scratch(assets, allLevels);
    auto resolve = [&](const std::string& groupText, const char* member, const char* kind) {
        std::optional<std::vector<LevelGroup>> groups;
        // A blank text leaves groups unset without a warning; Parse then sets no override and the
        // configured groups stay.
        if (std::all_of(groupText.begin(), groupText.end(), [](unsigned char c) { return std::isspace(c); }))
            return groups;
        std::vector<DataProblem> problems;
        // Problems are collected apart from refused, because a group text that does not read costs
        // only its own list, not the whole text. Their pointers lie inside the group text, so the
        // warning sits at the member and quotes the first one in its message.
        JsonReader groupReader("", problems);
        std::vector<std::string> unmatched;
        groups = scratch.allLevels.ResolveLevelGroups(groupText, groupReader, &unmatched);
        const std::string pointer = JsonReader::Pointer("", member);
        for (const std::string& at : unmatched)
            warn(pointer, "the hash code at " + at + " names no level; skipped");
        if (!problems.empty()) {
            const DataProblem& p = problems.front();
            warn(pointer, "the group text does not read (" + (p.pointer.empty() ? "" : p.pointer + ": ") +
                              p.message + "); the configured " + kind + " groups stay");
        } else if (!groups) {
            warn(pointer, std::string("names no level; the configured ") + kind + " groups stay");
        }
        return groups;
    };
    // Ordinary groups first, as the game resolves them: the last group naming a level sets its flag.
    record->DefaultLevels = resolve(record->defaultLevels, "defaultLevels", "ordinary");
    record->SpecialLevels = resolve(record->specialLevels, "specialLevels", "special");
    // Parse takes the groups from the record, so both lists must be resolved by now.
    scratch.config.Parse(*record);
    // A list the text did not replace still shows the configured groups, whose copies are not this
    // text's doing, so its warning is dropped.
    for (DataProblem& w : ReplayedCopyWarnings(scratch.config, file))
        if ((w.pointer == "/defaultLevels" && record->DefaultLevels) ||
            (w.pointer == "/specialLevels" && record->SpecialLevels))
            findings.warnings.push_back(std::move(w));
    return findings;
}

}  // namespace cascade
