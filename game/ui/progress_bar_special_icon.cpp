#include "game/ui/progress_bar_special_icon.h"

#include <string>

#include "engine/scene/game_object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/board/block.h"
#include "game/levels/level.h"

namespace cascade {

std::shared_ptr<const Sprite> ProgressBarSpecialIcon::Icons::GetSprite(LevelType levelType) const {
    switch (levelType) {
        case LevelType::Magnet:
            return magnetIcon;
        case LevelType::MovingWall:
            return movingWallIcon;
        case LevelType::Lock:
            return lockIcon;
        case LevelType::MathGate:
            return mathGateIcon;
        case LevelType::Super:
            return superIcon;
        default:
            return nullptr;
    }
}

namespace {

// The value as the player will build it: in the powers-of-two mode the blocks (and the boss's
// sign) show 2^v, and a badge showing v would ask for another number.
std::string BossValue(const Level& level, GameMode gameMode) {
    for (const Level::EntityDescription& entity : level.entities)
        if (entity.type == EntityTypes::Boss)
            return gameMode == GameMode::Like2048 ? FormatBlockValue(entity.extraValue, gameMode)
                                                  : std::to_string(entity.extraValue);
    return "0";
}

void Show(const Ref<Image>& image, bool shown) {
    if (Image* i = image.Get()) i->GetGameObject().SetActive(shown);
}

}  // namespace

void ProgressBarSpecialIcon::SetIcon(const Level& level, GameMode gameMode) {
    bool boss = level.LevelType() == LevelType::Boss;
    if (Image* badge = holder.Get()) {
        float scale = boss ? 1.25f : 1.0f;
        badge->GetTransform().SetLocalScale({scale, scale, 1});
        badge->SetSprite(boss ? bossHolder : defaultHolder);
    }
    Show(bossIcon, boss);
    Show(icon, !boss);
    if (!boss)
        if (Image* symbol = icon.Get()) symbol->SetSprite(icons.GetSprite(level.LevelType()));
    if (Text* label = text.Get()) label->SetText(boss ? BossValue(level, gameMode) : "");
}

void ProgressBarSpecialIcon::ResetColor() {
    // A tween left running would overwrite the default colour on its next step.
    _colorTween.Kill();
    if (Image* badge = holder.Get()) badge->SetColor(defaultColor);
    if (Image* boss = bossIcon.Get()) boss->SetColor(defaultColor);
}

void ProgressBarSpecialIcon::ChangeColor(Color color, float time) {
    _colorTween.Kill();
    if (time <= 0) {
        // At once, not on the next tween step: the badge must not show its old colour for a frame.
        if (Image* badge = holder.Get()) badge->SetColor(color);
        if (Image* boss = bossIcon.Get()) boss->SetColor(color);
        return;
    }
    // Both tweens are joined into one sequence, so they run side by side and a single Kill stops
    // the pair. The level's symbol in icon keeps its colour.
    _colorTween = Sequence::Create(*this);
    if (Image* badge = holder.Get()) _colorTween.Join(TweenColor(*badge, color, time));
    if (Image* boss = bossIcon.Get()) _colorTween.Join(TweenColor(*boss, color, time));
}

}  // namespace cascade
