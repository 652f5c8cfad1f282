/*
 * Encodes generated signals with lame, decodes them and checks the PCM against a reference
 * decoder, against another decode of the same material, or against fixed numbers. Where a case
 * needs input the encoder does not produce, the bytes are patched, cut or joined first, using the
 * offsets Mp3WalkFrames gives. Tests that look at return codes or decoder state call Mp3Startup,
 * then Mp3Open, then Mp3Read on a decoder of their own. The choice of kernels and the window table
 * outlive a single test, so both are set only for a while. The last two tests call internal
 * kernels and formulas directly, without a stream.
 */
#include "Engine/Sound/Mp3/Mp3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "Engine/Sound/Mp3/Mp3Internal.h"
#include "Mp3TestFiles.h"
#include "support/TempDir.h"

namespace {

// One encoder setting. The signal, channel count and rate go to Mp3MakeWav; the name only labels
// failures.
struct MatrixCase {
    const char* m_name;
    const char* m_signal;
    uint32_t m_channels;
    uint32_t m_rate;
    // Extra arguments for the encoder. Rows without "-m" leave the channel mode to lame.
    std::vector<std::string> m_lame;
};

// Mono, stereo and joint stereo; 8 to 320 kbit/s; MPEG-1, MPEG-2 and MPEG 2.5 rates; CBR,
// VBR and CRC-protected frames. The gated tones make lame switch to short blocks.
const MatrixCase MATRIX[] = {
    {"stereo 128 kbit/s 44.1 kHz", "tones", 2, 44100, {"-m", "s", "-b", "128"}},
    {"joint stereo 128 kbit/s 44.1 kHz", "plucks", 2, 44100, {"-m", "j", "-b", "128"}},
    {"stereo 320 kbit/s 44.1 kHz", "noise", 2, 44100, {"-m", "s", "-b", "320"}},
    {"mono 32 kbit/s 44.1 kHz", "plucks", 1, 44100, {"-b", "32"}},
    {"joint stereo 192 kbit/s 48 kHz", "noise", 2, 48000, {"-m", "j", "-b", "192"}},
    {"mono 96 kbit/s 48 kHz", "tones", 1, 48000, {"-b", "96"}},
    {"joint stereo 64 kbit/s 22.05 kHz", "plucks", 2, 22050, {"-m", "j", "-b", "64"}},
    {"mono 32 kbit/s 22.05 kHz", "noise", 1, 22050, {"-b", "32"}},
    {"stereo 160 kbit/s 24 kHz", "noise", 2, 24000, {"-m", "s", "-b", "160"}},
    {"joint stereo 32 kbit/s 11.025 kHz", "plucks", 2, 11025, {"-m", "j", "-b", "32"}},
    {"mono 8 kbit/s 8 kHz", "plucks", 1, 8000, {"-b", "8"}},
    {"gated joint stereo 128 kbit/s 44.1 kHz", "gated", 2, 44100, {"-m", "j", "-b", "128"}},
    {"gated mono 48 kbit/s 22.05 kHz", "gated", 1, 22050, {"-b", "48"}},
    {"CRC-protected 128 kbit/s 44.1 kHz", "plucks", 2, 44100, {"-p", "-b", "128"}},
    {"VBR 44.1 kHz", "noise", 2, 44100, {"-V", "2"}},
};

// Selects the kernels for one scope. The destructor also runs when a failed ASSERT leaves the test
// early, so later tests get the default kernels. It sets false and not the former value, so an
// inner switch ends the effect of an outer one.
struct ScalarSwitch {
    explicit ScalarSwitch(bool on) { Mp3SetForceScalar(on); }
    ~ScalarSwitch() { Mp3SetForceScalar(false); }
};

// The index counts interleaved values, so in stereo value i belongs to channel i % 2. There is no
// range check; callers compare the frame counts first.
int16_t Sample(const Mp3Pcm& pcm, size_t i) {
    return pcm.m_samples[i];
}

}  // namespace

