#pragma once

namespace cascade {

/// The sound card, through SDL2_mixer: opens the device and feeds it from the AudioMixer.
/// When no device can be opened the game runs silent; nothing else changes.
class SdlAudio {
public:
    /// Opens the default device; false (with a warning logged) when there is none.
    static bool Open(int sampleRate = 48000, int bufferFrames = 1024);
    static void Close();
    static bool IsOpen();
};

}  // namespace cascade
