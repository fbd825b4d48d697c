#pragma once

#include "engine/haptics/haptics.h"

struct _SDL_GameController;

namespace cascade {

/// Rumbles the first connected game controller; without one, each pulse is a debug log line.
class SdlHaptics final : public IHaptics {
public:
    SdlHaptics();
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;  // owns the controller
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    bool Enabled() const override { return _enabled; }
    void SetEnabled(bool enabled) override { _enabled = enabled; }
    void Feedback(int power) override;
    /// A controller that can rumble is connected.
    bool HasController();

private:
    _SDL_GameController* Controller();

    bool _enabled = true;
    bool _started = false;
    _SDL_GameController* _controller = nullptr;
};

}  // namespace cascade
