// The real game, measured from outside as a player's phone would see it: build/bin/cascade is
// started in a window (SDL_VIDEODRIVER=offscreen where there is no display) on the software
// renderer and on the GPU one SDL picks.
//   Start:  when its log says the loading screen's first frame was presented, the game scene
//           was built (waiting for activation) and the first level started, from the spawn.
//   Rest:   CPU time of one core over 10 s on an ordinary level (Level_001) at rest from 6 s
//           after start, resting and with CASCADE_REST=0 (every frame drawn, as before), and
//           the peak resident memory of the run; magnet:1 rests on Magnet_001, whose sparks
//           are an idle animation.
//   Moves:  CPU time per move over 50 arrow keys 0.4 s apart from Level_001 (levels are won and
//           the next ones come on the way), sent by xdotool on an X display (Xvfb); skipped
//           without one.
//   Play:   the peak resident memory over 30 levels played by the autoplayer in the window from
//           a fresh install with the bundled remote configuration: the tutorials, the rate
//           panel, special levels and the boss among them.
// The level comes from a headless run of the tutorials, so every case starts on the same level.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs the game as a child process and measures it through what shows outside: the lines it writes
// to stderr and its entries in /proc. DataAtLevel plays the tutorials once per benchmark process
// and keeps the saved data. An iteration copies that data with FreshCopy, launches the game on the
// copy with Spawn, measures, and ends it with SIGINT. Start reads the log itself and stops at the
// first level, while Rest leaves the log to a thread and compares CPU counters on both sides of a
// sleep.
extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Found from the running executable, not the working directory, so the benchmark can be started
// from anywhere. It has to sit one folder below the game's binary.
fs::path Root() {
    return fs::canonical("/proc/self/exe").parent_path().parent_path();  // build/bin
}
fs::path Game() {
    return Root() / "cascade";
}
fs::path Assets() {
    return fs::path(CASCADE_SOURCE_DIR) / "assets";
}

struct Child {
    pid_t pid = -1;
    FILE* log = nullptr;  // its stderr
};

