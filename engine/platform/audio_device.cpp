#include "engine/platform/audio_device.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/core/log.h"

namespace cascade {
namespace {

// Written before the hook is installed and after it is removed, so the device thread only reads.
int gChannels = 2;
int gFrequency = 48000;
std::vector<float> gBuffer;

#ifdef __EMSCRIPTEN__
// A page with nothing to hear lets its audio context sleep: a running one calls the page's
// thread for every buffer, silence included. The next frame with a sound wakes it.
int gSilentFeeds = 0;
bool gAsleep = false;
constexpr double kSilenceBeforeSleep = 1.0;  // seconds

void SleepWhenSilent(int frames) {
    if (AudioMixer::Instance().ActiveVoices() > 0) {
        gSilentFeeds = 0;
        return;
    }
    if (gAsleep || double(++gSilentFeeds) * frames < kSilenceBeforeSleep * gFrequency) return;
    gAsleep = EM_ASM_INT({
        var context = Module.SDL2 && Module.SDL2.audioContext;
        if (!context || context.state != "running") return 0;
        context.suspend();
        Module.cascadeAudioSleeps = (Module.cascadeAudioSleeps || 0) + 1;  // the browser test reads it
        return 1;
    });
}
#endif

void Feed(void*, Uint8* stream, int bytes) {
    // Opened as signed 16-bit; SDL converts for the hardware.
    int frames = bytes / int(sizeof(int16_t) * size_t(gChannels));
    size_t samples = size_t(frames) * size_t(gChannels);
    if (gBuffer.size() < samples) gBuffer.resize(samples);
    AudioMixer::Instance().Mix(gBuffer.data(), frames, gChannels, gFrequency);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < samples; ++i) out[i] = int16_t(std::clamp(gBuffer[i], -1.0f, 1.0f) * 32767.0f);
#ifdef __EMSCRIPTEN__
    SleepWhenSilent(frames);
#endif
}

}  // namespace

AudioDevice& AudioDevice::Shared() {
    // The mixer is made first so that it outlives the device, which closes at exit.
    AudioMixer::Instance();
    static AudioDevice device;
    return device;
}

AudioDevice::~AudioDevice() {
    Close();
}

#ifndef __EMSCRIPTEN__
namespace {

// libasound writes every step of a failed device search to stderr through its error handler:
// eight lines on a machine without a sound card. They belong in the log.
extern "C" void AlsaMessageToLog(const char* file, int line, const char* function, int error,
                                 const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Log::Debug("ALSA: ", file ? file : "?", ":", line, " (", function ? function : "?", ") ", text,
               error != 0 ? " [" + std::to_string(error) + "]" : std::string());
}

// SDL loads libasound at run time, so its handler is set through the loader as well; the library
// then stays loaded, so the handler outlives every use of it. Without the library there is
// nothing to quiet.
void RouteAlsaMessagesToLog() {
    static const bool routed = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(&AlsaMessageToLog) == 0;
    }();
    (void)routed;
}

}  // namespace
#endif

namespace {
SDL_AudioDeviceID gDevice = 0;
}

// SDL's own audio device, fed from the mixer. In the browser it plays on a Web Audio context,
// which the page resumes at the first touch, click or key, as browsers require.
bool AudioDevice::Open(int frequency, int channels, int bufferFrames) {
    if (_open) return true;
#ifdef __EMSCRIPTEN__
    constexpr LogLevel kNoSound = LogLevel::Warning;
#else
    RouteAlsaMessagesToLog();
    // No sound is a normal state of many machines (servers, containers, headless runs): the
    // reason goes to the log, not to the player.
    constexpr LogLevel kNoSound = LogLevel::Info;
#endif
    auto silent = [&](const std::string& why) { Log::Write(kNoSound, why); };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _error = SDL_GetError();
        silent("No sound: " + _error);
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = frequency;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(std::clamp(channels, 1, 2));
    want.samples = Uint16(bufferFrames);
    want.callback = Feed;
    gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (gDevice == 0) {
        _error = SDL_GetError();
        silent("No sound device (" + _error + "); the game stays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    _frequency = have.freq;
    _channels = have.channels;
    gFrequency = _frequency > 0 ? _frequency : frequency;
    gChannels = std::clamp(_channels, 1, 2);
    gBuffer.assign(size_t(have.samples) * size_t(gChannels) * 2, 0.0f);
    AudioMixer::Instance().SetHasDevice(true);
    SDL_PauseAudioDevice(gDevice, 0);
    _open = true;
    _error.clear();
    Log::Debug("Sound device open: ", _frequency, " Hz, ", _channels, " channels");
    return true;
}

void AudioDevice::Close() {
    if (!_open) return;
    SDL_CloseAudioDevice(gDevice);
    gDevice = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioMixer::Instance().SetHasDevice(false);
    _open = false;
}

#ifdef __EMSCRIPTEN__
void AudioDevice::AfterFrame() {
    if (!gAsleep || AudioMixer::Instance().ActiveVoices() == 0) return;
    gAsleep = false;
    gSilentFeeds = 0;
    EM_ASM({
        var context = Module.SDL2 && Module.SDL2.audioContext;
        if (context && context.state == "suspended") context.resume();
    });
}
#else
void AudioDevice::AfterFrame() {}
#endif

}  // namespace cascade
