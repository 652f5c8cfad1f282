/*
 * Checks the content encoders against bytes worked out by hand, and the lossy or reversible ones
 * by decoding their output again. The byte codes for times, deltas, shadow rows, sub-chunk headers
 * and bit lists must match exactly, since another valid encoding of the same value would still
 * differ from the expected shortest form. Normals and texture coordinates are allowed their
 * rounding error, while height blocks must come back unchanged.
 */
#include "CntCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CntHeightCodec.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST(CntCodes, DeltaDeltaTimesTakeTheShortestBytes) {
    struct Case {
        std::vector<uint32_t> times;
        std::vector<uint8_t> want;
    };
    // A time is stored as its step from the predicted one, twice the previous less the one before.
    // The first byte has six bits of the step's size, 0x40 for adding and 0x80 for more bytes;
    // later bytes have seven bits each. After 5, 11 is predicted as 10, so the step is add 1, or
    // 0x41. A step of zero is plain 0x00.
    const Case CASES[] = {
        {{5, 11, 17}, Bytes({0x45, 0x41, 0x00})},     // 5; 2 x 5 - 0 + 1; 2 x 11 - 5 - 0
        {{100000}, Bytes({0xE0, 0x9A, 0x0C})},        // 100000 = 32 + 64 x (26 + 128 x 12)
        {{0x7FFFFFFF}, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},  // all five bytes
        {{0, 0xFFFFFFFF}, Bytes({0x00, 0x01})},      // 0 - 1 wraps: one byte, not five
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.times.size());
        CntBytes out;
        CntDeltaDeltaEncode(c.times, &out);
        EXPECT_EQ(out.Data(), c.want);
    }
    CntBytes out;
    EXPECT_THROW(CntDeltaDeltaEncode({10, 5}, &out), std::invalid_argument);  // a decreasing time has no code
}

TEST(CntCodes, SignedDeltasTakeTheNearerWayRound) {
    struct Case {
        uint16_t previous, value;
        std::vector<uint8_t> want;
    };
    // The same layout of six bits, then seven, but here 0x40 means subtract. From 100 to 35 is 65
    // down: 1 in the first byte with 0x80 and 0x40 gives 0xC1, and 65 / 64 gives 0x01.
    const Case CASES[] = {
        {100, 35, Bytes({0xC1, 0x01})},         // 100 - (1 + 64)
        {0, 5, Bytes({0x05})},
        {0, 0x2000, Bytes({0x80, 0x80, 0x01})},  // the third byte holds bits 13-15
        {65530, 4, Bytes({0x0A})},              // up across 65536, not 65526 down
        {0, 32768, Bytes({0x80, 0x80, 0x04})},  // half way round adds
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.value);
        CntBytes out;
        CntSignedDeltaEncode(c.previous, c.value, &out);
        EXPECT_EQ(out.Data(), c.want);
    }
}

TEST(CntCodes, ShadowRowsAreRunsStartingWithZeroBits) {
    struct Case {
        const char* name;
        void (*fill)(uint8_t* row);
        std::vector<uint8_t> want;
    };
    // A byte of 255 stands for 254 bits with the run going on, so 272 zeros are 255, 18 (254 +
    // 18). A row that starts with a one needs an empty run of zeros first. The 0x7F case shows
    // that a byte's highest bit comes first.
    const Case CASES[] = {
        {"all zero", [](uint8_t*) {}, Bytes({255, 18})},
        {"all one", [](uint8_t* row) { memset(row, 0xFF, 34); }, Bytes({0, 255, 18})},
        {"one zero, then ones", [](uint8_t* row) { memset(row, 0xFF, 34), row[0] = 0x7F; }, Bytes({1, 255, 17})},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        uint8_t row[34] = {};
        c.fill(row);
        CntBytes out;
        CntShadowEncode(row, 272, 34, 1, &out);
        EXPECT_EQ(out.Data(), c.want);
    }
    std::vector<uint8_t> empty(34 * 272, 0);
    CntBytes out;
    CntShadowEncode(empty.data(), 272, 34, 272, &out);
    EXPECT_EQ(out.Size(), 544u);  // an unshadowed chunk: 255, 18 for every row
}

TEST(CntCodes, SubChunkHeadersCarryTheirCountOutsideTheStrippedStage) {
    CntBytes bloated;
    const size_t at = CntSubChunkBegin(CNT_STAGE_BLOAT, 7, &bloated);
    for (int i = 0; i < 10; ++i) bloated.U8(0xA0 + i);
    // The count is 10, the bytes after the five-byte header, and is known only once they are
    // written, so the patch comes last.
    CntSubChunkPatch(at, &bloated);
    EXPECT_EQ(bloated.Data(), Bytes({0x07, 0x0A, 0x00, 0x00, 0x00, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                     0xA8, 0xA9}));
    CntBytes stripped;
    CntSubChunkPatch(CntSubChunkBegin(CNT_STAGE_STRIP, 7, &stripped), &stripped);
    EXPECT_EQ(stripped.Data(), Bytes({0x07}));
    // The id has a single byte, so 255 is the largest.
    EXPECT_THROW(CntSubChunkBegin(CNT_STAGE_BLOAT, 256, &stripped), std::invalid_argument);
}

