#include "game/levels/levels_config_json.h"

#include "engine/tween/ease.h"

namespace cascade {

std::optional<LevelsConfigJson> LevelsConfigJson::FromText(std::string_view text, JsonReader& reader) {
    size_t before = reader.ProblemCount();
    std::optional<Json> json = reader.Parse(text);
    if (!json) return std::nullopt;
    if (!reader.ExpectObject(*json, "", "a levels configuration")) return std::nullopt;

    LevelsConfigJson record;
    const auto optional = JsonReader::Need::Optional;
    // DefaultLevels and SpecialLevels are never taken from the text.
    reader.Member(*json, "", "defaultLevels", record.defaultLevels, optional);
    reader.Member(*json, "", "specialLevels", record.specialLevels, optional);
    reader.Member(*json, "", "specialLevelIn", record.specialLevelIn, optional);
    reader.Member(*json, "", "easySwipesTillReward", record.easySwipesTillReward, optional);
    reader.Member(*json, "", "mediumSwipesTillReward", record.mediumSwipesTillReward, optional);
    reader.Member(*json, "", "hardSwipesTillReward", record.hardSwipesTillReward, optional);
    reader.Member(*json, "", "satisfySwipesTillReward", record.satisfySwipesTillReward, optional);
    reader.Member(*json, "", "buildTime", record.buildTime, optional);
    reader.Member(*json, "", "disappearTime", record.disappearTime, optional);
    reader.Member(*json, "", "animateDelay", record.animateDelay, optional);
    reader.Member(*json, "", "timeOut", record.timeOut, optional);
    reader.Member(*json, "", "easeOut", record.easeOut, optional);
    reader.Member(*json, "", "timeIn", record.timeIn, optional);
    reader.Member(*json, "", "easeIn", record.easeIn, optional);
    reader.Member(*json, "", "horizontal", record.horizontal, optional);
    reader.Member(*json, "", "vertical", record.vertical, optional);
    // A curve number the tweens do not know would reach the board animations unchecked.
    for (auto [name, number] : {std::pair{"easeOut", record.easeOut}, std::pair{"easeIn", record.easeIn}})
        if (!EaseFromNumber(number))
            reader.Problem(JsonReader::Pointer("", name),
                           "expected an easing number from 0 to 35, got " + std::to_string(number));
    if (reader.ProblemCount() != before) return std::nullopt;
    return record;
}

std::optional<VeltoGameConfig> ReadVeltoGameConfig(const Json& json, JsonReader& reader) {
    std::vector<VeltoGameConfig::Problem> problems;
    std::optional<VeltoGameConfig> config = VeltoGameConfig::FromJson(json, problems);
    for (VeltoGameConfig::Problem& p : problems) reader.Problem(p.pointer, std::move(p.message));
    return config;
}

}  // namespace cascade
