// The entities configuration file.

#include "fuzz/fuzz_target.h"
#include "game/levels/config_files.h"

using namespace cascade;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = "entities_config.json";
    fuzz::QuietLog();
    std::vector<DataProblem> problems;
    // The parse and the reader below share this one list. A successful parse leaves it empty, so
    // whatever it holds after ReadEntitiesConfig came from that call.
    std::optional<Json> json = fuzz::ParseChecked(fuzz::Text(data, size), file, problems);
    if (!json) return 0;
    JsonReader reader(file, problems);
    std::optional<EntitiesConfig> config = ReadEntitiesConfig(*json, reader);
    if (!config) {
        FUZZ_CHECK(!problems.empty(), "a refused configuration says why");
        fuzz::CheckProblems(problems, file, &*json);
        return 0;
    }
    FUZZ_CHECK(problems.empty(), "an accepted configuration has no problem");
    Json written = EntitiesConfigToJson(*config);
    // The second reading gets its own list, so its first entry explains why the written form was
    // refused.
    std::vector<DataProblem> again;
    JsonReader rereader(file, again);
    std::optional<EntitiesConfig> back = ReadEntitiesConfig(written, rereader);
    FUZZ_CHECK(back.has_value(), again.front().ToString());
    // Two written forms are compared, never the input text.
    FUZZ_CHECK(EntitiesConfigToJson(*back) == written, "written and read back, the configuration changes");
    return 0;
}
