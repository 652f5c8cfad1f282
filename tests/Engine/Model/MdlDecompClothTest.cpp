/*
 * Expands small hand-made cloths and checks the records that come out, including the constraints
 * and the coarser second level. A test edits a raw cloth's members, the cloth is turned into
 * bytes, and the expansion's result is split into counts and list pointers that the test then
 * reads. Cloths that cannot be expanded must make the whole call fail. One test skips the
 * expansion and calls the connectivity check directly.
 */
#include "Engine/Model/Intern/MdlDecomp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntBytes.h"
#include "support/LogCapture.h"

namespace {

// A raw cloth of positions (no texture sets), locks 0 .. locks-1, a weight per lock.
struct RawCloth {
    std::vector<std::array<float, 3>> positions;
    std::vector<uint16_t> indices;
    uint32_t locks = 0;
    uint8_t flags = 0, bend = 0;

    // The fixed part takes 31 bytes, followed by the weights, the positions and the indices. The
    // counts come from the vectors, so removing an index or adding a position still gives bytes
    // that agree with their own header.
    std::vector<uint8_t> Bytes() const {
        CntBytes b;
        b.U32(0);
        b.U32(0);
        b.U32(3);  // material
        b.U8(flags);
        b.F32(0.5f);
        b.U8(7);
        b.U8(bend);
        b.U8(0);
        b.U16((uint32_t)positions.size());
        b.U32((uint32_t)indices.size());
        b.U16(locks);
        b.U8(0);
        b.U16(0);
        for (uint32_t i = 0; i < locks; ++i) b.F32(1.0f);
        for (const auto& p : positions)
            for (float c : p) b.F32(c);
        for (uint16_t i : indices) b.U16(i);
        return b.Data();
    }
};

// A flat grid of n x n quads in z = 0, its top row locked.
RawCloth Grid(uint32_t n) {
    RawCloth c;
    // Vertices are numbered row by row, so the row y = 0 gets the numbers 0 to n, exactly the
    // range that n + 1 locks cover.
    for (uint32_t y = 0; y <= n; ++y)
        for (uint32_t x = 0; x <= n; ++x) c.positions.push_back({(float)x, (float)y, 0});
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            // Both triangles of a quad share the diagonal a-e. For n = 1 they are (0, 1, 3) and
            // (0, 3, 2).
            const uint16_t a = (uint16_t)(y * (n + 1) + x), b = a + 1, d = (uint16_t)(a + n + 1), e = d + 1;
            c.indices.insert(c.indices.end(), {a, b, e, a, e, d});
        }
    c.locks = n + 1;
    return c;
}

// The bloated record's fixed part and lists.
struct Bloated {
    uint32_t flags, v, i0, l, c0, c1, m, i1;
    std::vector<uint8_t> bytes;
    // These point into `bytes` of the same object, so a copied Bloated would still refer to the
    // buffer of the one it was copied from.
    const uint8_t* vertices;
    const uint8_t* bary;
    const uint8_t* baryIndices;
    const uint8_t* level1;
    const uint8_t* pairs0;
};

bool Expand(const RawCloth& raw, Bloated* out) {
    const std::vector<uint8_t> in = raw.Bytes();
    MdlCursor c = {in.data(), in.data() + in.size()};
    Array<uint8_t> bytes;
    if (!ModelDecompCloths(&c, 1, &bytes)) return false;
    out->bytes.assign(bytes.Ptr(), bytes.Term());
    const uint8_t* p = out->bytes.data();
    out->flags = p[12];
    // The counts lie unaligned in a fixed part of 46 bytes. Each list's place follows from the
    // sizes of the lists before it, so one wrong offset here shifts every pointer below.
    out->v = ByteLoadLe16(p + 20);
    out->i0 = ByteLoadLe32(p + 22);
    out->l = ByteLoadLe32(p + 26);
    out->c0 = ByteLoadLe16(p + 36);
    out->c1 = ByteLoadLe16(p + 38);
    out->m = ByteLoadLe16(p + 40);
    out->i1 = ByteLoadLe32(p + 42);
    const uint8_t* at = p + 46 + 4 * out->l;  // lists A and B are empty, one weight per lock
    out->vertices = at;
    at += 12 * out->v + 2 * out->i0;
    out->pairs0 = at;
    // The 8 bytes per constraint are not one record: the index pairs come first as a run of 4
    // bytes each, which is why a test steps through pairs0 by 4.
    at += 8 * out->c0 + 8 * out->c1;
    out->level1 = at;
    at += 2 * out->i1;
    // With flag 0x2 there is no second level and nothing to interpolate, although v - m is not 0:
    // the fully locked quad has v = 4 and m = 0.
    const uint32_t transitions = (out->flags & 0x2) ? 0 : out->v - out->m;
    out->bary = at;
    out->baryIndices = at + 12 * transitions;
    // The lists must end exactly where the record ends, which checks all the sizes above at once.
    EXPECT_EQ(out->baryIndices + 6 * transitions - p, (ptrdiff_t)out->bytes.size());
    return true;
}

