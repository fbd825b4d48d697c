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
/// warning and the game goes on.
class AnalyticsLog {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// Events go to `file` (created when missing); with an empty path they are only logged at
    /// debug level. Without a clock the system's is used.
    explicit AnalyticsLog(std::filesystem::path file, Clock clock = {});

    /// Appends {"time":…,"event":event} followed by the members of `fields` (an object) in their
    /// order; false when the line is not in the file.
    bool Append(std::string_view event, const Json& fields = Json::object());

    /// The line Append writes, without its newline.
    std::string Line(std::string_view event, const Json& fields) const;
    /// "2026-12-24T16:00:00.000Z": UTC with milliseconds.
    static std::string FormatTime(std::chrono::system_clock::time_point time);

private:
    std::optional<AppendFile> _file;
    Clock _clock;
    bool _failing = false;  // a warning was given; the next ones wait for a write that works
};

}  // namespace cascade
