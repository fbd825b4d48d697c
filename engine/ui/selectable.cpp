#include "engine/ui/selectable.h"

#include "engine/core/frame_demand.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"

namespace cascade {

void Selectable::Awake() {
    TargetGraphic();
}

Graphic* Selectable::TargetGraphic() const {
    // The lookup happens once, even if it finds nothing; a graphic added later has to be given
    // through SetTargetGraphic.
    if (!_target && !_targetSearched) {
        auto* self = const_cast<Selectable*>(this);
        self->_targetSearched = true;
        self->_target = Ref<Graphic>(GetGameObject().GetComponent<Graphic>());
    }
    return _target.Get();
}

void Selectable::SetInteractable(bool on) {
    if (_interactable == on) return;
    _interactable = on;
    if (!on) _pressedBy = -1;
    ApplyState(false);
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    ApplyState(true);
}

Selectable::State Selectable::CurrentState() const {
    if (!IsInteractable()) return State::Disabled;
    return _pressedBy >= 0 ? State::Pressed : State::Normal;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (!IsInteractable()) return;
    _pressedBy = e.pointerId;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    // Only the pointer that pressed last can release the widget; -1 means none.
    if (_pressedBy != e.pointerId) return;
    _pressedBy = -1;
    ApplyState(false);
}

void Selectable::OnDisable() {
    _pressedBy = -1;
    ApplyState(true);
}

void Selectable::Update() {
    if (_offFor < 0) return;
    // Counted in frames' real time rather than against a clock reading, so it holds in any frame
    // context.
    _offFor += Time::UnscaledDeltaTime();
    if (_offFor >= _colors.disabledDelay)
        ApplyState(false);
    else
        FrameDemand::At(Time::UnscaledElapsed() + (_colors.disabledDelay - _offFor));
}

void Selectable::ApplyState(bool instant) {
    if (_transition != Transition::ColorTint) return;
    Graphic* g = TargetGraphic();
    if (!g) return;
    State s = IsActiveAndEnabled() ? CurrentState() : State::Normal;
    if (s == State::Disabled && !instant && _colors.disabledDelay > 0 && !_disabledLook) {
        // Just switched off: the look waits for the delay; Update comes back when it is due.
        if (_offFor < 0) {
            _offFor = 0;
            FrameDemand::NextFrame();
        }
        if (_offFor < _colors.disabledDelay) return;
    }
    _offFor = -1;
    _disabledLook = s == State::Disabled;
    Color c = s == State::Pressed    ? _colors.pressedColor
              : s == State::Disabled ? _colors.disabledColor
                                     : _colors.normalColor;
    Color k = c * _colors.colorMultiplier;
    k.a = c.a;
    g->CrossFadeColor(k, instant ? 0.0f : _colors.fadeDuration);
}

}  // namespace cascade
