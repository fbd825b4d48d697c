/*
 * Turns each event into one JSON line stamped with UTC time and appends it to a file of bounded
 * size. Append builds the line, has MakeRoom move a full file aside, then writes; without a file
 * the line goes only to the debug log. Two flags outlive the call, so a lasting failure warns once
 * and not at every event.
 */
#include "engine/publisher/analytics_log.h"

#include <ctime>

#include "engine/core/log.h"

namespace cascade {

AnalyticsLog::AnalyticsLog(std::filesystem::path file, Clock clock, std::uintmax_t rotateBytes)
    : _clock(std::move(clock)), _rotateBytes(rotateBytes) {
    if (!file.empty()) _file.emplace(std::move(file));
    if (!_clock) _clock = [] { return std::chrono::system_clock::now(); };
}

std::string AnalyticsLog::FormatTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    std::time_t seconds = std::time_t(ms / 1000);
    int millis = int(ms % 1000);
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder: -1 ms
    // gives 0 s and -1 ms, which becomes -1 s and 999 ms, printed as 23:59:59.999.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

std::string AnalyticsLog::Line(std::string_view event, const Json& fields) const {
    Json line = Json::object();
    line["time"] = FormatTime(_clock());
    line["event"] = std::string(event);
    if (fields.is_object())
        for (const auto& [name, value] : fields.items()) line[name] = value;
    // A tag that is not UTF-8 must not lose the event: the bad bytes become U+FFFD.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool AnalyticsLog::MakeRoom(std::uintmax_t bytes, std::string& error) {
    std::optional<std::uintmax_t> size = _file->Size(&error);
    if (!size) return false;
    // An empty file takes even a line longer than the cap, as moving it would gain nothing. With a
    // cap of 1000 and 900 bytes in the file, 100 more still fit and 101 move it.
    if (*size == 0 || *size + bytes <= _rotateBytes) return true;
    // A rename is whole or not at all: a kill leaves the events in one file or the other.
    std::filesystem::path older = _file->Path();
    older += kOlderSuffix;
    _file->Close();
    std::error_code code;
    std::filesystem::rename(_file->Path(), older, code);
    if (code && !_rotateFailed)
        Log::Warning("Analytics: cannot move the full ", _file->Path().string(), " aside (", code.message(),
                     "); it grows on");
    // A failed move still returns true, so the event goes into the oversized file instead of being
    // lost. A later move that works lets the warning be given again.
    _rotateFailed = bool(code);
    return true;
}

bool AnalyticsLog::Append(std::string_view event, const Json& fields) {
    std::string line = Line(event, fields);
    if (!_file) {
        Log::Debug("Analytics: ", line);
        return false;
    }
    std::string error;
    if (MakeRoom(line.size() + 1, error) && _file->AppendLine(line, &error)) {
        _failing = false;
        return true;
    }
    if (!_failing) Log::Warning("Analytics event \"", event, "\" not recorded: ", error);
    _failing = true;
    return false;
}

}  // namespace cascade
