/*
 * Connects the AudioMixer to the sound device through SDL_mixer's music hook. Open starts the
 * device, reads back its real format and installs Feed, which SDL then calls from its audio thread
 * whenever it needs samples. The globals are shared with that thread, so they are set before the
 * hook goes in.
 */
#include "engine/platform/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace cascade {
namespace {

bool gOpen = false;
int gChannels = 2;
int gRate = 48000;
std::vector<float> gBuffer;

void Feed(void*, Uint8* stream, int bytes) {
    // Opened as signed 16-bit without allowed changes, so SDL converts for the hardware.
    int frames = bytes / int(sizeof(int16_t) * size_t(gChannels));
    if (gBuffer.size() < size_t(frames) * size_t(gChannels)) gBuffer.resize(size_t(frames) * size_t(gChannels));
    AudioMixer::Instance().Mix(gBuffer.data(), frames, gChannels, gRate);
    auto* out = reinterpret_cast<int16_t*>(stream);
    // Clamped first, since a mix louder than full scale would not fit in 16 bits.
    for (size_t i = 0; i < size_t(frames) * size_t(gChannels); ++i)
        out[i] = int16_t(std::clamp(gBuffer[i], -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

bool SdlAudio::Open(int sampleRate, int bufferFrames) {
    // A second Open keeps the running device and ignores its arguments.
    if (gOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("no sound: ", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudioDevice(sampleRate, AUDIO_S16SYS, 2, bufferFrames, nullptr, 0) != 0) {
        Log::Warning("no sound: ", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    gRate = rate > 0 ? rate : sampleRate;
    gChannels = std::clamp(channels, 1, 2);
    // Twice the requested buffer, 4096 floats for 1024 stereo frames, so Feed seldom has to
    // allocate on the audio thread.
    gBuffer.assign(size_t(bufferFrames) * size_t(gChannels) * 2, 0.0f);
    Mix_HookMusic(Feed, nullptr);
    AudioMixer::Instance().SetHasDevice(true);
    gOpen = true;
    Log::Info("sound: ", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", " at ", gRate, " Hz");
    return true;
}

void SdlAudio::Close() {
    if (!gOpen) return;
    // The hook is removed before the device closes, so Feed is no longer called during the
    // teardown.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioMixer::Instance().SetHasDevice(false);
    gOpen = false;
}

bool SdlAudio::IsOpen() { return gOpen; }

}  // namespace cascade
