// A WAV image: WavError naming the file, or a clip the mixer can play.

#include <cmath>

#include "engine/audio/audio_clip.h"
#include "fuzz/fuzz_target.h"

using namespace cascade;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string name = "sound.wav";
    std::shared_ptr<AudioClip> clip;
    try {
        clip = AudioClip::FromWavBytes(name, {data, size});
    } catch (const WavError& e) {
        FUZZ_CHECK(std::string_view(e.what()).starts_with(name + ": "), e.what());
        return 0;
    }
    FUZZ_CHECK(clip && clip->IsLoaded(), "no clip and no error");
    FUZZ_CHECK(clip->Channels() == 1 || clip->Channels() == 2, std::to_string(clip->Channels()));
    FUZZ_CHECK(clip->SampleRate() >= 1000 && clip->SampleRate() <= 384000,
               std::to_string(clip->SampleRate()));
    FUZZ_CHECK(clip->Samples().size() % size_t(clip->Channels()) == 0, "a partial frame");
    // Every sample came from the data chunk, which the image holds.
    FUZZ_CHECK(clip->Samples().size() <= size, "more samples than bytes");
    for (float s : clip->Samples()) FUZZ_CHECK(std::isfinite(s) && std::fabs(s) <= 1.0f, std::to_string(s));
    return 0;
}
