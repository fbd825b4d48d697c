/*
 * Holds a parser's results to its contract: a text that parses leaves no problem, a text that does
 * not leaves one that names a line, and each problem must fit its file and document. ParseChecked
 * hands a failed parse to CheckProblems without a document. Callers that hold a parsed document
 * call CheckProblems themselves once a later reader refuses it. The first broken rule ends the run
 * through Fail, which throws.
 */
#include "fuzz/fuzz_target.h"

#include "engine/core/log.h"

namespace cascade::fuzz {

void Fail(std::string what) {
    throw ContractBroken{std::move(what)};
}

void QuietLog() {
    static bool once = [] {
        Log::SetStderrLevel(LogLevel::Off);
        return true;
    }();
    (void)once;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = uint8_t(text[i]);
        // The lead byte's top bits give the sequence length, and 0 marks a byte that cannot start
        // one. 0xC3 shifted right by 5 is 6, so it needs one continuation byte; a lone 0xA9
        // matches no pattern.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k)
            if ((uint8_t(text[i + k]) >> 6) != 0x2) return false;
        i += length;
    }
    return true;
}

namespace {

// The pointer without its last segment; "" for a top-level member.
std::string Parent(const std::string& pointer) {
    // CheckProblems has already required a leading slash, so rfind finds one: "/a/b" gives "/a".
    return pointer.substr(0, pointer.rfind('/'));
}

bool Exists(const Json& document, const std::string& pointer) {
    try {
        return document.contains(Json::json_pointer(pointer));
    } catch (const nlohmann::json::exception&) {
        return false;  // not even a well-formed pointer
    }
}

}  // namespace

void CheckProblems(const std::vector<DataProblem>& problems, const std::string& file, const Json* document) {
    for (const DataProblem& p : problems) {
        std::string where = p.ToString();
        FUZZ_CHECK(p.file == file, where);
        FUZZ_CHECK(!p.message.empty(), where);
        FUZZ_CHECK(IsValidUtf8(p.message), where);
        if (p.pointer.empty()) continue;
        FUZZ_CHECK(document != nullptr, "a pointer into a document that did not parse: " + where);
        FUZZ_CHECK(p.pointer.front() == '/', where);
        // The parent covers a missing member: for "/levels" in an empty object the parent is "",
        // the root, which exists.
        FUZZ_CHECK(Exists(*document, p.pointer) || Exists(*document, Parent(p.pointer)),
                   "the pointer names no place in the document: " + where);
    }
}

std::optional<Json> ParseChecked(std::string_view text, const std::string& file,
                                 std::vector<DataProblem>& problems) {
    JsonReader reader(file, problems);
    std::optional<Json> json = reader.Parse(text);
    if (!json) {
        // Counts the whole list, so callers must pass it in empty.
        FUZZ_CHECK(problems.size() == 1, "a syntax error is one problem");
        CheckProblems(problems, file, nullptr);
        FUZZ_CHECK(problems.front().message.find("line ") != std::string::npos,
                   "a syntax error names its line: " + problems.front().ToString());
    } else {
        FUZZ_CHECK(problems.empty(), "a document that parses has no problem");
    }
    return json;
}

}  // namespace cascade::fuzz
