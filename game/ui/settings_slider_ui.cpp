/*
 * Binds the settings toggles to haptics and preferences, and animates them out on Start and back
 * on Hide. Construct must run before Start, which hides the sound and motion toggles if it was
 * given no preferences. A player's change goes from the toggle through an On...Clicked handler to
 * the service, while a change made in the preferences returns through a second subscription that
 * sets the toggle silently, so the two directions cannot loop. The running sequences stay in
 * _flights so that Hide can stop them before starting the way back.
 */
#include "game/ui/settings_slider_ui.h"

#include "engine/haptics/haptics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/storage/key_value_store.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "game/effects/preferences.h"
#include "game/input/input.h"
#include "game/input/input_restriction.h"
#include "game/ui/custom_toggle.h"

namespace cascade {

namespace {
void SetInteractable(Component& control, bool on) {
    // Only a Selectable on the control's own object is switched; without one the call does
    // nothing.
    if (auto* selectable = control.GetGameObject().GetComponent<Selectable>())
        selectable->SetInteractable(on);
}
}  // namespace

Sequence FlyOut(Component& owner, Component& control, float time) {
    Transform& t = control.GetTransform();
    // The resting place is read from the control itself, so call this while it stands there: in
    // mid-flight, a passing position would become the new destination.
    Vec3 place = t.LocalPosition();
    // The sequence is tied to the owner, not to the control, so the control may be gone by
    // completion and is looked up again then.
    Ref<Component> target(control);
    return Sequence::Create(owner)
        .Append(TweenLocalPosition(t, place, time).SetFrom(Vec3::Zero()))
        .Join(TweenScale(t, Vec3::One(), time).SetFrom(Vec3::Zero()))
        .OnComplete([target] {
            if (Component* c = target.Get()) SetInteractable(*c, true);
        });
}

// Neither tween sets a start value, so a panel closed halfway through its fly-out turns back from
// where its controls are instead of jumping to their places first.
Sequence FlyIn(Component& owner, Component& control, float time) {
    Transform& t = control.GetTransform();
    return Sequence::Create(owner)
        .Append(TweenLocalPosition(t, Vec3::Zero(), time))
        .Join(TweenScale(t, Vec3::Zero(), time));
}

void SettingsSliderUI::Inject(const Services& services) {
    Construct(services.Get<IHaptics>(), services.Get<IInput>(), services.Get<KeyValueStore>(),
              services.Find<Preferences>());
}

void SettingsSliderUI::Construct(IHaptics& vibrator, IInput& input, KeyValueStore& store,
                                 Preferences* preferences) {
    _vibrator = &vibrator;
    _input = &input;
    _store = &store;
    _preferences = preferences;
    _restriction = HeldInputLock(input);
}

// Requiring an active object keeps the toggles that Start switched off out of both flights.
std::vector<CustomToggle*> SettingsSliderUI::Shown() const {
    std::vector<CustomToggle*> shown;
    for (CustomToggle* toggle : {soundButton.Get(), vibrationButton.Get(), motionButton.Get()})
        if (toggle && toggle->GetToggle() && toggle->GetGameObject().ActiveSelf()) shown.push_back(toggle);
    return shown;
}

void SettingsSliderUI::Start() {
    if (CustomToggle* toggle = vibrationButton.Get(); toggle && toggle->GetToggle()) {
        _vibrationChanged =
            toggle->GetToggle()->ValueChanged.Subscribe([this](bool value) { OnVibrationClicked(value); });
        toggle->SetIsOnWithoutNotify(_vibrator && _vibrator->Enabled());
    }
    // A toggle shows its preference, and follows it when a key changes it while the panel is open.
    auto follow = [this](Ref<CustomToggle>& ref, Event<bool>& changed, bool state, bool whenChanged,
                         void (SettingsSliderUI::*clicked)(bool), Connection& own, Connection& heard) {
        CustomToggle* toggle = ref.Get();
        if (!toggle || !toggle->GetToggle()) return;
        own = toggle->GetToggle()->ValueChanged.Subscribe(
            [this, clicked](bool value) { (this->*clicked)(value); });
        toggle->SetIsOnWithoutNotify(state);
        // whenChanged is the event value that means "on". Sound passes true; motion passes false,
        // so a MotionChanged of true gives true == false and turns the toggle off, matching the
        // negated ReducedMotion() used for its first state.
        heard = changed.Subscribe([ref, whenChanged](bool value) {
            if (CustomToggle* t = ref.Get()) t->SetIsOnWithoutNotify(value == whenChanged);
        });
    };
    if (_preferences) {
        follow(soundButton, _preferences->SoundChanged, _preferences->SoundOn(), true,
               &SettingsSliderUI::OnSoundClicked, _soundChanged, _soundHeard);
        follow(motionButton, _preferences->MotionChanged, !_preferences->ReducedMotion(), false,
               &SettingsSliderUI::OnMotionClicked, _motionChanged, _motionHeard);
    } else {
        // Nothing would keep these choices.
        for (CustomToggle* toggle : {soundButton.Get(), motionButton.Get()})
            if (toggle) toggle->GetGameObject().SetActive(false);
    }
    for (CustomToggle* toggle : Shown()) {
        SetInteractable(*toggle, false);
        _flights.push_back(FlyOut(*this, *toggle, time));
    }
}

void SettingsSliderUI::OnVibrationClicked(bool value) {
    if (_vibrator) _vibrator->SetEnabled(value);
    if (_store) _store->SetInt(VibrationKey, value ? 1 : 0);
    VibrationClicked.Raise();
}

void SettingsSliderUI::OnSoundClicked(bool value) {
    if (_preferences) _preferences->SetSoundOn(value);
    SoundClicked.Raise();
}

void SettingsSliderUI::OnMotionClicked(bool value) {
    // Negated because the toggle shows full motion while the preference stores reduced motion:
    // switching it on stores false.
    if (_preferences) _preferences->SetReducedMotion(!value);
}

void SettingsSliderUI::OnPointerDown(PointerEventData&) {
    Closed.Raise();
}

void SettingsSliderUI::Hide() {
    // A second call during the fly-in would otherwise restart the flights and postpone the
    // destruction.
    if (_hiding || Destroyed()) return;
    _hiding = true;
    _restriction.Release();
    for (Sequence& flight : _flights) flight.Kill();
    _flights.clear();
    std::vector<CustomToggle*> shown = Shown();
    GameObject* panel = &GetGameObject();
    // With no toggle there is no flight whose completion could destroy the panel, and back() below
    // needs a non-empty list.
    if (shown.empty()) {
        cascade::Destroy(panel);
        return;
    }
    for (CustomToggle* toggle : shown) {
        SetInteractable(*toggle, false);
        _flights.push_back(FlyIn(*this, *toggle, time));
    }
    // They all fly for the same time: the panel goes when the last has arrived.
    _flights.back() = _flights.back().OnComplete([panel] { cascade::Destroy(panel); });
}

}  // namespace cascade
