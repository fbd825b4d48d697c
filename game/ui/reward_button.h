#pragma once

#include <memory>
#include <string>

#include "engine/async/task.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/animation_curve.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/ui/toast.h"
#include "game/ui/ui_panels.h"

namespace cascade {

/// Offers to skip the level for a rewarded video. While shown it checks once whether the device
/// is online with a plain request to a well-known address: the icon spins until the answer
/// comes, and for good without a connection; once the request has reached the network the icon
/// stands still and shows the advertisement symbol. The button takes clicks in both states.
/// A click that finds no video says so in a short toast, and the icon stops: the answer is in.
class RewardButton final : public Component, public IRewardButton {
public:
    /// A small, always-up page that answers a plain GET.
    static constexpr const char* DefaultProbeAddress = "https://www.google.com/generate_204";
    static constexpr const char* NoVideoText = "No video right now";

    // Set by the template's builder.
    Ref<Button> button;
    Ref<Image> icon;  ///< the spinner, later the advertisement symbol
    std::shared_ptr<const Sprite> adIcon;
    AnimationCurve rotationCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    std::string probeAddress = DefaultProbeAddress;
    float probeTimeout = 10;  ///< seconds before an unanswered probe counts as offline
    /// How a click asks for the video, handed over by the factory (the game's counts the video as
    /// an ad on screen). Unset, the publisher SDK is asked directly.
    ShowRewardedVideo showRewarded;

    /// Raises Closed, then destroys the button.
    void Hide() override;

    /// The probe reached the network; the icon shows the advertisement symbol.
    bool Online() const { return _online; }
    /// The probe has ended, one way or the other.
    bool ProbeDone() const { return _probeDone; }
    const Tween& Spinner() const { return _spinner; }
    /// The "no video" note while it shows, else nullptr.
    Toast* NoVideoToast() const { return _toast.Get(); }

protected:
    void Start() override;

private:
    Task<> Init();
    void OnButtonClicked();
    void StopSpinner();
    void ShowNoVideo();

    Connection _clicked;
    Tween _spinner;
    Ref<Toast> _toast;
    bool _online = false;
    bool _probeDone = false;
};

}  // namespace cascade
