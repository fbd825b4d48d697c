#pragma once

#include "engine/core/rect.h"
#include "engine/scene/component.h"

namespace cascade {

/// Keeps its object's rectangle inside the screen's safe area (clear of notches and rounded
/// corners) by anchoring it to the safe area's share of the screen.
class SafeArea final : public Component {
public:
    /// Sets the anchors from the screen now.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    /// A desktop window can be resized while the game runs.
    void Update() override;

private:
    Rect _applied;
    int _width = 0;
    int _height = 0;
};

}  // namespace cascade
