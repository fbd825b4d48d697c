#pragma once

#include <string>

namespace cascade {

/// The sound output, SDL's own audio device (a Web Audio context in the browser), fed from the
/// AudioMixer. Where there is no sound device the game stays silent and goes on: Open() reports
/// it and IsOpen() stays false.
class AudioDevice {
public:
    static AudioDevice& Shared();
    AudioDevice() = default;
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;  // owns the device
    AudioDevice& operator=(const AudioDevice&) = delete;

    /// Opens the device (does nothing if open); false, logged, when there is none.
    bool Open(int frequency = 48000, int channels = 2, int bufferFrames = 1024);
    void Close();
    bool IsOpen() const { return _open; }
    int Frequency() const { return _frequency; }
    int Channels() const { return _channels; }
    /// Why the last Open failed; empty after a success.
    const std::string& LastError() const { return _error; }
    /// The browser's page calls it after each frame: a sound started while the audio context
    /// slept through silence wakes it. Elsewhere the device never sleeps, and it does nothing.
    static void AfterFrame();

private:
    bool _open = false;
    int _frequency = 0;
    int _channels = 0;
    std::string _error;
};

}  // namespace cascade
