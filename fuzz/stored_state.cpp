// Values read back from the key-value store: a damaged or hand-edited text falls back to the
// default with one warning naming the key, and a good one reads back what the game wrote.

#include "game/levels/stored_state.h"
#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "fuzz/fuzz_target.h"

using namespace cascade;

namespace {

const std::string kKey = "RandomState";
const RandomState kFallback{-84652898, 1108502381, 626203079, 1209481446};

int Warnings(const LogCapture& log) {
    int count = 0;
    for (const auto& [level, line] : log.Lines()) {
        FUZZ_CHECK(line.find(kKey) != std::string::npos, "a warning that does not name the key: " + line);
        FUZZ_CHECK(fuzz::IsValidUtf8(line), line);
        ++count;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::string text(fuzz::Text(data, size));
    MemoryStore store;
    store.SetString(kKey, text);

    std::string problem;
    std::optional<RandomState> parsed = ParseRandomState(text, &problem);
    FUZZ_CHECK(parsed.has_value() == problem.empty(), "a refusal without a reason, or a reason without one");
    if (parsed) {
        Json written = {{"s0", parsed->s0}, {"s1", parsed->s1}, {"s2", parsed->s2}, {"s3", parsed->s3}};
        FUZZ_CHECK(ParseRandomState(written.dump()) == parsed, "a state does not read back");
    }
    {
        LogCapture log(LogLevel::Warning);
        RandomState state = LoadRandomState(store, kKey, kFallback);
        bool usable = parsed && *parsed != RandomState{};
        FUZZ_CHECK(state == (usable ? *parsed : kFallback), "neither the stored state nor the fallback");
        FUZZ_CHECK(Warnings(log) == (usable ? 0 : 1), "a fallback is one warning, a good state none");
    }
    {
        LogCapture log(LogLevel::Warning);
        std::vector<int32_t> list = LoadIntList(store, kKey);
        int warnings = Warnings(log);
        FUZZ_CHECK(warnings <= 1, "one warning at most");
        if (warnings == 0 && !text.empty()) {
            // A list that read without a warning is exactly what the store held.
            LogCapture again(LogLevel::Warning);
            store.SetString(kKey, Json{{"list", list}}.dump());
            FUZZ_CHECK(LoadIntList(store, kKey) == list && again.Lines().empty(),
                       "a list does not read back");
        }
        FUZZ_CHECK(store.HasKey(kKey), "reading removed the stored value");
    }
    return 0;
}
