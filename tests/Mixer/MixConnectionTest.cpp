/*
 * Checks the arithmetic of mixing: connection levels, pan and speaker matrices, and sample
 * conversion. SetGain and SetMatrix set target levels and start a ramp if the change is large
 * enough; Mix then moves the current levels to the target and uses the settled matrix for the
 * remaining frames. A test that wants settled output therefore mixes past the ramp or ends it by
 * hand. The four-wide kernels must equal the scalar ones exactly, with no tolerance.
 */
#include "Mixer/MixConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Mixer/MixDsp.h"
#include "Mixer/MixKernels.h"
#include "Mixer/MixSystem.h"

using namespace IMixer;

namespace {
// A connection with its own level storage, as the pool would carve it.
struct TestConnection {
    std::vector<float> m_levels;
    DSPConnectionI m_c;
    // Room for three matrices, each row as wide as the larger count: 2 rows by 4 columns takes 2 x
    // 4 x 3 = 24 floats. The connection points into the vector, so it must not be resized
    // afterwards.
    explicit TestConnection(int32_t rows, int32_t columns)
        : m_levels((size_t)rows * (rows > columns ? rows : columns) * 3) {
        float* cursor = m_levels.data();
        m_c.Attach(&cursor, rows, columns);
        m_c.Reset();
    }
};

std::vector<float> RandomBlock(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-1, 1);
    std::vector<float> v(n);
    for (float& x : v) x = d(rng);
    return v;
}
}  // namespace

TEST(MixConnection, RampEndsExactlyAtVolumeTimesTarget) {
    TestConnection t(2, 2);
    DSPConnectionI& c = t.m_c;
    c.SetIdentity();
    const float levels[4] = {0.9f, 0.1f, 0.3f, 0.7f};
    ASSERT_EQ(c.SetMatrix(levels, 2), MIX_OK);
    ASSERT_EQ(c.SetGain(0.37f), MIX_OK);
    EXPECT_EQ(c.m_rampRemaining, CONNECTION_RAMP_SAMPLES);
    std::vector<float> in = RandomBlock(2 * 100, 1), out(2 * 100, 0.0f);
    ASSERT_EQ(c.Mix(out.data(), in.data(), 2, 2, 100), MIX_OK);
    EXPECT_EQ(c.m_rampRemaining, 0);
    // Exact equality needs the ramp to finish on the product itself, since a sum of rounded steps
    // could miss 0.37 x 0.9 by a last bit.
    for (int o = 0; o < 2; ++o)
        for (int i = 0; i < 2; ++i) EXPECT_EQ(c.m_current[o][i], 0.37f * levels[o * 2 + i]) << o << i;
    // After the ramp every frame uses the settled matrix.
    float want = in[198] * c.m_current[0][0] + in[199] * c.m_current[0][1];
    EXPECT_FLOAT_EQ(out[198], want);
}

TEST(MixConnection, UnchangedOrTinyChangesStartNoRamp) {
    TestConnection t(2, 2);
    DSPConnectionI& c = t.m_c;
    c.SetIdentity();
    EXPECT_EQ(c.SetGain(1.0f), MIX_OK);
    EXPECT_EQ(c.m_rampRemaining, 0);
    EXPECT_EQ(c.SetGain(1.0f - 1e-8f), MIX_OK);  // steps sum below 1e-6
    EXPECT_EQ(c.m_rampRemaining, 0);
    EXPECT_EQ(c.SetGain(0.0f), MIX_OK);
    EXPECT_EQ(c.m_rampRemaining, CONNECTION_RAMP_SAMPLES);
    std::vector<float> in(2 * 256, 1.0f), out(2 * 256, 0.0f);
    c.Mix(out.data(), in.data(), 2, 2, 256);
    EXPECT_GT(out[0], 0.9f);        // ramps down to silence first
    // Index 2 x 64 is the left sample of frame 64, so the ramp has to be over within frames 0 to
    // 63.
    EXPECT_EQ(out[2 * 64], 0.0f);   // and then contributes nothing
    EXPECT_EQ(out[2 * 255 + 1], 0.0f);
}

