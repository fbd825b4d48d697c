#pragma once

#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace cascade {

/// Where the game stands on a screen of any shape, in pixels with the origin at the bottom left:
/// a portrait column centred in the safe area, at most 3:4 wide, whose interface is scaled down
/// when the HUD would not fit across it; and the part of the column between the HUD and the
/// reward button, where the board and the boss must stay.
struct ScreenLayout {
    /// Interface units the HUD needs across: both buttons, the caption and the gaps between.
    static constexpr float kColumnUnits = 1240;
    /// The screen's height in interface units when nothing is too narrow.
    static constexpr float kReferenceHeight = 2960;
    /// The widest the column gets, as width over height; a wider window shows the background
    /// beside it.
    static constexpr float kMaxAspect = 0.75f;
    /// Units from the column's top taken by the HUD and the progress bar (its badge included),
    /// with a gap below.
    static constexpr float kTopBand = 760;
    /// Units from the column's bottom taken by the reward button, with a gap above.
    static constexpr float kBottomBand = 430;
    /// Units kept clear at the column's sides.
    static constexpr float kSideMargin = 50;

    Rect column;      ///< pixels
    float scale = 1;  ///< pixels per interface unit inside the column
    Rect board;       ///< pixels

    /// The layout of a screen of `screen` pixels with that safe area. A safe area that is empty
    /// or lies outside the screen counts as the whole screen.
    static ScreenLayout For(Vec2 screen, Rect safeArea);
    /// The layout of the screen now.
    static ScreenLayout Current();
};

/// Keeps its object, the child of a SafeArea, on the layout's column: centred where the column
/// is, sized in column units and scaled to the column's scale, so whatever is anchored inside it
/// fits across on every screen shape and follows a window resized while the game runs.
class GameColumn final : public Component {
public:
    /// Sets the rectangle and the scale from the screen now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void Update() override;

private:
    Vec2 _screen;
    Rect _safeArea;
    Rect _parent;
};

class Transform;

/// Under `parent` (stretched over the screen): a child kept in the safe area holding the game's
/// column, both laid out at once; returns the column's transform, where content goes.
Transform& AddGameColumn(Transform& parent);

}  // namespace cascade