TEST(CntCodes, BitListsTakeTheLeastWidth) {
    CntBytes out;
    CntBitListEncode({3, 1, 7, 0, 5}, &out);
    // After the count, 5, come bits from the highest down: the width 3 in three bits (011), then
    // 011 001 111 000 101, with zeros to fill the last byte. The width field ends at 7, which is
    // why 128, needing eight bits, is refused below.
    EXPECT_EQ(out.Data(), Bytes({0x05, 0x6C, 0xF1, 0x40}));
    CntBytes empty;
    CntBitListEncode({}, &empty);
    EXPECT_EQ(empty.Data(), Bytes({0x00}));
    EXPECT_THROW(CntBitListEncode({128}, &empty), std::invalid_argument);
}

// The unpacking of a stored normal, as the format gives it.
void Unpack(uint32_t packed, double out[3]) {
    const uint32_t p = packed & 0xFFFF, q = packed >> 16;
    const double x = p * (2.0 / 65535) - 1, y = (q & 0x7FFF) * (2.0 / 32767) - 1;
    // Rounding can carry x and y slightly outside the unit circle; without the limit the square
    // root would be of a negative number.
    const double s = std::min(x * x + y * y, 1.0);
    out[0] = x;
    out[1] = y;
    out[2] = (q & 0x8000) ? -std::sqrt(1 - s) : std::sqrt(1 - s);
}

// Within one degree: the steps of x and y are 1/32767 at the coarsest, and a normal lying in
// the xy plane loses most, as z comes from what x and y leave.
TEST(CntCodes, PackedNormalsUnpackWithinOneDegree) {
    std::mt19937 random(60);
    std::normal_distribution<double> gauss;
    // Even the axes are rounded: zero falls between two steps, at 32767.5 for x and 16383.5 for y.
    std::vector<std::array<double, 3>> normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}};
    // Every tenth normal gets z 0, the hardest case. The fixed seed makes a failure repeatable.
    for (int i = 0; i < 2000; ++i) normals.push_back({gauss(random), gauss(random), i % 10 ? gauss(random) : 0.0});
    for (auto& n : normals) {
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        double u[3];
        Unpack(CntPackNormal((float)(n[0] / length), (float)(n[1] / length), (float)(n[2] / length)), u);
        // Both lengths are divided out, since the unpacked vector can be a little longer than 1
        // and would otherwise distort the angle.
        const double cosine =
            (u[0] * n[0] + u[1] * n[1] + u[2] * n[2]) / length / std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        EXPECT_GT(cosine, std::cos(M_PI / 180)) << n[0] << " " << n[1] << " " << n[2];
    }
}

TEST(CntCodes, UvRunsCoverEveryEntry) {
    const std::vector<float> values = {0, 0.25f, 0.999f, 1, 1.5f, -0.5f, -0.25f, 2.75f};
    const CntUvRuns runs = CntUvRunsEncode(values);
    EXPECT_EQ(runs.runLengths, (std::vector<uint16_t>{3, 2, 2, 1}));
    // Integer parts round down, so -0.5 is -1 with a fraction of 0.5, and it shares a run with
    // -0.25.
    EXPECT_EQ(runs.integerParts, (std::vector<int16_t>{0, 1, -1, 2}));
    ASSERT_EQ(runs.fractions.size(), values.size());
    size_t run = 0, inRun = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(runs.fractions[i] / 65535.0 + runs.integerParts[run], values[i], 0.5 / 65535) << i;
        if (++inRun == runs.runLengths[run]) ++run, inRun = 0;
    }
    // Reaching the number of runs shows that the last one was used up exactly; a run too long
    // would leave it one short.
    EXPECT_EQ(run, runs.runLengths.size());
}

// The reader's transform undoes the encoder's exactly: the format's own examples, and every
// block of multiples of 16.
TEST(CntHeightCodec, BlocksOfMultiplesOf16AreReachedExactly) {
    const int32_t rows8812[16] = {8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12};
    int32_t c[16];
    CntHeightBlockForward(rows8812, c);
    // The first coefficient is the block's mean. A change from 8 to 12 between the upper and lower
    // halves puts half the difference, 2, in c[4]; one between left and right goes to c[1].
    EXPECT_EQ(c[0], 10);
    EXPECT_EQ(c[4], 2);
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(c[i], 0) << i;
    const int32_t columns7713[16] = {7, 7, 13, 13, 7, 7, 13, 13, 7, 7, 13, 13, 7, 7, 13, 13};
    CntHeightBlockForward(columns7713, c);
    EXPECT_EQ(c[0], 10);
    EXPECT_EQ(c[1], 3);

    std::mt19937 random(16);
    for (int round = 0; round < 500; ++round) {
        int32_t h[16], back[16];
        // Gives multiples of 16 from -4096 to 4080. The cast comes before the subtraction so that
        // negative heights stay negative.
        for (int32_t& v : h) v = (int32_t)(random() % 512) * 16 - 4096;
        CntHeightBlockForward(h, c);
        CntHeightBlockInverse(c, back);
        for (int i = 0; i < 16; ++i) ASSERT_EQ(back[i], h[i]);
    }
    // The other entries are zero, so the mean is 1/16. No integer coefficient can hold that, and
    // the encoder throws instead of rounding.
    const int32_t odd[16] = {1};
    EXPECT_THROW(CntHeightBlockForward(odd, c), std::invalid_argument);
}

}  // namespace
