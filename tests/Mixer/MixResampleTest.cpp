// The resampling kernels: their algebra (which polynomials each reproduces exactly, the
// value at a whole frame), the conversions of every source format, the 32.32 position
// arithmetic, and the four-wide linear kernels against the scalar ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Mixer/MixResample.h"
#include "Mixer/MixerTypes.h"

using namespace IMixer;

namespace {

constexpr uint64_t Pos(uint32_t frame, uint32_t fraction) { return (uint64_t)frame << 32 | fraction; }

// One output frame of `kernel` over float mono data at frame x with fraction t x 2^32.
float At(ResampleKernel kernel, const std::vector<float>& data, uint32_t x, uint32_t fraction) {
    uint64_t p = Pos(x, fraction);
    float out = 0;
    kernel(&out, 1, data.data(), MIX_FORMAT_PCMFLOAT, &p, RESAMPLE_ONE / 3, 1);
    return out;
}

}  // namespace

// Catmull-Rom reproduces quadratics and the six-point kernel quartics: for a polynomial
// sampled at whole frames every point between them comes back.
TEST(MixResample, KernelsReproduceThePolynomialsOfTheirOrder) {
    struct Case {
        const char* name;
        ResampleKernel kernel;
        int degree;
    } cases[] = {{"linear", ResampleLinear, 1}, {"cubic", ResampleCubic, 2}, {"spline", ResampleSpline, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto poly = [&](double x) {
            double v = 0.05, p = 1;
            const double coefficients[] = {0.3, -0.02, 0.0015, -0.00004};
            for (int k = 0; k < c.degree; ++k) {
                p *= x - 8;
                v += coefficients[k] * p;
            }
            return v;
        };
        std::vector<float> data(16);
        for (int i = 0; i < 16; ++i) data[i] = (float)poly(i);
        for (uint32_t x = 4; x < 11; ++x) {
            for (uint32_t fraction : {0u, 0x40000000u, 0x80000000u, 0xC0000000u, 0x12345678u, 0xFFFFFFFFu}) {
                double t = fraction / 4294967296.0;
                EXPECT_NEAR(At(c.kernel, data, x, fraction), poly(x + t), 2e-6) << "x " << x << " t " << t;
            }
            EXPECT_EQ(At(c.kernel, data, x, 0), data[x]);  // a whole frame is the frame itself
        }
    }
    // One degree more is beyond each kernel.
    std::vector<float> cube(16), sixth(16);
    for (int i = 0; i < 16; ++i) {
        cube[i] = (float)std::pow((i - 8) * 0.2, 3);
        sixth[i] = (float)std::pow((i - 8) * 0.2, 6);
    }
    EXPECT_GT(std::fabs(At(ResampleCubic, cube, 8, 0x40000000u) - (float)std::pow(0.05, 3)), 1e-4);
    EXPECT_GT(std::fabs(At(ResampleSpline, sixth, 8, 0x40000000u) - (float)std::pow(0.05, 6)), 1e-7);
}

TEST(MixResample, FormatsConvertWithTheirScales) {
    const int8_t pcm8[] = {-128, 127};
    const int16_t pcm16[] = {-32768, 0x7FFF};
    const uint8_t pcm24[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF};  // -2^23, 2^23-1, -1
    const int32_t pcm32[] = {INT32_MIN, INT32_MAX};
    const float pcmFloat[] = {-1.5f, 0.25f};
    struct Case {
        uint32_t format;
        const void* data;
        int frames;
        float expected[3];
    } cases[] = {
        {MIX_FORMAT_PCM8, pcm8, 2, {-1.0f, 127.0f / 128.0f}},
        {MIX_FORMAT_PCM16, pcm16, 2, {-1.0f, 32767.0f / 32768.0f}},
        {MIX_FORMAT_PCM24, pcm24, 3, {-1.0f, 8388607.0f / 8388608.0f, -1.0f / 8388608.0f}},
        {MIX_FORMAT_PCM32, pcm32, 2, {-1.0f, 1.0f}},
        {MIX_FORMAT_PCMFLOAT, pcmFloat, 2, {-1.5f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        float out[3] = {};
        uint64_t p = 0;
        ResampleNone(out, (uint32_t)c.frames, c.data, c.format, &p, RESAMPLE_ONE, 1);
        for (int i = 0; i < c.frames; ++i) EXPECT_EQ(out[i], c.expected[i]) << i;
    }
    // Any other format writes nothing and leaves the position.
    float out[2] = {7, 7};
    uint64_t p = Pos(1, 5);
    ResampleCubic(out, 2, pcm16, 6, &p, RESAMPLE_ONE, 1);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(p, Pos(1, 5));
}

// After n frames the position is start + n x speed, with every carry out of the fraction
// counted, and each frame reads the frame its own position names.
TEST(MixResample, PositionsStepInFixedPointWithTheirCarries) {
    std::vector<float> data(12000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = (float)i;
    struct Case {
        uint64_t start, speed;
        uint32_t frames;
    } cases[] = {
        {Pos(0, 0xFFFFFFFFu), Pos(1, 1), 1000},           // the first step carries at once
        {Pos(3, 0x80000000u), Pos(0, 0x80000000u), 999},  // half speed: a carry every other frame
        {Pos(10, 1), Pos(0, 0xF0000001u), 1003},
        {Pos(0, 0), Pos(2, 0xFFFFFFFFu), 1000},
    };
    for (const Case& c : cases) {
        for (int channels : {1, 2, 3}) {
            SCOPED_TRACE(channels);
            std::vector<float> out(c.frames * channels);
            uint64_t p = c.start;
            ResampleNone(out.data(), c.frames, data.data(), MIX_FORMAT_PCMFLOAT, &p, c.speed, channels);
            EXPECT_EQ(p, c.start + (uint64_t)c.frames * c.speed);
            for (uint32_t i = 0; i < c.frames; i += 97) {
                uint64_t at = c.start + (uint64_t)i * c.speed;
                EXPECT_EQ(out[i * channels + channels - 1], (float)((at >> 32) * channels + channels - 1)) << i;
            }
        }
    }
}

TEST(MixResample, ChoiceFollowsTheSettingAndSpeedOneCopies) {
    EXPECT_EQ(ResampleChoose(0, RESAMPLE_ONE / 2), ResampleNone);
    EXPECT_EQ(ResampleChoose(1, RESAMPLE_ONE / 2), ResampleLinear);
    EXPECT_EQ(ResampleChoose(2, RESAMPLE_ONE / 2), ResampleCubic);
    EXPECT_EQ(ResampleChoose(3, RESAMPLE_ONE / 2), ResampleSpline);
    EXPECT_EQ(ResampleChoose(9, RESAMPLE_ONE / 2), ResampleLinear);
    for (int32_t setting : {1, 2, 3}) EXPECT_EQ(ResampleChoose(setting, RESAMPLE_ONE), ResampleNone);
    EXPECT_EQ(ResampleSpeed(44100, 48000), (uint64_t)(44100.0 / 48000.0 * 4294967296.0));
    EXPECT_EQ(ResampleSpeed(-48000, 48000), RESAMPLE_ONE);
    EXPECT_EQ(ResampleSpeed(44100, 0), 0u);
}

// The four-wide linear kernels give the scalar kernels' results (asked: within one unit in
// the last place; they build t so that they match exactly).
TEST(MixResample, FourWideLinearStaysWithinOneUlpOfScalar) {
    std::mt19937 random(28);
    std::vector<int16_t> data(2 * 8192 + 16);
    for (int16_t& v : data) v = (int16_t)(random() & 0xFFFF);
    for (int channels : {1, 2}) {
        for (uint64_t speed : {Pos(0, 0x9A3F1234u), Pos(1, 0x0001F00Du), Pos(0, 0x1u), Pos(2, 0x7FFFFFFFu)}) {
            for (uint32_t frames : {1u, 3u, 7u, 1024u}) {
                SCOPED_TRACE(testing::Message() << channels << " channels, speed " << speed << ", " << frames);
                uint64_t start = Pos(5, (uint32_t)random()), a = start, b = start;
                std::vector<float> scalar(frames * channels), wide(frames * channels);
                if (channels == 1) {
                    ResampleLinearMono16Scalar(scalar.data(), frames, data.data(), &a, speed);
                    ResampleLinearMono16Sse(wide.data(), frames, data.data(), &b, speed);
                } else {
                    ResampleLinearStereo16Scalar(scalar.data(), frames, data.data(), &a, speed);
                    ResampleLinearStereo16Sse(wide.data(), frames, data.data(), &b, speed);
                }
                EXPECT_EQ(a, b);
                for (size_t i = 0; i < scalar.size(); ++i) {
                    float s = scalar[i], w = wide[i];
                    bool near = s == w || std::nextafter(s, w) == w;
                    EXPECT_TRUE(near) << i << ": " << s << " vs " << w;
                }
            }
        }
    }
}
