/*
 * Shows the reward button and tests the connection beside it. Start wires the click before it
 * launches Init, so the button works while the probe is pending. Init's outcome changes only the
 * icon and the two status flags, and the video's result leaves through RewardWatched.
 */
#include "game/ui/reward_button.h"

#include "engine/core/log.h"
#include "engine/platform/web_request.h"
#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "game/flow/velto_helper.h"

namespace cascade {

void RewardButton::Start() {
    if (Button* b = button.Get()) {
        _clicked = b->Clicked.Subscribe([this] { OnButtonClicked(); });
        TweenScale(b->GetTransform(), 1.0f, 0.2f).SetFrom(Vec3::Zero()).SetEase(Ease::OutBack);
    }
    Init().Forget();
}

Task<> RewardButton::Init() {
    WebRequest request(probeAddress, probeTimeout);
    // Each loop adds one full turn, so the restart shows no jump.
    if (Image* image = icon.Get())
        _spinner = TweenLocalRotation(image->GetTransform(), {0, 0, -360}, 1.0f, RotateMode::LocalAxisAdd)
                       .SetEase(rotationCurve)
                       .SetLoops(-1, LoopType::Restart);
    // The request runs on its own thread; the flow resumes in the frame loop once it has ended.
    co_await request.Send();
    _probeDone = true;
    // Only a connection error counts as offline; an HTTP error status still proves that the
    // network answered.
    if (request.Result() == WebRequestResult::ConnectionError) {
        Log::Debug("Reward button: no connection (", request.Error(), ")");
        co_return;
    }
    _spinner.Kill();
    _online = true;
    if (Image* image = icon.Get()) {
        // The spinner stops at whatever angle it had reached, so the icon is set upright before
        // the symbol appears.
        image->GetTransform().SetLocalRotation(Quat::Identity());
        image->SetSprite(adIcon);
    }
}

void RewardButton::OnButtonClicked() {
    Ref<RewardButton> self(this);
    VeltoHelper::ShowRewarded([self](bool watched) {
        // The video may close after the button went with its level.
        if (RewardButton* button = self.Get()) button->RewardWatched.Raise(watched);
    });
}

void RewardButton::Hide() {
    if (Destroyed()) return;
    Closed.Raise();
    cascade::Destroy(&GetGameObject());
}

}  // namespace cascade
