#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/int2.h"
#include "engine/storage/json_reader.h"
#include "engine/tween/ease.h"
#include "game/levels/level_group.h"
#include "game/levels/settings.h"

namespace cascade {

// The rules of the level configuration's tuning values. The asset file and the remote text read
// them through ReadTuningValues, so a value is accepted or refused alike wherever it comes from.
namespace LevelsConfigRules {

/// The most ordinary levels between two special levels.
inline constexpr int32_t kMaxSpecialInterval = 1000;
/// The longest animation time or delay, in seconds: a level change is five of them in a row.
inline constexpr float kMaxSeconds = 3;
/// Camera factors: below the least the board shrinks to a speck (at 0 it is not drawn at all);
/// above the most it no longer fits the screen.
inline constexpr float kMinCameraFactor = 0.1f;
inline constexpr float kMaxCameraFactor = 1;
/// The most swipes before the rewarded skip is offered.
inline constexpr int32_t kMaxSwipesTillReward = 1000;

/// Each records a problem at `pointer` and answers false when the value breaks its rule.
/// `leftOut` marks a value that a remote text did not name and that therefore reads as 0.
bool SpecialLevelIn(Int2 range, const std::string& pointer, bool leftOut, JsonReader& reader);
/// Durations and delays: 0 to kMaxSeconds.
bool Seconds(float value, const std::string& pointer, bool leftOut, JsonReader& reader);
/// kMinCameraFactor to kMaxCameraFactor.
bool CameraFactor(float value, const std::string& pointer, bool leftOut, JsonReader& reader);
/// Any whole count up to kMaxSwipesTillReward: 0 or less offers the rewarded skip at once.
bool SwipesTillReward(int32_t value, const std::string& pointer, bool leftOut, JsonReader& reader);
/// Reads an easing number 0 to 35; false (with a problem) for anything else.
bool ReadEase(const Json& value, const std::string& pointer, Ease& out, JsonReader& reader);
bool IsEaseNumber(int32_t number);

/// Whether the level lists, as the game plays them (the levels' own useInRandom flags), always
/// have a level to serve under `feature`: the ordinary list, and unless `feature` is None the
/// special levels it serves (boss levels left out with NoBoss), each need a level that comes back
/// once every level of the list has been won. Records each broken list at its pointer.
bool KeepsALevelToPlay(std::span<const LevelGroup> ordinary, std::span<const LevelGroup> special,
                       Features feature, const std::string& ordinaryPointer,
                       const std::string& specialPointer, JsonReader& reader);

/// An easing number 0 to 35, read by ReadEase.
struct EaseRule {};

/// The tuning members of `record` (a LevelsConfig or a LevelsConfigJson, const or not), in the
/// order of the files: `visit(name, field, rule)` for each, the rule being one of the checks above
/// or EaseRule. The one list of them: the readers, the writer and the warnings walk it.
template <typename Record, typename Visit>
void ForEachTuningMember(Record& record, Visit&& visit) {
    visit("specialLevelIn", record.specialLevelIn, SpecialLevelIn);
    // Swipe allowances take any whole count up to the bound: 0 or less offers the rewarded skip
    // at once, which `validate` points out but the game honours.
    visit("easySwipesTillReward", record.easySwipesTillReward, SwipesTillReward);
    visit("mediumSwipesTillReward", record.mediumSwipesTillReward, SwipesTillReward);
    visit("hardSwipesTillReward", record.hardSwipesTillReward, SwipesTillReward);
    visit("satisfySwipesTillReward", record.satisfySwipesTillReward, SwipesTillReward);
    visit("buildTime", record.buildTime, Seconds);
    visit("disappearTime", record.disappearTime, Seconds);
    visit("animateDelay", record.animateDelay, Seconds);
    visit("timeOut", record.timeOut, Seconds);
    visit("easeOut", record.easeOut, EaseRule{});
    visit("timeIn", record.timeIn, Seconds);
    visit("easeIn", record.easeIn, EaseRule{});
    visit("horizontal", record.horizontal, CameraFactor);
    visit("vertical", record.vertical, CameraFactor);
}

/// The names of the tuning members, in the order of the files.
const std::vector<std::string_view>& TuningMembers();

}  // namespace LevelsConfigRules

/// Reads the tuning members of a levels configuration object into `record`, a LevelsConfig or a
/// LevelsConfigJson (the members have the same names), checking each member the text names by its
/// rule. With Need::Required a missing member is a problem; with Need::Optional it keeps the
/// record's value (0 in the remote record) and that value is checked too: a remote text replaces
/// every tuning value, so one that leaves a member out sets it to 0 as it always has (`validate`
/// warns of it), unless 0 breaks the member's rule, as it does for the camera factors.
template <typename Record>
void ReadTuningValues(const Json& json, Record& record, JsonReader::Need need, JsonReader& reader) {
    namespace rules = LevelsConfigRules;
    rules::ForEachTuningMember(record, [&](std::string_view name, auto& field, auto rule) {
        const std::string pointer = JsonReader::Pointer("", name);
        if constexpr (std::is_same_v<decltype(rule), rules::EaseRule>) {
            const Json* v = reader.Find(json, "", name, need, "an easing number from 0 to 35");
            Ease ease = Ease::Unset;
            if (!v || !rules::ReadEase(*v, pointer, ease, reader)) return;
            if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, Ease>)
                field = ease;
            else
                field = int32_t(ease);
        } else {
            bool present = json.contains(name);
            if (!reader.Member(json, "", name, field, need)) return;
            rule(field, pointer, !present, reader);
        }
    });
}

}  // namespace cascade
