#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/file_write.h"
#include "engine/storage/json_store.h"

namespace cascade {

/// The analytics events of the SDK, appended to a file one JSON object a line:
///   {"time":"2026-12-24T16:00:00.000Z","event":"level_started","tag":…,"level":…,"score":…,"extra":…}
/// Each line is handed to the system as it happens, whole or not at all. A failed write is a
/// warning and the game goes on. The file stays bounded: a line that would take it past
/// `rotateBytes` first moves it to "<file>.1" (replacing the one before), so the events of the
/// last `rotateBytes` to twice that are always kept, and AnalyticsReport::ReadFile reads both.
class AnalyticsLog {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// Where a full file goes: "analytics.jsonl" becomes "analytics.jsonl.1".
    static constexpr const char* kOlderSuffix = ".1";
    /// About seven thousand levels of events.
    static constexpr std::uintmax_t kRotateBytes = 4u << 20;

    /// Events go to `file` (created when missing); with an empty path they are only logged at
    /// debug level. Without a clock the system's is used.
    explicit AnalyticsLog(std::filesystem::path file, Clock clock = {},
                          std::uintmax_t rotateBytes = kRotateBytes);

    /// Appends {"time":…,"event":event} followed by the members of `fields` (an object) in their
    /// order; false when the line is not in the file.
    bool Append(std::string_view event, const Json& fields = Json::object());

    /// The line Append writes, without its newline.
    std::string Line(std::string_view event, const Json& fields) const;
    /// "2026-12-24T16:00:00.000Z": UTC with milliseconds.
    static std::string FormatTime(std::chrono::system_clock::time_point time);

private:
    /// Moves a file that `bytes` more would take past the cap aside; false with the reason.
    bool MakeRoom(std::uintmax_t bytes, std::string& error);

    std::optional<AppendFile> _file;
    Clock _clock;
    std::uintmax_t _rotateBytes;
    bool _failing = false;
    bool _rotateFailed = false;  // warned once while the full file cannot be moved  // a warning was given; the next ones wait for a write that works
};

}  // namespace cascade
