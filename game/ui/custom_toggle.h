#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/image.h"

namespace cascade {

class Toggle;

/// Wraps the toggle on the same object and shows a cross over it: the cross is visible exactly
/// when the toggle's state differs from `inverted` (a struck-through icon for "off").
class CustomToggle final : public Component {
public:
    // Set by the template's builder.
    Ref<Image> cross;
    bool inverted = false;

    /// The engine toggle on the same object, found when the component wakes.
    Toggle* GetToggle() const { return _toggle.Get(); }

    /// Sets the state without raising the toggle's event, and updates the cross.
    void SetIsOnWithoutNotify(bool value);

protected:
    void Awake() override;

private:
    void OnValueChanged(bool value);
    void UpdateCross(bool value);

    Ref<Toggle> _toggle;
    Connection _valueChanged;
};

}  // namespace cascade