/// Its stdout goes to `stdoutFd` when one is given, else nowhere.
Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int stdoutFd = -1) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !getenv("SDL_VIDEODRIVER"))
        environment.emplace_back("SDL_VIDEODRIVER=offscreen");
    if (!getenv("SDL_AUDIODRIVER")) environment.emplace_back("SDL_AUDIODRIVER=dummy");
    auto pointers = [](std::vector<std::string>& list) {
        std::vector<char*> p;
        for (std::string& s : list) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<std::string> argv = args;
    std::vector<char*> a = pointers(argv), e = pointers(environment);
    Child child;
    if (posix_spawn(&child.pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    child.log = fdopen(pipe_fds[0], "r");
    return child;
}

/// Reads what the child says until it ends, so it never blocks on a full pipe, and reaps it.
void RunToEnd(Child& c) {
    char line[4096];
    while (c.log && fgets(line, sizeof line, c.log)) {
    }
    int status = 0;
    waitpid(c.pid, &status, 0);
    if (c.log) fclose(c.log);
}

void Stop(Child& child) {
    // kill with pid -1 signals every process the user may signal, so a failed launch must not get
    // this far.
    if (child.pid > 0) {
        kill(child.pid, SIGINT);
        int status = 0;
        waitpid(child.pid, &status, 0);
    }
    if (child.log) fclose(child.log);
    child = {};
}

/// A data folder whose next start shows Level_001, an ordinary level.
const fs::path& DataAtLevel() {
    static fs::path folder = [] {
        fs::path dir = fs::temp_directory_path() / ("cascade-bench-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "tutorials.txt")
            << "until-level Tutorial_001\nwait 0.6\nswipe R\nwait 0.8\nswipe U\n"
               "until-level Tutorial_002\nswipe U\nwait 0.8\nswipe R\nwait 0.8\n"
               "until-level Level_001\nwait 1\nquit\n";
        Child c = Spawn({Game().string(), "--headless", "--ads", "never", "--data-dir",
                         (dir / "data").string(), "--script", (dir / "tutorials.txt").string()},
                        {});
        RunToEnd(c);
        return dir;
    }();
    return folder;
}

/// A data folder whose next start shows Magnet_001, whose magnet sparks while it waits: the
/// solver plays the tutorials and Level_001 headless.
const fs::path& DataAtMagnet() {
    static fs::path folder = [] {
        fs::path dir = DataAtLevel() / "magnet";
        fs::remove_all(dir);
        Child c = Spawn({Game().string(), "--headless", "--ads", "never", "--data-dir", dir.string(),
                         "--remote-config", (Assets() / "config" / "remote_config.json").string(),
                         "--autoplay", "3"},
                        {});
        RunToEnd(c);
        return dir;
    }();
    return folder;
}

fs::path FreshCopy(const std::string& name, bool magnet = false) {
    fs::path to = DataAtLevel() / name;
    fs::remove_all(to);
    fs::copy(magnet ? DataAtMagnet() : DataAtLevel() / "data", to, fs::copy_options::recursive);
    return to;
}

std::vector<std::string> GameArgs(bool software, const fs::path& data) {
    std::vector<std::string> args{Game().string(),
                                  "--ads",
                                  "never",
                                  "--data-dir",
                                  data.string(),
                                  "--remote-config",
                                  (Assets() / "config" / "remote_config.json").string()};
    args.push_back(software ? "--software" : "--gpu");  // the GPU one even on a software GL
    return args;
}

// Takes a copy, so the caller's order is kept. An even count gives the upper middle value: 1, 2,
// 3, 4 picks index 2, which is 3. An empty list gives 0, so a zero counter means the log line was
// never seen.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Start(benchmark::State& state) {
    const bool software = state.range(0) != 0;
    std::vector<double> first, built, level;
    for (auto _ : state) {
        fs::path data = FreshCopy("start");
        // The clock starts after the copy, which on the first call also includes the whole
        // tutorial run.
        auto spawned = Clock::now();
        Child c = Spawn(GameArgs(software, data), {"CASCADE_LOG=debug"});
        auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - spawned).count(); };
        char line[4096];
        // Ends at the break below or, if the game exits early, at end of file.
        while (c.log && fgets(line, sizeof line, c.log)) {
            std::string text(line);
            if (text.find("First frame presented") != std::string::npos) first.push_back(ms());
            if (text.find("Scene \"Game\" built") != std::string::npos) built.push_back(ms());
            if (text.find("Started level") != std::string::npos) {
                level.push_back(ms());
                break;
            }
        }
        Stop(c);
    }
    state.counters["first_frame_ms"] = Median(first);
    state.counters["game_built_ms"] = Median(built);
    state.counters["level_started_ms"] = Median(level);
    state.SetLabel(software ? "software" : "gpu");
}

long ReadTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // The process name in parentheses may itself hold spaces or brackets, so parsing starts after
    // the last ')' and its space. The first word read is then field 3, which is why the count
    // starts there; 14 and 15 are user and system time in clock ticks, summed over the process's
    // threads.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string f;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) user = std::stol(f);
        if (i == 15) system = std::stol(f);
    }
    return user + system;
}

long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = 0;
    // Scans word by word for the peak resident size, in kB, and gives 0 if the entry is absent.
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
    }
    return 0;
}

