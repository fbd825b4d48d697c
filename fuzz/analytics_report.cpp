// The designer's report over an analytics file (AnalyticsReport::Read) and the SDK's reading of a
// remote configuration text (VeltoGameConfig::FromText): any bytes give a report or a refusal
// that says where, never a crash; a refused line is named by its number, and what reads counts.
#include <sstream>

#include "engine/publisher/analytics_report.h"
#include "engine/publisher/velto_game_config.h"
#include "fuzz/fuzz_target.h"

using namespace cascade;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string text(fuzz::Text(data, size));
    std::istringstream in(text);
    AnalyticsReport report = AnalyticsReport::Read(in, "analytics.jsonl");
    FUZZ_CHECK(report.events + int(report.problems.size()) == report.lines,
               "every line is an event or a problem");
    for (const std::string& problem : report.problems)
        FUZZ_CHECK(problem.rfind("analytics.jsonl:", 0) == 0,
                   "a problem names the file and line: " + problem);
    FUZZ_CHECK(report.levelsCompleted <= report.events && report.levelsStarted <= report.events, "counts");
    Json json = report.ToJson();
    FUZZ_CHECK(fuzz::IsValidUtf8(json.dump(-1, ' ', false, Json::error_handler_t::replace)),
               "the JSON prints");
    (void)report.ToTable();

    std::vector<VeltoGameConfig::Problem> problems;
    std::optional<VeltoGameConfig> config = VeltoGameConfig::FromText(text, problems);
    FUZZ_CHECK(config.has_value() == problems.empty(),
               "a refusal says why, an acceptance has nothing to say");
    if (config) {
        std::vector<VeltoGameConfig::Problem> again;
        std::optional<VeltoGameConfig> back = VeltoGameConfig::FromJson(config->ToJson(), again);
        FUZZ_CHECK(back && *back == *config, "an accepted configuration reads back the same");
    }
    for (const VeltoGameConfig::Problem& p : problems)
        FUZZ_CHECK(p.pointer.empty() || p.pointer == "/gameMode" || p.pointer == "/featureLevel" ||
                       p.pointer == "/allowSkip" || p.pointer == "/levelsConfig",
                   "a problem points at a member: " + p.pointer);
    return 0;
}
