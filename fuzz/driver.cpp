// Runs a fuzz target without libFuzzer: every seed, then a fixed number of deterministic
// mutations of the seeds. The first input that breaks the target's contract (a check, an
// exception, a crash or a hang) is written to a file and the driver exits with 1.
//
//   fuzz_<target> [--runs N] [--seed S] [--max-len BYTES] [--timeout SECONDS] [--out DIR] [SEED...]
// A SEED is a file or a folder of files; without any, the target's own corpus and the assets it
// reads. The failing input is kept in DIR (default: the current folder).

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, while GCC predefines this macro itself.
// Defining it here lets the single test below serve both compilers.
#define __SANITIZE_ADDRESS__ 1
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#define CASCADE_HAVE_SANITIZER_INTERFACE 1
#endif

// The target linked with this driver defines this function. It is the entry point libFuzzer calls
// too, so a target needs no change to run under either. Run ignores the returned value: a broken
// contract arrives as an exception or as the death of the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The input being run, for the signal handlers: they may only write what is already at hand.
const Bytes* g_current = nullptr;
// Filled once by main before the handlers are installed. A plain array lets a signal handler use
// the path without allocating; while it is empty, WriteCurrentInput does nothing.
char g_failurePath[4096] = "";

// Reached from Run after a caught exception, from OnSignal, and from the sanitizer's death
// callback. In the last two the heap may be damaged or locked, so keep to system calls and memory
// that already exists: no streams, no strings, no allocation.
void WriteCurrentInput() {
    if (!g_current || g_failurePath[0] == 0) return;
    // O_TRUNC matters because the name is the same for each failure of a target: a shorter input
    // written over a longer one would otherwise keep the old tail.
    int fd = ::open(g_failurePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < g_current->size()) {
        // write may take fewer bytes than it is offered, so the loop goes on from the bytes
        // already done and gives up on an error.
        ssize_t n = ::write(fd, g_current->data() + done, g_current->size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fd);
    const char note[] = "\nfuzz: the failing input is in ";
    (void)!::write(2, note, sizeof note - 1);
    (void)!::write(2, g_failurePath, std::strlen(g_failurePath));
    (void)!::write(2, "\n", 1);
}

// Saves the input, then ends the process. After a crash signal the default action is restored and
// the signal raised again, so the parent process still sees death by that signal; the raised
// signal is held back until this handler returns.
void OnSignal(int signal) {
    if (signal == SIGALRM) {
        const char note[] = "fuzz: the input ran past the time limit (a hang)";
        (void)!::write(2, note, sizeof note - 1);
    }
    WriteCurrentInput();
    // _exit rather than exit: the hang was interrupted at an arbitrary point, and running static
    // destructors or flushing streams from there could deadlock.
    if (signal == SIGALRM) _exit(1);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void InstallHandlers() {
    // Its own stack, so that a stack overflow can still be reported.
    static std::vector<char> altStack(1 << 16);
    // The buffer is static because the kernel keeps using it after this function returns.
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // Without SA_ONSTACK the handler would start on the stack that has just run out, and fault
    // again before writing anything.
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGALRM}) {
        // A sanitizer's own handler reports better; it calls the death callback below.
        struct sigaction old {};
        // A null new action only reads the current one. SIGALRM and SIGABRT get OnSignal
        // regardless, the time limit being the driver's own; the other four get it only where the
        // default action is still in place.
        sigaction(s, nullptr, &old);
        if (old.sa_handler == SIG_DFL || s == SIGALRM || s == SIGABRT) sigaction(s, &action, nullptr);
    }
#ifdef CASCADE_HAVE_SANITIZER_INTERFACE
    __sanitizer_set_death_callback(WriteCurrentInput);
#endif
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// input.
Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Appends to seeds, and the order counts: Mutate picks a seed by its index, so the same files
// given in another order lead to other mutations. A path that is neither file nor folder exits
// with 2, which keeps a wrong command line apart from a failing input, reported with 1.
void AddSeeds(const fs::path& path, std::vector<Bytes>& seeds) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(path, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
        std::sort(files.begin(), files.end());  // a fixed order keeps the mutations repeatable
        for (const auto& file : files) seeds.push_back(ReadBytes(file));
    } else if (fs::is_regular_file(path, error)) {
        seeds.push_back(ReadBytes(path));
    } else {
        std::cerr << "fuzz: no seed file or folder " << path << '\n';
        std::exit(2);
    }
}

