#include "game/levels/levels_config_rules.h"

namespace cascade::LevelsConfigRules {
namespace {

std::string LeftOut(bool leftOut) {
    return leftOut ? " (left out, so it reads as 0)" : "";
}

}  // namespace

bool SpecialLevelIn(Int2 range, const std::string& pointer, bool leftOut, JsonReader& reader) {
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
    if (range.x >= 0 && range.y >= 0) message += ": the bounds are reversed";
    reader.Problem(pointer, message + LeftOut(leftOut));
    return false;
}

bool NotNegative(float value, const std::string& pointer, bool leftOut, JsonReader& reader) {
    if (value >= 0) return true;
    reader.Problem(pointer, "expected a value of 0 or more, got " + std::to_string(value) + LeftOut(leftOut));
    return false;
}

bool IsEaseNumber(int32_t number) {
    return EaseFromNumber(number).has_value();
}

bool ReadEase(const Json& value, const std::string& pointer, Ease& out, JsonReader& reader) {
    return reader.ReadEnum(value, pointer, out, IsEaseNumber, "an easing number from 0 to 35");
}

}  // namespace cascade::LevelsConfigRules