TEST(MixConnection, SetMatrixZeroFillsMissingColumns) {
    TestConnection t(2, 4);
    // SetMatrix's second argument is the number of levels given per row, so these two fill column
    // 0 of both rows, not the first two columns of row 0.
    const float levels[2] = {0.5f, 0.25f};
    ASSERT_EQ(t.m_c.SetMatrix(levels, 1), MIX_OK);
    EXPECT_EQ(t.m_c.m_target[0][0], 0.5f);
    EXPECT_EQ(t.m_c.m_target[1][0], 0.25f);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(t.m_c.m_target[0][i], 0.0f);
    EXPECT_EQ(t.m_c.SetMatrix(nullptr, 1), MIX_ERR_BAD_PARAM);
}

TEST(MixConnection, TinyCrossTermsAreIgnoredOnTheStereoPath) {
    // The two values lie either side of 0.0001, below which the stereo path drops a cross term.
    // With only the right input sounding, the last left output is that term alone.
    for (float cross : {0.00005f, 0.0002f}) {
        TestConnection t(2, 2);
        const float levels[4] = {1, cross, 0, 1};
        t.m_c.SetMatrix(levels, 2);
        std::vector<float> in(2 * 128), out(2 * 128, 0.0f);
        for (size_t f = 0; f < 128; ++f) {
            in[2 * f] = 0;
            in[2 * f + 1] = 1;
        }
        t.m_c.Mix(out.data(), in.data(), 2, 2, 128);
        EXPECT_EQ(out[2 * 127], cross < 0.0001f ? 0.0f : cross) << cross;
    }
}

struct KernelShape {
    int32_t oc, ic;
    bool identity;  // the diagonal paths need an identity matrix
};

TEST(MixConnection, FourWideKernelsMatchScalarOnOddLengths) {
    if (!CpuHasSse()) GTEST_SKIP() << "no SSE on this processor";
    const KernelShape shapes[] = {{2, 1, false}, {2, 2, false}, {2, 2, true}, {6, 1, false}, {6, 6, true},
                                  {6, 2, false}, {8, 1, false}, {8, 8, true}, {4, 3, false}};
    // No length is a multiple of four, so whole groups leave a tail of 1 or 3 frames: 13 = 3 x 4 +
    // 1, 1023 = 255 x 4 + 3.
    const uint32_t lengths[] = {1, 3, 5, 7, 13, 1023};
    for (const KernelShape& s : shapes) {
        for (uint32_t n : lengths) {
            for (size_t misalign : {0, 2}) {  // floats of offset: exercises the aligning frames
                SCOPED_TRACE(testing::Message() << s.oc << "x" << s.ic << " n=" << n << " offset=" << misalign);
                std::vector<float> in = RandomBlock((size_t)n * s.ic, n);
                std::vector<float> levels = RandomBlock((size_t)s.oc * s.ic, 99);
                if (s.identity)
                    for (int32_t o = 0; o < s.oc; ++o)
                        for (int32_t i = 0; i < s.ic; ++i) levels[(size_t)o * s.ic + i] = o == i;
                // Aligned so that misalign alone decides the offset; the second row starts 8200
                // floats later, again on a 16-byte boundary. The largest case needs 1023 x 8 + 2 =
                // 8186 floats.
                alignas(16) static float outs[2][8 * 1024 + 8];
                for (int pass = 0; pass < 2; ++pass) {
                    MixKernelsForceScalar(pass == 0);
                    TestConnection t(s.oc, s.ic);
                    t.m_c.SetMatrix(levels.data(), s.ic);
                    t.m_c.m_rampRemaining = 0;  // the settled matrix, no ramp
                    for (int32_t o = 0; o < s.oc; ++o) memcpy(t.m_c.m_current[o], t.m_c.m_target[o], sizeof(float) * s.ic);
                    float* out = outs[pass] + misalign;
                    // Both passes must start from the same content, and the static buffers still
                    // hold the last case's output.
                    for (size_t k = 0; k < (size_t)n * s.oc; ++k) out[k] = 0.125f * (float)(k % 7);
                    t.m_c.Mix(out, in.data(), s.oc, s.ic, n);
                }
                MixKernelsForceScalar(false);
                // Compares bits, so even 0 and -0 differ: the four-wide code must round in the
                // same order as the scalar code.
                EXPECT_EQ(memcmp(outs[0] + misalign, outs[1] + misalign, sizeof(float) * n * s.oc), 0);
            }
        }
    }
}

