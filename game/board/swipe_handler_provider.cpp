/*
 * Chooses swipe rules by level type from two handlers built once; each boss lookup retargets the
 * one shared merge-target handler, so a reference handed out for an earlier boss level points to
 * that same object.
 */
#include "game/board/swipe_handler_provider.h"

#include "engine/scene/services.h"
#include "game/board/default_swipe_handler.h"
#include "game/board/merge_target_swipe_handler.h"
#include "game/levels/level.h"

namespace cascade {

SwipeHandlerProvider::SwipeHandlerProvider(const Services& instantiator)
    : _defaultSwipeHandler(std::make_unique<DefaultSwipeHandler>(instantiator.Get<EntitiesManager>(),
                                                                 instantiator.Get<EntitiesConfig>())),
      _mergeTargetSwipeHandler(std::make_unique<MergeTargetSwipeHandler>(instantiator.Get<EntitiesManager>(),
                                                                         instantiator.Get<EntitiesConfig>(),
                                                                         instantiator.Get<IBlockSpawner>())) {}

// Defined here, where both handler types are complete: the header only forward-declares them, and
// unique_ptr must see the full type to delete it.
SwipeHandlerProvider::~SwipeHandlerProvider() = default;

EntitiesManager::SwipeHandler& SwipeHandlerProvider::operator[](const Level& level) {
    if (level.LevelType() != LevelType::Boss) return *_defaultSwipeHandler;
    int32_t target = 0;
    for (const Level::EntityDescription& description : level.entities)
        if (description.type == EntityTypes::Boss) {
            target = description.extraValue;
            break;
        }
    // Set even when no boss was found, so a target of 64 from one level can't linger into the
    // next.
    _mergeTargetSwipeHandler->SetTarget(target);
    return *_mergeTargetSwipeHandler;
}

}  // namespace cascade