// A step is 1 in a 16-bit sample. Each kernel set is held against the reference and not against
// the other, so scalar and default output may lie up to 2 apart.
TEST(Mp3Decode, MatchesTheReferenceDecoderWithinOneStep) {
    CTempDir dir;
    uint32_t shortGranules = 0;
    for (const MatrixCase& c : MATRIX) {
        SCOPED_TRACE(c.m_name);
        std::string wav = Mp3MakeWav(dir, c.m_signal, c.m_channels, c.m_rate, 1.0);
        std::vector<uint8_t> mp3 = Mp3Encode(dir, wav, c.m_lame);
        ASSERT_FALSE(mp3.empty());
        // Block type 2 is the short one. All four slots are read even for mono and for the lower
        // rates, which have one granule per frame, so the walker must not leave a 2 in a slot the
        // frame does not use.
        for (const Mp3FrameInfo& f : Mp3WalkFrames(mp3))
            for (uint32_t gr = 0; gr < 2; ++gr)
                for (uint32_t ch = 0; ch < 2; ++ch) shortGranules += f.m_blockType[gr][ch] == 2;

        Mp3Pcm ref = Mp3DecodeReference(mp3);
        for (bool scalar : {false, true}) {
            SCOPED_TRACE(scalar ? "scalar kernels" : "default kernels");
            // This has to be a named variable: a temporary would be destroyed at the end of the
            // statement, before the decode below.
            ScalarSwitch kernels(scalar);
            Mp3Pcm ours = Mp3DecodeOurs(mp3);
            EXPECT_EQ(ours.m_channels, ref.m_channels);
            EXPECT_EQ(ours.m_rate, ref.m_rate);
            // Compared with the requested count as well, so that both decoders agreeing on a wrong
            // layout does not pass.
            EXPECT_EQ(ours.m_channels, c.m_channels);
            ASSERT_EQ(ours.m_samples.size(), ref.m_samples.size());
            EXPECT_LE(Mp3MaxDifference(ours, ref), 1);
        }
    }
    EXPECT_GT(shortGranules, 20u);  // the matrix really exercises short blocks
}

TEST(Mp3Decode, MixedBlocksMatchTheReferenceDecoder) {
    // lame writes no mixed blocks, so short-block granules are marked mixed where the two
    // layouts read the same number of scale factor bits (the first length is zero): the
    // granule then decodes the same values through the mixed-block path, whose long
    // subbands get the long transform and the alias reduction between subbands 0 and 1.
    CTempDir dir;
    std::string wav = Mp3MakeWav(dir, "gated", 2, 44100, 3.0);
    std::vector<uint8_t> mp3 = Mp3Encode(dir, wav, {"-m", "s", "-b", "128"});
    ASSERT_FALSE(mp3.empty());
    uint32_t marked = 0;
    for (const Mp3FrameInfo& f : Mp3WalkFrames(mp3))
        for (uint32_t gr = 0; gr < 2; ++gr)
            for (uint32_t ch = 0; ch < f.m_channels; ++ch) {
                // In MPEG-1 the indices 0 to 3 mean a first length of 0 bits and a second of 0 to
                // 3; index 4 is the first with another first length. A short granule has 18
                // factors of the first length and a mixed one 17, while both have 18 of the
                // second. With a length of 0 the 18 and 17 both take no bits, so everything behind
                // them stays in place.
                if (f.m_blockType[gr][ch] != 2 || f.m_scalefacCompress[gr][ch] >= 4) continue;
                // The bit position counts from the start of the side information, highest bit
                // first: bit 10 is in byte 1 under the mask 0x80 >> 2 = 0x20. The stream is
                // encoded without "-p", so no checksum covers the changed bit.
                uint32_t bit = f.m_mixedBit[gr][ch];
                mp3[f.m_sideOffset + bit / 8] |= uint8_t(0x80 >> (bit % 8));
                ++marked;
            }
    // Without marked granules the comparison below would only repeat the plain short-block case.
    ASSERT_GT(marked, 4u);
    Mp3Pcm ref = Mp3DecodeReference(mp3);
    Mp3Pcm ours = Mp3DecodeOurs(mp3);
    ASSERT_EQ(ours.m_samples.size(), ref.m_samples.size());
    EXPECT_LE(Mp3MaxDifference(ours, ref), 1);
}

