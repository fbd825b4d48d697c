// The real game, measured from outside as a player's phone would see it: build/bin/cascade is
// started in a window (SDL_VIDEODRIVER=offscreen where there is no display) on the software
// renderer and on the GPU one SDL picks.
//   Start:  when its log says the loading screen's first frame was presented, the game scene
//           was built (waiting for activation) and the first level started, from the spawn.
//   Rest:   CPU time of one core over 10 s on an ordinary level (Level_001) at rest from 6 s
//           after start, resting and with CASCADE_REST=0 (every frame drawn, as before), and
//           the peak resident memory of the run; magnet:1 rests on Magnet_001, whose sparks
//           are an idle animation.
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

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Start(benchmark::State& state) {
    const bool software = state.range(0) != 0;
    std::vector<double> first, built, level;
    for (auto _ : state) {
        fs::path data = FreshCopy("start");
        auto spawned = Clock::now();
        Child c = Spawn(GameArgs(software, data), {"CASCADE_LOG=debug"});
        auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - spawned).count(); };
        char line[4096];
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

}  // namespace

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
