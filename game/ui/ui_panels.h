#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/event.h"
#include "engine/core/int2.h"

namespace cascade {

class Level;

// The panels as the game flow sees them. Every panel raises Closed when it goes away, which is
// how the UI factory knows to forget it; every Hide() ends with the panel's object destroyed.

/// The level HUD: caption, settings button and restart button.
class ILevelUI {
public:
    virtual ~ILevelUI() = default;
    Event<> Closed;
    Event<> RestartClicked;
    /// Shows the level number, or "BOSS LEVEL" in the special levels' colour.
    virtual void UpdateText(const Level& level) = 0;
    virtual void SetRestartInteractable(bool value) = 0;
    /// Raises Closed, then destroys the HUD.
    virtual void Hide() = 0;
    /// The swipes made on the level beside its par (none: a boss level, or not known yet).
    virtual void ShowSwipes(int32_t made, std::optional<int32_t> par) {
        (void)made;
        (void)par;
    }
    /// The stars a win earned, 1 to 3, popping in one by one unless `animate` is false; they go
    /// with the next UpdateText, when the won board is out of sight.
    virtual void ShowStars(int32_t stars, bool animate) {
        (void)stars;
        (void)animate;
    }
};

/// The maze-like strip leading to the next special level.
class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    Event<> Closed;
    /// `level` is the coming special level, `target` the levels to win before it (0: it is now).
    virtual void SetTarget(const Level& level, int32_t target) = 0;
    /// One level was won: the marker moves one point.
    virtual void Next() = 0;
    /// Raises Closed, then destroys the bar.
    virtual void Hide() = 0;
};

/// The rating panel shown once to ask for the store rating.
class IRateUsUI {
public:
    virtual ~IRateUsUI() = default;
    /// Raised by the panel's own buttons; Hide() does not raise it.
    Event<> Closed;
    virtual void Hide() = 0;
};

/// The button offering to skip the level for a rewarded video.
/// Asks for the skip video: true when one is shown, `onClose(watched)` called once it closes;
/// otherwise `onClose(false)` at once, and false.
using ShowRewardedVideo = std::function<bool(std::function<void(bool)>)>;

class IRewardButton {
public:
    /// The publisher's placement of the skip video.
    static constexpr const char* Placement = "ad_rewarded_skip";

    virtual ~IRewardButton() = default;
    Event<> Closed;
    /// Whether the video was watched to its end.
    Event<bool> RewardWatched;
    /// Raises Closed, then destroys the button.
    virtual void Hide() = 0;
};

/// The hand that shows the tutorial's next swipe.
class ITutorialUI {
public:
    virtual ~ITutorialUI() = default;
    Event<> Closed;
    /// Starts the hint for a swipe direction (a grid vector).
    virtual void Show(Int2 direction) = 0;
    /// Raises Closed, then destroys the hand.
    virtual void Hide() = 0;
};

/// A settings panel (the slide-out, the pause window or the debug variant).
class IGameSettingsUI {
public:
    virtual ~IGameSettingsUI() = default;
    Event<> SoundClicked;
    Event<> VibrationClicked;
    /// Raised by the panel's close button or a touch outside it; Hide() does not raise it.
    Event<> Closed;
    virtual void Hide() = 0;
};

/// A shop window; no panel of the game implements it yet.
class IShopWindow {
public:
    virtual ~IShopWindow() = default;
    Event<> Closed;
    virtual void Hide() = 0;
};

}  // namespace cascade
