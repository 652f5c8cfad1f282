#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "Engine/Sound/Mp3/Mp3.h"
#include "support/AudioMeasure.h"

// The sounds of the archive: MPEG-1 Layer III frames that tile the file after the optional
// trim header, each granule's count1 code holding the source's tone line alone; and, through
// the sound system's decoder, a steady tone at that line's frequency.

namespace {

struct Sound {
    std::string name;
    const std::vector<uint8_t>* bytes;
    CntNode source;  // the manifest's entry
};

std::vector<Sound> Sounds() {
    const CntNode manifest = CntSourceLoad(TV_CONTENT_MANIFEST);
    std::vector<Sound> out;
    for (const CntNode& entry : manifest.children) {
        if (entry.key != "sound") continue;
        const uint32_t id = entry.U32(1);
        for (const CntStream& s : ContentFixture().streams)
            if (s.fileId == id && s.stream == 0) out.push_back({entry.Str(0), &s.bytes, entry});
    }
    return out;
}

class CBitReader {
public:
    CBitReader(const std::vector<uint8_t>& bytes, size_t at) : m_bytes(bytes), m_bit(8 * at) {}
    uint32_t Get(uint32_t count) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < count; ++i, ++m_bit) {
            const size_t byte = m_bit / 8;
            v = v << 1 | (byte < m_bytes.size() ? (m_bytes[byte] >> (7 - m_bit % 8)) & 1 : 0);
        }
        return v;
    }
    size_t Bit() const { return m_bit; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_bit;
};

size_t TrimHeaderBytes(const std::vector<uint8_t>& bytes) {
    return bytes.size() > 11 && bytes[0] == 'A' && bytes[1] == 'M' && bytes[2] == 'P' ? 11 : 0;
}

TEST(CntSound, FramesCodeTheToneLineAlone) {
    const std::vector<Sound> sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    for (const Sound& sound : sounds) {
        SCOPED_TRACE(sound.name);
        const std::vector<uint8_t>& bytes = *sound.bytes;
        const uint32_t line = sound.source.Need("tone").U32(0), gain = sound.source.Need("tone").U32(1);
        const CntNode* trim = sound.source.Find("trim");
        const size_t first = TrimHeaderBytes(bytes);
        ASSERT_EQ(first, trim ? 11u : 0u);
        if (trim) {
            EXPECT_EQ(bytes[3] | bytes[4] << 8 | bytes[5] << 16 | bytes[6] << 24, (int)trim->U32(0));
        }
        size_t at = first, frames = 0;
        while (at < bytes.size()) {
            SCOPED_TRACE(frames);
            CBitReader r(bytes, at);
            ASSERT_EQ(r.Get(11), 0x7FFu);  // sync
            ASSERT_EQ(r.Get(1), 1u);       // not MPEG 2.5
            ASSERT_EQ(r.Get(1), 1u);       // MPEG-1
            ASSERT_EQ(r.Get(2), 1u);       // Layer III
            const uint32_t crc = r.Get(1) == 0;
            const uint32_t bitrate = r.Get(4), rate = r.Get(2), padding = r.Get(1);
            r.Get(1);  // private
            const uint32_t mode = r.Get(2);
            r.Get(6);  // mode extension, copyright, original, emphasis
            static const uint32_t BITRATES[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
            static const uint32_t RATES[] = {44100, 48000, 32000};
            ASSERT_TRUE(bitrate >= 1 && bitrate <= 14 && rate < 3 && mode == 3);
            const size_t frameBytes = 144 * 1000 * BITRATES[bitrate] / RATES[rate] + padding;
            const size_t mainBytes = frameBytes - 4 - 2 * crc - 17;
            if (crc) r.Get(16);
            EXPECT_EQ(r.Get(9), 0u) << "main data in the frame itself";
            r.Get(9);  // private bits, scfsi
            uint32_t lengths[2];
            for (uint32_t& length : lengths) {
                length = r.Get(12);
                EXPECT_EQ(r.Get(9), 0u);  // big_values
                EXPECT_EQ(r.Get(8), gain);
                EXPECT_EQ(r.Get(4), 0u);  // no scale factors
                r.Get(1 + 15 + 4 + 3 + 1 + 1);
                ASSERT_EQ(r.Get(1), 1u);  // quadruple table B
            }
            ASSERT_LE((size_t)lengths[0] + lengths[1], 8 * mainBytes);
            // Table B: four bits inverted, a sign bit after each 1.
            for (uint32_t length : lengths) {
                const size_t end = r.Bit() + length;
                std::vector<uint32_t> nonzero;
                for (uint32_t index = 0; r.Bit() < end; index += 4) {
                    const uint32_t quad = ~r.Get(4) & 0xF;
                    for (uint32_t k = 0; k < 4; ++k)
                        if (quad & (8u >> k)) {
                            r.Get(1);
                            nonzero.push_back(index + k);
                        }
                }
                EXPECT_EQ(r.Bit(), end);
                EXPECT_EQ(nonzero, std::vector<uint32_t>{line});
            }
            at += frameBytes;
            ++frames;
        }
        EXPECT_EQ(at, bytes.size()) << "frames tile the file";
        EXPECT_EQ(frames, sound.source.U32Or("frames", 20));
    }
}

// Decoded by the sound system's decoder, every sound is a steady tone near (line + 0.5) x
// 44100 / 1152 Hz, the frequency of its spectral line, and as long as its frames.
TEST(CntSound, DecodesToAToneAtItsLine) {
    Mp3Startup();
    for (const Sound& sound : Sounds()) {
        SCOPED_TRACE(sound.name);
        const size_t first = TrimHeaderBytes(*sound.bytes);
        static Mp3Decoder decoder;
        Mp3WaveFormat format{};
        ASSERT_NE(Mp3Open(&decoder, sound.bytes->data() + first, (uint32_t)(sound.bytes->size() - first), &format), 0);
        EXPECT_EQ(format.m_channels, 1u);
        EXPECT_EQ(format.m_samplesPerSec, 44100u);
        std::vector<uint8_t> pcm(1 << 20);
        uint8_t* dst = pcm.data();
        uint32_t room = (uint32_t)pcm.size();
        while (Mp3Read(&decoder, &dst, &room) == 1) {
        }
        const size_t samples = (size_t)(dst - pcm.data()) / 2;
        ASSERT_EQ(samples, 1152 * sound.source.U32Or("frames", 20));
        std::vector<int16_t> s(samples);
        for (size_t i = 0; i < samples; ++i) s[i] = (int16_t)(pcm[2 * i] | pcm[2 * i + 1] << 8);
        // Past the first frame, whose samples the filter banks ramp up.
        const double tone = (sound.source.Need("tone").U32(0) + 0.5) * 44100.0 / 1152.0;
        EXPECT_NEAR(AudioPeakFrequency(s.data() + 1152, samples - 1152, 1, 0, 44100.0), tone, 5.0);
        EXPECT_GT(AudioRms(s.data() + 1152, samples - 2304, 1, 0), 1000.0);
    }
}

}  // namespace
