/*
 * Checks the tuning values and level lists of a levels configuration and words a problem for what
 * it refuses. The range checks share one shape: a value in range returns true at once, otherwise
 * the reader records a message at the caller's pointer and the answer is false. Their parameters
 * line up so that ReadTuningValues can call whichever one ForEachTuningMember hands it.
 * KeepsALevelToPlay judges whole lists instead, under a given feature level.
 */
#include "game/levels/levels_config_rules.h"

#include <cstdio>

#include "game/levels/levels_config_json.h"

namespace cascade::LevelsConfigRules {
namespace {

std::string LeftOut(bool leftOut) {
    return leftOut ? " (left out, so it reads as 0)" : "";
}

// Short and exact enough for a message: 0.45, 100000, 1e+39.
std::string Number(float value) {
    // %g keeps at most six significant digits, so even a long text such as -1.17549e-38 fits the
    // buffer.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(value));
    return buffer;
}

std::string FeatureText(Features feature) {
    switch (feature) {
        case Features::None:
            return "0 (None)";
        case Features::NoBoss:
            return "1 (NoBoss)";
        case Features::Full:
            return "2 (Full)";
    }
    return std::to_string(int32_t(feature));
}

}  // namespace

bool SpecialLevelIn(Int2 range, const std::string& pointer, bool leftOut, JsonReader& reader) {
    // (3, 5) passes. (2, 1001) is in order but too long and gets the first message below, while
    // (5, 3) and (-1, 4) fall through to the second.
    if (range.x >= 0 && range.y >= range.x && range.y <= kMaxSpecialInterval) return true;
    if (range.x >= 0 && range.y >= range.x) {
        // The progress bar lays out every level to the next special one: a longer run would hang it.
        reader.Problem(pointer, "expected at most " + std::to_string(kMaxSpecialInterval) +
                                    " ordinary levels between special levels, got y = " +
                                    std::to_string(range.y) + LeftOut(leftOut));
        return false;
    }
    std::string message =
        "expected 0 <= x <= y (the fewest and most ordinary levels between special levels), got (" +
        std::to_string(range.x) + ", " + std::to_string(range.y) + ")";
    // Two bounds of 0 or more can only get here with y below x, as (5, 3) does; (-1, 4) is refused
    // for its sign and gets no such hint.
    if (range.x >= 0 && range.y >= 0) message += ": the bounds are reversed";
    reader.Problem(pointer, message + LeftOut(leftOut));
    return false;
}

bool Seconds(float value, const std::string& pointer, bool leftOut, JsonReader& reader) {
    // Both comparisons are false for NaN, so it is refused along with negative and overlong times.
    if (value >= 0 && value <= kMaxSeconds) return true;
    reader.Problem(pointer, "expected a time from 0 to " + Number(kMaxSeconds) + " seconds, got " + Number(value) +
                                LeftOut(leftOut));
    return false;
}

bool CameraFactor(float value, const std::string& pointer, bool leftOut, JsonReader& reader) {
    if (value >= kMinCameraFactor && value <= kMaxCameraFactor) return true;
    reader.Problem(pointer, "expected a camera factor from " + Number(kMinCameraFactor) + " to " +
                                Number(kMaxCameraFactor) + ", got " + Number(value) + LeftOut(leftOut) +
                                (value < kMinCameraFactor ? ": the board would be drawn too small to see"
                                                          : ": the board would not fit the screen"));
    return false;
}

bool SwipesTillReward(int32_t value, const std::string& pointer, bool leftOut, JsonReader& reader) {
    // There is no lower bound: 0 and -5 both pass.
    if (value <= kMaxSwipesTillReward) return true;
    reader.Problem(pointer, "expected at most " + std::to_string(kMaxSwipesTillReward) +
                                " swipes before the rewarded skip is offered, got " + std::to_string(value) +
                                LeftOut(leftOut));
    return false;
}

// Asks EaseFromNumber itself, so this check and LevelsConfig::Parse agree on which numbers are
// easings.
bool IsEaseNumber(int32_t number) {
    return EaseFromNumber(number).has_value();
}

bool ReadEase(const Json& value, const std::string& pointer, Ease& out, JsonReader& reader) {
    return reader.ReadEnum(value, pointer, out, IsEaseNumber, "an easing number from 0 to 35");
}

bool KeepsALevelToPlay(std::span<const LevelGroup> ordinary, std::span<const LevelGroup> special,
                       Features feature, const std::string& ordinaryPointer,
                       const std::string& specialPointer, JsonReader& reader) {
    // What the level provider serves from a list, and whether any of it comes back in the
    // shuffled passes once every level of the list has been won.
    struct Served {
        int levels = 0, bosses = 0, replayed = 0;
    };
    // Under NoBoss, two bosses and one other level with useInRandom give levels 1, bosses 2,
    // replayed 1. Under Full the same list gives levels 3 and bosses 0.
    auto count = [feature](std::span<const LevelGroup> groups) {
        Served served;
        for (const LevelGroup& group : groups)
            for (const LevelPtr& level : group.levels) {
                if (!level) continue;
                if (feature == Features::NoBoss && level->LevelType() == LevelType::Boss) {
                    ++served.bosses;
                    continue;
                }
                ++served.levels;
                served.replayed += level->useInRandom;
            }
        return served;
    };
    // Kept in a flag instead of returning early, so that one call reports both lists when both are
    // broken.
    bool keeps = true;
    const Served ordinaryServed = count(ordinary);
    if (ordinaryServed.levels == 0) {
        reader.Problem(ordinaryPointer, "no ordinary level: the game would have nothing to play");
        keeps = false;
    } else if (ordinaryServed.replayed == 0) {
        reader.Problem(ordinaryPointer,
                       "no ordinary level has useInRandom set: once each has been won, the game has no "
                       "ordinary level left to play");
        keeps = false;
    }
    // Under None the special list is not examined, so it may be empty or hold no level that comes
    // back.
    if (feature == Features::None) return keeps;
    const Served specialServed = count(special);
    const std::string with = "with the feature level " + FeatureText(feature) + ", ";
    if (specialServed.levels == 0) {
        // bosses is raised only under NoBoss, so a count above 0 here means the list had levels
        // and the feature left them all out.
        reader.Problem(specialPointer,
                       with + (specialServed.bosses > 0
                                   ? "which leaves boss levels out, the special levels hold only boss levels"
                                   : "which serves a special level after every run of ordinary levels, there "
                                     "is no special level") +
                           ": the first special level due stops the game");
        keeps = false;
    } else if (specialServed.replayed == 0) {
        reader.Problem(specialPointer,
                       with + "no special level it serves has useInRandom set: once each has been won, the "
                              "game has no special level left to play");
        keeps = false;
    }
    return keeps;
}

const std::vector<std::string_view>& TuningMembers() {
    // Built on the first call and kept. The record is a blank one that only gives the walk its
    // fields; the names are string literals, so the views stay valid for the whole run.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> list;
        LevelsConfigJson record;
        ForEachTuningMember(record, [&](std::string_view name, auto&, auto) { list.push_back(name); });
        return list;
    }();
    return names;
}

}  // namespace cascade::LevelsConfigRules
