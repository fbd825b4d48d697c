/*
 * Parses command-line arguments into variables the caller owns. The Add methods register flags,
 * with either a bool to set or a parser that checks a value and stores it; Parse walks the
 * arguments, finds the flag by name and hands over the value. A parser answers with an empty
 * string for success or with the problem, which Parse prefixes with the flag's name. Registration
 * comes first, and the target pointers must stay valid until parsing is done.
 */
#include "engine/platform/command_line.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace cascade {
namespace {
// Succeeds only if the whole text is consumed: "12px" stops at "p" and fails, and so does a number
// too large for int. A leading minus is accepted, but a plus or a space is not.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc{} && result.ptr == end;
}

std::string Quote(std::string_view value) {
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted.push_back('"');
    quoted.append(value);
    quoted.push_back('"');
    return quoted;
}
}  // namespace

bool ParseSize(std::string_view text, Int2& out) {
    // Splits at the first x, so "540x1170" gives 540 and 1170, while "1x2x3" fails on "2x3". The
    // caller's out is written only after both sides pass.
    size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    Int2 size;
    if (!ParseInt(text.substr(0, x), size.x) || !ParseInt(text.substr(x + 1), size.y)) return false;
    if (size.x <= 0 || size.y <= 0) return false;
    out = size;
    return true;
}

CommandLine::CommandLine(std::string program, std::string summary)
    : _program(std::move(program)), _summary(std::move(summary)) {}

void CommandLine::AddSwitch(std::string name, std::string help, bool* target) {
    // No parser and no metavar: the non-null target is what makes Parse treat this as a switch.
    _flags.push_back({std::move(name), {}, std::move(help), {}, target});
}

void CommandLine::AddInt(std::string name, std::string metavar, std::string help, int* target, int min, int max) {
    AddOption(std::move(name), std::move(metavar), std::move(help), [=](std::string_view value) -> std::string {
        int v = 0;
        if (!ParseInt(value, v)) return Quote(value) + " is not a whole number";
        // Both bounds are themselves allowed. Until a value passes, the target keeps what it held,
        // which can serve as the default.
        if (v < min || v > max)
            return Quote(value) + " is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")";
        *target = v;
        return {};
    });
}

void CommandLine::AddString(std::string name, std::string metavar, std::string help, std::string* target) {
    AddOption(std::move(name), std::move(metavar), std::move(help), [=](std::string_view value) -> std::string {
        if (value.empty()) return "the value is empty";
        *target = std::string(value);
        return {};
    });
}

void CommandLine::AddSize(std::string name, std::string help, Int2* target, int min, int max) {
    AddOption(std::move(name), "WxH", std::move(help), [=](std::string_view value) -> std::string {
        Int2 size;
        if (!ParseSize(value, size)) return Quote(value) + " is not a size like 540x1170";
        if (size.x < min || size.y < min || size.x > max || size.y > max)
            return Quote(value) + " is out of range (each side " + std::to_string(min) + " to " +
                   std::to_string(max) + ")";
        *target = size;
        return {};
    });
}

void CommandLine::AddChoice(std::string name, std::vector<std::string> choices, std::string help,
                            std::string* target) {
    std::string metavar;
    for (const std::string& c : choices) metavar += (metavar.empty() ? "" : "|") + c;
    // metavar is copied, not moved, because the lambda captures it too and the order in which
    // arguments are evaluated is unspecified.
    AddOption(std::move(name), metavar, std::move(help), [=](std::string_view value) -> std::string {
        if (std::find(choices.begin(), choices.end(), value) == choices.end())
            return Quote(value) + " is not one of " + metavar;
        *target = std::string(value);
        return {};
    });
}

void CommandLine::AddOption(std::string name, std::string metavar, std::string help, Parser parse) {
    _flags.push_back({std::move(name), std::move(metavar), std::move(help), std::move(parse), nullptr});
}

const CommandLine::Flag* CommandLine::Find(std::string_view name) const {
    for (const Flag& f : _flags)
        if (f.name == name) return &f;
    return nullptr;
}

bool CommandLine::Given(std::string_view name) const {
    return std::find(_given.begin(), _given.end(), name) != _given.end();
}

bool CommandLine::Parse(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args);
}

// Arguments apply from left to right: a repeated option keeps its last value, and a failure leaves
// the targets set by earlier flags changed.
bool CommandLine::Parse(const std::vector<std::string>& args) {
    _error.clear();
    _given.clear();
    _help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            _help = true;
            continue;
        }
        if (arg.size() < 3 || arg.substr(0, 2) != "--") {
            _error = "unexpected argument " + Quote(arg) + " (see --help)";
            return false;
        }
        std::string_view name = arg;
        std::string_view inlineValue;
        bool hasInline = false;
        // Only the first = splits, so a value may contain more of them. In "--size=540x1170" it is
        // at 6, giving "--size" and "540x1170".
        if (size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
            hasInline = true;
        }
        const Flag* flag = Find(name);
        if (!flag) {
            _error = "unknown flag " + std::string(name) + " (see --help)";
            return false;
        }
        // Recorded before the value is checked, so after a failed Parse the list can include the
        // flag that failed.
        _given.emplace_back(name);
        if (flag->switchTarget) {
            if (hasInline) {
                _error = std::string(name) + " takes no value";
                return false;
            }
            *flag->switchTarget = true;
            continue;
        }
        std::string_view value = inlineValue;
        if (!hasInline) {
            // A next argument that starts with -- and has more after it counts as a flag, so such
            // a value needs the = form; "-5" is taken as a value.
            if (i + 1 >= args.size() || (args[i + 1].size() > 2 && args[i + 1].substr(0, 2) == "--")) {
                _error = std::string(name) + " needs a value (" + flag->metavar + ")";
                return false;
            }
            value = args[++i];
        }
        if (std::string problem = flag->parse(value); !problem.empty()) {
            _error = std::string(name) + ": " + problem;
            return false;
        }
    }
    return true;
}

std::string CommandLine::Help() const {
    std::ostringstream out;
    out << "Usage: " << _program << " [flags]\n" << _summary << "\n\nFlags:\n";
    std::vector<std::pair<std::string, std::string>> lines;
    for (const Flag& f : _flags) lines.emplace_back(f.name + (f.metavar.empty() ? "" : " " + f.metavar), f.help);
    lines.emplace_back("--help", "this list");
    size_t width = 0;
    for (auto& [left, right] : lines) width = std::max(width, left.size());
    // width is the longest left column, so the subtraction cannot wrap; with a width of 10,
    // "--help" gets 10 - 6 + 2 = 6 spaces.
    for (auto& [left, right] : lines) out << "  " << left << std::string(width - left.size() + 2, ' ') << right << "\n";
    return out.str();
}

}  // namespace cascade
