#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace cascade {

class RectTransform;

/// A value between a minimum and a maximum, set by pressing or dragging along the widget. It
/// drives a fill rectangle (its anchors span from the start to the value) and a handle (anchored
/// at the value).
class Slider final : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Event<float> ValueChanged;

    float MinValue() const { return _min; }
    void SetMinValue(float v);
    float MaxValue() const { return _max; }
    void SetMaxValue(float v);
    /// Rounds the value to integers.
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool on);
    float Value() const { return _value; }
    /// Clamps (and rounds, with whole numbers); raises ValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    /// The value as a share of the range, 0 to 1.
    float NormalizedValue() const;
    void SetNormalizedValue(float v);
    Direction GetDirection() const { return _direction; }
    void SetDirection(Direction d);

    RectTransform* FillRect() const { return _fill.Get(); }
    void SetFillRect(RectTransform* rect);
    RectTransform* HandleRect() const { return _handle.Get(); }
    void SetHandleRect(RectTransform* rect);

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    float Clean(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(Vec2 screen);
    bool Horizontal() const {
        return _direction == Direction::LeftToRight || _direction == Direction::RightToLeft;
    }
    bool Reversed() const {
        return _direction == Direction::RightToLeft || _direction == Direction::TopToBottom;
    }

    Ref<RectTransform> _fill;
    Ref<RectTransform> _handle;
    float _min = 0, _max = 1, _value = 0;
    bool _wholeNumbers = false;
    Direction _direction = Direction::LeftToRight;
};

}  // namespace cascade
