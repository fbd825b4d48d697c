#pragma once

#include "engine/core/color.h"
#include "engine/scene/ref.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace cascade {

/// Base of the widgets a finger can operate. It tints its target graphic by state (normal,
/// pressed, disabled) and ignores presses while it is not interactable; it still blocks them
/// from the widgets below (see EventSystem).
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    enum class State { Normal, Pressed, Disabled };
    enum class Transition { None, ColorTint };
    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor{0.80f, 0.80f, 0.84f, 1};
        Color disabledColor{0.70f, 0.70f, 0.74f, 0.55f};
        float colorMultiplier = 1;
        float fadeDuration = 0.08f;  ///< real seconds
        /// Real seconds the widget must stay off before it looks off; a short lock (while
        /// something else finishes) then never flashes it. It takes no presses meanwhile.
        float disabledDelay = 0;
    };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on);
    /// Interactable, and active and enabled.
    bool IsInteractable() const { return _interactable && IsActiveAndEnabled(); }

    /// The graphic tinted by state; by default the first graphic on the same object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { _target = Ref<Graphic>(graphic); }
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition t) { _transition = t; }
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);

    State CurrentState() const;
    /// A finger is down on it.
    bool IsPressed() const { return _pressedBy >= 0 && IsInteractable(); }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

protected:
    void Awake() override;
    void OnEnable() override { ApplyState(true); }
    void OnDisable() override;
    void Update() override;
    /// Applies the look of the current state; instant skips the fade.
    void ApplyState(bool instant);

private:
    Ref<Graphic> _target;
    bool _targetSearched = false;
    bool _interactable = true;
    int _pressedBy = -1;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    float _offFor = -1;          ///< real seconds off while the off look waits; < 0 when none waits
    bool _disabledLook = false;  ///< the off look is applied
};

}  // namespace cascade
