/*
 * Turns raw samples or WAV bytes into mono or stereo float clips and publishes them through an
 * atomic load state. The synchronous path runs from file bytes through the WAV parser to
 * SetSamples, which writes the sample fields first and stores Loaded last with release order, so a
 * thread that sees Loaded also sees finished samples. A background load hands out a pending clip
 * at once, decodes into a second, private clip on its own thread, then copies the result across or
 * records the error.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/file_read.h"

namespace cascade {
namespace {

// Assembles a little-endian value byte by byte, so neither the host's byte order nor the alignment
// of p matters: 44 AC 00 00 (hex) gives 44100. The caller must have checked that four bytes are
// there.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::string error;
    std::optional<std::string> bytes = ReadRegularFile(path, FileCap::kSound, error, FileContent::Bytes);
    if (!bytes) throw WavError(path + ": cannot open the file: " + error);
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples,
                                                  int sampleRate, int channels) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name)));
    clip->SetSamples(std::move(samples), sampleRate, channels);
    return clip;
}

void AudioClip::SetSamples(std::vector<float> samples, int sampleRate, int channels) {
    _samples = std::move(samples);
    _sampleRate = std::max(1, sampleRate);
    _channels = std::clamp(channels, 1, 2);
    // Drops a trailing partial frame, so 7 stereo samples become 6. It relies on the clamp above:
    // a channel count of 0 would divide by zero here.
    _samples.resize(_samples.size() - _samples.size() % size_t(_channels));
    _state.store(LoadState::Loaded, std::memory_order_release);
}

std::shared_ptr<AudioClip> AudioClip::Pending(std::string name) {
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name)));
}

void AudioClip::Fulfil(std::vector<float> samples, int sampleRate, int channels) {
    if (State() != LoadState::Loading) return;
    SetSamples(std::move(samples), sampleRate, channels);
}

void AudioClip::Fail(std::string error) {
    if (State() != LoadState::Loading) return;
    // The text must be in place before Failed is stored, because Error() reads it as soon as it
    // sees that state.
    _error = std::move(error);
    _state.store(LoadState::Failed, std::memory_order_release);
}

std::string AudioClip::Error() const {
    return State() == LoadState::Failed ? _error : std::string();
}

float AudioClip::Peak() const {
    // While the clip is loading, another thread may be writing the samples, so they are not
    // touched.
    if (!IsLoaded()) return 0;
    float peak = 0;
    for (float s : _samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::string name, std::span<const uint8_t> b) {
    auto fail = [&](const std::string& why) { return WavError(name + ": " + why); };
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        throw fail("not a RIFF/WAVE file");
    int format = 0, channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    // Requiring a whole 8-byte chunk header also keeps the subtraction for the available bytes
    // from wrapping. Decoding waits until the walk ends, so fmt and data may come in either order.
    for (size_t at = 12; at + 8 <= b.size();) {
        const uint8_t* chunk = b.data() + at;
        uint32_t size = U32(chunk + 4);
        size_t bodyAt = at + 8;
        size_t available = b.size() - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > available) throw fail("the fmt chunk is too short");
            const uint8_t* f = b.data() + bodyAt;
            format = U16(f);
            channels = U16(f + 2);
            // A rate above the int range turns negative here and is refused by the range check
            // below.
            rate = int(U32(f + 4));
            bits = U16(f + 14);
            if (format == 0xFFFE && size >= 26) format = U16(f + 24);  // extensible: the sub-format's tag
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk cut short is read as far as it goes; a writer that crashed leaves these.
            data = b.subspan(bodyAt, std::min<size_t>(size, available));
            haveData = true;
        }
        // Chunks are padded to an even length: a 5-byte body starting at 20 puts the next header
        // at 26. Unknown chunks are skipped by the same step.
        at = bodyAt + size + (size & 1);
        if (at < bodyAt) break;  // size overflowed
    }
    if (!haveFormat) throw fail("no fmt chunk");
    if (!haveData) throw fail("no data chunk");
    if (channels < 1 || channels > 8) throw fail("unsupported channel count " + std::to_string(channels));
    if (rate < 1000 || rate > 384000) throw fail("unsupported sample rate " + std::to_string(rate));
    bool isFloat = format == 3;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) &&
        !(isFloat && (bits == 32 || bits == 64)))
        throw fail("unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                   " bits");
    size_t bytesPer = size_t(bits / 8);
    // The division discards an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a
    // frame, give 2 frames.
    size_t frames = data.size() / (bytesPer * size_t(channels));
    // Stereo stays stereo; every other accepted count, 3 to 8 included, ends up as mono.
    int outChannels = channels == 2 ? 2 : 1;
    std::vector<float> out(frames * size_t(outChannels));
    for (size_t f = 0; f < frames; ++f) {
        float mix[2] = {0, 0};
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = data.data() + (f * size_t(channels) + size_t(c)) * bytesPer;
            float v;
            if (isFloat) {
                if (bits == 32) {
                    float x;
                    std::memcpy(&x, p, 4);
                    v = x;
                } else {
                    double x;
                    std::memcpy(&x, p, 8);
                    v = float(x);
                }
            } else if (bits == 8) {
                // 8-bit samples are unsigned around 128, so 0 becomes -1 and 255 about 0.992.
                v = (float(p[0]) - 128.0f) / 128.0f;
            } else if (bits == 16) {
                v = float(int16_t(U16(p))) / 32768.0f;
            } else if (bits == 24) {
                // The three bytes go into the top of the word so that their sign bit lands in bit
                // 31, and the shift back down extends it: FF FF FF gives -1.
                int32_t x = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
                v = float(x) / 8388608.0f;
            } else {
                v = float(double(int32_t(U32(p))) / 2147483648.0);
            }
            // Must come before the clamp, which lets NaN through; a single NaN would spoil
            // whatever is summed with it. Infinities become silence too, not full scale.
            if (!std::isfinite(v)) v = 0;
            v = std::clamp(v, -1.0f, 1.0f);
            // For mono, each channel adds its share of the average, so a lone 0.8 among four
            // channels gives 0.2.
            if (outChannels == 2)
                mix[c] = v;
            else
                mix[0] += v / float(channels);
        }
        for (int c = 0; c < outChannels; ++c) out[f * size_t(outChannels) + size_t(c)] = mix[c];
    }
    return FromSamples(std::move(name), std::move(out), rate, outChannels);
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path);
    return FromWavBytes(path, bytes);
}

std::shared_ptr<AudioClip> AudioClip::LoadWavAsync(const std::string& path) {
    std::shared_ptr<AudioClip> clip = Pending(path);
    // The thread holds its own reference to the clip and its own copy of the path, so the caller
    // may drop both before loading ends.
    std::thread([clip, path] {
        try {
            auto loaded = LoadWav(path);
            clip->Fulfil(loaded->_samples, loaded->_sampleRate, loaded->_channels);
        } catch (const std::exception& e) {
            // An exception that left the thread function would terminate the program, so it is
            // logged and kept as the clip's error.
            Log::Error("sound ", e.what());
            clip->Fail(e.what());
        }
    }).detach();
    return clip;
}

}  // namespace cascade
