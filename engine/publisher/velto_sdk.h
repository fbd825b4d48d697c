#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "engine/async/cancellation.h"
#include "engine/async/task.h"
#include "engine/publisher/ad_panel.h"
#include "engine/publisher/analytics_log.h"
#include "engine/publisher/remote_config_loader.h"
#include "engine/publisher/velto.h"
#include "engine/scene/ref.h"

namespace cascade {

/// When an advertisement can be shown: every time, never, or by chance, so that every branch of
/// the game can be played.
enum class AdAvailability { Always, Never, Random };

/// "always", "never" or "random"; nothing for any other text.
std::optional<AdAvailability> ParseAdAvailability(std::string_view text);
const char* AdAvailabilityName(AdAvailability ads);

/// Our own publisher SDK. Its files live in the data folder: its settings (velto.json, written by
/// whoever installs the game: {"remoteConfig":"FILE|URL","ads":"always|never|random",
/// "interstitialPacing":60}), the last good remote configuration (remote-config.json) and the
/// analytics (analytics.jsonl).
///
/// Start-up (init) reads the settings, then gets the remote configuration (LoadRemoteConfig);
/// initializedProgress rises from 0 to 1 meanwhile. Advertisements are AdPanels in the active
/// scene; one at a time. The SDK paces interstitials as an ad network does, whatever the game
/// asks: one per pacing interval of play (from the close of the last one), none within
/// pauseAfterRewarded seconds of a rewarded video's close, none without a placement.
class VeltoSdk final : public IVelto {
public:
    struct Options {
        /// Settings, cache and analytics go here; empty: no files at all.
        std::filesystem::path dataFolder;
        /// A file or http(s) address; when set it wins over the settings' one.
        std::string remoteConfig;
        /// When set it wins over the settings' choice; Random otherwise.
        std::optional<AdAvailability> ads;
        float adProbability = 0.7f;  ///< of an advertisement being there, with Random
        uint32_t seed = 0;           ///< of the Random draws; 0 takes one from the clock
        float connectTimeout = 1.5f;
        float fetchTimeout = 3;  ///< the longest the start waits on the network
        float interstitialSeconds = 5;
        float rewardedSeconds = 8;
        AnalyticsLog::Clock clock;  ///< the analytics' time stamps; the system's when empty
        /// Seconds between the close of one interstitial and the next; when set it wins over the
        /// settings' value (kDefaultInterstitialPacing without either).
        std::optional<float> interstitialPacing;
        float pauseAfterRewarded = 30;  ///< seconds after a rewarded video with no interstitial
        /// Seconds of the run: paces the advertisements and is each event's "t" in the analytics.
        /// The engine's unscaled time when empty, so a headless run's fixed steps count as play.
        std::function<double()> adClock;
    };

    static constexpr float kDefaultInterstitialPacing = 60;

    static constexpr const char* kSettingsFile = "velto.json";
    static constexpr const char* kCacheFile = "remote-config.json";
    static constexpr const char* kAnalyticsFile = "analytics.jsonl";

    // The analytics events.
    static constexpr const char* kLevelStarted = "level_started";
    static constexpr const char* kLevelCompleted = "level_completed";
    static constexpr const char* kAdRequested = "ad_requested";  ///< type, placement, available
    static constexpr const char* kAdShown = "ad_shown";          ///< type, placement
    static constexpr const char* kAdClosed = "ad_closed";  ///< type, placement, seconds (rewarded: rewarded)
    static constexpr const char* kAdFailed = "ad_failed";        ///< type, placement, reason
    static constexpr const char* kRateStep = "rate_step";        ///< rate

    explicit VeltoSdk(Options options);
    ~VeltoSdk() override;
    VeltoSdk(const VeltoSdk&) = delete;  // its start-up flow and panels point back at it
    VeltoSdk& operator=(const VeltoSdk&) = delete;

    void init(const VeltoConfig& withConfig) override;
    float initializedProgress() const override;
    const VeltoGameConfig& gameConfig() const override { return _remote.config; }
    bool isRewardedAvailable(std::string_view place) override;
    void showRewarded(std::string_view place, std::function<void(bool)> onCloseCallback) override;
    bool isInterstitialAvailable(std::string_view place) override;
    void showInterstitial(std::string_view place, std::function<void()> onCloseCallback) override;
    void trackLevelStarted(std::string_view tag, int level, int score, std::string_view extra) override;
    void trackLevelCompleted(std::string_view tag, int level, int score, std::string_view extra) override;
    void showCustomRateAppPopup(int rate) override;

    /// Where the configuration came from and what went wrong, once the start-up is over.
    const RemoteConfigResult& RemoteConfig() const { return _remote; }
    bool Started() const { return _started; }
    /// The address the start-up uses (the option's, else the settings').
    const std::string& RemoteConfigAddress() const { return _address; }
    AdAvailability Ads() const { return _ads; }
    /// Seconds between interstitials in force (the option's, else the settings', else 60).
    float InterstitialPacing() const { return _pacing; }
    /// The advertisement on screen, or nullptr.
    AdPanel* ShowingAd() const { return _panel.Get(); }

private:
    Task<> Start();
    void ReadSettings();
    bool Available(AdPanel::Kind kind, std::string_view place);
    /// Whether the pacing lets an advertisement of `kind` come now; false with the reason.
    bool PacingAllows(AdPanel::Kind kind, std::string& reason);
    double Now() const;
    /// The members every event of the SDK begins with ("t").
    Json EventFields() const;
    Json AdFields(AdPanel::Kind kind, std::string_view place) const;
    /// The scene to show in, or nullptr with the reason.
    Scene* Stage(std::string& reason) const;
    void Track(std::string_view event, std::string_view tag, int level, int score, std::string_view extra);

    Options _options;
    VeltoConfig _config;
    std::string _address;
    AdAvailability _ads = AdAvailability::Random;
    float _pacing = kDefaultInterstitialPacing;
    std::optional<double> _interstitialClosedAt;  // on the ad clock
    std::optional<double> _rewardedClosedAt;
    AnalyticsLog _analytics;
    std::mt19937 _random;
    RemoteConfigResult _remote;
    bool _initialized = false;
    bool _started = false;
    float _progress = 0;
    std::optional<std::chrono::steady_clock::time_point> _fetchStart;
    Ref<AdPanel> _panel;
    // Panels may close after the SDK is gone (their scene outlives it); they check this first.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    CancellationTokenSource _stop;
    std::optional<Task<>> _start;
};

}  // namespace cascade
