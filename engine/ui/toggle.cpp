/*
 * Keeps the on/off state and makes the graphic follow it through ShowGraphic: SetIsOn fades over
 * 0.1, the other callers switch at once.
 */
#include "engine/ui/toggle.h"

namespace cascade {

void Toggle::SetIsOn(bool on) {
    if (_isOn == on) return;
    _isOn = on;
    ShowGraphic(false);
    // Raised after the state is stored, so a handler reading IsOn sees the new value.
    ValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    ShowGraphic(true);
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = Ref<Graphic>(graphic);
    ShowGraphic(true);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic(true);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::ShowGraphic(bool instant) {
    if (Graphic* g = _graphic.Get())
        g->CrossFadeColor(_isOn ? Color::White() : Color::Clear(), instant ? 0.0f : 0.1f);
}

}  // namespace cascade
