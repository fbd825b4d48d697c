/*
 * Turns a feedback power into a rumble on a game controller. The controller is looked up when
 * needed, so one plugged in or removed between pulses is noticed at the next call.
 */
#include "engine/platform/sdl_haptics.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace cascade {

SdlHaptics::SdlHaptics() { _started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

SdlHaptics::~SdlHaptics() {
    if (_controller) SDL_GameControllerClose(_controller);
    if (_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* SdlHaptics::Controller() {
    if (!_started) return nullptr;
    // An unplugged controller is closed first, so the search below can open another in the same
    // call.
    if (_controller && !SDL_GameControllerGetAttached(_controller)) {
        SDL_GameControllerClose(_controller);
        _controller = nullptr;
    }
    if (!_controller)
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i) && (_controller = SDL_GameControllerOpen(i))) break;
    return _controller;
}

bool SdlHaptics::HasController() {
    SDL_GameController* controller = Controller();
    return controller && SDL_GameControllerHasRumble(controller);
}

void SdlHaptics::Feedback(int power) {
    if (!_enabled || power < 1) return;
    PulseShape shape = ShapeOf(power);
    SDL_GameController* controller = Controller();
    if (controller) {
        // At strength 1 the high-frequency motor gets 65535 and the low-frequency one 39321. A
        // failed rumble falls through to the log line.
        auto high = Uint16(shape.strength * 0xFFFF);
        auto low = Uint16(shape.strength * 0.6f * 0xFFFF);
        if (SDL_GameControllerRumble(controller, low, high, Uint32(shape.milliseconds)) == 0) return;
    }
    Log::Debug("Haptic pulse, power ", power, " (", shape.milliseconds, " ms): no controller to rumble");
}

}  // namespace cascade
