/*
 * Checks the vertex format code: sizes, unit-vector packing, conversion between formats, texture
 * coordinate transforms and plane depths. A format is a bit mask whose fields lie in the vertex in
 * ascending bit order, so the tests build vertices as plain float arrays or small structs and read
 * results back by offset. Expected values are worked out by hand, except that each listed fast
 * converter is compared byte for byte with the generic path on random vertices. The tests share no
 * state beyond the helpers that make random vertices and matrices.
 */
#include "Engine/Gr/GrFvf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrFvfInternal.h"
#include "Engine/Gr/GrMatrix.h"

// Vertex formats: sizes, packing, the fast converters against the generic path, and the
// conversion rules callers rely on.

namespace {

using Bytes = std::vector<uint8_t>;

// A second, independent statement of the field sizes to hold the library against. The low eight
// bits have a size each, with bit 7 adding nothing, and each of the upper eight bits adds a
// two-float texture set. For 0x343 that is 12 + 4 + 12 + 8 + 8 = 44.
uint32_t FieldSum(uint32_t fvf) {
    const uint32_t sizes[8] = {12, 4, 12, 4, 12, 12, 12, 0};
    uint32_t size = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (fvf & 1u << bit) size += sizes[bit];
    for (int k = 0; k < 8; ++k)
        if (fvf & 0x100u << k) size += 8;
    return size;
}

// Random vertices of a format: floats in [-1, 1], colours random, group words below
// `groups` (upper bytes zero).
Bytes RandomVertices(uint32_t fvf, uint32_t count, uint32_t groups, std::mt19937* rng) {
    std::uniform_real_distribution<float> f(-1, 1);
    Bytes out;
    for (uint32_t i = 0; i < count; ++i) {
        auto put = [&](uint32_t word) { out.insert(out.end(), (uint8_t*)&word, (uint8_t*)&word + 4); };
        auto putF = [&](float v) { put(std::bit_cast<uint32_t>(v)); };
        auto put3 = [&] { putF(f(*rng)), putF(f(*rng)), putF(f(*rng)); };
        // These steps must stay in ascending bit order, because that order is the vertex layout
        // the converters read.
        if (fvf & GR_FVF_POSITION) put3();
        if (fvf & GR_FVF_GROUP) put((*rng)() % groups);
        if (fvf & GR_FVF_NORMAL) put3();
        if (fvf & GR_FVF_DIFFUSE) put((*rng)());
        if (fvf & GR_FVF_TANGENT) put3();
        if (fvf & GR_FVF_BITANGENT) put3();
        // A packed vector uses three bytes, so the top byte is masked to zero, as GrFvfPackVector
        // leaves it.
        if (fvf & GR_FVF_TANGENT_FRAME) put((*rng)() & 0xFFFFFF), put((*rng)() & 0xFFFFFF), put((*rng)() & 0xFFFFFF);
        for (int k = 0; k < 8; ++k)
            if (fvf & 0x100u << k) putF(f(*rng)), putF(f(*rng));
    }
    return out;
}

std::vector<GrMatrix> RandomMatrices(uint32_t count, std::mt19937* rng) {
    std::uniform_real_distribution<float> f(-2, 2);
    std::vector<GrMatrix> out(count);
    for (GrMatrix& m : out) {
        for (auto& row : m.m)
            for (float& v : row) v = f(*rng);
        // The elements are arbitrary, so the flags must announce a full matrix. With the scale
        // flag alone, off-diagonal elements may be ignored, as the texture transform test shows.
        m.flags = GR_MATRIX_ROTATION | GR_MATRIX_SCALE;
    }
    return out;
}

TEST(GrFvf, SizesAreTheSumOfTheFieldSizes) {
    struct {
        uint32_t fvf, size;
    } const cases[] = {{0x001, 12}, {0x105, 32}, {0x343, 44}, {0x080, 0}, {0xFF01, 76}, {0x109, 24}};
    for (auto c : cases) EXPECT_EQ(GrFvfGetVertexSize(c.fvf), c.size) << std::hex << c.fvf;
    // The format is 16 bits wide, so this covers every possible mask.
    for (uint32_t fvf = 0; fvf < 0x10000; ++fvf) ASSERT_EQ(GrFvfGetVertexSize(fvf), FieldSum(fvf)) << std::hex << fvf;
    uint32_t fvf, size;
    GrFvfForTexCoords(true, 2, 3, &fvf, &size);
    // 0x307 is position, group, normal and two texture sets: 12 + 4 + 12 + 16 = 44 bytes.
    EXPECT_EQ(fvf, 0x307u);
    EXPECT_EQ(size, 44u);
    GrFvfForTexCoords(false, 1, 1, &fvf, &size);
    EXPECT_EQ(fvf, 0x101u);
}

// x lands in bits 16 to 23, y in bits 8 to 15 and z in the low byte. The expected bytes agree with
// 127.5 * v + 128 cut to an integer: 0 gives 128, 0.5 gives 191 and -0.5 gives 64.
TEST(GrFvf, PackedVectorsAreBytesOfOnePointFivePlusHalfV) {
    EXPECT_EQ(GrFvfPackVector(0, 0, 1), 0x008080FFu);
    EXPECT_EQ(GrFvfPackVector(-1, 0.5f, -0.5f), 0x0000BF40u);  // 0, 191, 64
    EXPECT_EQ(GrFvfPackVector(1, 1, 1), 0x00FFFFFFu);
}

TEST(GrFvf, EveryFastConverterEqualsTheGenericPath) {
    std::mt19937 rng(26);
    std::vector<GrMatrix> matrices = RandomMatrices(3, &rng);
    for (const IGrFvf::Triple& t : IGrFvf::CONVERTER_TRIPLES) {
        SCOPED_TRACE(testing::Message() << std::hex << t.dest << " <- " << t.source << " T" << t.transform);
        const CGrFvfConverter* fast = IGrFvf::FindConverter(t.dest, t.source, t.transform);
        ASSERT_NE(fast, nullptr);
        const uint32_t count = 37;
        // The group bound of 3 must not exceed the number of matrices made above, since a group
        // word selects its matrix by index.
        Bytes source = RandomVertices(t.source, count, 3, &rng);
        // The two buffers start with different fills, so a byte that neither path writes also
        // fails the comparison.
        Bytes viaFast(count * GrFvfGetVertexSize(t.dest), 0xAA), viaGeneric(viaFast.size(), 0x55);
        fast->Convert(viaFast.data(), viaFast.data() + viaFast.size(), source.data(), count, matrices.data());
        IGrFvf::ConvertGeneric(viaGeneric.data(), t.dest, source.data(), t.source, count, matrices.data(),
                               t.transform != 0);
        EXPECT_EQ(viaFast, viaGeneric);
    }
    // Not every pair of formats has a fast converter; the lookup then returns null.
    EXPECT_EQ(IGrFvf::FindConverter(0x009, 0x001, 0), nullptr);
}

TEST(GrFvf, MissingFieldsAreZeroAndSetsMatchByNumber) {
    const float positions[2][3] = {{1, 2, 3}, {4, 5, 6}};
    uint8_t out[2][16];
    // The non-zero fill shows that a field absent from the source is written as zero, not skipped.
    memset(out, 0xCC, sizeof(out));
    ConvertFvf(out, 0, 0x009, positions, 0x001, 2, nullptr, false);
    uint32_t colour;
    memcpy(&colour, out[1] + 12, 4);
    EXPECT_EQ(colour, 0u);  // transparent black
    EXPECT_EQ(memcmp(out[1], positions[1], 12), 0);

    const float v105[8] = {1, 2, 3, 0, 0, 1, 0.25f, 0.75f};
    float v705[12];
    memset(v705, 0xCC, sizeof(v705));
    ConvertFvf(v705, 0, 0x705, v105, 0x105, 1, nullptr, false);
    // Set 0 keeps its values, while sets 1 and 2, which 0x105 lacks, become zero.
    const float want[12] = {1, 2, 3, 0, 0, 1, 0.25f, 0.75f, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(v705, want, sizeof(want)), 0);
}

TEST(GrFvf, GroupsPickTheirMatrixAndEqualFormatsCopy) {
    // Two 0x107 vertices: position, group, normal, set 0.
    struct V107 {
        float p[3];
        uint32_t group;
        float n[3], uv[2];
    };
    const V107 in[2] = {{{1, 0, 0}, 0, {0, 1, 0}, {0, 0}}, {{1, 0, 0}, 1, {0, 1, 0}, {0, 0}}};
    GrMatrix m[2];
    GrMatrixIdentity(&m[0]);
    m[0].m[0][3] = 10;                                            // a translation
    m[1] = GrMatrix{{{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}}, GR_MATRIX_ROTATION};  // a quarter turn
    float out[2][8];
    // The source has groups and the destination drops them, so the matrices apply even though the
    // transform argument is false.
    ConvertFvf(out, 0, 0x105, in, 0x107, 2, m, false);
    EXPECT_EQ(out[0][0], 11);  // moved by matrix 0
    EXPECT_EQ(out[0][4], 1);   // a direction is not moved
    // The quarter turn takes position (1, 0, 0) to (0, 1, 0) and normal (0, 1, 0) to (-1, 0, 0).
    EXPECT_EQ(out[1][1], 1);   // turned by matrix 1
    EXPECT_EQ(out[1][3], -1);

    // Forced: matrix 0 for every vertex of an ungrouped source.
    const float plain[2][8] = {{1, 0, 0, 0, 0, 1, 0, 0}, {2, 0, 0, 0, 0, 1, 0, 0}};
    ConvertFvf(out, 0, 0x105, plain, 0x105, 2, m, true);
    // The second vertex has x = 2, and matrix 0 adds 10.
    EXPECT_EQ(out[1][0], 12);
    // Equal formats without force: the bytes, group words and all.
    V107 copy[2];
    ConvertFvf(copy, 0, 0x107, in, 0x107, 2, m, false);
    EXPECT_EQ(memcmp(copy, in, sizeof(in)), 0);
    // destIndex counts destination vertices.
    float two[3][3] = {};
    // Starting at destination vertex 1 skips 12 bytes, the size of a 0x001 vertex, so the first
    // row keeps its zeros.
    ConvertFvf(two, 1, 0x001, plain, 0x105, 2, nullptr, false);
    EXPECT_EQ(two[1][0], 1);
    EXPECT_EQ(two[2][0], 2);
    EXPECT_EQ(two[0][0], 0);
}

TEST(GrFvf, AFrameIsPackedFromTransformedVectorsAndNeverUnpacked) {
    // 0x135: position, normal, tangent, bitangent, set 0.
    const float in[14] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0.5f, 0.5f};
    uint32_t out[3 + 3 + 2];
    ConvertFvf(out, 0, 0x141, in, 0x135, 1, nullptr, false);
    EXPECT_EQ(out[3], 0x008080FFu);  // normal
    EXPECT_EQ(out[4], 0x00FF8080u);  // tangent
    EXPECT_EQ(out[5], 0x0080FF80u);  // bitangent
    float back[6];
    // Position and packed frame are the first 24 bytes of the 0x141 vertex, so the same words can
    // be read as one 0x041 vertex. The normal comes out zero although the frame holds one.
    ConvertFvf(back, 0, 0x005, out, 0x041, 1, nullptr, false);
    EXPECT_EQ(back[3], 0);
    EXPECT_EQ(back[5], 0);
}