// Tokens that take parsers of JSON, WAV images and flags down their rarer paths.
const std::vector<std::string>& Tokens() {
    // Step draws from this list by index, so adding, removing or moving an entry changes what a
    // given --seed produces. The explicit length on an entry like "\x10\x00\x00\x00" keeps its
    // zero bytes; the bare literal would end at the first of them.
    static const std::vector<std::string> tokens = {"{",
                                                    "}",
                                                    "[",
                                                    "]",
                                                    "\"",
                                                    ":",
                                                    ",",
                                                    "-1",
                                                    "0",
                                                    "1",
                                                    "2",
                                                    "5",
                                                    "7",
                                                    "16",
                                                    "17",
                                                    "-0",
                                                    "1e309",
                                                    "-1e309",
                                                    "1.5",
                                                    "3.0",
                                                    "1e38",
                                                    "3.5e38",
                                                    "2147483647",
                                                    "2147483648",
                                                    "-2147483649",
                                                    "9223372036854775808",
                                                    "18446744073709551616",
                                                    "null",
                                                    "true",
                                                    "false",
                                                    "\"\"",
                                                    "{}",
                                                    "[]",
                                                    "\\u0000",
                                                    "\\ud800",
                                                    "\"~1\"",
                                                    "\"/\"",
                                                    "\xc3\xa9",
                                                    "\xe2\x80\xa6",
                                                    "\xff",
                                                    "\x00",
                                                    "{\"x\":0,\"y\":0}",
                                                    "{\"x\":-1,\"y\":-1}",
                                                    "RIFF",
                                                    "WAVE",
                                                    "fmt ",
                                                    "data",
                                                    "LIST",
                                                    std::string("\x10\x00\x00\x00", 4),
                                                    std::string("\xff\xff\xff\xff", 4),
                                                    std::string("\xfe\xff", 2),
                                                    std::string("\x01\x00", 2),
                                                    std::string("\x03\x00", 2),
                                                    std::string("\x44\xac\x00\x00", 4),
                                                    "--",
                                                    "--help",
                                                    "=",
                                                    "\n",
                                                    "x",
                                                    "X",
                                                    "-",
                                                    "+",
                                                    " "};
    return tokens;
}

// Makes the inputs that follow the plain seeds. The generator's state runs on from one call to the
// next, so a mutation depends on all the draws before it: reaching number 500 again means running
// 0 to 499 first, with the same seeds and length limit. The standard leaves the algorithm of
// uniform_int_distribution open, so another standard library may give another sequence.
class Mutator {
public:
    Mutator(uint32_t seed, size_t maxLength) : _random(seed), _maxLength(maxLength) {}

    // Changes a copy of one seed in one to four steps. The list must not be empty, since Below(0)
    // gives 0 and that index would be out of range; main adds an empty seed when it has none.
    Bytes Mutate(const std::vector<Bytes>& seeds) {
        Bytes input = seeds[Below(seeds.size())];
        int steps = 1 + int(Below(4));
        for (int i = 0; i < steps; ++i) Step(input, seeds);
        // The cut comes after the last step, so an input may grow past the limit in between. Seeds
        // run unmutated by main are not cut.
        if (input.size() > _maxLength) input.resize(_maxLength);
        return input;
    }

private:
    // For n of 0 the upper bound n - 1 would wrap round to the largest size_t, hence the separate
    // case.
    size_t Below(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(_random); }

    // 0 to n - 1, each half as likely as the one before (the last takes what is left). For the
    // exponent of a length: every length up to the largest still comes, but the mean input stays
    // a few kilobytes, so parsers are not timed mostly on copying and scanning huge inputs.
    size_t Halving(size_t n) {
        // With n = 9, the result is 0 half of the time, 1 a quarter, 7 once in 256, and 8 also
        // once in 256.
        size_t k = 0;
        while (k + 1 < n && Below(2) == 0) ++k;
        return k;
    }

    void Insert(Bytes& input, const std::string& text) {
        // The + 1 allows a place after the last byte, and makes 0 the one choice for an empty
        // input.
        size_t at = Below(input.size() + 1);
        input.insert(input.begin() + std::ptrdiff_t(at), text.begin(), text.end());
    }

    // Replaces every whole number equal to `number` (digits not preceded or followed by a digit).
    static void ReplaceAll(Bytes& input, const std::string& number, const std::string& token) {
        // The bounds check makes a position past the end count as no digit, so a number that
        // closes the input is still whole.
        auto digit = [&](size_t i) { return i < input.size() && input[i] >= '0' && input[i] <= '9'; };
        Bytes out;
        for (size_t i = 0; i < input.size();) {
            // Replacing 1 by null turns "1,11,1" into "null,11,null": the first digit of 11 is
            // followed by a digit and the second is preceded by one. The length test comes before
            // std::equal, which would otherwise read past the end.
            bool whole = (i == 0 || !digit(i - 1)) && i + number.size() <= input.size() &&
                         std::equal(number.begin(), number.end(), input.begin() + std::ptrdiff_t(i)) &&
                         !digit(i + number.size());
            if (whole) {
                // The result is built in a separate buffer, so a token that itself contains the
                // number is not replaced again.
                out.insert(out.end(), token.begin(), token.end());
                i += number.size();
            } else {
                out.push_back(input[i++]);
            }
        }
        input = std::move(out);
    }

