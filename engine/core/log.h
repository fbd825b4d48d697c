#pragma once

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cascade {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// The game's log. Lines go to every sink whose level they reach: stderr by default, optionally
/// a file, and any sink a test or tool adds.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    using SinkId = int;

    template <typename... Parts>
    static void Debug(const Parts&... parts) { Write(LogLevel::Debug, Join(parts...)); }
    template <typename... Parts>
    static void Info(const Parts&... parts) { Write(LogLevel::Info, Join(parts...)); }
    template <typename... Parts>
    static void Warning(const Parts&... parts) { Write(LogLevel::Warning, Join(parts...)); }
    template <typename... Parts>
    static void Error(const Parts&... parts) { Write(LogLevel::Error, Join(parts...)); }

    static void Write(LogLevel level, std::string_view message);

    /// Lowest level written to stderr (Info by default; CASCADE_LOG=debug|info|warning|error|off).
    static void SetStderrLevel(LogLevel level);
    /// Appends every line of at least `level` to the file; false when it cannot be opened.
    static bool OpenFile(const std::string& path, LogLevel level = LogLevel::Debug);
    static void CloseFile();
    static SinkId AddSink(Sink sink, LogLevel level = LogLevel::Debug);
    static void RemoveSink(SinkId id);

    static const char* LevelName(LogLevel level);

private:
    template <typename... Parts>
    static std::string Join(const Parts&... parts) {
        std::ostringstream out;
        (out << ... << parts);
        return out.str();
    }
};

/// Collects the lines written while it lives; for tests that check what was logged.
class LogCapture {
public:
    explicit LogCapture(LogLevel level = LogLevel::Debug);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;  // the sink points at this object
    LogCapture& operator=(const LogCapture&) = delete;

    /// Number of lines of the level that contain the text.
    int Count(LogLevel level, std::string_view text = {}) const;
    /// Read once the lines have come: a line from another thread may still be on its way.
    const std::vector<std::pair<LogLevel, std::string>>& Lines() const { return _lines; }

private:
    // A line may come from another thread (the audio library reports from its own).
    mutable std::mutex _mutex;
    std::vector<std::pair<LogLevel, std::string>> _lines;
    Log::SinkId _id;
};

}  // namespace cascade
