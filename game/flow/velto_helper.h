#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "game/flow/panel_ref.h"
#include "game/input/input_restriction.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class IUIFactory;
class LevelManager;
class LevelProvider;

/// Connects the life of a level to the publisher SDK: level starts and completions go to the
/// analytics, a hidden board is answered with an interstitial for the placement of what hid it
/// (a win or a restart) once enough levels were played, and the rate panel is offered once.
class VeltoHelper {
public:
    /// The levels played at whose level start the rate panel is offered.
    static constexpr int LevelsTillPopup = 4;
    /// Interstitials are asked for only from this many levels played on.
    static constexpr int LevelsBeforeInterstitials = 5;

    static constexpr const char* RewardedSkipPlacement = IRewardButton::Placement;
    static constexpr const char* AfterWinPlacement = "ad_interstitial_afterWin";
    static constexpr const char* AfterRestartPlacement = "ad_interstitial_afterRestart";

    VeltoHelper(LevelManager& levelManager, LevelProvider& levelProvider, IUIFactory& uiFactory);
    VeltoHelper(const VeltoHelper&) = delete;  // its subscriptions point at it
    VeltoHelper& operator=(const VeltoHelper&) = delete;

    /// False below five levels played; otherwise what the SDK answers for the placement.
    bool IsInterstitialAvailable(const std::optional<std::string>& placement) const;
    /// A rewarded video for the skip when one is available, `onClose(earned)` when it closes;
    /// otherwise `onClose(false)` at once. True when a video was asked for.
    static bool ShowRewarded(std::function<void(bool)> onClose);
    /// Advertisements asked for through the glue and not closed yet.
    static int AdsOnScreen() { return s_adsOnScreen; }

    /// The analytics tag of the current level: its type's name and its asset name.
    std::string GetLevelTag() const;
    /// The placement the next hidden board is answered with; none before a win or a restart.
    const std::optional<std::string>& Placement() const { return _placement; }

private:
    void TrackLevelStarted();
    void ShowRatePopUp();
    void LevelCompleted();
    void Restarted();
    void ShowInterstitial();

    /// Wraps a close callback so that the ad counts as on screen until it is called.
    static std::function<void(bool)> CountedWhileShown(std::function<void(bool)> onClose);
    static inline int s_adsOnScreen = 0;

    LevelProvider& _levelProvider;
    LevelManager& _levelManager;
    IUIFactory& _uiFactory;
    std::optional<std::string> _placement;

    Connection _trackLevelStarted;
    Connection _showRatePopUp;
    Connection _levelCompleted;
    Connection _restarted;
    Connection _showInterstitial;
    PanelRef<IRateUsUI> _rateUs;
    Connection _rateUsClosed;
};

/// Refuses swipes while an advertisement covers the board: its veil takes the touches the
/// interface sees, but the swipe input reads the raw fingers.
class AdOnScreenLock final : public IInputRestriction {
public:
    bool Validate(Int2) override { return VeltoHelper::AdsOnScreen() == 0; }
    int32_t Priority() const override { return 0; }
};

}  // namespace cascade
