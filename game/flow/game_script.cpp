/*
 * Turns the text of a run script into commands and plays them as touches and key presses on the
 * headless backend. Parsing hands the words of each line to a LineParser and gathers the errors of
 * the whole text, so one bad line yields no script at all. ScriptRunner then moves through the
 * list frame by frame: Begin starts a command, Continue polls one that takes time, and _next,
 * _running, _until and _framesLeft carry the position between frames. Touch commands queue their
 * whole gesture at the start and afterwards only count frames down. A failure while playing ends
 * the run with the file and line of its command.
 */
#include "game/flow/game_script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/platform/file_read.h"
#include "engine/platform/headless_backend.h"

namespace cascade {
namespace {

// A script's own text as an error shows it: bytes that are not UTF-8, and control characters,
// as \xNN, so the message stays readable text whatever the file holds.
std::string Shown(const std::string& text) {
    std::string out;
    auto hex = [&](unsigned char c) {
        const char* digits = "0123456789ABCDEF";
        out += "\\x";
        out += digits[c >> 4];
        out += digits[c & 15];
    };
    // The loop header has no step: the body moves on by one byte after an escape, or by a whole
    // sequence after a copy.
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the sequence length: 110 means 2, 1110 means 3, 11110
        // means 4. A stray continuation byte such as 0x80 matches none of them, gets 0 and is
        // escaped.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The size test must come before the loop below, which reads the following bytes. 0xC0 and
        // 0xC1 could only start an overlong form of ASCII, and from 0xF5 on the value would pass
        // U+10FFFF.
        bool valid = length > 0 && i + length <= text.size() && !(c >= 0xC0 && c < 0xC2) && c < 0xF5;
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // After 0xE0 a second byte below 0xA0 is an overlong form; after 0xED one from 0xA0 up
        // encodes a surrogate, which UTF-8 forbids.
        if (valid && length == 3) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            valid = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
        }
        // After 0xF0 a second byte below 0x90 is overlong; after 0xF4 one from 0x90 up lies beyond
        // U+10FFFF.
        if (valid && length == 4) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            valid = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        // Only the lead byte is escaped and the scan resumes at the next one, so a broken sequence
        // swallows no readable text: the bytes E2 41 come out as \xE2 followed by A.
        if (!valid || (length == 1 && (c < 0x20 || c == 0x7F))) {
            hex(c);
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

using Command = GameScript::Command;

struct KeyName {
    const char* name;
    KeyCode key;
};
// The message for an unknown key in LineParser::Parse lists these names by hand, so a key added
// here has to be added there too.
constexpr KeyName kKeys[] = {{"Left", KeyCode::Left}, {"Right", KeyCode::Right}, {"Up", KeyCode::Up},
                             {"Down", KeyCode::Down}, {"W", KeyCode::W},         {"A", KeyCode::A},
                             {"S", KeyCode::S},       {"D", KeyCode::D},         {"R", KeyCode::R},
                             {"M", KeyCode::M},       {"Space", KeyCode::Space}, {"Escape", KeyCode::Escape},
                             {"F1", KeyCode::F1}};

bool SameText(const std::string& a, const char* b) {
    std::string_view v(b);
    // The sizes are compared first because this form of std::equal takes no end for the second
    // range and would read past a shorter name.
    return a.size() == v.size() && std::equal(a.begin(), a.end(), v.begin(), [](char x, char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A plain decimal number, as std::from_chars reads one (no sign '+', spaces or hex); strtod
// does the reading, since not every standard library (the browser build's) has from_chars for
// doubles.
std::optional<double> Number(const std::string& token) {
    size_t digit = !token.empty() && token[0] == '-' ? 1 : 0;
    if (digit >= token.size()) return std::nullopt;
    // strtod would itself skip leading spaces and accept "+1", "inf" or "nan"; requiring a digit
    // or a point first keeps those out.
    if (!std::isdigit(static_cast<unsigned char>(token[digit])) && token[digit] != '.') return std::nullopt;
    if (token.find_first_of("xX") != std::string::npos) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(token.c_str(), &end);
    // The whole token must be used up: "1.5s" stops at the s, and "." converts nothing, so both
    // are refused. "1e999" overflows to infinity and fails the finite test.
    if (end != token.c_str() + token.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool EndsWithPng(const std::string& path) {
    // Five characters are the least that leave a name before the extension: "a.png" passes, ".png"
    // alone does not.
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

/// One line's parse; the message says what was expected.
class LineParser {
public:
    // The list must hold at least the verb, since Parse reads the first word unchecked;
    // ForEachScriptLine keeps this by passing on no empty line.
    LineParser(std::vector<std::string> tokens) : _tokens(std::move(tokens)) {}

    // In each branch Count runs before any argument is read, because it is what proves the index
    // exists. The || chains stop at the first failure, so `error` describes one problem per line.
    std::optional<Command> Parse(std::string& error) {
        const std::string& verb = _tokens[0];
        Command c;
        if (verb == "wait") {
            c.kind = Command::Kind::Wait;
            if (!Count(1, "wait SECONDS", error) || !Seconds(1, 0, c.seconds, error)) return std::nullopt;
        } else if (verb == "until-level") {
            c.kind = Command::Kind::UntilLevel;
            if (!Count(1, "until-level NAME", error)) return std::nullopt;
            c.text = _tokens[1];
        } else if (verb == "swipe") {
            c.kind = Command::Kind::Swipe;
            if (!Count(1, "swipe U|R|D|L", error)) return std::nullopt;
            // Grid directions have y pointing up, so U is {0, 1}, while the fractions of drag and
            // tap grow downwards from the top.
            const std::string& d = _tokens[1];
            if (d == "U")
                c.direction = {0, 1};
            else if (d == "R")
                c.direction = {1, 0};
            else if (d == "D")
                c.direction = {0, -1};
            else if (d == "L")
                c.direction = {-1, 0};
            else
                return Bad("a direction U, R, D or L", d, error);
        } else if (verb == "key") {
            c.kind = Command::Kind::Key;
            if (!Count(1, "key NAME", error)) return std::nullopt;
            for (const KeyName& k : kKeys)
                if (SameText(_tokens[1], k.name)) c.key = k.key;
            // Unknown is the default of the field and remains only when no name in the table
            // matched.
            if (c.key == KeyCode::Unknown)
                return Bad("a key: Left, Right, Up, Down, W, A, S, D, R, M, Space, Escape or F1", _tokens[1],
                           error);
        } else if (verb == "drag") {
            c.kind = Command::Kind::Drag;
            if (!Count(5, "drag X0 Y0 X1 Y1 SECONDS", error) || !Fraction(1, c.from.x, error) ||
                !Fraction(2, c.from.y, error) || !Fraction(3, c.to.x, error) || !Fraction(4, c.to.y, error) ||
                !Seconds(5, 1.0 / 60, c.seconds, error))
                return std::nullopt;
        } else if (verb == "tap") {
            c.kind = Command::Kind::Tap;
            if (!Count(2, "tap X Y", error) || !Fraction(1, c.from.x, error) || !Fraction(2, c.from.y, error))
                return std::nullopt;
        } else if (verb == "click") {
            c.kind = Command::Kind::Click;
            if (!Count(1, "click NAME", error)) return std::nullopt;
            c.text = _tokens[1];
        } else if (verb == "screenshot") {
            c.kind = Command::Kind::Screenshot;
            if (!Count(1, "screenshot FILE.png", error)) return std::nullopt;
            // Checked while parsing, so a wrong extension is reported before the run starts and
            // not when the screenshot is due.
            if (!EndsWithPng(_tokens[1])) return Bad("a file name ending in .png", _tokens[1], error);
            c.text = _tokens[1];
        } else if (verb == "quit") {
            c.kind = Command::Kind::Quit;
            if (!Count(0, "quit", error)) return std::nullopt;
        } else {
            return Bad("a command: wait, until-level, swipe, key, drag, tap, click, screenshot or quit", verb,
                       error);
        }
        return c;
    }

private:
    // Returns nullopt so that Parse can return the call itself; Seconds and Fraction ignore the
    // result and return false.
    std::nullopt_t Bad(const std::string& expected, const std::string& got, std::string& error) {
        error = "expected " + expected + ", got \"" + Shown(got) + "\"";
        return std::nullopt;
    }
    bool Count(size_t arguments, const char* form, std::string& error) {
        if (_tokens.size() == arguments + 1) return true;
        error = std::string("expected ") + form + " (" + std::to_string(arguments) + " argument" +
                (arguments == 1 ? "" : "s") + "), got " + std::to_string(_tokens.size() - 1);
        return false;
    }
    bool Seconds(size_t index, double minimum, double& out, std::string& error) {
        std::optional<double> value = Number(_tokens[index]);
        if (!value || *value < minimum || *value > 1e6) {
            std::ostringstream expected;
            // The minimum is spelled by hand as 1/60 for a positive limit, so a caller with
            // another positive minimum needs a new text here.
            expected << "seconds from " << (minimum > 0 ? "1/60" : "0") << " to 1000000";
            Bad(expected.str(), _tokens[index], error);
            return false;
        }
        out = *value;
        return true;
    }
    bool Fraction(size_t index, float& out, std::string& error) {
        std::optional<double> value = Number(_tokens[index]);
        if (!value || *value < 0 || *value > 1) {
            Bad("a fraction of the screen from 0 to 1", _tokens[index], error);
            return false;
        }
        out = float(*value);
        return true;
    }

    std::vector<std::string> _tokens;
};

}  // namespace

std::optional<GameScript> GameScript::Parse(const std::string& text, const std::string& file,
                                            std::vector<std::string>& errors) {
    GameScript script;
    script.file = file;
    // `errors` may already hold entries from elsewhere; only growth past this size counts against
    // this script.
    const size_t before = errors.size();
    ForEachScriptLine(text, [&](int number, std::vector<std::string> tokens) {
        std::string error;
        if (std::optional<Command> command = LineParser(std::move(tokens)).Parse(error)) {
            // Kept so that a failure during the run can still name the line of the script.
            command->line = number;
            script.commands.push_back(std::move(*command));
        } else {
            errors.push_back(file + ":" + std::to_string(number) + ": " + error);
        }
    });
    if (errors.size() != before) return std::nullopt;
    return script;
}

std::optional<GameScript> GameScript::Load(const std::filesystem::path& path,
                                           std::vector<std::string>& errors) {
    std::optional<std::string> text = ReadScriptFile(path, errors);
    if (!text) return std::nullopt;
    return Parse(*text, path.string(), errors);
}

void ForEachScriptLine(const std::string& text, const std::function<void(int, std::vector<std::string>)>& line) {
    std::istringstream lines(text);
    std::string content;
    // Blank and comment lines are counted too, so the numbers match those of a text editor.
    for (int number = 1; std::getline(lines, content); ++number) {
        // The cut is made even inside a word: "click a#b" is read as "click a".
        if (size_t hash = content.find('#'); hash != std::string::npos) content.resize(hash);
        std::istringstream words(content);
        std::vector<std::string> tokens;
        // Words split at any whitespace, so a carriage return at the line's end disappears, and a
        // level, button or file name with a space in it cannot be written.
        for (std::string word; words >> word;) tokens.push_back(word);
        if (!tokens.empty()) line(number, std::move(tokens));
    }
}

std::optional<std::string> ReadScriptFile(const std::filesystem::path& path, std::vector<std::string>& errors) {
    std::string error;
    std::optional<std::string> text = ReadRegularFile(path, FileCap::kScript, error);
    if (!text) errors.push_back(path.string() + ": cannot be read: " + error);
    return text;
}

ScriptRunner::ScriptRunner(GameScript script, HeadlessBackend& backend, Int2 screenSize, Hooks hooks)
    : _script(std::move(script)), _backend(backend), _screen(screenSize), _hooks(std::move(hooks)) {}

// Flips y, since scripts measure from the top and touches from the bottom: on an 800 by 600 screen
// {0.25, 0.25} becomes {200, 450}.
Vec2 ScriptRunner::Pixels(Vec2 fraction) const {
    return {fraction.x * float(_screen.x), (1 - fraction.y) * float(_screen.y)};
}

int QueueSwipe(HeadlessBackend& backend, Vec2 centre, Int2 direction) {
    // The moves below land 22, 44 and 66 pixels from the centre, so the third one passes the 50
    // pixels that decide a swipe.
    Vec2 end = centre + Vec2{float(direction.x), float(direction.y)} * 66.0f;
    backend.Schedule(0, [centre](InputState& input) { input.TouchDown(0, centre); });
    for (int k = 1; k <= 3; ++k) {
        Vec2 at = centre + (end - centre) * (float(k) / 3);
        backend.Schedule(k, [at](InputState& input) { input.TouchMove(0, at); });
    }
    backend.Schedule(5, [end](InputState& input) { input.TouchUp(0, end); });
    return 8;
}

void ScriptRunner::QueueDrag(Vec2 from, Vec2 to, int frames) {
    // Two frames are the least that keep the press and the lift apart. With exactly two the loop
    // below has no turn, so its division by frames - 2 never meets zero.
    frames = std::max(frames, 2);
    _backend.Schedule(0, [from](InputState& input) { input.TouchDown(0, from); });
    for (int k = 1; k < frames - 1; ++k) {
        // The last move already reaches `to`, one frame before the lift: with 61 frames the moves
        // run from k = 1 to 59 and the last fraction is 59/59.
        Vec2 at = from + (to - from) * (float(k) / float(frames - 2));
        _backend.Schedule(k, [at](InputState& input) { input.TouchMove(0, at); });
    }
    _backend.Schedule(frames - 1, [to](InputState& input) { input.TouchUp(0, to); });
    // The next command's input begins a frame after the one that lifts the finger, so that no
    // listener takes the next touch for the same finger moving on.
    _framesLeft = frames + 2;
}

void ScriptRunner::Fail(const Command& command, const std::string& message) {
    _state = State::Failed;
    _error = _script.file + ":" + std::to_string(command.line) + ": " + message;
}

bool ScriptRunner::Begin(const Command& c, double now) {
    switch (c.kind) {
        case Command::Kind::Wait:
            _until = now + c.seconds;
            return c.seconds <= 0;
        case Command::Kind::UntilLevel:
            // A level that is already being played ends the command in this same frame. Without
            // the hook the name is never matched, and the command fails at the limit.
            if (_hooks.levelPlayed && _hooks.levelPlayed() == c.text) return true;
            _until = now + GameScript::kUntilLevelLimit;
            return false;
        case Command::Kind::Swipe: {
            _framesLeft = QueueSwipe(_backend, Pixels({0.5f, 0.5f}), c.direction);
            return false;
        }
        case Command::Kind::Drag:
            // The extra frame makes the time between press and lift equal the seconds asked for: 1
            // second gives 61 frames, pressed at 0 and lifted at 60.
            QueueDrag(Pixels(c.from), Pixels(c.to), int(std::lround(c.seconds * 60)) + 1);
            return false;
        case Command::Kind::Tap:
            QueueDrag(Pixels(c.from), Pixels(c.from), 2);
            return false;
        case Command::Kind::Click: {
            std::optional<Vec2> at = _hooks.findButton ? _hooks.findButton(c.text) : std::nullopt;
            if (!at) {
                Fail(c, "no button \"" + c.text + "\" is shown");
                return true;
            }
            // The hook already answers in pixels from the bottom left, so the point must not go
            // through Pixels.
            QueueDrag(*at, *at, 2);
            return false;
        }
        case Command::Kind::Key:
            _backend.KeyPress(c.key);
            _framesLeft = 3;
            return false;
        case Command::Kind::Screenshot: {
            // This text is what the error shows when there is no hook; a hook that fails can
            // replace it with its own reason.
            std::string error = "no screenshots in this run";
            if (!_hooks.screenshot || !_hooks.screenshot(c.text, error))
                Fail(c, "screenshot not written: " + error);
            return true;
        }
        case Command::Kind::Quit:
            _state = State::Quit;
            return true;
    }
    return true;
}

bool ScriptRunner::Continue(const Command& c, double now) {
    switch (c.kind) {
        case Command::Kind::Wait:
            // The small margin keeps rounding in the clock from costing one more frame when the
            // sum falls just short of the target.
            return now >= _until - 1e-9;
        case Command::Kind::UntilLevel:
            // Looked at before the deadline, so a level that arrives on the last frame still
            // counts.
            if (_hooks.levelPlayed && _hooks.levelPlayed() == c.text) return true;
            if (now >= _until) {
                Fail(c, "the level \"" + c.text + "\" did not come within 120 s");
                return true;
            }
            return false;
        default:
            return --_framesLeft <= 0;
    }
}

ScriptRunner::State ScriptRunner::BeforeFrame(double now) {
    if (_state != State::Running) return _state;
    if (_running) {
        // _next was moved past the command when it began, so the one still going is at _next - 1.
        if (!Continue(_script.commands[_next - 1], now)) return _state;
        _running = false;
        // Continue also returns true when an until-level times out, so the state has to be looked
        // at before the next command starts.
        if (_state != State::Running) return _state;
    }
    // Commands that are over at once share a frame: a screenshot followed by a swipe writes the
    // file and queues the touch in one call.
    while (_next < _script.commands.size()) {
        const Command& c = _script.commands[_next++];
        if (!Begin(c, now)) {
            _running = true;
            // A command that starts input uses this frame: count it.
            if (c.kind != Command::Kind::Wait && c.kind != Command::Kind::UntilLevel) --_framesLeft;
            return _state;
        }
        if (_state != State::Running) return _state;
    }
    _state = State::Finished;
    return _state;
}

}  // namespace cascade
