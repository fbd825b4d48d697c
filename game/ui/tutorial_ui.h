#pragma once

#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/sequence.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/ui_panels.h"

namespace cascade {

/// The tutorial's hand: placed at a horizontal or vertical hint position, it plays an endless
/// swipe gesture (slide, press, fade) in the direction the player should swipe next.
class TutorialUI final : public Component, public ITutorialUI {
public:
    // Set by the template's builder.
    Ref<RectTransform> tutorialHolder;  ///< carries the finger and the trail
    Ref<Image> finger;
    Ref<Image> trail;       ///< its rectangle's height is the gesture's length
    float duration = 1.2f;  ///< seconds of one gesture
    Ref<RectTransform> horizontalPosition;
    Ref<RectTransform> verticalPosition;

    /// (1, 0) right, (-1, 0) left, (0, 1) up, (0, -1) down; any y other than 0 decides up or down,
    /// and (0, 0) shows a right swipe. A running gesture is replaced.
    void Show(Int2 direction) override;
    /// Raises Closed, stops the gesture and destroys the panel; nothing once it is destroyed.
    void Hide() override;

    const Sequence& TutorialSequence() const { return _tutorialSequence; }
    /// The finger's distance from the holder's centre at the start and end of the slide.
    float DefaultOffset() const { return _defaultOffset; }

private:
    void Right();
    void Left();
    void Up();
    void Down();
    /// Stops the running gesture and turns the trail; the finger starts again from the centre.
    void Prepare(float trailDegrees);
    void Activate(Tween fingerTween);
    float TrailLength() const;

    Sequence _tutorialSequence;
    Tween _fingerTween;
    float _defaultOffset = 0;
    bool _offsetMeasured = false;
};

}  // namespace cascade