// The derived fields follow from the others: one channel of 2 bytes gives a block of 2, and 22050
// * 2 = 44100 bytes per second. Tag 1 is plain PCM.
TEST(Mp3Decode, FormatRecordDescribesThePcm) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 1, 22050, 0.5), {"-b", "32"});
    Mp3Startup();
    auto decoder = std::make_unique<Mp3Decoder>();
    Mp3WaveFormat f{};
    ASSERT_TRUE(Mp3Open(decoder.get(), mp3.data(), uint32_t(mp3.size()), &f));
    EXPECT_EQ(f.m_formatTag, 1);
    EXPECT_EQ(f.m_channels, 1);
    EXPECT_EQ(f.m_samplesPerSec, 22050u);
    EXPECT_EQ(f.m_avgBytesPerSec, 44100u);
    EXPECT_EQ(f.m_blockAlign, 2);
    EXPECT_EQ(f.m_bitsPerSample, 16);
    EXPECT_EQ(f.m_extraSize, 0);
}

TEST(Mp3Decode, FrameLengthsFollowBitRatePaddingAndCrc) {
    // 128 kbit/s at 44.1 kHz: 417 bytes, one more with padding; the main data is what is left
    // after the header, the CRC and 32 bytes of stereo side information.
    CTempDir dir;
    std::string wav = Mp3MakeWav(dir, "tones", 2, 44100, 0.5);
    struct LengthCase {
        bool m_crc;
        uint32_t m_padding, m_frame, m_main;
    };
    // 144 * 128000 / 44100 is 417.96, cut to 417. Less 4 header and 32 side information bytes this
    // leaves 381; a CRC takes 2 more, 379, and padding adds 1 to either.
    for (const LengthCase& c : {LengthCase{false, 0, 417, 381}, LengthCase{false, 1, 418, 382},
             LengthCase{true, 0, 417, 379}, LengthCase{true, 1, 418, 380}}) {
        SCOPED_TRACE(c.m_crc ? "with CRC" : "without CRC");
        SCOPED_TRACE(c.m_padding);
        std::vector<std::string> args = {"-b", "128"};
        if (c.m_crc) args.push_back("-p");
        std::vector<uint8_t> mp3 = Mp3Encode(dir, wav, args);
        const Mp3FrameInfo* frame = nullptr;
        std::vector<Mp3FrameInfo> frames = Mp3WalkFrames(mp3);
        // The last frame of the wanted length wins. The pointer leads into frames, which must stay
        // unchanged while it is used.
        for (const Mp3FrameInfo& f : frames)
            if (f.m_bytes == c.m_frame) frame = &f;
        ASSERT_NE(frame, nullptr);
        // The stream is cut so that the chosen frame comes first: the state read after Mp3Open
        // then describes this frame, and nothing has to be decoded.
        std::vector<uint8_t> from(mp3.begin() + frame->m_offset, mp3.end());
        Mp3Startup();
        auto decoder = std::make_unique<Mp3Decoder>();
        ASSERT_TRUE(Mp3Open(decoder.get(), from.data(), uint32_t(from.size()), nullptr));
        const IMp3::Mp3State* s = IMp3::Mp3StateOf(decoder.get());
        EXPECT_EQ(s->m_header.m_padding, c.m_padding);
        // m_frameBytes leaves the padding byte out, but m_mainBytes includes it: for the padded
        // frame 417 + 1 = 418, and 418 - 36 = 382.
        EXPECT_EQ(s->m_frameBytes + s->m_header.m_padding, c.m_frame);
        EXPECT_EQ(s->m_mainBytes, c.m_main);
    }
}

// A frame holds 1152 samples per channel from 32 kHz up and 576 below, at 2 bytes each: 1152 * 2 *
// 2 = 4608 for 44.1 kHz stereo, 576 * 1 * 2 = 1152 for 8 kHz mono.
TEST(Mp3Decode, BlockBytesFollowRateAndChannels) {
    struct BlockCase {
        uint32_t m_rate, m_channels, m_want;
    };
    for (const BlockCase& c : {BlockCase{22050, 2, 2304}, BlockCase{44100, 2, 4608}, BlockCase{48000, 1, 2304},
             BlockCase{8000, 1, 1152}, BlockCase{32000, 2, 4608}}) {
        SCOPED_TRACE(c.m_rate);
        EXPECT_EQ(Mp3GetBlockBytes(c.m_rate, c.m_channels, 2), c.m_want);
    }
    // The patterns are matched against what the dying child process prints, so they must keep the
    // exact spacing of the asserted expressions, which differs between the two.
    EXPECT_DEATH(Mp3GetBlockBytes(44100, 2, 1), "bytesPerSample == 2");
    EXPECT_DEATH(Mp3GetBlockBytes(44100, 3, 2), "channels==1");
}

