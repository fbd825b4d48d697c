#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/int2.h"

namespace cascade {

/// Flags of a program, declared once with their help lines and parsed strictly: an unknown flag,
/// a missing value or a bad value stops the parse with a message that names the flag.
/// Values come as "--name value" or "--name=value"; a flag given twice keeps the last value.
class CommandLine {
public:
    /// Reads a value; returns an empty string when it is good, else what is wrong with it.
    using Parser = std::function<std::string(std::string_view value)>;

    CommandLine(std::string program, std::string summary);

    void AddSwitch(std::string name, std::string help, bool* target);
    void AddInt(std::string name, std::string metavar, std::string help, int* target, int min, int max);
    void AddString(std::string name, std::string metavar, std::string help, std::string* target);
    /// "WxH", both in [min, max].
    void AddSize(std::string name, std::string help, Int2* target, int min, int max);
    void AddChoice(std::string name, std::vector<std::string> choices, std::string help, std::string* target);
    void AddOption(std::string name, std::string metavar, std::string help, Parser parse);

    /// False with Error() set when the arguments are wrong. "--help" is always known.
    bool Parse(int argc, const char* const* argv);
    bool Parse(const std::vector<std::string>& args);

    bool HelpRequested() const { return _help; }
    const std::string& Error() const { return _error; }
    /// Whether a flag appeared on the command line.
    bool Given(std::string_view name) const;
    /// Usage and one line per flag.
    std::string Help() const;

private:
    struct Flag {
        std::string name;
        std::string metavar;  // empty for a switch
        std::string help;
        Parser parse;
        bool* switchTarget = nullptr;
    };
    const Flag* Find(std::string_view name) const;

    std::string _program;
    std::string _summary;
    std::vector<Flag> _flags;
    std::vector<std::string> _given;
    std::string _error;
    bool _help = false;
};

/// Parses "WxH" with both sides positive integers; false when the text is not such a size.
bool ParseSize(std::string_view text, Int2& out);

}  // namespace cascade
