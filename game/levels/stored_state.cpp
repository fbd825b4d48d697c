/*
 * Reads a random state and integer lists back out of a key-value store, coping with text that does
 * not parse. LoadRandomState is all or nothing: it takes what ParseRandomState accepts or returns
 * the fallback. LoadIntList salvages instead: it first tries to put a copy of the damaged text
 * under another key, then returns what LegibleIntegers can pick out of it.
 */
#include "game/levels/stored_state.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "engine/core/log.h"
#include "engine/storage/json_reader.h"

namespace cascade {
namespace {

std::string StoredName(const std::string& key) {
    return "stored value \"" + key + "\"";
}

}  // namespace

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
    // The empty problem list is the sole test of success: after a refused member, state may be
    // only partly filled.
    if (problems.empty()) return state;
    if (problem) {
        const DataProblem& first = problems.front();
        *problem = first.pointer.empty() ? first.message : first.pointer + ": " + first.message;
    }
    return std::nullopt;
}

RandomState LoadRandomState(const KeyValueStore& store, const std::string& key, RandomState fallback) {
    if (!store.HasKey(key)) return fallback;
    std::string problem;
    std::optional<RandomState> state = ParseRandomState(store.GetString(key), &problem);
    // An all-zero state parses without a problem, so the reason for the warning has to be set
    // here.
    if (state && *state == RandomState{}) problem = "an all-zero random state";
    if (!state || *state == RandomState{}) {
        Log::Warning(StoredName(key), ": ", problem, "; using the initial random state");
        return fallback;
    }
    return *state;
}

// Cuts the text at commas instead of parsing it as JSON, so one bad entry costs only itself:
// {"list":[3, x, 5000000000, -4]} gives 3 and -4.
std::vector<int32_t> LegibleIntegers(std::string_view text) {
    std::vector<int32_t> values;
    size_t list = text.find("\"list\"");
    size_t open = text.find('[', list == std::string_view::npos ? 0 : list);
    if (open == std::string_view::npos) return values;
    size_t close = text.find(']', open);
    // With no closing bracket, as in a text cut short, all that follows the opening one is taken.
    std::string_view body = text.substr(open + 1, close == std::string_view::npos ? text.npos : close - open - 1);
    while (!body.empty()) {
        size_t comma = body.find(',');
        std::string_view entry = body.substr(0, comma);
        body = comma == std::string_view::npos ? std::string_view() : body.substr(comma + 1);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
        while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.remove_suffix(1);
        int64_t value = 0;
        auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
        // The number must fill the whole entry, so 12abc and 1.5 are dropped rather than read as
        // 12 and 1. Reading into 64 bits first lets the range test turn away values too big for
        // int32_t.
        if (error == std::errc() && end == entry.data() + entry.size() && !entry.empty() &&
            value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            values.push_back(int32_t(value));
    }
    return values;
}

std::vector<int32_t> LoadIntList(KeyValueStore& store, const std::string& key, bool* replaceable) {
    if (replaceable) *replaceable = true;
    std::vector<int32_t> list;
    std::string text = store.GetString(key);
    if (text.empty()) return list;
    std::vector<DataProblem> problems;
    JsonReader reader(StoredName(key), problems);
    std::optional<Json> json = reader.Parse(text);
    if (json && reader.ExpectObject(*json, "", "a list {\"list\":[…]}"))
        reader.Member(*json, "", "list", list);
    if (problems.empty()) return list;

    // The text is the only copy of what it held: it is kept before anything can write over it.
    std::string aside = key + ".unreadable";
    // Stops at a free key or at one that already holds this very text, so loading the same damaged
    // value again makes no further copy.
    for (int n = 2; store.HasKey(aside) && store.GetString(aside) != text; ++n)
        aside = key + ".unreadable-" + std::to_string(n);
    bool kept = store.HasKey(aside) || store.SetString(aside, text);
    if (replaceable) *replaceable = kept;
    // Replaces whatever the reader may have put into list before a problem was found.
    list = LegibleIntegers(text);
    Log::Warning(problems.front().ToString(), "; kept ", list.size(), " entries that still read",
                 kept ? "; the text is kept as \"" + aside + "\""
                      : "; the text could not be kept aside, so it is not written over");
    return list;
}

}  // namespace cascade