TEST(GrFvf, MisuseIsFatal) {
    float buffer[64] = {};
    GrMatrix m;
    GrMatrixIdentity(&m);
    // A forced transform may not write a format that keeps group words.
    EXPECT_DEATH(ConvertFvf(buffer, 0, 0x107, buffer, 0x105, 1, &m, true), "!transform \\|\\| !\\(destFvf & GR_FVF_GROUP\\)");
    class CNoOp : public CGrFvfConverter {
        void Convert(uint8_t*, const uint8_t*, const uint8_t*, uint32_t, const GrMatrix*) const override {}
    };
    // A converter that drops the group word without transforming would lose the choice of matrix,
    // so registering one is fatal. The death test runs its statement in a child process, which
    // leaves this process's converter table unchanged.
    EXPECT_DEATH(
        {
            static CNoOp s_dropsGroup;
            GrFvfRegisterConverter(&s_dropsGroup, 0x001, 0x003, 0);
        },
        "transform \\|\\| \\(destFvf & GR_FVF_GROUP\\)");
    // The set number must be below the count of sets in the format: 0x005 has none, so even set 0
    // is refused, and 0x105 has only set 0.
    EXPECT_DEATH(GrFvfTransformTexCoords(buffer, 0, 0x005, 0, 1, &m), "texCoord < GR_FVF_TEXCOORD_COUNT");
    EXPECT_DEATH(GrFvfTransformTexCoords(buffer, 0, 0x105, 1, 1, &m), "texCoord < GR_FVF_TEXCOORD_COUNT");
}

