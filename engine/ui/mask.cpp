/*
 * Flattens the object's world corners into a clipping quad by dropping z; without a RectTransform
 * it returns four default points.
 */
#include "engine/ui/mask.h"

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"

namespace cascade {

std::array<Vec2, 4> Mask::ScreenQuad() const {
    auto* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect) return {};
    auto c = rect->WorldCorners();
    return {Vec2{c[0].x, c[0].y}, Vec2{c[1].x, c[1].y}, Vec2{c[2].x, c[2].y}, Vec2{c[3].x, c[3].y}};
}

}  // namespace cascade
