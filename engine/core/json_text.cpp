/*
 * Single-pass scans over raw JSON text that build no values: one turns a byte offset into a
 * readable position, the other tracks bracket depth outside strings and stops at the first excess.
 */
#include "engine/core/json_text.h"

#include <algorithm>

namespace cascade {

std::string TextPosition(std::string_view text, size_t byte) {
    // An offset past the end reports the position just after the last byte.
    byte = std::min(byte, text.size());
    int line = 1, column = 1;
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

size_t FindNestingDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" returns 2, the index of the third bracket.
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace cascade
