#pragma once

#include <memory>

#include "engine/core/color.h"

namespace cascade {

class Template;

/// The interface's templates: the root and the panels, laid out in canvas units for a screen
/// 2960 units high (the factory scales the canvas by screen height / 2960).
namespace ui_templates {

/// The HUD's and the bar's colours and sizes.
struct Look {
    Color buttonColor = Color::FromRgb(0x45588A);
    Color captionColor = Color::White();
    Color captionOutline{0.05f, 0.07f, 0.16f, 0.75f};
    Color pill{0.10f, 0.13f, 0.24f, 0.55f};
    Color barPanel{0.10f, 0.13f, 0.24f, 0.62f};
    Color emptySegment{1, 1, 1, 0.16f};
    Color badgeDefault = Color::FromRgb(0x6E7FAE);
    float buttonDiameter = 200;  ///< well over the 44 points a thumb needs on any phone
    float hudTop = 190;          ///< from the safe area's top to the buttons' centres
    float captionSize = 130;
    float ppu = 96;  ///< one grid step of the bar
    float segmentThickness = 32;
    float markerDiameter = 64;
    float badgeDiameter = 120;

    static const Look& Default();
};

/// A screen-space canvas with a scaler, an event system (when the scene has none) and a
/// SafeArea child.
std::shared_ptr<Template> Root();
/// LevelUI: settings and restart buttons in the top corners, the caption between them.
std::shared_ptr<Template> LevelHud();
/// ProgressBar across the top, below the HUD.
std::shared_ptr<Template> ProgressBar();
/// One segment of the bar's path.
std::shared_ptr<Template> ProgressBarNode();

/// Registers the root, the HUD and the bar, each under its own path in ui_paths.
void Register();

}  // namespace ui_templates
}  // namespace cascade
