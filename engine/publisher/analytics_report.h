#pragma once

#include <filesystem>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/json_store.h"

namespace cascade {

/// A designer's summary of an analytics file: what players started and finished, how often they
/// restarted or skipped, and which advertisements they saw. Lines that do not read are left out,
/// each named with its line number, so a damaged file still gives the rest.
struct AnalyticsReport {
    struct TagCounts {
        int started = 0;
        int completed = 0;
    };

    std::string file;
    int lines = 0;   ///< lines read, empty ones not counted
    int events = 0;  ///< lines that were events
    int levelsStarted = 0;
    int levelsCompleted = 0;
    std::map<std::string, TagCounts> tags;  ///< by level tag
    /// Interstitials asked for after a restart; the game asks from its fifth level on.
    int restarts = 0;
    int rewardedSkips = 0;        ///< rewarded "ad_rewarded_skip" advertisements watched to the end
    int rewardedClosedEarly = 0;  ///< rewarded advertisements closed before their end
    int interstitialsShown = 0;
    int rewardedShown = 0;
    std::map<std::string, int> shownByPlacement;
    int rateSteps = 0;
    /// Seconds advertisements were on screen, from each close's "seconds" (one still open when its
    /// run ended counts up to that run's last event).
    double adSeconds = 0;
    /// The rest of each run's time, from its first event's "t" to its last: a run begins where "t"
    /// goes back. Events without "t" count no time.
    double playSeconds = 0;
    std::vector<std::string> problems;  ///< "file:line: what is wrong"

    /// Advertisement time over all time; nothing when no time was counted.
    std::optional<double> AdShare() const;

    /// Reads every line of `in`; `file` names it in the problems.
    static AnalyticsReport Read(std::istream& in, const std::string& file);
    /// Reads the parts in turn as one record (older first); each is named in its problems.
    static AnalyticsReport Read(const std::vector<std::pair<std::istream*, std::string>>& parts);
    /// Reads the file and, before it, the older events the SDK moved aside ("<path>.1") when it
    /// was full. Nothing, with the reason, when either cannot be read (not a regular file, larger
    /// than FileCap::kAnalytics, a NUL byte in it).
    static std::optional<AnalyticsReport> ReadFile(const std::filesystem::path& path, std::string& error);

    /// Completed over started for a tag; nothing when none was started.
    static std::optional<double> CompletionRate(const TagCounts& counts);

    Json ToJson() const;
    /// The summary as a terminal table.
    std::string ToTable() const;

private:
    /// Counts one event; what is wrong with it instead, counting nothing.
    std::string Take(const Json& event, const std::string& kind);
};

}  // namespace cascade
