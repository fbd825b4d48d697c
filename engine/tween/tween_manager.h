#pragma once

namespace cascade {

/// Advances every running tween and sequence once per frame.
class TweenManager {
public:
    static TweenManager& Instance();
    void Update(float scaledDelta, float unscaledDelta);
};

}  // namespace cascade
