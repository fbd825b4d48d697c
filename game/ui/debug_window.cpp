/*
 * Ties a slider to its two step buttons and passes its value on as an integer, with one flag that
 * mutes the event while code sets the range. The tools and the window itself destroy their own
 * objects as soon as Start runs.
 */
#include "game/ui/debug_window.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

void DebugSlider::Awake() {
    if (Slider* s = slider.Get()) {
        _changed = s->ValueChanged.Subscribe(
            [this](float value) {
                // Halves round away from zero: 2.5 is reported as 3 and -2.5 as -3.
                if (!_quiet) SliderValueChanged.Raise(int32_t(std::lround(value)));
            });
        // The step handlers keep a Ref and look the slider up at each click, so a click that finds
        // it gone does nothing.
        Ref<Slider> target = s;
        if (Button* b = left.Get())
            _left = b->Clicked.Subscribe([target] {
                if (Slider* t = target.Get()) t->SetValue(t->Value() - 1);
            });
        if (Button* b = right.Get())
            _right = b->Clicked.Subscribe([target] {
                if (Slider* t = target.Get()) t->SetValue(t->Value() + 1);
            });
    }
}

void DebugSlider::SetText(const std::string& text) {
    if (Text* t = optionText.Get()) t->SetText(text);
}

// A new bound clamps the old value and the slider reports that; it is part of setting the values.
void DebugSlider::SetSliderValues(int32_t current, int32_t max) {
    if (Slider* s = slider.Get()) {
        _quiet = true;
        s->SetMaxValue(float(max));
        s->SetValueWithoutNotify(float(current));
        _quiet = false;
    }
}

void DebugSlider::SetSliderValues(int32_t current, int32_t min, int32_t max) {
    if (Slider* s = slider.Get()) {
        _quiet = true;
        // Both bounds go in before the value, so `current` is set against the new range and not
        // the old one.
        s->SetMinValue(float(min));
        s->SetMaxValue(float(max));
        s->SetValueWithoutNotify(float(current));
        _quiet = false;
    }
}

void GameModeDebugTool::Start() {
    cascade::Destroy(&GetGameObject());
}

void LevelDebugTool::Start() {
    cascade::Destroy(&GetGameObject());
}

void DebugWindow::Start() {
    Hide();
}

void DebugWindow::OnPointerDown(PointerEventData&) {
    Hide();
}

void DebugWindow::Hide() {
    cascade::Destroy(&GetGameObject());
}

}  // namespace cascade
