/*
 * Turns hex text into a colour by gathering the digits into one integer, and writes the result
 * only once the whole text has proved valid.
 */
#include "engine/core/color.h"

namespace cascade {

bool Color::TryParseHex(std::string_view text, Color& out) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * 16 + uint32_t(digit);
    }
    if (text.size() == 6) {
        out = FromRgb(value);
    } else {
        // Alpha is the lowest byte: "#FF000080" gives red with alpha 128/255, about 0.5.
        out = FromRgb(value >> 8, float(value & 0xFF) / 255.0f);
    }
    return true;
}

}  // namespace cascade
