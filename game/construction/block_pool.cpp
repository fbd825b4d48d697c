/*
 * Makes blocks from one template and keeps their look in step with the settings. Palette and death
 * effect live in the template's data, so later copies start with them; the game mode is kept in
 * the pool and applied to each new block. A settings change updates the stored value first and
 * then the pooled blocks.
 */
#include "game/construction/block_pool.h"

namespace cascade {

BlockPool::BlockPool(const BuildContext& context, const EntitiesConfig& config, Settings& settings,
                     EffectManager* effectManager)
    : ScenePool(context, LoadEntityTemplate<Block>(config.BlockPrefab(), "block"), "BlockPool"),
      _effectManager(effectManager),
      _gameMode(settings.GameMode()) {
    Block::TemplateData& data = Original->GetData();
    data.currentEffect = settings.CurrentDeathEffect();
    if (const auto& colors = settings.BlockColors()) data.materials = colors->Materials();
    // The callbacks capture the pool itself, so the connections are kept in it and must not
    // outlive it.
    _subscriptions.push_back(settings.BlockColorsChanged.Subscribe(
        [this](const BlockColors& colors) { OnBlockColorsChanged(colors); }));
    _subscriptions.push_back(
        settings.EffectChanged.Subscribe([this](const std::string& effect) { OnBlockEffectChanged(effect); }));
    _subscriptions.push_back(
        settings.GameModeChanged.Subscribe([this](GameMode mode) { OnGameModeChanged(mode); }));
}

void BlockPool::Add(int i) {
    for (int k = 0; k < i; ++k) {
        Block& block = InstantiateEntity(*Original, Context(), _poolTransform);
        block.ChangeGameMode(_gameMode);
        block.SetEffectManager(_effectManager);
        block.GetGameObject().SetActive(false);
        // A block comes back by raising its own event, so its user needs no reference to the pool.
        _subscriptions.push_back(block.ReturnToPool.Subscribe([this](Block& b) { Return(&b); }));
        ObjectPool.push_back(&block);
    }
}

void BlockPool::Return(Block* toReturn) {
    if (!toReturn) return;
    // Thawed before it goes idle, so that a frozen block is not handed out again.
    toReturn->UnFreeze();
    ScenePool::Return(toReturn);
}

void BlockPool::OnBlockColorsChanged(const BlockColors& blockColors) {
    Original->GetData().materials = blockColors.Materials();
    for (Block* block : ObjectPool) block->SetMaterials(blockColors);
}

void BlockPool::OnBlockEffectChanged(const std::string& effect) {
    Original->GetData().currentEffect = effect;
    for (Block* block : ObjectPool) block->SetEffect(effect);
}

void BlockPool::OnGameModeChanged(GameMode gameMode) {
    _gameMode = gameMode;
    for (Block* block : ObjectPool) block->ChangeGameMode(gameMode);
}

}  // namespace cascade
