#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cascade {

/// A WAV file that cannot be read; the message names the file and what is wrong.
class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Sound samples in memory: float, interleaved, one or two channels. A clip loaded in the
/// background reports Loading until its samples are ready; only then may they be read.
class AudioClip {
public:
    enum class LoadState { Loading, Loaded, Failed };

    AudioClip(const AudioClip&) = delete;  // the mixer holds clips by pointer while it plays them
    AudioClip& operator=(const AudioClip&) = delete;

    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples,
                                                  int sampleRate, int channels = 1);
    /// Parses a RIFF/WAVE image (PCM 8, 16, 24 or 32 bits, or 32/64-bit float). Throws WavError.
    static std::shared_ptr<AudioClip> FromWavBytes(std::string name, std::span<const uint8_t> bytes);
    /// Reads a WAV file now. Throws WavError naming the file.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& path);
    /// Reads a WAV file on a worker thread; the clip is Loading until then, Failed (with the
    /// error logged) if the file cannot be read.
    static std::shared_ptr<AudioClip> LoadWavAsync(const std::string& path);

    /// A clip whose samples come later (a background load, a stream): Loading until Fulfil or Fail.
    static std::shared_ptr<AudioClip> Pending(std::string name);
    /// Completes a pending clip; may be called from any thread, once.
    void Fulfil(std::vector<float> samples, int sampleRate, int channels = 1);
    void Fail(std::string error);

    const std::string& Name() const { return _name; }
    LoadState State() const { return _state.load(std::memory_order_acquire); }
    bool IsLoaded() const { return State() == LoadState::Loaded; }
    /// Why loading failed (empty otherwise).
    std::string Error() const;

    // Valid once loaded.
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    int64_t Frames() const { return _channels > 0 ? int64_t(_samples.size()) / _channels : 0; }
    /// Seconds.
    float Length() const { return _sampleRate > 0 ? float(double(Frames()) / _sampleRate) : 0.0f; }
    const std::vector<float>& Samples() const { return _samples; }
    /// Largest absolute sample value.
    float Peak() const;

private:
    explicit AudioClip(std::string name) : _name(std::move(name)) {}
    void SetSamples(std::vector<float> samples, int sampleRate, int channels);

    std::string _name;
    std::vector<float> _samples;
    int _sampleRate = 0;
    int _channels = 0;
    std::string _error;
    std::atomic<LoadState> _state{LoadState::Loading};
};

}  // namespace cascade
