#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace cascade {

/// A development tool inside the debug window.
class DebugTool : public Component {
protected:
    DebugTool() = default;
};

/// A labelled slider with step buttons either side; reports whole values.
class DebugSlider final : public Component {
public:
    /// The slider's value, rounded to the nearest integer, whenever it changes.
    Event<int32_t> SliderValueChanged;

    // Set by the template's builder.
    Ref<Slider> slider;
    Ref<Button> left;
    Ref<Button> right;
    Ref<Text> optionText;

    void SetText(const std::string& text);
    /// Sets the range and the value without raising SliderValueChanged.
    void SetSliderValues(int32_t current, int32_t max);
    void SetSliderValues(int32_t current, int32_t min, int32_t max);

protected:
    void Awake() override;

private:
    Connection _left, _right, _changed;
    bool _quiet = false;  // while SetSliderValues moves the slider
};

/// Would set the game mode; in this game it removes itself on its first frame.
class GameModeDebugTool : public DebugTool {
public:
    Ref<DebugSlider> slider;

protected:
    void Start() override;
};

/// Would pick the level; in this game it removes itself on its first frame.
class LevelDebugTool : public DebugTool {
public:
    Ref<DebugSlider> slider;

protected:
    void Start() override;
};

class SpecialLevelsDebugTool : public LevelDebugTool {};
class BossLevelsDebugTool final : public SpecialLevelsDebugTool {};

/// The development window opened from the debug slide-out. It goes on its first frame, and when
/// a finger goes down on it.
class DebugWindow final : public Component, public IPointerDownHandler {
public:
    // Set by the template's builder.
    Ref<RectTransform> background;
    std::vector<Ref<Button>> toolButtons;
    std::vector<Ref<DebugTool>> tools;
    Ref<Button> closeButton;

    void Hide();
    void OnPointerDown(PointerEventData& eventData) override;

protected:
    void Start() override;
};

}  // namespace cascade
