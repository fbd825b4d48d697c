/*
 * Turns pointer positions into a value, and the value into anchors for the fill and the handle.
 * Value changes go through Set, which cleans the number, stores it, moves the visuals and only
 * then raises ValueChanged, so listeners see the new value and layout. The range and rounding
 * setters send the current value through it again.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

float Slider::Clean(float v) const {
    // NaN would pass through clamp unchanged, so it becomes the minimum. The limits are sorted
    // because clamp needs lo <= hi, while _min may exceed _max.
    if (std::isnan(v)) v = _min;
    float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    v = Clean(v);
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();
    if (changed && notify) ValueChanged.Raise(v);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    _min = v;
    Set(_value, true);
}

void Slider::SetMaxValue(float v) {
    _max = v;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool on) {
    _wholeNumbers = on;
    Set(_value, true);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. With _min above _max the signs cancel: a range of 10
    // down to 0 at value 4 gives -6 / -10 = 0.6.
    if (std::fabs(_max - _min) < 1e-12f) return 0;
    return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(_min + (_max - _min) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::SetDirection(Direction d) {
    _direction = d;
    UpdateVisuals();
}

void Slider::SetFillRect(RectTransform* rect) {
    _fill = Ref<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    _handle = Ref<RectTransform>(rect);
    UpdateVisuals();
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = Horizontal() ? 0 : 1;
    if (RectTransform* fill = _fill.Get()) {
        Vec2 lo = fill->AnchorMin(), hi = fill->AnchorMax();
        float& a = axis == 0 ? lo.x : lo.y;
        float& b = axis == 0 ? hi.x : hi.y;
        // With n = 0.25 a reversed fill spans 0.75 to 1 and a forward one 0 to 0.25; the other
        // axis keeps its anchors.
        if (Reversed()) {
            a = 1 - n;
            b = 1;
        } else {
            a = 0;
            b = n;
        }
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = _handle.Get()) {
        Vec2 lo = handle->AnchorMin(), hi = handle->AnchorMax();
        float at = Reversed() ? 1 - n : n;
        (axis == 0 ? lo.x : lo.y) = at;
        (axis == 0 ? hi.x : hi.y) = at;
        handle->SetAnchors(lo, hi);
    }
}

void Slider::UpdateFromPointer(Vec2 screen) {
    // The track is the rectangle the handle (or else the fill) slides in.
    RectTransform* track = nullptr;
    if (RectTransform* h = _handle.Get()) track = h->ParentRect();
    if (!track)
        if (RectTransform* f = _fill.Get()) track = f->ParentRect();
    if (!track) track = GetGameObject().GetComponent<RectTransform>();
    if (!track) return;
    Vec2 local = track->ScreenToLocal(screen);
    Rect r = track->GetRect();
    // Local coordinates start at the pivot, so r.x is subtracted: on a track 200 wide with pivot
    // 0.5, local x 50 gives (50 + 100) / 200 = 0.75.
    float t = Horizontal() ? (r.width > 0 ? (local.x - r.x) / r.width : 0)
                           : (r.height > 0 ? (local.y - r.y) / r.height : 0);
    t = std::clamp(t, 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) UpdateFromPointer(e.position);
}

}  // namespace cascade
