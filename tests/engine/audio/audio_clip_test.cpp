/*
 * Builds small WAV files in memory and checks the frames, lengths and error texts that come back
 * from the clip code. A test fills in a WavParts, MakeWav lays it out as RIFF bytes, and those go
 * straight to ParseWav or through a temporary resource folder to LoadAudioClip. WavWith starts
 * from a good file, so a refusal case differs from it in one field.
 */
#include "engine/audio/audio_clip.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/platform/paths.hpp"

using namespace eng;

namespace {

// Writes the low byte first, as RIFF stores numbers: 22050 (0x5622) becomes 22 56 00 00.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters and no terminator, which is why "fmt " needs its trailing space.
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(tag[i]));
}

struct WavParts {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::vector<std::uint8_t> data;
    bool extraChunk = false;  // an odd-sized chunk before the data, padded
};

std::vector<std::uint8_t> MakeWav(const WavParts& s) {
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // the size field is not trusted by the reader
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // Byte count of the six fields that follow: 2 + 2 + 4 + 4 + 2 + 2.
    Put32(b, 16);
    Put16(b, s.format);
    Put16(b, s.channels);
    Put32(b, s.rate);
    Put32(b, s.rate * s.channels * s.bits / 8);
    Put16(b, static_cast<std::uint16_t>(s.channels * s.bits / 8));
    Put16(b, s.bits);
    if (s.extraChunk) {
        PutTag(b, "LIST");
        // RIFF pads an odd chunk to an even length without counting the pad. A reader that skips
        // only 3 bytes would start one byte early and miss the "data" tag.
        Put32(b, 3);
        for (char c : {'a', 'b', 'c', '\0'})
            b.push_back(static_cast<std::uint8_t>(c));
    }
    PutTag(b, "data");
    Put32(b, static_cast<std::uint32_t>(s.data.size()));
    for (std::uint8_t byte : s.data)
        b.push_back(byte);
    return b;
}

/// Two silent 16-bit mono frames, changed by `edit`.
std::vector<std::uint8_t> WavWith(void (*edit)(WavParts&)) {
    WavParts s;
    s.data = {0, 0, 0, 0};
    // The edit comes before MakeWav, so the byte rate and block size are worked out from the
    // changed fields.
    edit(s);
    return MakeWav(s);
}

}  // namespace

TEST(AudioClip, ReadsPcmWavAndKnowsItsLength) {
    WavParts mono;
    mono.data = {0x00, 0x80, 0xff, 0x7f, 0x01, 0x00};  // -32768, 32767, 1
    mono.extraChunk = true;
    auto clip = ParseWav(MakeWav(mono), "mono");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->FrameCount(), 3);
    ASSERT_EQ(clip->Samples().size(), 3u);
    EXPECT_EQ(clip->Samples()[0], -32768);
    EXPECT_EQ(clip->Samples()[1], 32767);
    EXPECT_FLOAT_EQ(clip->Length(), 3.0f / 22050);

    WavParts stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.rate = 8000;
    // 8-bit WAV samples are unsigned with 128 as the midpoint, so this must read back as 0.
    stereo8.data.assign(8000 * 2, 128);  // one second of silence
    clip = ParseWav(MakeWav(stereo8), "stereo");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    EXPECT_EQ(clip->Samples()[5], 0);

    auto other = ParseWav(MakeWav(mono), "mono");
    // The id belongs to the clip object: equal bytes and an equal name still give two ids.
    EXPECT_NE(other->Id(), ParseWav(MakeWav(mono), "mono")->Id());
}

TEST(AudioClip, RefusesWhatItCannotPlay) {
    auto good = WavWith([](WavParts&) {});
    std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases;
    cases.push_back({{}, "not a RIFF/WAVE"});
    // Two bytes are cut while the data chunk still claims four.
    cases.push_back({std::vector<std::uint8_t>(good.begin(), good.end() - 2), "past the end"});
    cases.push_back({WavWith([](WavParts& s) { s.format = 3; }), "only PCM"});
    cases.push_back({WavWith([](WavParts& s) { s.bits = 24; }), "24-bit"});
    cases.push_back({WavWith([](WavParts& s) { s.channels = 6; }), "6 channels"});
    cases.push_back({WavWith([](WavParts& s) { s.rate = 0; }), "sample rate"});
    auto noData = good;
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format; the cut falls just before the
    // "data" tag.
    noData.resize(36);  // header and format only
    cases.push_back({noData, "no data chunk"});
    for (const auto& [bytes, why] : cases) {
        std::string error;
        EXPECT_FALSE(ParseWav(bytes, "bad", &error)) << why;
        EXPECT_NE(error.find(why), std::string::npos)
            << "wanted '" << why << "', got '" << error << "'";
    }
}

TEST(AudioClip, LoadsFromResourcesByNameWithoutEnding) {
    LogCapture log;
    const auto root = std::filesystem::temp_directory_path() / "vindle_audio_clip_test";
    std::filesystem::create_directories(root / "Sounds");
    WavParts parts;
    parts.data.assign(441 * 2, 0);
    const auto bytes = MakeWav(parts);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(root / "Sounds" / "hole.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    Paths::SetResourceRoot(root.string());

    auto clip = LoadAudioClip("Sounds/hole");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "hole");
    EXPECT_FLOAT_EQ(clip->Length(), 441.0f / 22050);
    EXPECT_FALSE(LoadAudioClip("Sounds/missing"));
    EXPECT_EQ(log.Count(LogLevel::Error, "Audio clip 'Sounds/missing' not found"), 1);

    // The root outlives this test, so it is moved off the folder before the folder is deleted.
    Paths::SetResourceRoot("");
    std::filesystem::remove_all(root);
}

TEST(AudioClip, FromSamplesChecksItsFormat) {
    EXPECT_THROW(AudioClip::FromSamples("x", 0, 1, {}), std::invalid_argument);
    EXPECT_THROW(AudioClip::FromSamples("x", 22050, 3, {}), std::invalid_argument);
    auto odd = AudioClip::FromSamples("x", 10, 2, {1, 2, 3});  // half a frame is dropped
    EXPECT_EQ(odd->FrameCount(), 1);
    EXPECT_FLOAT_EQ(odd->Length(), 0.1f);
    EXPECT_EQ(AudioClip::Silent("x", -1)->Length(), 0);
}