void Rest(benchmark::State& state) {
    const bool software = state.range(0) != 0, rests = state.range(1) != 0, magnet = state.range(2) != 0;
    for (auto _ : state) {
        fs::path data = FreshCopy("rest", magnet);
        Child c = Spawn(GameArgs(software, data), {rests ? "CASCADE_REST=1" : "CASCADE_REST=0"});
        // Its log is drained so it never blocks on a full pipe.
        std::thread drain([log = c.log] {
            char line[4096];
            while (log && fgets(line, sizeof line, log)) {
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(6));
        long before = ReadTicks(c.pid);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        long after = ReadTicks(c.pid);
        state.counters["cpu_percent"] = 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / 10.0;
        state.counters["peak_rss_mb"] = double(PeakKilobytes(c.pid)) / 1024.0;
        kill(c.pid, SIGINT);
        int status = 0;
        waitpid(c.pid, &status, 0);
        drain.join();
        fclose(c.log);
    }
    state.SetLabel(std::string(software ? "software" : "gpu") + (rests ? ", resting" : ", every frame drawn") +
                   (magnet ? ", Magnet_001" : ", Level_001"));
}

/// Samples a child's CPU ticks and peak resident set while it runs, and reaps it when it ends.
struct Watch {
    long lastTicks = 0;
    long peakKilobytes = 0;
    int lines = 0;  // what it wrote on its stdout (the autoplayer's lines)

    void Until(Child& c, FILE* out, double limitSeconds) {
        std::thread drain([log = c.log] {
            char line[4096];
            while (log && fgets(line, sizeof line, log)) {
            }
        });
        std::thread count([this, out] {
            char line[4096];
            while (out && fgets(line, sizeof line, out)) ++lines;
        });
        auto begun = Clock::now();
        int status = 0;
        while (waitpid(c.pid, &status, WNOHANG) == 0) {
            // Both only grow: the last readings before the end are the run's.
            if (long t = ReadTicks(c.pid); t > 0) lastTicks = t;
            peakKilobytes = std::max(peakKilobytes, PeakKilobytes(c.pid));
            if (std::chrono::duration<double>(Clock::now() - begun).count() > limitSeconds) kill(c.pid, SIGINT);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        drain.join();
        count.join();
        if (c.log) fclose(c.log);
        if (out) fclose(out);
        c = {};
    }
};

/// Runs a command to its end and gives what it printed.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) text += buffer;
        pclose(p);
    }
    return text;
}

void Moves(benchmark::State& state) {
    const bool software = state.range(0) != 0;
    constexpr int kMoves = 50;
    // Keys come from outside, as a player's do, so the game rests between them as it does in
    // play: that needs an X display and xdotool.
    if (!getenv("DISPLAY") || Output("command -v xdotool").empty()) {
        state.SkipWithError("needs an X display (Xvfb) and xdotool");
        return;
    }
    for (auto _ : state) {
        fs::path data = FreshCopy("moves");
        Child c = Spawn(GameArgs(software, data), {});
        std::thread drain([log = c.log] {
            char line[4096];
            while (log && fgets(line, sizeof line, log)) {
            }
        });
        std::string window =
            Output("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(c.pid) + " | head -1");
        window.erase(std::remove(window.begin(), window.end(), '\n'), window.end());
        std::this_thread::sleep_for(std::chrono::seconds(4));  // the loading screen, Level_001 at rest
        long before = ReadTicks(c.pid);
        const char* keys[] = {"Left", "Down", "Right", "Up"};
        for (int i = 0; i < kMoves && !window.empty(); ++i) {
            Output("xdotool key --window " + window + " " + keys[i % 4]);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long after = ReadTicks(c.pid);
        kill(c.pid, SIGINT);
        int status = 0;
        waitpid(c.pid, &status, 0);
        drain.join();
        fclose(c.log);
        if (window.empty()) {
            state.SkipWithError("the game's window was not found");
            return;
        }
        state.counters["cpu_ms_per_move"] = 1000.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / kMoves;
    }
    state.SetLabel(software ? "software" : "gpu");
}

void Play(benchmark::State& state) {
    const bool software = state.range(0) != 0;
    constexpr int kLevels = 30;
    for (auto _ : state) {
        fs::path data = DataAtLevel() / "play";
        fs::remove_all(data);
        std::vector<std::string> args = GameArgs(software, data);
        args.insert(args.end(), {"--autoplay", std::to_string(kLevels)});
        // Its stdout carries the autoplayer's lines, one a level.
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) continue;
        Child c = Spawn(args, {}, out[1]);
        close(out[1]);
        Watch watch;
        auto begun = Clock::now();
        watch.Until(c, fdopen(out[0], "r"), 600);
        state.counters["peak_rss_mb"] = double(watch.peakKilobytes) / 1024.0;
        state.counters["levels"] = watch.lines;
        state.counters["seconds"] = std::chrono::duration<double>(Clock::now() - begun).count();
    }
    state.SetLabel(std::string(software ? "software" : "gpu") + ", " + std::to_string(kLevels) + " levels played");
}

}  // namespace

BENCHMARK(Moves)->ArgName("software")->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Play)->ArgName("software")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(Start)->ArgName("software")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Rest)
    ->ArgNames({"software", "rests", "magnet"})
    ->Args({1, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
