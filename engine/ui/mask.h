#pragma once

#include <array>

#include "engine/core/vector.h"
#include "engine/scene/component.h"

namespace cascade {

/// Children of this object are drawn, and can be touched, only inside its rectangle (rotation and
/// scale included). Masks inside masks clip to the overlap. The object's own graphic draws
/// unless ShowMaskGraphic is off; it still takes touches then.
class Mask final : public Component {
public:
    bool ShowMaskGraphic() const { return _showMaskGraphic; }
    void SetShowMaskGraphic(bool on) { _showMaskGraphic = on; }
    /// The clipping quad in screen pixels: lower left, upper left, upper right, lower right.
    std::array<Vec2, 4> ScreenQuad() const;

private:
    bool _showMaskGraphic = true;
};

}  // namespace cascade
