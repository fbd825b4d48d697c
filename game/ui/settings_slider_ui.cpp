#include "game/ui/settings_slider_ui.h"

#include "engine/haptics/haptics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/input/input.h"
#include "game/input/input_restriction.h"
#include "game/ui/custom_toggle.h"

namespace cascade {

namespace {
void SetInteractable(Component& control, bool on) {
    if (auto* selectable = control.GetGameObject().GetComponent<Selectable>())
        selectable->SetInteractable(on);
}
}  // namespace

Sequence FlyOut(Component& owner, Component& control, float time) {
    Transform& t = control.GetTransform();
    Vec3 place = t.LocalPosition();
    Ref<Component> target(control);
    return Sequence::Create(owner)
        .Append(TweenLocalPosition(t, place, time).SetFrom(Vec3::Zero()))
        .Join(TweenScale(t, Vec3::One(), time).SetFrom(Vec3::Zero()))
        .OnComplete([target] {
            if (Component* c = target.Get()) SetInteractable(*c, true);
        });
}

Sequence FlyIn(Component& owner, Component& control, float time) {
    Transform& t = control.GetTransform();
    return Sequence::Create(owner)
        .Append(TweenLocalPosition(t, Vec3::Zero(), time))
        .Join(TweenScale(t, Vec3::Zero(), time));
}

void SettingsSliderUI::Inject(const Services& services) {
    Construct(services.Get<IHaptics>(), services.Get<IInput>(), services.Get<KeyValueStore>());
}

void SettingsSliderUI::Construct(IHaptics& vibrator, IInput& input, KeyValueStore& store) {
    _vibrator = &vibrator;
    _input = &input;
    _store = &store;
    _restriction = HeldInputLock(input);
}

void SettingsSliderUI::Start() {
    CustomToggle* toggle = vibrationButton.Get();
    if (!toggle || !toggle->GetToggle()) return;
    _vibrationChanged =
        toggle->GetToggle()->ValueChanged.Subscribe([this](bool value) { OnVibrationClicked(value); });
    toggle->SetIsOnWithoutNotify(_vibrator && _vibrator->Enabled());
    SetInteractable(*toggle, false);
    _fly = FlyOut(*this, *toggle, time);
}

void SettingsSliderUI::OnVibrationClicked(bool value) {
    if (_vibrator) _vibrator->SetEnabled(value);
    if (_store) _store->SetInt(VibrationKey, value ? 1 : 0);
    VibrationClicked.Raise();
}

void SettingsSliderUI::OnPointerDown(PointerEventData&) {
    Closed.Raise();
}

void SettingsSliderUI::Hide() {
    if (_hiding || Destroyed()) return;
    _hiding = true;
    _restriction.Release();
    CustomToggle* toggle = vibrationButton.Get();
    if (!toggle) {
        cascade::Destroy(&GetGameObject());
        return;
    }
    SetInteractable(*toggle, false);
    _fly.Kill();
    GameObject* panel = &GetGameObject();
    _fly = FlyIn(*this, *toggle, time).OnComplete([panel] { cascade::Destroy(panel); });
}

}  // namespace cascade
