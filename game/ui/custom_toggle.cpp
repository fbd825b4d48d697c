/*
 * Keeps a cross image in step with a toggle, both through the toggle's event and on silent
 * changes.
 */
#include "game/ui/custom_toggle.h"

#include "engine/scene/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/toggle.h"

namespace cascade {

void CustomToggle::Awake() {
    _toggle = GetGameObject().GetComponent<Toggle>();
    if (!_toggle) return;
    _valueChanged = _toggle->ValueChanged.Subscribe([this](bool value) { OnValueChanged(value); });
    UpdateCross(_toggle->IsOn());
}

void CustomToggle::SetIsOnWithoutNotify(bool value) {
    if (Toggle* toggle = _toggle.Get()) toggle->SetIsOnWithoutNotify(value);
    // The silent setter raises no event, so the cross must be updated here.
    UpdateCross(value);
}

void CustomToggle::OnValueChanged(bool value) {
    UpdateCross(value);
}

void CustomToggle::UpdateCross(bool value) {
    // With inverted set, "off" shows the cross: false != true.
    if (Image* image = cross.Get()) image->GetGameObject().SetActive(value != inverted);
}

}  // namespace cascade