TEST(GrFvf, TextureTransformsByFlags) {
    // 0x301 vertices: position, set 0, set 1; set 1 is rewritten.
    float v[2][7] = {{0, 0, 0, 9, 9, 1, 2}, {0, 0, 0, 9, 9, 3, 4}};
    float before[2][7];
    memcpy(before, v, sizeof(v));
    GrMatrix identity;
    GrMatrixIdentity(&identity);
    GrFvfTransformTexCoords(v, 0, 0x301, 1, 2, &identity);
    EXPECT_EQ(memcmp(v, before, sizeof(v)), 0);

    GrMatrix scale = {{{2, 5, 0, 1}, {5, 3, 0, 1}, {0, 0, 1, 0}}, GR_MATRIX_SCALE};  // off-diagonals ignored
    GrFvfTransformTexCoords(v, 1, 0x301, 1, 1, &scale);
    // Only the diagonal and the translation count here: 2 * 3 + 1 = 7 and 3 * 4 + 1 = 13. Using
    // the off-diagonal 5 would make the first 27.
    EXPECT_EQ(v[1][5], 7);
    EXPECT_EQ(v[1][6], 13);
    EXPECT_EQ(v[0][5], 1);  // before startVertex: untouched
    GrMatrix general = scale;
    // The same elements under the rotation flag take the full product, so u = 13 and v = 12 for
    // the input (1, 2).
    general.flags = GR_MATRIX_ROTATION;
    GrFvfTransformTexCoords(v, 0, 0x301, 1, 1, &general);
    EXPECT_EQ(v[0][5], 2 * 1 + 5 * 2 + 1);
    EXPECT_EQ(v[0][6], 5 * 1 + 3 * 2 + 1);
    EXPECT_EQ(v[0][3], 9);  // set 0 untouched
}

TEST(GrFvf, DepthsUseEachVertexsGroupPlane) {
    struct V003 {
        float p[3];
        uint32_t group;
    };
    const V003 v[2] = {{{1, 2, 3}, 0}, {{1, 2, 3}, 1}};
    const MathPlane planes[2] = {{0, 0, 1, 0}, {1, 0, 0, -5}};
    float depths[2];
    DdiFvfComputeDepths(depths, v, 0x003, 2, planes);
    // A depth is the dot product of normal and position plus the plane's last term: 3 + 0 for
    // group 0, then 1 - 5 = -4 for group 1.
    EXPECT_EQ(depths[0], 3);
    EXPECT_EQ(depths[1], -4);
}

}  // namespace
