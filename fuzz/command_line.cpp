// Command-line flags, one argument a line: a refusal names the flag or argument at fault, an
// accepted line sets only values its flags allow.

#include "engine/platform/command_line.h"
#include "fuzz/fuzz_target.h"

using namespace cascade;

// Splits the input into arguments, parses them against one flag of each kind and checks the
// outcome. A refusal must name an argument; an acceptance must leave the bound variables within
// their limits. The same text is then tried as a size, apart from the flags.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string_view text = fuzz::Text(data, size);
    // "a\n\nb" gives "a", "" and "b": an empty line counts as an empty argument.
    for (size_t start = 0; start <= text.size();) {
        size_t end = std::min(text.find('\n', start), text.size());
        args.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // A closing newline ends the last argument and starts no new one.
    if (!text.empty() && text.back() == '\n') args.pop_back();

    // The starting values already meet the limits, so the checks below also hold for flags that
    // were not given.
    bool headless = false;
    int count = 20;
    std::string dir = "unset", mode = "fast";
    Int2 window{540, 1170};
    CommandLine line("cascade", "Fuzzed flags");
    line.AddSwitch("--headless", "no window", &headless);
    line.AddInt("--count", "N", "levels", &count, 1, 1000);
    line.AddString("--data-dir", "DIR", "store folder", &dir);
    line.AddSize("--window", "window size", &window, 100, 4000);
    line.AddChoice("--mode", {"fast", "slow"}, "pace", &mode);

    if (!line.Parse(args)) {
        const std::string& error = line.Error();
        FUZZ_CHECK(!error.empty(), "a refusal without a message");
        bool named = false;
        for (const std::string& arg : args) {
            // "--count=5" is looked for as "--count". An empty flag is skipped because it would be
            // found in any message; an empty argument must appear as two quotes.
            std::string flag = arg.substr(0, arg.find('='));
            if ((!flag.empty() && error.find(flag) != std::string::npos) ||
                error.find('"' + arg + '"') != std::string::npos)
                named = true;
        }
        FUZZ_CHECK(named, "the message names no argument: " + error);
        return 0;
    }
    FUZZ_CHECK(line.Error().empty(), line.Error());
    FUZZ_CHECK(count >= 1 && count <= 1000, std::to_string(count));
    FUZZ_CHECK(window.x >= 100 && window.y >= 100 && window.x <= 4000 && window.y <= 4000, "window size");
    FUZZ_CHECK(mode == "fast" || mode == "slow", mode);
    FUZZ_CHECK(!dir.empty(), "an empty folder");
    FUZZ_CHECK(headless == line.Given("--headless"), "the switch and Given disagree");

    Int2 parsed;
    if (ParseSize(text, parsed)) {
        Int2 again;
        FUZZ_CHECK(
            ParseSize(std::to_string(parsed.x) + "x" + std::to_string(parsed.y), again) && again == parsed,
            "a size does not read back");
        FUZZ_CHECK(parsed.x > 0 && parsed.y > 0, "a size that is not positive");
    }
    return 0;
}