TEST(MixConnection, PanLawsOfAMonoInput) {
    struct PanCase {
        int32_t mode;
        float pan, left, right;
    };
    // At the centre the plain stereo law keeps the power at 1, as 0.707 squared twice, while the
    // linear law keeps the sum of levels at 1.
    const PanCase cases[] = {
        {MIX_SPEAKERMODE_STEREO, 0, std::sqrt(0.5f), std::sqrt(0.5f)},
        {MIX_SPEAKERMODE_STEREO_LINEAR, 0, 0.5f, 0.5f},
        {MIX_SPEAKERMODE_STEREO, -1, 1, 0},
        {MIX_SPEAKERMODE_STEREO, 1, 0, 1},
        {MIX_SPEAKERMODE_5POINT1, 0, std::sqrt(0.5f), std::sqrt(0.5f)},
        {99, 0, 0, 0},  // no law for the mode: silence
    };
    SystemI system;
    DSPI owner;
    owner.m_system = &system;
    for (const PanCase& p : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << p.mode << " pan " << p.pan);
        TestConnection t(2, 1);
        t.m_c.m_input = &owner;
        ASSERT_EQ(t.m_c.PanMatrix(p.pan, 2, 1, p.mode), MIX_OK);
        EXPECT_FLOAT_EQ(t.m_c.m_target[0][0], p.left);
        EXPECT_FLOAT_EQ(t.m_c.m_target[1][0], p.right);
    }
}

TEST(MixConnection, SpeakerLevelsOfMonoAndAlternatingSources) {
    const float gains[8] = {0.8f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f};
    float m[16 * 16];
    int32_t count = -1;
    // Mono folds gains 0, 2 and 4 by power: the root of 0.64 + 0.125 + 0.0225 is about 0.887.
    DspSpeakerLevels(gains, MIX_SPEAKERMODE_MONO, 1, 0, m, &count);
    ASSERT_EQ(count, 1);
    EXPECT_FLOAT_EQ(m[0], std::sqrt(0.8f * 0.8f + 0.5f * 0.5f / 2 + 0.3f * 0.3f / 4));
    DspSpeakerLevels(gains, MIX_SPEAKERMODE_STEREO, 4, 2, m, &count);
    ASSERT_EQ(count, 4);
    // Channels 0 and 2 take gain 0 on the left row, 1 and 3 take gain 1 on the right. Rows are
    // packed at the source's channel count, 4 here.
    const float want[2][4] = {{0.8f, 0, 0.8f, 0}, {0, 0.6f, 0, 0.6f}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r * 4 + c], want[r][c]) << r << c;
    DspSpeakerLevels(gains, MIX_SPEAKERMODE_PROLOGIC, 8, 0, m, &count);
    EXPECT_EQ(count, 0);  // no rule for eight channels folded to matrix stereo
}

struct ConvertCase {
    float in, gain;
    uint32_t format;
    int64_t want;
};

