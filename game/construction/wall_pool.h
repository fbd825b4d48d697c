#pragma once

#include <vector>

#include "engine/core/event.h"
#include "game/board/wall.h"
#include "game/construction/scene_pool.h"
#include "game/levels/entities_config.h"
#include "game/levels/settings.h"

namespace cascade {

/// The pool of walls; it carries the current platform colour into every wall it makes and into
/// the idle ones.
class WallPool final : public ScenePool<Wall> {
public:
    WallPool(const BuildContext& context, const EntitiesConfig& config, Settings& settings);

    void Add(int i) override;
    void OnEnvironmentChanged(const EnvironmentColors& colors);

    /// The colour new walls take.
    Color TemplateColor() const { return _templateColor; }

private:
    Color _templateColor = Color::White();
    bool _hasTemplateColor = false;
    std::vector<Connection> _subscriptions;
};

}  // namespace cascade
