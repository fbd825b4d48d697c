#include "game/ui/reward_button.h"

#include "engine/core/log.h"
#include "engine/platform/web_request.h"
#include "engine/publisher/velto.h"
#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

namespace {

bool AskTheSdk(std::function<void(bool)> onClose) {
    if (Velto::isRewardedAvailable(IRewardButton::Placement)) {
        Velto::showRewarded(IRewardButton::Placement, std::move(onClose));
        return true;
    }
    if (onClose) onClose(false);
    return false;
}

}  // namespace

void RewardButton::Start() {
    if (Button* b = button.Get()) {
        _clicked = b->Clicked.Subscribe([this] { OnButtonClicked(); });
        TweenScale(b->GetTransform(), 1.0f, 0.2f).SetFrom(Vec3::Zero()).SetEase(Ease::OutBack);
    }
    Init().Forget();
}

Task<> RewardButton::Init() {
    WebRequest request(probeAddress, probeTimeout);
    if (Image* image = icon.Get())
        _spinner = TweenLocalRotation(image->GetTransform(), {0, 0, -360}, 1.0f, RotateMode::LocalAxisAdd)
                       .SetEase(rotationCurve)
                       .SetLoops(-1, LoopType::Restart);
    // The request runs on its own thread; the flow resumes in the frame loop once it has ended.
    co_await request.Send();
    _probeDone = true;
    if (request.Result() == WebRequestResult::ConnectionError) {
        Log::Debug("Reward button: no connection (", request.Error(), ")");
        co_return;
    }
    StopSpinner();
    _online = true;
    if (Image* image = icon.Get()) image->SetSprite(adIcon);
}

void RewardButton::StopSpinner() {
    _spinner.Kill();
    if (Image* image = icon.Get()) image->GetTransform().SetLocalRotation(Quat::Identity());
}

void RewardButton::OnButtonClicked() {
    Ref<RewardButton> self(this);
    // A copy: a listener of RewardWatched may destroy the button while the call runs.
    ShowRewardedVideo show = showRewarded ? showRewarded : ShowRewardedVideo(AskTheSdk);
    bool asked = show([self](bool watched) {
        // The video may close after the button went with its level.
        if (RewardButton* button = self.Get()) button->RewardWatched.Raise(watched);
    });
    // A listener of RewardWatched may have hidden the button meanwhile.
    if (!asked && self && !self->Destroyed()) ShowNoVideo();
}

void RewardButton::ShowNoVideo() {
    StopSpinner();  // nothing is being waited for any more
    if (Toast* toast = _toast.Get()) {
        toast->Restart();
        return;
    }
    Button* b = button.Get();
    Transform* parent = b ? b->GetTransform().Parent() : nullptr;
    if (!parent) return;
    // Above the button, in the same safe area.
    Vec2 above = b->GetGameObject().GetComponent<RectTransform>()->AnchoredPosition() + Vec2{0, 230};
    _toast = Ref<Toast>(Toast::Show(*parent, NoVideoText, above));
}

void RewardButton::Hide() {
    if (Destroyed()) return;
    Closed.Raise();
    cascade::Destroy(&GetGameObject());
}

}  // namespace cascade
