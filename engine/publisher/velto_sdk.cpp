/*
 * Runs the SDK's start-up, decides when advertisements may come and writes the analytics events.
 * init starts a coroutine that reads the settings, waits for the remote configuration, stores it
 * and then tells the game. The availability queries and the show calls share the same scene and
 * pacing checks, and a panel's close handler records the time that later pacing checks measure
 * from. A refused show call still runs the game's close callback, so a game waiting for it goes
 * on.
 */
#include "engine/publisher/velto_sdk.h"

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/file_read.h"
#include "engine/scene/scene.h"

namespace cascade {

namespace {

constexpr float kSettingsRead = 0.3f;  // the share of the progress that reading the settings is
// Together with kSettingsRead this stops at 0.9; the last tenth comes only when the load has
// ended.
constexpr float kFetchShare = 0.6f;    // the share the download may reach before it ends

const char* KindName(AdPanel::Kind kind) {
    return kind == AdPanel::Kind::Rewarded ? "rewarded" : "interstitial";
}

// Milliseconds are plenty for a report and keep the lines short.
double Rounded(double seconds) {
    // 1.23456 becomes 1.235.
    return std::round(seconds * 1000) / 1000;
}

}  // namespace

std::optional<AdAvailability> ParseAdAvailability(std::string_view text) {
    if (text == "always") return AdAvailability::Always;
    if (text == "never") return AdAvailability::Never;
    if (text == "random") return AdAvailability::Random;
    return std::nullopt;
}

const char* AdAvailabilityName(AdAvailability ads) {
    switch (ads) {
        case AdAvailability::Always:
            return "always";
        case AdAvailability::Never:
            return "never";
        // Leaves the switch for the return below, which also gives a value outside the enumeration
        // a name.
        case AdAvailability::Random:
            break;
    }
    return "random";
}

// _options is declared before _analytics and _random, so it is already filled when their
// initialisers read it. Without a data folder the log gets an empty path.
VeltoSdk::VeltoSdk(Options options)
    : _options(std::move(options)),
      _analytics(_options.dataFolder.empty() ? std::filesystem::path() : _options.dataFolder / kAnalyticsFile,
                 _options.clock),
      _random(_options.seed != 0 ? _options.seed
                                 : uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())) {}

// The flag goes down first, so a panel that closes from here on leaves the SDK's members alone.
VeltoSdk::~VeltoSdk() {
    *_alive = false;
    _start.reset();  // ends the start-up flow; a download still running finishes on its own
}

void VeltoSdk::init(const VeltoConfig& withConfig) {
    if (_initialized) {
        Log::Warning("Velto is already started; a second init is ignored");
        return;
    }
    _initialized = true;
    _config = withConfig;
    // The log gets a fingerprint and the length in place of the key itself.
    if (_config.appKey.empty())
        Log::Warning("Velto starts without an application key");
    else
        Log::Info("Velto starts with the application key ", KeyFingerprint(_config.appKey), " (",
                  _config.appKey.size(), " characters)");
    // The task is kept in a member because the coroutine uses this object throughout; the
    // destructor ends it by resetting that member.
    _start.emplace(Start());
}

Task<> VeltoSdk::Start() {
    ReadSettings();
    _progress = kSettingsRead;
    RemoteConfigRequest request;
    request.address = _address;
    if (!_options.dataFolder.empty()) request.cacheFile = _options.dataFolder / kCacheFile;
    request.connectTimeout = _options.connectTimeout;
    request.timeout = _options.fetchTimeout;
    // While this holds a time, initializedProgress estimates from it and ignores _progress. It is
    // set just before the wait and cleared just after, so the estimate covers the load alone.
    _fetchStart = std::chrono::steady_clock::now();
    CancellationToken token = _stop.Token();
    RemoteConfigResult result = co_await LoadRemoteConfig(std::move(request), token);
    _fetchStart.reset();
    _remote = std::move(result);
    _progress = 1;
    _started = true;
    Log::Info("Velto remote configuration: ", RemoteConfigSourceName(_remote.source),
              _address.empty() ? std::string() : " (" + _address + ")");
    // Comes last, so that game code called from here already finds the configuration, the full
    // progress and the started flag in place.
    if (_config.remoteConfigUpdated) _config.remoteConfigUpdated();
}