TEST(MixConvert, FloatToIntegerClampsAndTruncates) {
    // Values scale by the format's full range and truncate toward zero: 0.9 x 0.5 x 32768 =
    // 14745.6 gives 14745, and -0.00002 gives about -0.66 and so 0. At +1 the product 32768 is one
    // past the limit and clamps to 32767. The lower 32-bit limit is one above the type's minimum.
    const ConvertCase cases[] = {
        {1.0f, 1, MIX_FORMAT_PCM16, 32767},   {-1.0f, 1, MIX_FORMAT_PCM16, -32768},
        {1.5f, 1, MIX_FORMAT_PCM16, 32767},   {0.9f, 0.5f, MIX_FORMAT_PCM16, 14745},
        {-0.00002f, 1, MIX_FORMAT_PCM16, 0},  {1.0f, 1, MIX_FORMAT_PCM8, 127},
        {-1.0f, 1, MIX_FORMAT_PCM8, -128},    {-1.0f, 1, MIX_FORMAT_PCM24, -8388608},
        {0.5f, 1, MIX_FORMAT_PCM24, 4194304}, {1.0f, 1, MIX_FORMAT_PCM32, 2147483647},
        {-2.0f, 1, MIX_FORMAT_PCM32, -2147483647},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " x" << c.gain << " to format " << c.format);
        uint8_t out[4] = {};
        ASSERT_EQ(SampleConvert(out, &c.in, c.format, MIX_FORMAT_PCMFLOAT, 1, 1, 1, c.gain), MIX_OK);
        int64_t got = 0;
        switch (c.format) {
        case MIX_FORMAT_PCM8: got = (int8_t)out[0]; break;
        case MIX_FORMAT_PCM16: got = (int16_t)(out[0] | out[1] << 8); break;
        // The bytes go to the top of the word so that the shift back by 8 carries the sign down:
        // 00 00 80 becomes 0x80000000, then -8388608.
        case MIX_FORMAT_PCM24: got = (int32_t)((uint32_t)out[0] << 8 | (uint32_t)out[1] << 16 | (uint32_t)out[2] << 24) >> 8; break;
        default: got = (int32_t)((uint32_t)out[0] | (uint32_t)out[1] << 8 | (uint32_t)out[2] << 16 | (uint32_t)out[3] << 24);
        }
        EXPECT_EQ(got, c.want);
    }
    float clamped = 0, big = 1.5f;
    SampleConvert(&clamped, &big, MIX_FORMAT_PCMFLOAT, MIX_FORMAT_PCMFLOAT, 1, 1, 1, 1);
    EXPECT_EQ(clamped, 1.0f);
    // The 7 shows that a refused conversion writes nothing.
    int16_t untouched = 7, in16 = 100;
    EXPECT_EQ(SampleConvert(&untouched, &in16, MIX_FORMAT_PCM16, MIX_FORMAT_PCM8, 1, 1, 1, 1), MIX_ERR_DSP_FORMAT);
    EXPECT_EQ(untouched, 7);
    int16_t full = 0x7FFF;
    float back = 0;
    SampleConvert(&back, &full, MIX_FORMAT_PCMFLOAT, MIX_FORMAT_PCM16, 1, 1, 1, 1);
    EXPECT_EQ(back, 32767.0f / 32768.0f);
}

TEST(MixConvert, FourWideSixteenBitMatchesScalarWithStrides) {
    std::vector<float> in = RandomBlock(2 * 1027, 5);
    // NaN and values far beyond integer range must come out alike from both versions, with NaN
    // giving -32768.
    in[0] = NAN;
    in[3] = 1e10f;
    in[5] = -1e10f;
    for (uint32_t stride : {1u, 2u}) {
        SCOPED_TRACE(stride);
        // Comparing whole arrays prefilled with 1 also covers the entries that stride 2 steps
        // over, so a stray write by one version shows.
        std::vector<int16_t> a(2 * 1027, 1), b(2 * 1027, 1);
        // The gain of 1.7 takes inputs beyond about 0.588 past full scale, so ordinary samples
        // reach the clamp too.
        MIX_KERNELS_SCALAR.m_floatToPcm16(a.data(), in.data(), 1027, stride, stride, 32768.0f * 1.7f);
        ConvertFloatToPcm16Simd(b.data(), in.data(), 1027, stride, stride, 32768.0f * 1.7f);
        EXPECT_EQ(a, b);
        EXPECT_EQ(b[0], -32768);
    }
}
