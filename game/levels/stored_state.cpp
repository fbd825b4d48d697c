/*
 * Turns stored texts back into random states and integer lists without letting a damaged text stop
 * the game. JsonReader gathers problems in a vector while values are read, and the functions judge
 * the outcome by whether that vector is empty. A random state is accepted whole or not at all,
 * whereas a list keeps what could be read.
 */
#include "game/levels/stored_state.h"

#include "engine/core/log.h"
#include "game/tools/json_reader.h"

namespace cascade {
namespace {

std::string StoredName(const std::string& key) {
    return "stored value \"" + key + "\"";
}

}  // namespace

// All four members are read before judging, but only the first problem is reported, prefixed by
// its JSON pointer if it has one.
std::optional<RandomState> ParseRandomState(std::string_view text, std::string* problem) {
    std::vector<DataProblem> problems;
    JsonReader reader("random state", problems);
    std::optional<Json> json = reader.Parse(text);
    RandomState state;
    if (json && reader.ExpectObject(*json, "", "a random state {\"s0\":…,\"s1\":…,\"s2\":…,\"s3\":…}")) {
        reader.Member(*json, "", "s0", state.s0);
        reader.Member(*json, "", "s1", state.s1);
        reader.Member(*json, "", "s2", state.s2);
        reader.Member(*json, "", "s3", state.s3);
        reader.RejectUnknownMembers(*json, "", {"s0", "s1", "s2", "s3"});
    }
    if (problems.empty()) return state;
    if (problem) {
        const DataProblem& first = problems.front();
        *problem = first.pointer.empty() ? first.message : first.pointer + ": " + first.message;
    }
    return std::nullopt;
}

// An all-zero state parses without a problem, so its reason has to be filled in here before the
// warning is written.
RandomState LoadRandomState(const KeyValueStore& store, const std::string& key, RandomState fallback) {
    if (!store.HasKey(key)) return fallback;
    std::string problem;
    std::optional<RandomState> state = ParseRandomState(store.GetString(key), &problem);
    if (state && *state == RandomState{}) problem = "an all-zero random state";
    if (!state || *state == RandomState{}) {
        Log::Warning(StoredName(key), ": ", problem, "; using the initial random state");
        return fallback;
    }
    return *state;
}

// Unlike the random state, a partial result is kept: {"list":[1,"x",3]} gives 1 and 3 with a
// warning. Only the first problem is logged.
std::vector<int32_t> LoadIntList(const KeyValueStore& store, const std::string& key) {
    std::vector<int32_t> list;
    std::string text = store.GetString(key);
    if (text.empty()) return list;
    std::vector<DataProblem> problems;
    JsonReader reader(StoredName(key), problems);
    std::optional<Json> json = reader.Parse(text);
    if (json && reader.ExpectObject(*json, "", "a list {\"list\":[…]}"))
        reader.Member(*json, "", "list", list);
    if (!problems.empty())
        Log::Warning(problems.front().ToString(),
                     list.empty() ? "; starting with an empty list" : "; keeping the entries that read");
    return list;
}

}  // namespace cascade
