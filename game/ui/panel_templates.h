#pragma once

#include <memory>

#include "engine/core/color.h"

namespace cascade {

class Template;
struct Sprite;

/// The templates of the reward button, the rate panel, the settings panels and the tutorial
/// hand, laid out like the HUD in canvas units of a screen 2960 units high.
namespace panel_templates {

struct Look {
    Color panel = Color::FromRgb(0x34446B);
    Color band{1, 1, 1, 0.07f};
    Color button = Color::FromRgb(0x45588A);
    Color reward = Color::FromRgb(0x5CC9A7);
    Color rate = Color::FromRgb(0x7FB2FF);
    Color close = Color::FromRgb(0xFF8A8A);
    Color star = Color::FromRgb(0xF7C948);
    Color veil{0.03f, 0.04f, 0.10f, 0.55f};
    Color outline{0.05f, 0.07f, 0.16f, 0.7f};
    Color softText{0.80f, 0.85f, 1.0f, 0.9f};
    float buttonDiameter = 200;  ///< the HUD's round buttons; far over 44 points on any phone
    float hudTop = 190;          ///< from the safe area's top to the HUD buttons' centres
    float sideMargin = 50;       ///< from the safe area's sides to the HUD buttons' edges

    static const Look& Default();
};

std::shared_ptr<Template> RewardButton();
std::shared_ptr<Template> RateUs();
/// The slide-out under the HUD's settings button.
std::shared_ptr<Template> SettingsSlider();
/// The modal window that pauses the game.
std::shared_ptr<Template> SettingsWindow();
std::shared_ptr<Template> TutorialHand();
/// The development slide-out with the debug button.
std::shared_ptr<Template> DebugSettings();
std::shared_ptr<Template> DebugWindow();

/// A five-pointed star, filled or as an outline: lit and unlit stars differ in shape, not only
/// in colour.
std::shared_ptr<const Sprite> StarSprite(bool filled);

/// Registers these templates, each under its own path in ui_paths; the interface configuration
/// then names the one it wants for each panel.
void Register();

}  // namespace panel_templates
}  // namespace cascade
