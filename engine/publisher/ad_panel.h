#pragma once

#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/frame_demand.h"
#include "engine/scene/component.h"

namespace cascade {

class Button;
class Image;
class Scene;
class Text;

/// An advertisement of our own SDK shown over the game: a dimmed veil that takes every touch
/// beneath it, a card plainly marked "Ad", a large countdown ring and a close button.
/// - Interstitial: the close button appears when the countdown has run out.
/// - Rewarded: the close button is there from the start; closing early forfeits the reward. When
///   the countdown runs out the reward is earned and the panel closes by itself a moment later.
/// The countdown runs on real time, so a paused game does not hold an advertisement on screen.
/// Idle animations behind the panel stand still while it is open.
class AdPanel final : public Component {
public:
    enum class Kind { Interstitial, Rewarded };

    /// Drawn above every other interface of the scene.
    static constexpr int kSortingOrder = 30000;
    /// How long a rewarded panel stays after the reward is earned.
    static constexpr float kEarnedPause = 1.0f;

    /// Builds the panel on a canvas of its own in `scene`. `onClosed(earned)` is called exactly
    /// once: when the panel closes, or when it is destroyed with its scene (earned stays false
    /// unless the countdown had run out).
    static AdPanel& Show(Scene& scene, Kind kind, float seconds, std::function<void(bool earned)> onClosed);

    Kind GetKind() const { return _kind; }
    /// Seconds left on the countdown.
    float Remaining() const;
    bool CanClose() const;
    /// A rewarded panel whose countdown ran out.
    bool Earned() const { return _earned; }
    bool Closed() const { return _closed; }
    Button& CloseButton() const { return *_close; }
    /// What the close button does; nothing before closing is allowed or once closed.
    void Close();

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void Build(float seconds);
    void Finish();
    void Refresh();

    Kind _kind = Kind::Interstitial;
    float _seconds = 0;
    float _elapsed = 0;
    bool _earned = false;
    bool _closed = false;
    std::function<void(bool)> _onClosed;
    Button* _close = nullptr;
    Image* _ring = nullptr;
    Text* _count = nullptr;
    Image* _done = nullptr;  // a check in the ring once the countdown has run out
    Text* _caption = nullptr;
    Component* _card = nullptr;
    Connection _closeClicked;
    IdleHold _idle;
};

/// The rate step's confirmation: a small note near the bottom of the screen that thanks the
/// player and goes by itself. It takes no touches.
class RateConfirmation final : public Component {
public:
    static constexpr float kSeconds = 2.5f;
    static RateConfirmation& Show(Scene& scene, const std::string& text);
    float Remaining() const { return kSeconds - _elapsed; }

protected:
    void Update() override;

private:
    float _elapsed = 0;
    Component* _note = nullptr;
};

}  // namespace cascade
