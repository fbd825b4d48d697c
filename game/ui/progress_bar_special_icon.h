#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/sequence.h"
#include "game/levels/level_type.h"
#include "game/levels/settings.h"

namespace cascade {

class Image;
class Level;
class Text;
struct Sprite;

/// The badge of the coming special level on the progress bar: the level's symbol, or on boss
/// levels the boss badge with the boss's target value.
class ProgressBarSpecialIcon final : public Component {
public:
    /// The symbols of the special level types.
    struct Icons {
        std::shared_ptr<const Sprite> magnetIcon;
        std::shared_ptr<const Sprite> movingWallIcon;
        std::shared_ptr<const Sprite> lockIcon;
        std::shared_ptr<const Sprite> mathGateIcon;
        std::shared_ptr<const Sprite> superIcon;

        /// The symbol of a level type; none for the ordinary and boss types.
        std::shared_ptr<const Sprite> GetSprite(LevelType levelType) const;
    };

    // Set by the template's builder.
    Icons icons;
    Ref<Image> holder;    ///< the badge behind the symbol
    Ref<Image> icon;      ///< the special level's symbol
    Ref<Image> bossIcon;  ///< shown instead of the symbol on boss levels
    Ref<Text> text;       ///< the boss's value
    Color defaultColor = Color::White();
    std::shared_ptr<const Sprite> defaultHolder;
    std::shared_ptr<const Sprite> bossHolder;

    /// Shows the symbol of the level, or the boss badge with its value as the blocks of
    /// `gameMode` show it.
    void SetIcon(const Level& level, GameMode gameMode = GameMode::Default);
    /// Stops a running recolouring; badge and boss symbol take the default colour.
    void ResetColor();
    /// Recolours the badge and the boss symbol together over `time` seconds.
    void ChangeColor(Color color, float time);

private:
    Sequence _colorTween;
};

}  // namespace cascade
