#include "engine/core/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace cascade {
namespace {

LogLevel LevelFromEnvironment() {
    const char* value = std::getenv("CASCADE_LOG");
    if (!value) return LogLevel::Info;
    std::string_view v = value;
    if (v == "debug") return LogLevel::Debug;
    if (v == "warning") return LogLevel::Warning;
    if (v == "error") return LogLevel::Error;
    if (v == "off") return LogLevel::Off;
    return LogLevel::Info;
}

struct SinkEntry {
    Log::SinkId id;
    LogLevel level;
    Log::Sink sink;
};

struct LogState {
    std::mutex mutex;  // the audio thread may log too
    LogLevel stderrLevel = LevelFromEnvironment();
    FILE* file = nullptr;
    LogLevel fileLevel = LogLevel::Debug;
    std::vector<SinkEntry> sinks;
    Log::SinkId nextId = 0;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::vector<SinkEntry> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level >= s.stderrLevel)
            std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
        if (s.file && level >= s.fileLevel) {
            std::time_t now = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
            std::fprintf(s.file, "%s [%s] %.*s\n", stamp, LevelName(level), int(message.size()), message.data());
            std::fflush(s.file);
        }
        sinks = s.sinks;
    }
    // Outside the lock, so a sink may log or remove itself.
    for (auto& entry : sinks)
        if (level >= entry.level) entry.sink(level, message);
}

void Log::SetStderrLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().stderrLevel = level;
}

bool Log::OpenFile(const std::string& path, LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    s.fileLevel = level;
    return s.file != nullptr;
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

Log::SinkId Log::AddSink(Sink sink, LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    SinkId id = ++s.nextId;
    s.sinks.push_back({id, level, std::move(sink)});
    return id;
}

void Log::RemoveSink(SinkId id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

LogCapture::LogCapture(LogLevel level)
    : _id(Log::AddSink(
          [this](LogLevel l, std::string_view m) {
              std::lock_guard lock(_mutex);
              _lines.emplace_back(l, std::string(m));
          },
          level)) {}

LogCapture::~LogCapture() { Log::RemoveSink(_id); }

int LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (auto& [l, m] : _lines)
        if (l == level && m.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace cascade