// Options and defaults are laid down first, and the file then fills only what the options left
// open. With the pacing option at 30 and 90 in the file, 30 holds; without the option, 90 does.
// Each member is judged on its own, so a bad "ads" does not stop the pacing from being read.
void VeltoSdk::ReadSettings() {
    _address = _options.remoteConfig;
    _ads = _options.ads.value_or(AdAvailability::Random);
    // A negative option becomes 0, which leaves no gap between interstitials.
    _pacing = std::max(0.0f, _options.interstitialPacing.value_or(kDefaultInterstitialPacing));
    if (_options.dataFolder.empty()) return;
    std::filesystem::path path = _options.dataFolder / kSettingsFile;
    std::error_code code;
    // exists follows links and reports false for one whose target is gone. The second test sends
    // such a link on to the read, where it would otherwise pass silently for a missing file.
    if (!std::filesystem::exists(path, code) && !std::filesystem::is_symlink(path, code)) return;

    // A broken settings file costs its own values, never the start.
    auto ignore = [&](const std::string& what) {
        Log::Warning(path.string(), ": ", what, "; the SDK's defaults hold");
    };
    std::string error;
    std::optional<std::string> text = ReadRegularFile(path, FileCap::kSettings, error);
    if (!text) return ignore(error);
    Json json;
    try {
        json = Json::parse(*text);
    } catch (const std::exception&) {
        return ignore("not valid JSON");
    }
    if (!json.is_object()) return ignore("expected a JSON object");
    // The type is tested before the option, so a wrong member is reported even when the option
    // overrides it.
    if (auto it = json.find("remoteConfig"); it != json.end()) {
        if (!it->is_string())
            ignore("/remoteConfig: expected a file or an http(s) address as a string");
        else if (_options.remoteConfig.empty())
            _address = it->get<std::string>();
    }
    if (auto it = json.find("ads"); it != json.end()) {
        // A value that is no string and an unknown word both end as nullopt and share one warning.
        std::optional<AdAvailability> ads =
            it->is_string() ? ParseAdAvailability(it->get<std::string>()) : std::nullopt;
        if (!ads)
            ignore("/ads: expected \"always\", \"never\" or \"random\"");
        else if (!_options.ads)
            _ads = *ads;
    }
    if (auto it = json.find("interstitialPacing"); it != json.end()) {
        // is_number has to come first, since get<double> throws on any other type. 0 is accepted
        // and means no gap.
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1e9)
            ignore("/interstitialPacing: expected the seconds between interstitials, a number of 0 or more");
        else if (!_options.interstitialPacing)
            _pacing = it->get<float>();
    }
}

// Before and after the load this is the stored step: 0, then 0.3, then 1. During the load it grows
// with the time waited, not with the bytes received.
float VeltoSdk::initializedProgress() const {
    if (!_fetchStart) return _progress;
    // The marker keeps moving while the download runs, but only the end of it completes the start.
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - *_fetchStart).count();
    // With a timeout of 3 s, 1.5 s of waiting is a share of 0.5 and a progress of 0.3 + 0.6 * 0.5
    // = 0.6. The lower bound of 0.1 keeps a timeout of 0 from dividing by zero, and the cap holds
    // a long wait at 0.9.
    double share = std::min(1.0, waited / std::max(0.1f, _options.fetchTimeout));
    return kSettingsRead + kFetchShare * float(share);
}

// Writes `reason` only when it returns nullptr, so callers can take an empty reason to mean no
// objection from here.
Scene* VeltoSdk::Stage(std::string& reason) const {
    if (_panel) {
        reason = "another advertisement is on screen";
        return nullptr;
    }
    Scene* scene = Scene::Active();
    if (!scene) reason = "there is no scene to show it in";
    return scene;
}

