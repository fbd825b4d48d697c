#pragma once

// The publisher SDK as the game calls it: a static facade over one object that the tests can
// replace.
//
//   Velto::init(config);                                   // once, when the application starts
//   float p = Velto::initializedProgress();                // the loading screen weighs it in
//   const VeltoGameConfig& remote = Velto::gameConfig();   // once the progress is 1
//   if (Velto::isRewardedAvailable("ad_rewarded_skip"))
//       Velto::showRewarded("ad_rewarded_skip", [](bool earned) { ... });   // called once
//
// Without an object of its own the facade runs a VeltoSdk that keeps no files.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/publisher/velto_game_config.h"

namespace cascade {

/// The language the SDK's own texts use.
enum class VeltoLanguage { English, German, French, Spanish, Russian };

/// The SDK's start-up record.
struct VeltoConfig {
    std::string appKey;  ///< the application key the publisher issued; never logged as it is
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    bool attributionConfigUpdate = false;
    /// Called once the remote configuration has been delivered (or found missing).
    std::function<void()> remoteConfigUpdated;
    VeltoLanguage overrideSystemLanguage = VeltoLanguage::English;
    int overrideAnalyticSegment = -1;
    bool disableAutoBanner = false;
    bool customNotificationRequest = false;

    /// The application key this build was made with (the CMake cache value CASCADE_VELTO_APP_KEY).
    static std::string_view BuildAppKey();
};

/// A short fingerprint of a key that tells two keys apart in a log without giving either away.
std::string KeyFingerprint(std::string_view key);

/// What the facade forwards to.
class IVelto {
public:
    virtual ~IVelto() = default;

    virtual void init(const VeltoConfig& withConfig) = 0;
    /// 0 before init, rising to 1 once the remote configuration is delivered.
    virtual float initializedProgress() const = 0;
    /// The remote configuration; all zero or empty until delivered, or when there is none.
    virtual const VeltoGameConfig& gameConfig() const = 0;
    virtual bool isRewardedAvailable(std::string_view place) = 0;
    /// `onCloseCallback(earned)` is called exactly once: at once with false when nothing can be
    /// shown, otherwise when the advertisement closes.
    virtual void showRewarded(std::string_view place, std::function<void(bool)> onCloseCallback) = 0;
    virtual bool isInterstitialAvailable(std::string_view place) = 0;
    /// `onCloseCallback`, when given, is called exactly once, when the advertisement closes (at
    /// once when nothing can be shown).
    virtual void showInterstitial(std::string_view place, std::function<void()> onCloseCallback) = 0;
    virtual void trackLevelStarted(std::string_view tag, int level, int score, std::string_view extra) = 0;
    virtual void trackLevelCompleted(std::string_view tag, int level, int score, std::string_view extra) = 0;
    virtual void showCustomRateAppPopup(int rate) = 0;
};

class Velto {
public:
    static void init(const VeltoConfig& withConfig) { Instance().init(withConfig); }
    static float initializedProgress() { return Instance().initializedProgress(); }
    static const VeltoGameConfig& gameConfig() { return Instance().gameConfig(); }
    static bool isRewardedAvailable(std::string_view place) { return Instance().isRewardedAvailable(place); }
    static void showRewarded(std::string_view place, std::function<void(bool)> onCloseCallback) {
        Instance().showRewarded(place, std::move(onCloseCallback));
    }
    static bool isInterstitialAvailable(std::string_view place) {
        return Instance().isInterstitialAvailable(place);
    }
    static void showInterstitial(std::string_view place, std::function<void()> onCloseCallback = {}) {
        Instance().showInterstitial(place, std::move(onCloseCallback));
    }
    static void trackLevelStarted(std::string_view tag, int level, int score, std::string_view extra) {
        Instance().trackLevelStarted(tag, level, score, extra);
    }
    static void trackLevelCompleted(std::string_view tag, int level, int score, std::string_view extra) {
        Instance().trackLevelCompleted(tag, level, score, extra);
    }
    static void showCustomRateAppPopup(int rate) { Instance().showCustomRateAppPopup(rate); }

    /// The object behind the facade (made on first use when none was given).
    static IVelto& Instance();
    /// Puts in the object the facade forwards to and hands back the one it had (nullptr when it
    /// had none); nullptr goes back to the built-in one on next use.
    static std::unique_ptr<IVelto> Replace(std::unique_ptr<IVelto> sdk);
};

}  // namespace cascade
