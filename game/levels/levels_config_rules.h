#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/int2.h"
#include "engine/tween/ease.h"
#include "game/tools/json_reader.h"

namespace cascade {

// The rules of the level configuration's tuning values. The asset file and the remote text read
// them through ReadTuningValues, so a value is accepted or refused alike wherever it comes from.
namespace LevelsConfigRules {

/// The most ordinary levels between two special levels.
inline constexpr int32_t kMaxSpecialInterval = 1000;

/// Each records a problem at `pointer` and answers false when the value breaks its rule.
/// `leftOut` marks a value that a remote text did not name and that therefore reads as 0.
bool SpecialLevelIn(Int2 range, const std::string& pointer, bool leftOut, JsonReader& reader);
/// Durations and camera factors: 0 or more.
bool NotNegative(float value, const std::string& pointer, bool leftOut, JsonReader& reader);
/// Reads an easing number 0 to 35; false (with a problem) for anything else.
bool ReadEase(const Json& value, const std::string& pointer, Ease& out, JsonReader& reader);
bool IsEaseNumber(int32_t number);

/// The tuning members, in the order of the files.
inline constexpr std::string_view kTuningMembers[] = {"specialLevelIn",
                                                      "easySwipesTillReward",
                                                      "mediumSwipesTillReward",
                                                      "hardSwipesTillReward",
                                                      "satisfySwipesTillReward",
                                                      "buildTime",
                                                      "disappearTime",
                                                      "animateDelay",
                                                      "timeOut",
                                                      "easeOut",
                                                      "timeIn",
                                                      "easeIn",
                                                      "horizontal",
                                                      "vertical"};

}  // namespace LevelsConfigRules

/// Reads the tuning members of a levels configuration object into `record`, a LevelsConfig or a
/// LevelsConfigJson (the members have the same names), checking each member the text names by its
/// rule. With Need::Required a missing member is a problem; with Need::Optional it keeps the
/// record's value (0 in the remote record): a remote text replaces every tuning value, so one
/// that leaves a member out sets it to 0 as it always has, and `validate` warns of it.
template <typename Record>
void ReadTuningValues(const Json& json, Record& record, JsonReader::Need need, JsonReader& reader) {
    namespace rules = LevelsConfigRules;
    auto pointer = [](std::string_view name) { return JsonReader::Pointer("", name); };
    auto read = [&](std::string_view name, auto& field, auto check) {
        bool present = json.contains(name);
        if (!reader.Member(json, "", name, field, need)) return;
        if (present) check(field, pointer(name), false, reader);
    };
    read("specialLevelIn", record.specialLevelIn, rules::SpecialLevelIn);
    // Swipe allowances take any whole count: 0 or less offers the rewarded skip at once, which
    // `validate` points out but the game honours.
    for (auto [name, field] : {std::pair{"easySwipesTillReward", &record.easySwipesTillReward},
                               std::pair{"mediumSwipesTillReward", &record.mediumSwipesTillReward},
                               std::pair{"hardSwipesTillReward", &record.hardSwipesTillReward},
                               std::pair{"satisfySwipesTillReward", &record.satisfySwipesTillReward}})
        reader.Member(json, "", name, *field, need);
    auto readEase = [&](std::string_view name, auto& field) {
        const Json* v = reader.Find(json, "", name, need, "an easing number from 0 to 35");
        Ease ease = Ease::Unset;
        if (!v || !rules::ReadEase(*v, pointer(name), ease, reader)) return;
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, Ease>)
            field = ease;
        else
            field = int32_t(ease);
    };
    read("buildTime", record.buildTime, rules::NotNegative);
    read("disappearTime", record.disappearTime, rules::NotNegative);
    read("animateDelay", record.animateDelay, rules::NotNegative);
    read("timeOut", record.timeOut, rules::NotNegative);
    readEase("easeOut", record.easeOut);
    read("timeIn", record.timeIn, rules::NotNegative);
    readEase("easeIn", record.easeIn);
    read("horizontal", record.horizontal, rules::NotNegative);
    read("vertical", record.vertical, rules::NotNegative);
}

}  // namespace cascade