    // Applies one random edit. Three of the eleven draws insert a token, and each other edit has
    // one. The number given to Below must match the cases: a new case needs a higher number, or it
    // is never drawn.
    void Step(Bytes& input, const std::vector<Bytes>& seeds) {
        switch (Below(11)) {
            case 0:  // flip one bit
                if (!input.empty()) input[Below(input.size())] ^= uint8_t(1u << Below(8));
                break;
            case 1:  // any byte
                if (!input.empty()) input[Below(input.size())] = uint8_t(Below(256));
                break;
            case 2:  // delete a run
                if (!input.empty()) {
                    size_t at = Below(input.size());
                    // The run is 1 to 16 bytes and stops at the end of the input: at the last
                    // byte, Below(1) gives 0 and n is 1.
                    size_t n = 1 + Below(std::min<size_t>(input.size() - at, 16));
                    input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + n));
                }
                break;
            case 3:
            case 4:
            case 5:  // insert a token
                Insert(input, Tokens()[Below(Tokens().size())]);
                break;
            case 6: {  // overwrite a number with a token
                // Holds where each run of digits starts, so a long number is as likely to be
                // chosen as a short one: "10,255" gives 0 and 3.
                std::vector<size_t> digits;
                for (size_t i = 0; i < input.size(); ++i)
                    if (input[i] >= '0' && input[i] <= '9' &&
                        (i == 0 || input[i - 1] < '0' || input[i - 1] > '9'))
                        digits.push_back(i);
                if (digits.empty()) break;
                size_t at = digits[Below(digits.size())], end = at;
                while (end < input.size() && input[end] >= '0' && input[end] <= '9') ++end;
                const std::string& token = Tokens()[Below(Tokens().size())];
                // Only the digits go. A minus sign before them stays, so -5 overwritten with 16
                // becomes -16.
                input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(end));
                input.insert(input.begin() + std::ptrdiff_t(at), token.begin(), token.end());
                break;
            }
            case 7: {  // splice in a piece of another seed
                const Bytes& other = seeds[Below(seeds.size())];
                if (other.empty()) break;
                size_t from = Below(other.size());
                // Takes 1 to 64 bytes, never past the end of the other seed. That seed may be the
                // one the input came from, which is harmless as input is a copy.
                size_t n = 1 + Below(std::min<size_t>(other.size() - from, 64));
                size_t at = Below(input.size() + 1);
                input.insert(input.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                             other.begin() + std::ptrdiff_t(from + n));
                break;
            }
            case 8: {  // every occurrence of one number, so that values that must agree still do
                std::vector<std::string> numbers;
                // Repeats are kept, so a frequent number is chosen more often: with "3,3,7", 3
                // comes up two times in three.
                for (size_t i = 0; i < input.size();) {
                    size_t end = i;
                    while (end < input.size() && input[end] >= '0' && input[end] <= '9') ++end;
                    if (end > i)
                        numbers.emplace_back(input.begin() + std::ptrdiff_t(i),
                                             input.begin() + std::ptrdiff_t(end));
                    i = end > i ? end : i + 1;
                }
                if (numbers.empty()) break;
                ReplaceAll(input, numbers[Below(numbers.size())], Tokens()[Below(Tokens().size())]);
                break;
            }
            case 9: {  // a very long string or run of digits
                // Halving(9) gives 0 to 8, so the length runs from 256 to 65536 characters, the
                // short ones being the most common.
                size_t n = size_t(1) << (8 + Halving(9));
                Insert(input, "\"" + std::string(n, Below(2) ? 'a' : '9') + "\"");
                break;
            }
            default: {  // deep nesting
                // Halving(13) gives 0 to 12, so the depth runs from 16 to 65536 levels, to try
                // recursive parsers.
                size_t depth = size_t(1) << (4 + Halving(13));
                bool array = Below(2) == 0;
                std::string open, close;
                for (size_t i = 0; i < depth; ++i) open += array ? "[" : "{\"a\":";
                // Either kind of level closes with one character, so the nesting balances: two
                // object levels give {"a":{"a":1}}.
                close.assign(depth, array ? ']' : '}');
                Insert(input, open + "1" + close);
                break;
            }
        }
    }

    std::mt19937 _random;
    size_t _maxLength;
};

