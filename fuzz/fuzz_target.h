#pragma once

// Shared by the fuzz targets: the checks of a parser's contract. A broken contract is thrown as
// ContractBroken, which derives from no standard exception so that no handler in the code under
// test can swallow it: libFuzzer sees it as a crash, the driver reports it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/json_reader.h"

namespace cascade::fuzz {

struct ContractBroken {
    std::string what;
};

[[noreturn]] void Fail(std::string what);

#define FUZZ_CHECK(condition, what)                                                       \
    do {                                                                                  \
        if (!(condition)) ::cascade::fuzz::Fail(std::string(#condition) + ": " + (what)); \
    } while (0)

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Quiets the log once: refused inputs warn by design, thousands of times a second.
void QuietLog();

bool IsValidUtf8(std::string_view text);

/// Every problem names `file`, says something in readable text, and points at a place that
/// exists in `document` (the value itself, or the object that lacks a member). Without a
/// document (the text did not parse) only the whole document may be named.
void CheckProblems(const std::vector<DataProblem>& problems, const std::string& file, const Json* document);

/// Parses `text` as the reader of `file` would and checks the problems of a syntax error.
/// Nullopt when it does not parse.
std::optional<Json> ParseChecked(std::string_view text, const std::string& file,
                                 std::vector<DataProblem>& problems);

}  // namespace cascade::fuzz
