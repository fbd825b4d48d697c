/*
 * Reads analytics lines back into counts and times, and prints them as JSON or a table. ReadFile
 * loads the older and the current file and hands both to Read, which parses line by line, lets
 * Take check and count each event, and then follows the "t" values to split the time into runs,
 * advertisements and play. A line that fails a check adds a problem and touches neither counts nor
 * times. The two outputs work from the finished counts, and derive the rates as they print.
 */
#include "engine/publisher/analytics_report.h"

#include <cstdio>
#include <sstream>

#include "engine/platform/file_read.h"
#include "engine/publisher/analytics_log.h"
#include "engine/publisher/velto_sdk.h"

namespace cascade {

namespace {

constexpr int kMaxDepth = 16;  // an event is flat; anything deeper is not one

// The pointer looks into `event` and is good only while that object lives unchanged. A member that
// is present but null gives a pointer to a JSON null, not nullptr.
const Json* Member(const Json& event, const char* name) {
    auto it = event.find(name);
    return it == event.end() ? nullptr : &*it;
}

// A missing member and one of another type both read as empty, so such events are still counted,
// under an empty placement for instance.
std::string StringMember(const Json& event, const char* name) {
    const Json* value = Member(event, name);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// What is wrong with a level event, or empty.
std::string CheckLevelEvent(const Json& event) {
    const Json* tag = Member(event, "tag");
    if (!tag || !tag->is_string()) return "\"tag\" should be a string";
    // The test is on the JSON type, not the value: 3 passes, 3.0 is a floating-point number and
    // does not.
    const Json* level = Member(event, "level");
    if (!level || !level->is_number_integer()) return "\"level\" should be an integer";
    return {};
}

std::string Percent(std::optional<double> rate) {
    if (!rate) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", *rate * 100);
    return text;
}

}  // namespace

std::optional<double> AnalyticsReport::AdShare() const {
    double all = adSeconds + playSeconds;
    if (all <= 0) return std::nullopt;
    return adSeconds / all;
}

// Completions are counted without looking for a matching start, so the rate can pass 1: 2 started
// and 3 completed give 1.5.
std::optional<double> AnalyticsReport::CompletionRate(const TagCounts& counts) {
    if (counts.started <= 0) return std::nullopt;
    return double(counts.completed) / counts.started;
}

AnalyticsReport AnalyticsReport::Read(std::istream& in, const std::string& file) {
    return Read({{&in, file}});
}

AnalyticsReport AnalyticsReport::Read(const std::vector<std::pair<std::istream*, std::string>>& parts) {
    AnalyticsReport report;
    // The last part is the newest, so its name stands for the whole report.
    if (!parts.empty()) report.file = parts.back().second;
    std::string line, file;
    int number = 0;
    // The run being read: its first and last "t", and the advertisement on screen since.
    std::optional<double> runFirst, runLast, adSince;
    // Sums whole runs, advertisements included; play time is what remains after the loop.
    double runs = 0;
    // Closes the current run and clears its state. `runLast` is set whenever `runFirst` or
    // `adSince` is, so both subtractions have a value to read. An advertisement shown at 50 in a
    // run whose last event is at 80 adds 30 seconds.
    auto endRun = [&] {
        if (runFirst) runs += *runLast - *runFirst;
        if (adSince) report.adSeconds += *runLast - *adSince;
        runFirst = runLast = adSince = std::nullopt;
    };
    auto problem = [&](const std::string& what) {
        report.problems.push_back(file + ":" + std::to_string(number) + ": " + what);
    };
    // The parts are one record in turn: a run may go on from the older file into the newer.
    for (const auto& [in, name] : parts) {
        file = name;
        number = 0;
        while (std::getline(*in, line)) {
            ++number;
            // This has to be read before the stream is used again. It only chooses the wording
            // when parsing fails: a last line that is complete JSON but lacks its newline counts
            // as usual.
            bool lastWithoutEnd = in->eof();  // getline stopped at the end, not at a newline
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            ++report.lines;
            Json event;
            try {
                int depth = 0;
                event = Json::parse(line, [&](int d, Json::parse_event_t, Json&) {
                    depth = std::max(depth, d);
                    // Throwing stops the parse at once, where returning false would only drop the
                    // value and read on. The catch below then reports the line like any other that
                    // does not parse.
                    if (depth > kMaxDepth) throw std::length_error("nested too deep");
                    return true;
                });
            } catch (const std::exception&) {
                problem(lastWithoutEnd
                            ? "cut short (the last line has no end; the game may have stopped while "
                              "writing it)"
                            : "not a JSON line");
                continue;
            }
            if (!event.is_object()) {
                problem("not a JSON object");
                continue;
            }
            const Json* name = Member(event, "event");
            if (!name || !name->is_string()) {
                problem("no \"event\" name");
                continue;
            }
            const std::string kind = name->get<std::string>();
            // Take has to run before the time code: it refuses a "t" that is not a number and an
            // unfit "seconds" on a close, so the get<double>() calls below can go without a type
            // check.
            if (std::string wrong = report.Take(event, kind); !wrong.empty()) {
                problem(wrong);
                continue;
            }
            ++report.events;
            const Json* t = Member(event, "t");
            std::optional<double> now = t ? std::optional<double>(t->get<double>()) : std::nullopt;
            // Compared before `runLast` moves on. With "t" at 0, 40, 90 and then 5, the first run
            // ends with 90 seconds and a new one starts at 5; an equal "t" stays in the same run.
            if (now && runLast && *now < *runLast) endRun();
            if (now) {
                if (!runFirst) runFirst = now;
                runLast = now;
            }
            if (kind == VeltoSdk::kAdShown && now) adSince = now;
            if (kind == VeltoSdk::kAdClosed) {
                // The close's own "seconds" wins over the difference between the two "t" values.
                // With neither to go by, the close adds no time.
                if (const Json* seconds = Member(event, "seconds"))
                    report.adSeconds += seconds->get<double>();
                else if (now && adSince)
                    report.adSeconds += *now - *adSince;
                // Cleared also when "seconds" was used, or endRun would count the same
                // advertisement a second time.
                adSince.reset();
            }
        }
    }
    if (runLast) endRun();
    // Runs of 120 seconds with 30 of advertisements leave 90 of play. Closes with "seconds" but no
    // "t" can add up to more than the runs; the result then stays at 0 instead of going negative.
    report.playSeconds = std::max(0.0, runs - report.adSeconds);
    return report;
}

std::string AnalyticsReport::Take(const Json& event, const std::string& kind) {
    if (const Json* t = Member(event, "t"); t && !t->is_number())
        return kind + ": \"t\" should be the seconds of the run, a number";
    if (kind == VeltoSdk::kLevelStarted || kind == VeltoSdk::kLevelCompleted) {
        // Checked before the lookup below, because `tags[...]` creates an entry and a refused
        // event would leave an empty row in the report.
        if (std::string wrong = CheckLevelEvent(event); !wrong.empty()) return kind + ": " + wrong;
        TagCounts& counts = tags[StringMember(event, "tag")];
        if (kind == VeltoSdk::kLevelStarted) {
            ++levelsStarted;
            ++counts.started;
        } else {
            ++levelsCompleted;
            ++counts.completed;
        }
    } else if (kind == VeltoSdk::kAdRequested) {
        if (StringMember(event, "type") == "interstitial" &&
            StringMember(event, "placement") == "ad_interstitial_afterRestart")
            ++restarts;
    } else if (kind == VeltoSdk::kAdShown) {
        std::string type = StringMember(event, "type");
        if (type == "interstitial") ++interstitialsShown;
        if (type == "rewarded") ++rewardedShown;
        ++shownByPlacement[StringMember(event, "placement")];
    } else if (kind == VeltoSdk::kAdClosed) {
        if (const Json* seconds = Member(event, "seconds");
            seconds && (!seconds->is_number() || seconds->get<double>() < 0))
            return kind + ": \"seconds\" should be a number of 0 or more";
        // Other types have no reward to look at, so their close is accepted here and matters only
        // for the time.
        if (StringMember(event, "type") != "rewarded") return {};
        const Json* rewarded = Member(event, "rewarded");
        if (!rewarded || !rewarded->is_boolean()) return kind + ": \"rewarded\" should be true or false";
        if (!rewarded->get<bool>())
            ++rewardedClosedEarly;
        else if (StringMember(event, "placement") == "ad_rewarded_skip")
            ++rewardedSkips;
    } else if (kind == VeltoSdk::kRateStep) {
        ++rateSteps;
    }
    // A kind that matches no branch also ends here, so it counts as an event without raising a
    // counter of its own.
    return {};
}

std::optional<AnalyticsReport> AnalyticsReport::ReadFile(const std::filesystem::path& path,
                                                         std::string& error) {
    std::error_code code;
    // exists() follows links and is false for a dangling one. The second test lets such a link go
    // on to the read, so it is not reported as a path that does not exist.
    if (!std::filesystem::exists(path, code) && !std::filesystem::is_symlink(path, code)) {
        error = path.string() + " does not exist";
        return std::nullopt;
    }
    std::optional<std::string> text = ReadRegularFile(path, FileCap::kAnalytics, error);
    if (!text) {
        error = path.string() + " " + error;
        return std::nullopt;
    }
    // The older events the game moved aside when the file was full come first.
    std::filesystem::path older = path;
    older += AnalyticsLog::kOlderSuffix;
    std::optional<std::string> olderText;
    // No older file is normal, but one that is there and cannot be read fails the whole report, so
    // totals do not silently miss its events.
    if (std::filesystem::exists(older, code) || std::filesystem::is_symlink(older, code)) {
        olderText = ReadRegularFile(older, FileCap::kAnalytics, error);
        if (!olderText) {
            error = older.string() + " " + error;
            return std::nullopt;
        }
    }
    // Read gets only pointers to these streams, so they must live until it returns.
    std::istringstream olderIn(olderText.value_or("")), in(std::move(*text));
    std::vector<std::pair<std::istream*, std::string>> parts;
    if (olderText) parts.push_back({&olderIn, older.string()});
    parts.push_back({&in, path.string()});
    return Read(parts);
}

Json AnalyticsReport::ToJson() const {
    Json json = Json::object();
    json["file"] = file;
    json["lines"] = lines;
    json["events"] = events;
    json["levelsStarted"] = levelsStarted;
    json["levelsCompleted"] = levelsCompleted;
    Json byTag = Json::array();
    for (const auto& [tag, counts] : tags) {
        Json entry = Json::object();
        entry["tag"] = tag;
        entry["started"] = counts.started;
        entry["completed"] = counts.completed;
        std::optional<double> rate = CompletionRate(counts);
        // Null keeps "none started" apart from a rate of 0, where levels were started but none
        // completed.
        entry["completionRate"] = rate ? Json(*rate) : Json(nullptr);
        byTag.push_back(std::move(entry));
    }
    json["tags"] = std::move(byTag);
    json["restarts"] = restarts;
    json["rewardedSkips"] = rewardedSkips;
    json["rewardedClosedEarly"] = rewardedClosedEarly;
    Json ads = Json::object();
    ads["interstitial"] = interstitialsShown;
    ads["rewarded"] = rewardedShown;
    Json placements = Json::object();
    for (const auto& [placement, count] : shownByPlacement) placements[placement] = count;
    ads["byPlacement"] = std::move(placements);
    json["adsShown"] = std::move(ads);
    json["rateSteps"] = rateSteps;
    json["adSeconds"] = adSeconds;
    json["playSeconds"] = playSeconds;
    std::optional<double> share = AdShare();
    json["adShare"] = share ? Json(*share) : Json(nullptr);
    json["problems"] = problems;
    return json;
}

std::string AnalyticsReport::ToTable() const {
    std::string out;
    char row[512];
    // Each row is formatted in the shared buffer and cut at 511 characters. Text goes in as
    // c_str(), since a std::string cannot pass through the variadic call.
    auto line = [&](const char* format, auto... values) {
        std::snprintf(row, sizeof row, format, values...);
        out += row;
    };
    // The column fits the longest tag, between 9 and 60 bytes: a longest tag of 14 gives 14, one
    // of 75 gives 60 and is cut by the precision in the row format.
    size_t width = 9;  // "Level tag"
    for (const auto& [tag, counts] : tags) width = std::max(width, tag.size());
    width = std::min<size_t>(width, 60);
    line("%s: %d events in %d lines\n\n", file.c_str(), events, lines);
    line("%-*s %8s %10s %8s\n", int(width), "Level tag", "started", "completed", "rate");
    for (const auto& [tag, counts] : tags)
        line("%-*.*s %8d %10d %8s\n", int(width), int(width), tag.c_str(), counts.started, counts.completed,
             Percent(CompletionRate(counts)).c_str());
    line("%-*s %8d %10d %8s\n\n", int(width), "All levels", levelsStarted, levelsCompleted,
         Percent(CompletionRate({levelsStarted, levelsCompleted})).c_str());
    line("Restarts (seen from the fifth level on)  %d\n", restarts);
    line("Rewarded skips                          %d\n", rewardedSkips);
    line("Rewarded closed early                   %d\n", rewardedClosedEarly);
    line("Interstitials shown                     %d\n", interstitialsShown);
    line("Rewarded shown                          %d\n", rewardedShown);
    // Two spaces, 37 for the name and one more put the counts in the same column, 40 characters
    // in, as the rows around them.
    for (const auto& [placement, count] : shownByPlacement)
        line("  %-37s %d\n", placement.empty() ? "(no placement)" : placement.c_str(), count);
    line("Rate steps                              %d\n", rateSteps);
    line("Ad seconds                              %.1f\n", adSeconds);
    line("Play seconds                            %.1f\n", playSeconds);
    line("Ad share of the time                    %s\n", Percent(AdShare()).c_str());
    if (!problems.empty()) {
        line("\n%d line(s) left out:\n", int(problems.size()));
        // Appended directly, so a long path or message is not cut to the row buffer.
        for (const std::string& p : problems) out += "  " + p + "\n";
    }
    return out;
}

}  // namespace cascade
