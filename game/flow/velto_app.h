#pragma once

#include <string_view>

namespace cascade {

/// The publisher SDK's build constants and its start: init() runs once when the application has
/// loaded, before the first scene; no game code calls it.
class VeltoApp {
public:
    /// The key the publisher issued for this build (a build setting; empty in a build without one).
    static std::string_view AppKey();
    static constexpr std::string_view RewardedSkip = "ad_rewarded_skip";
    static constexpr std::string_view InterstitialAfterWin = "ad_interstitial_afterWin";
    static constexpr std::string_view InterstitialAfterRestart = "ad_interstitial_afterRestart";

    /// Starts the SDK with a default VeltoConfig carrying the application key.
    static void init();
};

}  // namespace cascade