// Close times and the checks against them must both come from this clock, or their difference
// means nothing.
double VeltoSdk::Now() const {
    return _options.adClock ? _options.adClock() : Time::UnscaledElapsed();
}

Json VeltoSdk::EventFields() const {
    Json fields = Json::object();
    fields["t"] = Rounded(Now());
    return fields;
}

Json VeltoSdk::AdFields(AdPanel::Kind kind, std::string_view place) const {
    Json fields = EventFields();
    fields["type"] = KindName(kind);
    fields["placement"] = std::string(place);
    return fields;
}

// Not const, because it forgets close times that a restarted clock has made useless.
bool VeltoSdk::PacingAllows(AdPanel::Kind kind, std::string& reason) {
    if (kind != AdPanel::Kind::Interstitial) return true;  // the player asked for a rewarded one
    const double now = Now();
    // With no close recorded there is nothing to wait for. With a close at 100 and a gap of 60, a
    // call at 130 is refused and one at 160 is allowed, as the full gap counts as enough.
    auto tooSoon = [&](std::optional<double>& closedAt, double apart, const char* what) {
        if (!closedAt) return false;
        if (now < *closedAt) {  // the clock began again (a new run of the frame loop)
            closedAt.reset();
            return false;
        }
        if (now - *closedAt >= apart) return false;
        char text[160];
        std::snprintf(text, sizeof text, "paced: %s closed %.1f s ago, %.0f s are kept free", what,
                      now - *closedAt, apart);
        reason = text;
        return true;
    };
    // The interstitial gap is tested first, so its reason is the one reported when both gaps are
    // still running.
    return !tooSoon(_interstitialClosedAt, _pacing, "the last interstitial") &&
           !tooSoon(_rewardedClosedAt, _options.pauseAfterRewarded, "a rewarded video");
}

// Records an event whatever the answer. An empty place, Never and a lost draw set no reason, so
// their events carry no "reason" member.
bool VeltoSdk::Available(AdPanel::Kind kind, std::string_view place) {
    std::string reason;
    bool available = false;
    if (!place.empty() && Stage(reason) && PacingAllows(kind, reason)) {
        switch (_ads) {
            case AdAvailability::Always:
                available = true;
                break;
            case AdAvailability::Never:
                break;
            case AdAvailability::Random:
                // Drawn anew on each call, so two queries in a row may differ; at 0.7 about seven
                // in ten succeed.
                available = std::uniform_real_distribution<float>(0, 1)(_random) < _options.adProbability;
                break;
        }
    }
    Json fields = AdFields(kind, place);
    fields["available"] = available;
    if (!reason.empty()) fields["reason"] = reason;
    _analytics.Append(kAdRequested, fields);
    return available;
}

bool VeltoSdk::isRewardedAvailable(std::string_view place) {
    return Available(AdPanel::Kind::Rewarded, place);
}

bool VeltoSdk::isInterstitialAvailable(std::string_view place) {
    return Available(AdPanel::Kind::Interstitial, place);
}

// Asks neither _ads nor the pacing: only an empty place, a panel already on screen or the lack of
// a scene refuses it. The callback then gets false at once, before this returns.
void VeltoSdk::showRewarded(std::string_view place, std::function<void(bool)> onCloseCallback) {
    std::string reason;
    Scene* scene = place.empty() ? nullptr : Stage(reason);
    if (place.empty()) reason = "no placement was named";
    if (!scene) {
        Log::Warning("Rewarded advertisement not shown: ", reason);
        Json fields = AdFields(AdPanel::Kind::Rewarded, place);
        fields["reason"] = reason;
        _analytics.Append(kAdFailed, fields);
        if (onCloseCallback) onCloseCallback(false);
        return;
    }
    _analytics.Append(kAdShown, AdFields(AdPanel::Kind::Rewarded, place));
    std::weak_ptr<bool> alive = _alive;
    // The place is copied into a string because the view's text may be gone by the time the panel
    // closes.
    auto closed = [this, alive, placement = std::string(place), shownAt = Now(),
                   onClose = std::move(onCloseCallback)](bool earned) {
        // The lock fails once the SDK is destroyed, and the flag is false while its destructor
        // runs. Both must be tested before `this` is used.
        if (auto sdk = alive.lock(); sdk && *sdk) {
            _panel = nullptr;  // off the screen now, though its object goes at the frame's end
            _rewardedClosedAt = Now();
            Json fields = AdFields(AdPanel::Kind::Rewarded, placement);
            // The ad clock may have restarted while the panel was up, which would make the
            // difference negative.
            fields["seconds"] = Rounded(std::max(0.0, *_rewardedClosedAt - shownAt));
            fields["rewarded"] = earned;
            _analytics.Append(kAdClosed, fields);
        }
        // Outside the check, so the game gets its answer even when the SDK is gone. It runs after
        // _panel is cleared, so the callback may show another advertisement without being refused
        // for this one.
        if (onClose) onClose(earned);
    };
    _panel = &AdPanel::Show(*scene, AdPanel::Kind::Rewarded, _options.rewardedSeconds, std::move(closed));
}

