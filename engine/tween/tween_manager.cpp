#include "engine/tween/tween_manager.h"

namespace cascade {

TweenManager& TweenManager::Instance() {
    static TweenManager manager;
    return manager;
}

void TweenManager::Update(float, float) {}

}  // namespace cascade
