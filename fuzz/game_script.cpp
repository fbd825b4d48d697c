// The script of a headless run (--script): every refused script names each bad line as
// "FILE:LINE: expected ..., got ...", and every accepted one holds only commands a run can play.

#include <cmath>

#include "fuzz/fuzz_target.h"
#include "game/flow/game_script.h"

using namespace cascade;

// The whole input is one script. A refusal is judged by its error texts alone, an acceptance by
// its commands, and both are held to the line count taken from the raw text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text(fuzz::Text(data, size));
    const std::string file = "fuzz.script";
    // Starts at 1 because the text after the last newline is a line too: "a\nb" has 2.
    int lines = 1;
    for (char c : text) lines += c == '\n';
    std::vector<std::string> errors;
    std::optional<GameScript> script = GameScript::Parse(text, file, errors);
    if (!script) {
        FUZZ_CHECK(!errors.empty(), "a refused script says why");
        for (const std::string& e : errors) {
            FUZZ_CHECK(e.starts_with(file + ":"), e);
            // The search starts past "fuzz.script:", so it finds the colon that closes the line
            // number. In "fuzz.script:3: expected" it starts at index 12, finds 13, and atoi reads
            // the 3 between them. Text without digits gives 0, which the range check refuses.
            size_t colon = e.find(':', file.size() + 1);
            FUZZ_CHECK(colon != std::string::npos, e);
            int line = std::atoi(e.c_str() + file.size() + 1);
            FUZZ_CHECK(line >= 1 && line <= lines, e);
            FUZZ_CHECK(fuzz::IsValidUtf8(e), "an error is readable text");
        }
        return 0;
    }
    FUZZ_CHECK(errors.empty(), "an accepted script has no error");
    using Kind = GameScript::Command::Kind;
    int previous = 0;
    for (const GameScript::Command& c : script->commands) {
        // Strictly greater, so two commands may not share a line.
        FUZZ_CHECK(c.line >= 1 && c.line <= lines && c.line > previous, "commands in line order");
        previous = c.line;
        // Checked for every kind, so a command that takes no time must still hold a value in
        // range.
        FUZZ_CHECK(std::isfinite(c.seconds) && c.seconds >= 0 && c.seconds <= 1000000, "a playable time");
        auto fraction = [](float f) { return std::isfinite(f) && f >= 0 && f <= 1; };
        switch (c.kind) {
            case Kind::Swipe:
                // (0, -1) sums to 1 and passes; (1, 1) sums to 2 and (0, 0) to 0, and both fail.
                FUZZ_CHECK(std::abs(c.direction.x) + std::abs(c.direction.y) == 1, "a unit swipe");
                break;
            case Kind::Drag:
                FUZZ_CHECK(c.seconds >= 1.0 / 60 - 1e-9, "a drag lasts a frame at least");
                FUZZ_CHECK(fraction(c.to.x) && fraction(c.to.y), "points on the screen");
                [[fallthrough]];
            case Kind::Tap:
                // A drag falls through to here, so its start point is held to the same bounds as a
                // tap.
                FUZZ_CHECK(fraction(c.from.x) && fraction(c.from.y), "points on the screen");
                break;
            case Kind::Key:
                FUZZ_CHECK(c.key != KeyCode::Unknown, "a key the run can press");
                break;
            case Kind::UntilLevel:
            case Kind::Click:
            case Kind::Screenshot:
                FUZZ_CHECK(!c.text.empty(), "a name to wait for, click or write");
                break;
            default:
                break;
        }
    }
    return 0;
}
