/*
 * Connects the debug slider to its step buttons and label, and takes debug objects out of the
 * scene: the two tools destroy their own object on Start, and DebugWindow does so on Start or on a
 * press.
 */
#include "game/tools/debug_window.h"

#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

// Rounds the slider's value to the nearest whole number before passing it on, so 2.6 arrives as 3.
// Without a slider the buttons get no handlers either.
void DebugSlider::Awake() {
    if (Slider* s = slider.Get()) {
        _changed = s->ValueChanged.Subscribe(
            [this](float value) { SliderValueChanged.Raise(int32_t(std::lround(value))); });
        // The handlers look the slider up through this handle at each click and do nothing when it
        // yields null.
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

void DebugSlider::SetSliderValues(int32_t current, int32_t max) {
    if (Slider* s = slider.Get()) {
        s->SetMaxValue(float(max));
        s->SetValueWithoutNotify(float(current));
    }
}

void DebugSlider::SetSliderValues(int32_t current, int32_t min, int32_t max) {
    if (Slider* s = slider.Get()) {
        // The new limits go in before the value that belongs to them.
        s->SetMinValue(float(min));
        s->SetMaxValue(float(max));
        s->SetValueWithoutNotify(float(current));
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
