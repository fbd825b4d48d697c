#pragma once

#include <memory>

#include "game/board/entities_manager.h"

namespace cascade {

class DefaultSwipeHandler;
class Level;
class MergeTargetSwipeHandler;
class Services;

/// Holds one handler of each kind for the whole game and hands out the one a level plays with.
class SwipeHandlerProvider {
public:
    /// Makes both handlers from what `instantiator` provides: the entities manager, the entities
    /// configuration and the block spawner (the level builder).
    explicit SwipeHandlerProvider(const Services& instantiator);
    ~SwipeHandlerProvider();
    SwipeHandlerProvider(const SwipeHandlerProvider&) = delete;  // the handlers are shared by reference
    SwipeHandlerProvider& operator=(const SwipeHandlerProvider&) = delete;

    /// The default handler, or for a boss level the merge-target handler with its target set from
    /// the level's first boss description (0 without one).
    EntitiesManager::SwipeHandler& operator[](const Level& level);

    DefaultSwipeHandler& Default() const { return *_defaultSwipeHandler; }
    MergeTargetSwipeHandler& MergeTarget() const { return *_mergeTargetSwipeHandler; }

private:
    std::unique_ptr<DefaultSwipeHandler> _defaultSwipeHandler;
    std::unique_ptr<MergeTargetSwipeHandler> _mergeTargetSwipeHandler;
};

}  // namespace cascade