// from_chars accepts no leading space or sign and reports overflow instead of wrapping. Comparing
// the end pointer refuses trailing text such as "10x".
bool ParseNumber(const char* text, unsigned long& out) {
    const char* end = text + std::strlen(text);
    auto result = std::from_chars(text, end, out);
    return result.ec == std::errc{} && result.ptr == end;
}

// Runs one input; false (after reporting) when it broke the contract.
bool Run(const Bytes& input, unsigned timeout) {
    // Set before the target starts, so that a crash at its first instruction can still be saved.
    // The vector is only borrowed: a temporary from Mutate lives until this call is over.
    g_current = &input;
    // The limit is in whole seconds for each input. alarm(0) sets no alarm, so --timeout 0 runs
    // without a limit.
    alarm(timeout);
    std::string failure;
    try {
        LLVMFuzzerTestOneInput(input.data(), input.size());
    } catch (const cascade::fuzz::ContractBroken& broken) {
        failure = "contract broken: " + broken.what;
    } catch (const std::exception& e) {
        failure = std::string("uncaught exception: ") + e.what();
    } catch (...) {
        failure = "uncaught exception of an unknown type";
    }
    // Cancelled before the report, so that the time spent writing it cannot be taken for a hang.
    alarm(0);
    if (failure.empty()) return true;
    std::cerr << "fuzz: " << failure << '\n';
    WriteCurrentInput();
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long runs = 1000, seed = 1, maxLength = 1 << 20, timeout = 10;
    fs::path out = fs::current_path();
    std::vector<Bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Reads the argument after the flag and steps i over it, so the loop does not take the
        // value for a seed path.
        auto number = [&](unsigned long& target) {
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], target)) {
                std::cerr << "fuzz: " << arg << " needs a whole number\n";
                std::exit(2);
            }
            ++i;
        };
        if (arg == "--runs")
            number(runs);
        else if (arg == "--seed")
            number(seed);
        else if (arg == "--max-len")
            number(maxLength);
        else if (arg == "--timeout")
            number(timeout);
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg.starts_with("--")) {
            std::cerr << "fuzz: unknown flag " << arg << "\nusage: " << argv[0]
                      << " [--runs N] [--seed S] [--max-len BYTES] [--timeout SECONDS] [--out DIR] SEED...\n";
            return 2;
        } else
            AddSeeds(arg, seeds);
    }
#ifdef CASCADE_FUZZ_SEEDS
    if (seeds.empty()) {
        std::string_view list = CASCADE_FUZZ_SEEDS;
        for (size_t start = 0; start <= list.size();) {
            // find gives npos after the last separator, and min turns that into the end of the
            // list. For "a|b" the pieces are 0 to 1 and 2 to 3; start then becomes 4, past the
            // length of 3, and the loop ends.
            size_t end = std::min(list.find('|', start), list.size());
            AddSeeds(std::string(list.substr(start, end - start)), seeds);
            start = end + 1;
        }
    }
#endif
    // One empty input gives the target something to run and keeps Mutate's index valid.
    if (seeds.empty()) seeds.emplace_back();

    std::error_code error;
    fs::create_directories(out, error);
    std::string name = fs::path(argv[0]).filename().string();
    // The path must be in place before InstallHandlers, as a handler cannot build it.
    std::snprintf(g_failurePath, sizeof g_failurePath, "%s",
                  (out / (name + "-failure.bin")).string().c_str());
    InstallHandlers();

    for (const Bytes& input : seeds)
        if (!Run(input, unsigned(timeout))) return 1;
    const auto start = std::chrono::steady_clock::now();
    // The generator takes 32 bits, so only the low 32 bits of a larger --seed count.
    Mutator mutator{uint32_t(seed), size_t(maxLength)};
    for (unsigned long i = 0; i < runs; ++i) {
        if (!Run(mutator.Mutate(seeds), unsigned(timeout))) {
            // The index counts from 0, so running as far as mutation 41 again takes --runs 42 or
            // more.
            std::cerr << "fuzz: failed at mutation " << i << " of --seed " << seed << '\n';
            return 1;
        }
        // A long run says how far it has come, so that one stopped early still counts.
        if ((i + 1) % 100000 == 0 && i + 1 < runs)
            std::cout << name << ": " << i + 1 << " mutations of --seed " << seed << " passed so far, "
                      << long(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count())
                      << " s" << std::endl;
    }
    // The clock started after the plain seeds, so this is the time of the mutations alone.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << name << ": " << seeds.size() << " seeds and " << runs << " mutations of --seed " << seed
              << " passed in " << long(seconds + 0.5) << " s\n";
    return 0;
}
