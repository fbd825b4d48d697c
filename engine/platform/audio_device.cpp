#include "engine/platform/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/core/log.h"

namespace cascade {

AudioDevice& AudioDevice::Shared() {
    static AudioDevice device;
    return device;
}

AudioDevice::~AudioDevice() { Close(); }

bool AudioDevice::Open(int frequency, int channels, int bufferFrames) {
    if (_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _error = SDL_GetError();
        Log::Warning("No sound: ", _error);
        return false;
    }
    if (Mix_OpenAudio(frequency, AUDIO_S16SYS, channels, bufferFrames) != 0) {
        _error = Mix_GetError();
        Log::Warning("No sound device (", _error, "); the game stays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Uint16 format = 0;
    Mix_QuerySpec(&_frequency, &format, &_channels);
    _open = true;
    _error.clear();
    Log::Debug("Sound device open: ", _frequency, " Hz, ", _channels, " channels");
    return true;
}

void AudioDevice::Close() {
    if (!_open) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _open = false;
}

}  // namespace cascade
