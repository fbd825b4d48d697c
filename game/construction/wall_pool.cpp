/*
 * Keeps walls in the platform colour: the constructor takes the colours already set, later ones
 * arrive by event, and Add paints each new wall. Walls out on the board are not in ObjectPool, so
 * the event handler here passes them by.
 */
#include "game/construction/wall_pool.h"

namespace cascade {

// "WallPoll" is the holder's name as the game has always called it.
WallPool::WallPool(const BuildContext& context, const EntitiesConfig& config, Settings& settings)
    : ScenePool(context, LoadEntityTemplate<Wall>(config.WallPrefab(), "wall"), "WallPoll") {
    if (const auto& colors = settings.EnvironmentColors()) {
        _templateColor = colors->PlatformColor();
        _hasTemplateColor = true;
    }
    _subscriptions.push_back(settings.EnvironmentChanged.Subscribe(
        [this](const EnvironmentColors& colors) { OnEnvironmentChanged(colors); }));
}

void WallPool::Add(int i) {
    for (int k = 0; k < i; ++k) {
        Wall& wall = InstantiateEntity(*Original, Context(), _poolTransform);
        if (_hasTemplateColor) wall.SetColor(_templateColor);
        wall.GetGameObject().SetActive(false);
        // Subscribed once at making, for all later reuses; Return ignores a wall that is already
        // idle, so a repeated event does not queue it twice.
        _subscriptions.push_back(wall.ReturnToPool.Subscribe([this](Wall& w) { Return(&w); }));
        ObjectPool.push_back(&wall);
    }
}

void WallPool::OnEnvironmentChanged(const EnvironmentColors& colors) {
    _templateColor = colors.PlatformColor();
    _hasTemplateColor = true;
    for (Wall* wall : ObjectPool) wall->SetColor(colors.PlatformColor());
}

}  // namespace cascade