// Differs from the rewarded call in testing the pacing again, so a game that never asks
// isInterstitialAvailable is still held to the gaps.
void VeltoSdk::showInterstitial(std::string_view place, std::function<void()> onCloseCallback) {
    std::string reason;
    Scene* scene = place.empty() ? nullptr : Stage(reason);
    if (place.empty()) reason = "no placement was named";
    // Tested only with a scene in hand, so it can't overwrite the reason already given.
    if (scene && !PacingAllows(AdPanel::Kind::Interstitial, reason)) scene = nullptr;
    if (!scene) {
        Log::Warning("Interstitial advertisement not shown: ", reason);
        Json fields = AdFields(AdPanel::Kind::Interstitial, place);
        fields["reason"] = reason;
        _analytics.Append(kAdFailed, fields);
        if (onCloseCallback) onCloseCallback();
        return;
    }
    _analytics.Append(kAdShown, AdFields(AdPanel::Kind::Interstitial, place));
    std::weak_ptr<bool> alive = _alive;
    auto closed = [this, alive, placement = std::string(place), shownAt = Now(),
                   onClose = std::move(onCloseCallback)](bool) {
        if (auto sdk = alive.lock(); sdk && *sdk) {
            _panel = nullptr;
            // The next gap runs from this close, so the time the panel was on screen doesn't count
            // towards it.
            _interstitialClosedAt = Now();
            Json fields = AdFields(AdPanel::Kind::Interstitial, placement);
            fields["seconds"] = Rounded(std::max(0.0, *_interstitialClosedAt - shownAt));
            _analytics.Append(kAdClosed, fields);
        }
        if (onClose) onClose();
    };
    _panel =
        &AdPanel::Show(*scene, AdPanel::Kind::Interstitial, _options.interstitialSeconds, std::move(closed));
}

// Both level events pass through here and so carry the same members.
void VeltoSdk::Track(std::string_view event, std::string_view tag, int level, int score,
                     std::string_view extra) {
    Json fields = EventFields();
    fields["tag"] = std::string(tag);
    fields["level"] = level;
    fields["score"] = score;
    fields["extra"] = std::string(extra);
    _analytics.Append(event, fields);
}

void VeltoSdk::trackLevelStarted(std::string_view tag, int level, int score, std::string_view extra) {
    Track(kLevelStarted, tag, level, score, extra);
}

void VeltoSdk::trackLevelCompleted(std::string_view tag, int level, int score, std::string_view extra) {
    Track(kLevelCompleted, tag, level, score, extra);
}

// The event is written even with no active scene; only the thanks needs one.
void VeltoSdk::showCustomRateAppPopup(int rate) {
    Log::Info("Rate step: the rate dialog closed (rate ", rate, ")");
    Json fields = EventFields();
    fields["rate"] = rate;
    _analytics.Append(kRateStep, fields);
    // The step comes whether the player rated or closed the dialog: a thanks that fits both.
    if (Scene* scene = Scene::Active()) RateConfirmation::Show(*scene, "Thanks for playing Cascade!");
}

}  // namespace cascade
