#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cascade {

// Checks on a JSON text before it is parsed, shared by every reader of outside JSON.

/// "line L, column C" of a byte offset, as an editor counts them.
std::string TextPosition(std::string_view text, size_t byte);

/// Where the text first opens more than `limit` arrays and objects, strings skipped; npos when
/// it never does. Copying or freeing a parsed value recurses once per level, so a hostile text
/// nested very deep would overflow the stack. Malformed text is left to the parser.
size_t FindNestingDeeperThan(std::string_view text, int limit);

}  // namespace cascade
