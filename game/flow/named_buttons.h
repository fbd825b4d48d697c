#pragma once

#include <optional>
#include <string>

#include "engine/core/vector.h"

namespace cascade {

class Button;
class SceneManager;

/// The interface's buttons by the names a player would give them, for the desktop's keys and
/// for scripted runs: "restart", "settings", "reward", "close" (of the advertisement, the rate
/// panel or the settings window on top), "star1" … "star5" of the rate panel; any other name is
/// an object's name, without regard to case, with or without a "Button" ending.
class NamedButtons {
public:
    /// The shown, interactable button of that name, topmost first; nullptr when there is none.
    static Button* Find(const SceneManager& scenes, const std::string& name);
    /// Where to touch for the name, in screen pixels: the button's centre; else the centre of the
    /// shown, interactable toggle of that object name, with or without a "Toggle" ending ("sound"
    /// of the slide-out); or for "close" with only the settings slide-out open, a free spot of the
    /// slide-out, which closes it.
    static std::optional<Vec2> TouchPoint(const SceneManager& scenes, const std::string& name);
};

}  // namespace cascade
