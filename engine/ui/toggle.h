#pragma once

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace cascade {

/// An on/off switch. A click flips it and raises ValueChanged with the new state; its graphic
/// (a check mark, a knob) shows while it is on.
class Toggle final : public Selectable, public IPointerClickHandler {
public:
    Event<bool> ValueChanged;

    bool IsOn() const { return _isOn; }
    /// Sets the state; raises ValueChanged when it changes.
    void SetIsOn(bool on);
    /// Sets the state without raising ValueChanged.
    void SetIsOnWithoutNotify(bool on);

    /// Shown while on, hidden while off (faded).
    Graphic* GetGraphic() const { return _graphic.Get(); }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(PointerEventData& eventData) override;

protected:
    void OnEnable() override;

private:
    void ShowGraphic(bool instant);

    Ref<Graphic> _graphic;
    bool _isOn = true;
};

}  // namespace cascade
