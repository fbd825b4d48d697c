/*
 * Plays an endless swipe hint: a finger slides along a trail while it presses, recovers and fades.
 * Show picks the hint position and one of four directions; that direction's method calls Prepare,
 * which kills the old sequence, then Activate, which builds the new one. The sequence loops
 * without end, so it runs until another Show, Hide or the loss of its owner stops it.
 */
#include "game/ui/tutorial_ui.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

void TutorialUI::Show(Int2 direction) {
    RectTransform* holder = tutorialHolder.Get();
    if (!finger || !holder) return;
    // The template's offset, read once: a panel shown again mid-gesture would read a point of
    // the slide instead.
    if (!_offsetMeasured) {
        _defaultOffset = std::fabs(finger->GetTransform().LocalPosition().y);
        _offsetMeasured = true;
    }
    // The longer axis picks the position, a tie going to the vertical one, while any y other than
    // 0 picks the gesture: (2, 1) stands at the horizontal position and swipes up.
    RectTransform* marker =
        std::abs(direction.x) > std::abs(direction.y) ? horizontalPosition.Get() : verticalPosition.Get();
    if (marker) holder->SetPosition(marker->Position());
    finger->GetTransform().SetLocalPosition(Vec3::Zero());
    if (direction.y != 0) {
        if (direction.y < 0)
            Down();
        else
            Up();
    } else {
        if (direction.x < 0)
            Left();
        else
            Right();
    }
}

float TutorialUI::TrailLength() const {
    return trail ? trail->GetRectTransform().Size().y : 0;
}

void TutorialUI::Prepare(float trailDegrees) {
    // Kill comes first because its OnKill handler moves the finger. The slide drives one axis
    // only, so the other keeps the 0 set below.
    _tutorialSequence.Kill();
    // The stopped gesture put the finger at the world origin; this one starts from the centre.
    finger->GetTransform().SetLocalPosition(Vec3::Zero());
    if (Image* trailImage = trail.Get())
        trailImage->GetTransform().SetRotation(Quat::Euler(0, 0, trailDegrees));
}

// The finger starts the offset behind the centre and travels the trail's full length: with o = 100
// and h = 400 it goes from -100 to 300. Left and Down mirror this, from 100 to -300.
void TutorialUI::Right() {
    Prepare(-90);
    float o = _defaultOffset, h = TrailLength();
    Transform& f = finger->GetTransform();
    Activate(TweenLocalPositionX(f, h - o, duration).SetFrom(-o));
}

void TutorialUI::Left() {
    Prepare(90);
    float o = _defaultOffset, h = TrailLength();
    Transform& f = finger->GetTransform();
    Activate(TweenLocalPositionX(f, o - h, duration).SetFrom(o));
}

void TutorialUI::Up() {
    Prepare(0);
    float o = _defaultOffset, h = TrailLength();
    Transform& f = finger->GetTransform();
    Activate(TweenLocalPositionY(f, h - o, duration).SetFrom(-o));
}

void TutorialUI::Down() {
    Prepare(180);
    float o = _defaultOffset, h = TrailLength();
    Transform& f = finger->GetTransform();
    Activate(TweenLocalPositionY(f, o - h, duration).SetFrom(o));
}

void TutorialUI::Activate(Tween fingerTween) {
    // With d = 1.2 the press takes 0 to 0.3 s, the recovery 0.3 to 1.2 s and the fade 0.9 to 1.2
    // s, ending together with the slide.
    const float d = duration;
    finger->GetGameObject().SetActive(true);
    if (Image* trailImage = trail.Get()) trailImage->GetGameObject().SetActive(true);
    _fingerTween = fingerTween;

    Transform& f = finger->GetTransform();
    // The callbacks hold Refs, so a finger that is already destroyed is skipped.
    Ref<Image> fingerImage = finger;
    // The press: tilt and shrink in the first quarter, recover over the rest, fade out in the
    // last quarter; opaque again for the next cycle.
    Sequence press =
        Sequence::Create(*finger)
            .Append(TweenLocalRotation(f, {0, 0, 20}, 0.25f * d, RotateMode::Fast))
            .Join(TweenScale(f, 0.85f, 0.25f * d))
            .Append(TweenLocalRotation(f, {0, 0, 0}, 0.75f * d, RotateMode::Fast))
            .Join(TweenScale(f, 1.0f, 0.75f * d))
            .Insert(0.75f * d, TweenColor(*finger, Color(1, 1, 1, 0), 0.25f * d).OnComplete([fingerImage] {
                if (Image* image = fingerImage.Get()) image->SetColor(Color::White());
            }));
    Ref<GameObject> fingerObject(finger->GetGameObject());
    _tutorialSequence = Sequence::Create(*this)
                            .Append(_fingerTween)
                            .Join(press)
                            .OnKill([fingerObject] {
                                if (GameObject* o = fingerObject.Get())
                                    o->GetTransform().SetPosition(Vec3::Zero());
                            })
                            .SetLoops(-1, LoopType::Restart)
                            .SetEase(Ease::InOutQuad);
}

void TutorialUI::Hide() {
    if (Destroyed() || GetGameObject().Destroyed()) return;
    // Raised while the panel still exists, so that handlers can still reach it.
    Closed.Raise();
    _tutorialSequence.Kill();
    cascade::Destroy(&GetGameObject());
}

}  // namespace cascade