// A stereo frame at 44.1 kHz takes 4608 bytes, so 4000 are too few. The pointer and the room must
// come back as they were, with no part of a frame counted as written.
TEST(Mp3Decode, ReadWithoutRoomForAFrameReportsIt) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 44100, 0.5), {"-b", "128"});
    Mp3Startup();
    auto decoder = std::make_unique<Mp3Decoder>();
    ASSERT_TRUE(Mp3Open(decoder.get(), mp3.data(), uint32_t(mp3.size()), nullptr));
    std::vector<uint8_t> out(4000);
    uint8_t* dst = out.data();
    uint32_t room = 4000;
    EXPECT_EQ(Mp3Read(decoder.get(), &dst, &room), MP3_READ_NO_ROOM);
    EXPECT_EQ(dst, out.data());
    EXPECT_EQ(room, 4000u);
}

// Two decodes of the same bytes must agree exactly, not just within one step: filter history or
// reservoir data left from the first would show in the second.
TEST(Mp3Decode, ReopeningStartsOver) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "plucks", 2, 44100, 0.5), {"-b", "128"});
    Mp3Pcm first = Mp3DecodeOurs(mp3);
    Mp3Pcm again = Mp3DecodeOurs(mp3);
    // Two empty results would be equal too.
    ASSERT_GT(first.m_frames, 10u);
    EXPECT_EQ(first.m_samples, again.m_samples);
}

// Frame search: what may stand before the first frame.
TEST(Mp3Decode, SkipsUpTo4096BytesWithoutAnAcceptableHeader) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 44100, 0.5), {"-b", "128"});
    Mp3Pcm plain = Mp3DecodeOurs(mp3);
    // Guards the comparisons below, which would also hold between two empty results.
    ASSERT_GT(plain.m_frames, 0u);
    const uint8_t LAYER2[4] = {0xFF, 0xFD, 0x90, 0x00};  // an MPEG-1 Layer II header
    const uint8_t BAD_RATE[4] = {0xFF, 0xFB, 0x9C, 0x00};  // sampling index 3
    struct PrefixCase {
        const char* m_name;
        const uint8_t* m_pattern;
        size_t m_bytes;
        bool m_found;
    };
    const uint8_t ZERO[4] = {0, 0, 0, 0};
    for (const PrefixCase& c : {PrefixCase{"4096 zero bytes", ZERO, 4096, true},
             PrefixCase{"4097 zero bytes", ZERO, 4097, false}, PrefixCase{"Layer II headers", LAYER2, 2000, true},
             PrefixCase{"sampling index 3", BAD_RATE, 2000, true}}) {
        SCOPED_TRACE(c.m_name);
        std::vector<uint8_t> data;
        // The 2000-byte prefixes are 500 whole headers, so the last one ends right where the first
        // real frame begins.
        for (size_t i = 0; i < c.m_bytes; ++i) data.push_back(c.m_pattern[i % 4]);
        data.insert(data.end(), mp3.begin(), mp3.end());
        Mp3Pcm got = Mp3DecodeOurs(data);
        // Equal samples mean that the skipped bytes add no output, not even silence.
        if (c.m_found) EXPECT_EQ(got.m_samples, plain.m_samples);
        else EXPECT_EQ(got.m_frames, 0u);
    }
}

// The 48 kHz frames must add nothing: the joined stream gives exactly the samples of the first
// part, and the reported rate stays that of its first frame.
TEST(Mp3Decode, FramesOfAnotherSampleRateEndTheStream) {
    CTempDir dir;
    std::vector<uint8_t> a = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 44100, 0.5), {"-b", "128"});
    std::vector<uint8_t> b = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 48000, 0.5), {"-b", "128"});
    Mp3Pcm alone = Mp3DecodeOurs(a);
    std::vector<uint8_t> both = a;
    both.insert(both.end(), b.begin(), b.end());
    Mp3Pcm got = Mp3DecodeOurs(both);
    EXPECT_EQ(got.m_rate, 44100u);
    EXPECT_EQ(got.m_samples, alone.m_samples);
}

