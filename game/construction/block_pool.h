#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/board/block.h"
#include "game/construction/scene_pool.h"
#include "game/levels/entities_config.h"
#include "game/levels/settings.h"

namespace cascade {

class EffectManager;

/// The pool of blocks. It carries the current palette, death effect and game mode into every
/// block it makes and into the idle ones; blocks on the board keep theirs until they come back.
class BlockPool final : public ScenePool<Block> {
public:
    BlockPool(const BuildContext& context, const EntitiesConfig& config, Settings& settings,
              EffectManager* effectManager);

    void Return(Block* toReturn) override;
    void Add(int i) override;

    void OnBlockColorsChanged(const BlockColors& blockColors);
    void OnBlockEffectChanged(const std::string& effect);
    void OnGameModeChanged(GameMode gameMode);

    const EntityTemplate<Block>& GetOriginal() const { return *Original; }

private:
    EffectManager* _effectManager;
    GameMode _gameMode;
    std::vector<Connection> _subscriptions;
};

}  // namespace cascade
