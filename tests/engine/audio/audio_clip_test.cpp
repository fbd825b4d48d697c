/*
 * Checks how WAV bytes become an AudioClip: which sample formats decode, which input is refused
 * and with what message, and how a background load reports its state. Wav builds a 44-byte header
 * in memory through Put16 and Put32 and appends the raw sample bytes, so the decoding tests need
 * no sound files. The background test does write one, to the temporary directory, and removes it
 * at its end.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace cascade {
namespace {

// Appends v low byte first, the order RIFF uses for its numbers: 0x12345678 goes in as 78 56 34
// 12.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

/// A WAV image around raw sample bytes.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own id and size field. What remains is 4 bytes for WAVE, 24 for
    // the fmt chunk and 8 for the data chunk's header, which makes 36 before the samples.
    Put32(b, uint32_t(36 + data.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(b, 16);
    Put16(b, uint16_t(format));
    Put16(b, uint16_t(channels));
    Put32(b, uint32_t(rate));
    Put32(b, uint32_t(rate * channels * bits / 8));
    // Bytes in one frame across the channels: 16-bit stereo gives 4. For 4-bit mono the integer
    // division gives 0.
    Put16(b, uint16_t(channels * bits / 8));
    Put16(b, uint16_t(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    Put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

TEST(WavTest, ReadsTheCommonSampleFormats) {
    // Expected values are the sample over half its range. 16-bit 0x4000 is 16384 / 32768 = 0.5,
    // and 0xC000 is -16384, so -0.5. 8-bit samples are centred on 128, so 192 is 64 / 128 = 0.5.
    // The float bytes spell 0x3F000000 and 0xBE800000.
    struct Case {
        const char* name;
        int format, channels, bits;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    } cases[] = {
        {"16-bit mono", 1, 1, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"8-bit unsigned", 1, 1, 8, {192, 64}, {0.5f, -0.5f}},
        {"24-bit", 1, 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"16-bit stereo stays stereo", 1, 2, 16, {0x00, 0x40, 0x00, 0xC0}, {0.5f, -0.5f}},
        {"float", 3, 1, 32, {0, 0, 0, 0x3F, 0, 0, 0x80, 0xBE}, {0.5f, -0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clip = AudioClip::FromWavBytes("t.wav", Wav(c.format, c.channels, 22050, c.bits, c.data));
        EXPECT_EQ(clip->SampleRate(), 22050);
        EXPECT_EQ(clip->Channels(), c.channels);
        // Fatal on a mismatch, because the loop below indexes both arrays up to the expected size.
        ASSERT_EQ(clip->Samples().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(clip->Samples()[i], c.expected[i], 1e-3);
    }
    // Four channels fold down to mono.
    auto quad = AudioClip::FromWavBytes(
        "q.wav", Wav(1, 4, 8000, 16, {0x00, 0x40, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40}));
    // The 8 data bytes are one frame of four samples at 0.5. Folding averages them to 0.5 rather
    // than adding them to 2, and one frame at 8000 Hz lasts 1/8000 s.
    EXPECT_EQ(quad->Channels(), 1);
    EXPECT_NEAR(quad->Samples()[0], 0.5f, 1e-4);
    EXPECT_NEAR(quad->Length(), 1.0f / 8000, 1e-7);
}

TEST(WavTest, BadFilesAreRefusedWithTheirNameAndReason) {
    std::vector<uint8_t> good = Wav(1, 1, 44100, 16, {0, 0});
    // 12 bytes of RIFF header and 24 of fmt chunk: the copy stops just before the data chunk's id.
    std::vector<uint8_t> noData(good.begin(), good.begin() + 36);
    std::vector<uint8_t> adpcm = Wav(2, 1, 44100, 4, {0, 0});
    std::vector<uint8_t> hugeFmt = good;
    // Byte 16 is the low byte of the fmt chunk's size, so 16 becomes 255 while only 26 bytes
    // follow the size field.
    hugeFmt[16] = 0xFF;  // fmt chunk claims more than the file holds
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF/WAVE file"},
        {"no data", noData, "no data chunk"},
        {"compressed", adpcm, "unsupported sample format 2"},
        {"short fmt", hugeFmt, "fmt chunk is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            AudioClip::FromWavBytes("sounds/bad.wav", c.bytes);
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const WavError& e) {
            EXPECT_NE(std::string(e.what()).find("sounds/bad.wav"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(AudioClip::LoadWav("/nonexistent/x.wav"), WavError);
}

TEST(WavTest, BackgroundLoadingReportsLoadingThenLoadedOrFailed) {
    auto path = std::filesystem::temp_directory_path() / "cascade_audio_clip_test.wav";
    {
        // 1600 bytes are 800 16-bit frames, which last 0.1 s at 8000 Hz.
        auto bytes = Wav(1, 1, 8000, 16, std::vector<uint8_t>(1600, 0));
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before the loader opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Polls for about a second at least, then gives up. A load that hangs fails the state check
    // after it instead of blocking the run.
    auto wait = [](const AudioClip& clip) {
        for (int i = 0; i < 500 && clip.State() == AudioClip::LoadState::Loading; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto clip = AudioClip::LoadWavAsync(path.string());
    wait(*clip);
    EXPECT_EQ(clip->State(), AudioClip::LoadState::Loaded);
    EXPECT_NEAR(clip->Length(), 0.1f, 1e-6);
    auto missing = AudioClip::LoadWavAsync("/nonexistent/y.wav");
    wait(*missing);
    EXPECT_EQ(missing->State(), AudioClip::LoadState::Failed);
    EXPECT_NE(missing->Error().find("y.wav"), std::string::npos);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace cascade