TEST(MdlDecompCloth, AClothWithEveryVertexLockedHasNoSecondLevel) {
    RawCloth c = Grid(1);
    c.locks = 4;
    Bloated b;
    ASSERT_TRUE(Expand(c, &b));
    EXPECT_EQ(b.flags & 0x2, 0x2u);
    EXPECT_EQ(b.m, 0u);
    EXPECT_EQ(b.i1, 0u);
    EXPECT_EQ(b.c0, 0u);  // every edge joins two locked vertices
}

TEST(MdlDecompCloth, BendAddsOneConstraintAcrossEachSharedEdge) {
    RawCloth c = Grid(1);  // two triangles sharing the diagonal 0-3
    // With vertex 0 as the only lock, no edge joins two locked vertices, so all five edges keep
    // their constraint and the bend pair makes six.
    c.locks = 1;
    c.flags = 0x2;
    c.bend = 1;
    Bloated b;
    ASSERT_TRUE(Expand(c, &b));
    // Five edges, one bend pair (1, 2) across the diagonal.
    ASSERT_EQ(b.c0, 6u);
    bool bendPair = false;
    for (uint32_t i = 0; i < b.c0; ++i)
        bendPair = bendPair || (ByteLoadLe16(b.pairs0 + 4 * i) == 1 && ByteLoadLe16(b.pairs0 + 4 * i + 2) == 2);
    EXPECT_TRUE(bendPair);
}

TEST(MdlDecompCloth, DroppedVerticesLieExactlyInTheirLevel1Triangles) {
    Bloated b;
    ASSERT_TRUE(Expand(Grid(4), &b));
    ASSERT_EQ(b.flags & 0x2, 0u);
    ASSERT_GT(b.i1, 0u);
    ASSERT_LT(b.m, b.v);
    auto pos = [&](uint32_t v, int k) { return ByteLoadLeF32(b.vertices + 12 * v + 4 * k); };
    // The vertices dropped from the second level are the last v - m ones, so entry t describes
    // vertex m + t. Its three corners must be kept vertices, below m, and its weights must sum to
    // 1 and rebuild its position.
    for (uint32_t t = 0; t < b.v - b.m; ++t) {
        float w[3], sum = 0;
        uint16_t idx[3];
        for (int k = 0; k < 3; ++k) {
            w[k] = ByteLoadLeF32(b.bary + 12 * t + 4 * k);
            idx[k] = ByteLoadLe16(b.baryIndices + 6 * t + 2 * k);
            sum += w[k];
            EXPECT_LT(idx[k], b.m);
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << t;
        for (int k = 0; k < 3; ++k) {
            const float at = w[0] * pos(idx[0], k) + w[1] * pos(idx[1], k) + w[2] * pos(idx[2], k);
            EXPECT_NEAR(at, pos(b.m + t, k), 1e-4f) << t;
        }
    }
}

TEST(MdlDecompCloth, AnIslandWithoutALockIsLoggedOnce) {
    // Two triangles without a common vertex, of which only vertex 0 is locked. All three edges of
    // the second are cut off from a lock, yet just its first, (3, 4), is reported. The last call
    // passes the first triangle alone and succeeds.
    const uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    CLogCapture log;
    EXPECT_FALSE(ModelClothValidate(6, 6, indices, 1));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Cloth edge (3, 4) is not connected to a locked vertex."), std::string::npos);
    EXPECT_TRUE(ModelClothValidate(3, 3, indices, 1));
}

TEST(MdlDecompCloth, RawClothsThatCannotExpandFailTheGeometry) {
    struct Case {
        const char* what;
        RawCloth cloth;
    };
    // Each cloth breaks one rule of the valid single quad: a fifth vertex that no triangle uses,
    // index 9 among 4 vertices, no lock at all, an edge 1-3 of length zero, and 5 indices where
    // triangles need a multiple of 3.
    RawCloth unused = Grid(1), beyond = Grid(1), noLock = Grid(1), coincident = Grid(1), partial = Grid(1);
    unused.positions.push_back({5, 5, 5});
    beyond.indices[2] = 9;
    noLock.locks = 0;
    coincident.positions[3] = coincident.positions[1];
    partial.indices.pop_back();
    for (const Case& c : {Case{"unused free vertex", unused}, Case{"index beyond", beyond}, Case{"no lock", noLock},
                          Case{"coincident ends", coincident}, Case{"not whole triangles", partial}}) {
        Bloated b;
        EXPECT_FALSE(Expand(c.cloth, &b)) << c.what;
    }
}

}  // namespace
