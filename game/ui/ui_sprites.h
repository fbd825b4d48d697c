#pragma once

#include <memory>

namespace cascade {

struct Sprite;

/// The game's own interface pictures, drawn once from shapes and cached; white where the image's
/// colour should show.
namespace ui_sprites {

std::shared_ptr<const Sprite> Magnet();
std::shared_ptr<const Sprite> MovingWall();
std::shared_ptr<const Sprite> MathGate();
/// A crown, worn above the boss badge.
std::shared_ptr<const Sprite> Crown();
/// The boss badge: a disc with a scalloped rim.
std::shared_ptr<const Sprite> Rosette();

}  // namespace ui_sprites
}  // namespace cascade