TEST(Mp3Decode, ChannelCountMayChangeWithinAStream) {
    // Stereo frames, then mono ones, then stereo again: every frame plays in its own layout,
    // as the reference decoder gives it.
    CTempDir dir;
    std::vector<uint8_t> stereo = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 44100, 0.3), {"-m", "s", "-b", "128"});
    std::vector<uint8_t> mono = Mp3Encode(dir, Mp3MakeWav(dir, "plucks", 1, 44100, 0.3), {"-b", "128"});
    ASSERT_FALSE(stereo.empty());
    ASSERT_FALSE(mono.empty());
    std::vector<uint8_t> mixed = stereo;
    mixed.insert(mixed.end(), mono.begin(), mono.end());
    mixed.insert(mixed.end(), stereo.begin(), stereo.end());

    // Kept frame by frame, since one flat run of samples would not show where the layout changes.
    std::vector<Mp3FramePcm> ref = Mp3DecodeReferenceFrames(mixed);
    std::vector<Mp3FramePcm> ours;
    Mp3Startup();
    auto decoder = std::make_unique<Mp3Decoder>();
    ASSERT_TRUE(Mp3Open(decoder.get(), mixed.data(), uint32_t(mixed.size()), nullptr));
    for (;;) {
        // Room for the largest frame, 1152 * 2 channels * 2 bytes.
        uint8_t frame[4608];
        uint8_t* dst = frame;
        uint32_t room = sizeof frame;
        if (Mp3Read(decoder.get(), &dst, &room) != 1) break;
        // Mp3Read lowers room by what it wrote. A mono frame leaves 2304 of 4608, so 1152 samples
        // and 1152 / 1152 = 1 channel; a stereo frame leaves 0, so 2304 samples and 2 channels.
        // This holds because every frame here is 44.1 kHz, with 1152 samples per channel.
        uint32_t samples = (sizeof frame - room) / 2;
        const int16_t* pcm = reinterpret_cast<const int16_t*>(frame);
        ours.push_back({samples / 1152, std::vector<int16_t>(pcm, pcm + samples)});
    }
    ASSERT_EQ(ours.size(), ref.size());
    uint32_t changes = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ours[i].m_channels, ref[i].m_channels);
        ASSERT_EQ(ours[i].m_samples.size(), ref[i].m_samples.size());
        int worst = 0;
        for (size_t k = 0; k < ours[i].m_samples.size(); ++k)
            worst = std::max(worst, std::abs(ours[i].m_samples[k] - ref[i].m_samples[k]));
        EXPECT_LE(worst, 1);
        changes += i > 0 && ours[i].m_channels != ours[i - 1].m_channels;
    }
    // One change into the mono part and one back to stereo.
    EXPECT_EQ(changes, 2u);
}

TEST(Mp3Decode, FreeFormatStreamsDecode) {
    // The frame length is found from the distance between headers.
    CTempDir dir;
    for (const char* rate : {"128", "320"}) {
        SCOPED_TRACE(rate);
        std::vector<uint8_t> mp3 =
            Mp3Encode(dir, Mp3MakeWav(dir, "plucks", 2, 44100, 1.0), {"--freeformat", "-b", rate});
        ASSERT_FALSE(mp3.empty());
        ASSERT_EQ(mp3[2] >> 4, 0);  // bit rate index 0
        Mp3Pcm ref = Mp3DecodeReference(mp3);
        Mp3Pcm ours = Mp3DecodeOurs(mp3);
        // One second of stereo is about 88200 values, so this asks for at least half of it before
        // the two outputs are compared.
        ASSERT_GT(ref.m_samples.size(), 44100u);
        ASSERT_EQ(ours.m_samples.size(), ref.m_samples.size());
        EXPECT_LE(Mp3MaxDifference(ours, ref), 1);
    }
}

TEST(Mp3Decode, FreeFormatHeaderWithoutASuccessorIsSkipped) {
    // A lone free-format header has no length: it is passed over like garbage.
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 44100, 0.5), {"-b", "128"});
    std::vector<uint8_t> data = {0xFF, 0xFB, 0x00, 0x00};
    // The filler contains no 0xFF, so no header can begin inside it. The next one is at byte 600
    // and carries a real bit rate index, so it cannot serve as the free-format header's successor.
    data.resize(600, 0x55);
    data.insert(data.end(), mp3.begin(), mp3.end());
    EXPECT_EQ(Mp3DecodeOurs(data).m_samples, Mp3DecodeOurs(mp3).m_samples);
}

