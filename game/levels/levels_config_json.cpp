#include "game/levels/levels_config_json.h"

#include "game/levels/levels_config_rules.h"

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
    // The same rules as the asset file: a value it refuses is refused here too, and so is a value
    // the text leaves out when 0 breaks its rule.
    ReadTuningValues(*json, record, optional, reader);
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
