/*
 * Filters each log line by level and hands it to stderr, an optional file and the registered
 * sinks. One LogState behind a mutex holds the thresholds, the open file and the sink list. Write
 * prints and appends under that lock, then calls a copy of the list after releasing it. LogCapture
 * is itself a sink, keeping its lines in memory under a mutex of its own.
 */
#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace cascade {
namespace {

// The match is exact: an unset variable and an unknown word such as "DEBUG" both give Info. It is
// read once, when LogState is built.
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
    std::string filePath;
    long fileBytes = 0;  // the file's size, to start the next one when it is full
    LogLevel fileLevel = LogLevel::Debug;
    std::vector<SinkEntry> sinks;
    Log::SinkId nextId = 0;
};

// A log that stays small: past this the file becomes "<path>.1" (the one before is dropped).
constexpr long kLogFileBytes = 4L << 20;

// The log file, appended to; only a regular file, so a FIFO in its place never holds the start.
FILE* OpenLogFile(const std::string& path, long& size) {
    // O_NONBLOCK makes opening a FIFO that has no reader fail at once instead of waiting; it is
    // cleared below, once the target has proved to be a regular file.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The limit is 4 << 20 = 4194304 bytes. Write reopens through here after its own count reaches
    // it, so both paths share this rollover.
    if (st.st_size >= kLogFileBytes) {
        ::close(fd);
        std::rename(path.c_str(), (path + ".1").c_str());
        // The rename has freed the name, so O_EXCL insists on a new file; if the old one is still
        // there, the open fails and nothing is appended to it.
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) return nullptr;
        st.st_size = 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    // Starts the caller's count at what the file already holds, so lines from earlier runs count
    // towards the limit.
    size = long(st.st_size);
    return file;
}

// Built on first use, so code that logs during static initialisation finds it ready.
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
        // Levels compare by number: Off (4) as a threshold lies above Error (3) and silences all
        // four ordinary levels.
        if (level >= s.stderrLevel)
            std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(message.size()), message.data());
        if (s.file && level >= s.fileLevel) {
            std::time_t now = std::time(nullptr);
            char stamp[32];
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
            int n = std::fprintf(s.file, "%s [%s] %.*s\n", stamp, LevelName(level), int(message.size()),
                                 message.data());
            // Flushed line by line, so what was logged just before a crash is not left in the
            // buffer.
            std::fflush(s.file);
            s.fileBytes += n > 0 ? n : 0;
            if (s.fileBytes >= kLogFileBytes) {
                std::fclose(s.file);
                // If reopening fails, the pointer is null and file logging stops until the next
                // OpenFile.
                s.file = OpenLogFile(s.filePath, s.fileBytes);
            }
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
    // The old file is closed before the new one is tried, so a failure leaves no log file open.
    if (s.file) std::fclose(s.file);
    s.filePath = path;
    s.file = OpenLogFile(path, s.fileBytes);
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

// _id is declared last, so the mutex and the line list exist before the sink is registered and can
// be called.
LogCapture::LogCapture(LogLevel level)
    : _id(Log::AddSink(
          [this](LogLevel l, std::string_view m) {
              std::lock_guard lock(_mutex);
              _lines.emplace_back(l, std::string(m));
          },
          level)) {}

LogCapture::~LogCapture() { Log::RemoveSink(_id); }

// An empty text is found in every string, so the default counts all lines of the level.
int LogCapture::Count(LogLevel level, std::string_view text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (auto& [l, m] : _lines)
        if (l == level && m.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace cascade