TEST(Mp3Decode, FrameWithABadCrcPlaysAsSilence) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "tones", 2, 44100, 1.0), {"-p", "-b", "128"});
    std::vector<Mp3FrameInfo> frames = Mp3WalkFrames(mp3);
    ASSERT_GT(frames.size(), 20u);
    ASSERT_TRUE(frames[10].m_crc);
    Mp3Pcm good = Mp3DecodeOurs(mp3);
    // The CRC stands in bytes 4 and 5, right behind the header. Only the checksum changes, so the
    // frame length and the main data that later frames may refer to stay intact.
    mp3[frames[10].m_offset + 5] ^= 0x01;  // the stored CRC no longer matches
    Mp3Pcm bad = Mp3DecodeOurs(mp3);

    ASSERT_EQ(bad.m_frames, good.m_frames);  // the stream goes on
    // The frame before still overlaps into the first granule, 18 time slots. The synthesis window
    // spans 16 slots, so the second granule is free of old input from its slot 15 on. That leaves
    // 3 slots of 32 samples in 2 channels, the last 192 of 2304 values.
    const size_t frameSamples = 1152 * 2;
    size_t at = 10 * frameSamples;
    EXPECT_TRUE(std::equal(bad.m_samples.begin(), bad.m_samples.begin() + at, good.m_samples.begin()));
    EXPECT_FALSE(std::equal(bad.m_samples.begin() + at, bad.m_samples.begin() + at + frameSamples,
        good.m_samples.begin() + at));
    // The filter banks ring out within the frame: its last time slots are silent.
    for (size_t i = at + frameSamples - 3 * 32 * 2; i < at + frameSamples; ++i) ASSERT_EQ(Sample(bad, i), 0) << i;
}

TEST(Mp3Decode, MissingReservoirDataPlaysAsSilenceAndGoesOn) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "noise", 2, 44100, 1.0), {"-b", "128"});
    std::vector<Mp3FrameInfo> frames = Mp3WalkFrames(mp3);
    // The search starts at frame 1, so 0 can stand for "none found".
    size_t cut = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].m_mainDataBegin > 0) {
            cut = i;
            break;
        }
    ASSERT_GT(cut, 0u);
    // The cut frame's main data begins in bytes that are now gone. It still counts as a frame,
    // which keeps the timing, and with no earlier output to ring out all its 2304 values are zero.
    std::vector<uint8_t> tail(mp3.begin() + frames[cut].m_offset, mp3.end());
    Mp3Pcm got = Mp3DecodeOurs(tail);
    EXPECT_EQ(got.m_frames, frames.size() - cut);
    for (size_t i = 0; i < 1152 * 2; ++i) ASSERT_EQ(Sample(got, i), 0) << i;
}

TEST(Mp3Decode, TruncatedStreamsKeepEveryCompleteFrame) {
    CTempDir dir;
    std::vector<uint8_t> mp3 = Mp3Encode(dir, Mp3MakeWav(dir, "plucks", 2, 44100, 0.3), {"-b", "128"});
    std::vector<Mp3FrameInfo> frames = Mp3WalkFrames(mp3);
    Mp3Pcm full = Mp3DecodeOurs(mp3);
    ASSERT_EQ(full.m_frames, frames.size());
    // Steps of 7 do not divide the 417-byte frame, so the cuts fall at shifting places in header,
    // side information and main data. Length 0 tries an empty stream.
    for (size_t len = 0; len < mp3.size(); len += 7) {
        SCOPED_TRACE(len);
        std::vector<uint8_t> cut(mp3.begin(), mp3.begin() + len);
        Mp3Pcm got = Mp3DecodeOurs(cut);
        size_t complete = 0;
        while (complete < frames.size() && frames[complete].m_offset + frames[complete].m_bytes <= len) ++complete;
        // A partly cut last frame may or may not give output, hence a range. The lower bound also
        // guarantees the n samples that std::equal reads from got without a check of its own.
        ASSERT_GE(got.m_frames, complete);
        ASSERT_LE(got.m_frames, frames.size());
        size_t n = complete * 1152 * 2;
        ASSERT_TRUE(std::equal(got.m_samples.begin(), got.m_samples.begin() + n, full.m_samples.begin()));
    }
}

