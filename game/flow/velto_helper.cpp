/*
 * Level events become calls to the publisher SDK. A win or a restart only stores a placement; the
 * interstitial is asked for later, on LevelHidden, so the placement has to be stored by then.
 * Interstitials and rewarded videos both go through CountedWhileShown, whose static counter makes
 * AdOnScreenLock refuse swipes until the close callback runs.
 */
#include "game/flow/velto_helper.h"

#include "engine/publisher/velto.h"
#include "game/flow/level_manager.h"
#include "game/levels/level_provider.h"
#include "game/levels/level_type.h"
#include "game/ui/ui_factory.h"

namespace cascade {

VeltoHelper::VeltoHelper(LevelManager& levelManager, LevelProvider& levelProvider, IUIFactory& uiFactory)
    : _levelProvider(levelProvider), _levelManager(levelManager), _uiFactory(uiFactory) {
    _trackLevelStarted = _levelManager.LevelStarted.Subscribe([this] { TrackLevelStarted(); });
    // A second subscription to LevelStarted, so that the rate offer can be disconnected while
    // tracking goes on.
    _showRatePopUp = _levelManager.LevelStarted.Subscribe([this] { ShowRatePopUp(); });
    _levelCompleted = _levelManager.Completed.Subscribe([this] { LevelCompleted(); });
    _restarted = _levelManager.Restarted.Subscribe([this] { Restarted(); });
    _showInterstitial = _levelManager.LevelHidden.Subscribe([this] { ShowInterstitial(); });
}

std::string VeltoHelper::GetLevelTag() const {
    LevelPtr level = _levelProvider.Current();
    if (!level) return {};
    if (level->LevelType() == LevelType::Boss) return "Boss " + level->name;
    return std::string(LevelTypeName(level->LevelType())) + " " + level->name;
}

void VeltoHelper::TrackLevelStarted() {
    std::string tag = GetLevelTag();
    Velto::trackLevelStarted(tag, _levelProvider.LevelsPlayed(), 0, tag);
}

void VeltoHelper::LevelCompleted() {
    std::string tag = GetLevelTag();
    Velto::trackLevelCompleted(tag, _levelProvider.LevelsPlayed(), 0, tag);
    // Stays set after the interstitial, until the next win or restart overwrites it.
    _placement = AfterWinPlacement;
}

void VeltoHelper::Restarted() {
    _placement = AfterRestartPlacement;
}

void VeltoHelper::ShowInterstitial() {
    if (IsInterstitialAvailable(_placement))
        Velto::showInterstitial(_placement.value_or(""),
                                [closed = CountedWhileShown(nullptr)] { closed(false); });
}

std::function<void(bool)> VeltoHelper::CountedWhileShown(std::function<void(bool)> onClose) {
    // Counted when wrapped, before the SDK gets the callback, so each wrapper must be called
    // exactly once.
    ++s_adsOnScreen;
    return [onClose = std::move(onClose)](bool result) {
        // Lowered first: with one ad open, onClose already sees 0 and swipes pass again.
        --s_adsOnScreen;
        if (onClose) onClose(result);
    };
}

bool VeltoHelper::IsInterstitialAvailable(const std::optional<std::string>& placement) const {
    // With 4 levels played the SDK is not asked; with 5 it is.
    if (_levelProvider.LevelsPlayed() < LevelsBeforeInterstitials) return false;
    return Velto::isInterstitialAvailable(placement.value_or(""));
}

bool VeltoHelper::ShowRewarded(std::function<void(bool)> onClose) {
    if (Velto::isRewardedAvailable(RewardedSkipPlacement)) {
        Velto::showRewarded(RewardedSkipPlacement, CountedWhileShown(std::move(onClose)));
        return true;
    }
    if (onClose) onClose(false);
    return false;
}

void VeltoHelper::ShowRatePopUp() {
    // An exact match: a count already past 4 never brings the offer.
    if (_levelProvider.LevelsPlayed() != LevelsTillPopup) return;
    IRateUsUI& rateUs = _uiFactory.GetRateUs();
    _rateUs = PanelRef<IRateUsUI>(rateUs);
    _rateUsClosed = rateUs.Closed.Subscribe([] { Velto::showCustomRateAppPopup(0); });
    _showRatePopUp.Disconnect();
}

}  // namespace cascade
