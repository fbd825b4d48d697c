#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/ui/sprites.h"
#include "engine/ui/text.h"

namespace cascade {

class Button;
class Canvas;
class Image;
class RectTransform;
class Scene;
class Slider;
class Toggle;
class Transform;

/// Colours and sizes of the interface, in canvas units.
struct UiStyle {
    Color panel = Color::FromRgb(0x34446B);
    Color panelLight = Color::FromRgb(0x45588A);
    Color track = Color::FromRgb(0x26304D);
    Color accent = Color::FromRgb(0x7FB2FF);
    Color text = Color::White();
    Color textShadow{0.05f, 0.07f, 0.15f, 0.45f};
    float cornerRadius = 48;
    float fontSize = 72;

    static UiStyle& Default();
};

/// Builds finished-looking widgets from the engine's parts: rounded shapes with soft shadows,
/// rounded bold text, colour-tinted states. Everything returned can be restyled afterwards.
class Widgets {
public:
    /// A screen-space canvas scaled like the game's interface (screen height / reference height),
    /// with an event system in the scene if there is none yet.
    static Canvas& CreateCanvas(Scene& scene, const std::string& name = "Canvas",
                                float referenceHeight = 2960, int sortingOrder = 0);
    /// An empty interface object under `parent`.
    static RectTransform& CreateObject(const std::string& name, Transform& parent);
    /// Anchors the object at one point of its parent (0..1), at `position` from it, with a size.
    static void Place(RectTransform& rect, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
    /// Stretches the object over its parent, `inset` units in from every edge.
    static void Stretch(RectTransform& rect, float inset = 0);

    /// A rounded panel with a soft shadow.
    static Image& CreatePanel(Transform& parent, Vec2 size, Color color, float radius = -1,
                              bool shadow = true);
    /// A text label filling its own rectangle.
    static Text& CreateLabel(Transform& parent, const std::string& text, float size = -1,
                             Color color = Color::White(), TextAnchor alignment = TextAnchor::MiddleCenter);
    /// A rounded button with a centred label.
    static Button& CreateButton(Transform& parent, const std::string& label, Vec2 size, Color color);
    /// A round button holding an icon.
    static Button& CreateIconButton(Transform& parent, Sprites::Icon icon, float diameter, Color color);
    /// A pill-shaped on/off switch whose knob slides over.
    static Toggle& CreateSwitch(Transform& parent, Vec2 size, Color onColor);
    /// A rounded track with a fill and a round handle.
    static Slider& CreateSlider(Transform& parent, Vec2 size, Color fillColor);
};

}  // namespace cascade