TEST(Mp3Decode, GarbageNeverFailsTheDecoder) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 rng(32);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> data(8192);
        for (uint8_t& b : data) b = uint8_t(rng());
        // Sprinkle plausible Layer III headers so that frames are found and decoded.
        for (int i = 0; i < 40; ++i) {
            // The largest start is 8187, which keeps all three written bytes inside the buffer.
            size_t at = rng() % (data.size() - 4);
            data[at] = 0xFF;
            data[at + 1] = uint8_t(0xE2 | (rng() & 0x19));  // Layer III, any version
            // The mask clears bit 2, the low bit of the sampling index, so the index is 0 or 2 and
            // never the reserved 3.
            data[at + 2] = uint8_t(rng() & 0xFB);
        }
        Mp3Pcm got = Mp3DecodeOurs(data);
        // The smallest frame is 576 mono samples, and every other layout is a multiple of that. No
        // frames at all is also fine.
        EXPECT_EQ(got.m_samples.size() % 576, 0u);
    }
}

// Windowing kernels: each output sample is the rounded and saturated windowed sum.
TEST(Mp3Decode, WindowKernelsRoundToNearestAndSaturate) {
    Mp3Startup();
    struct RoundCase {
        float m_sum;
        int16_t m_want;
    };
    // Ties go to the even neighbour: 1.5 gives 2, and so does 2.5. The sums of 1e12 do not fit a
    // 32-bit integer; SSE conversion turns such a value into the most negative one, so without a
    // limit beforehand the positive sum would end at -32768.
    const RoundCase CASES[] = {{40000.4f, 32767}, {-40000.6f, -32768}, {1.5f, 2}, {-1.5f, -2}, {2.5f, 2},
        {0.49f, 0}, {32767.4f, 32767}, {1.0e12f, 32767}, {-1.0e12f, -32768}};
    float saved[512];
    // Decoding uses this same table, so its contents are kept before they are overwritten.
    memcpy(saved, IMp3::g_mp3Tables.m_window, sizeof saved);
    // Zero weights remove the other 15 blocks from the sum, so each output depends on a single
    // known value.
    memset(IMp3::g_mp3Tables.m_window, 0, sizeof saved);
    alignas(16) float history[16][64] = {};
    const float* blocks[16];
    for (int b = 0; b < 16; ++b) blocks[b] = history[b];
    for (int j = 0; j < 32; ++j) IMp3::g_mp3Tables.m_window[j] = 1.0f;  // output j = history[0][j]
    for (auto kernel : {IMp3::Mp3WindowScalar, IMp3::Mp3WindowSse}) {
        for (const RoundCase& c : CASES) {
            SCOPED_TRACE(c.m_sum);
            for (int j = 0; j < 32; ++j) history[0][j] = c.m_sum;
            int16_t pcm[64];
            // The last argument is the distance between outputs. With 2, as for interleaved
            // stereo, the 32 results land on the even entries 0 to 62; the odd ones are not
            // written by the test and not looked at.
            kernel(blocks, pcm, 2);
            for (int j = 0; j < 32; ++j) ASSERT_EQ(pcm[2 * j], c.m_want) << j;
        }
    }
    memcpy(IMp3::g_mp3Tables.m_window, saved, sizeof saved);
}

// Odd positions weaken the left channel and even ones the right; position 0 leaves both alone. The
// factor is a base to the power (position + 1) / 2 in whole numbers, the base being 2^-0.25 for
// scale 0 and 2^-0.5 for scale 1. Position 3 at scale 1 gives power 2, so 0.5 on the left;
// position 2 at scale 0 gives power 1, so 0.8408964 on the right.
TEST(Mp3Decode, LowerRateIntensityFactors) {
    Mp3Startup();
    struct IsCase {
        uint32_t m_position, m_scale;
        float m_left, m_right;
    };
    for (const IsCase& c : {IsCase{0, 0, 1, 1}, IsCase{0, 1, 1, 1}, IsCase{3, 1, 0.5f, 1}, IsCase{4, 1, 1, 0.5f},
             IsCase{1, 0, 0.8408964f, 1}, IsCase{2, 0, 1, 0.8408964f}}) {
        SCOPED_TRACE(c.m_position);
        float l, r;
        IMp3::Mp3IntensityLsf(c.m_position, c.m_scale, &l, &r);
        EXPECT_NEAR(l, c.m_left, 1e-6);
        EXPECT_NEAR(r, c.m_right, 1e-6);
    }
}
