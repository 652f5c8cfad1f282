/*
 * Tests the expansion of stored models from whole files down to single key codes. The fixture
 * tests expand models of the content archive and compare the result, chunk by chunk, with the
 * expanded and collision streams kept beside them, allowing a tiny difference in computed floats.
 * The remaining tests feed small hand-made inputs to the individual decoders and check values,
 * failure results, log messages and how far the read cursor moved. Many failure cases also pin
 * what must stay untouched, such as guard bytes or the cursor.
 */
#include "Engine/Model/Intern/MdlDecomp.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntCodes.h"
#include "CntRiff.h"
#include "Engine/Gr/GrFvf.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/LogCapture.h"

using namespace MdlTest;

namespace {

Bytes ReadStream(uint32_t fileId, uint32_t stream) {
    HFile file = IMdlOpenStream(fileId, stream, FILE_OPEN_READ);
    if (!file) return {};
    uint32_t bytes = 0;
    // The data belongs to the file and is copied before the unlock. A stream that cannot be opened
    // gives empty bytes.
    const uint8_t* data = (const uint8_t*)FileLockData(file, &bytes);
    Bytes out(data, data + bytes);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return out;
}

Bytes Chunk(HRiff riff, uint32_t id) {
    uint32_t bytes = 0;
    const uint8_t* p = (const uint8_t*)RiffChunkLock(riff, id, &bytes);
    // An absent chunk reads as empty, so in a comparison a chunk missing on both sides counts as
    // equal, and one missing on one side shows as a size difference.
    if (!p) return {};
    Bytes out(p, p + bytes);
    RiffChunkUnlock(riff, id);
    return out;
}

// Equal byte for byte, except that a 4-byte window holding a float the expansion computes
// (vertex normals, texture coordinates, rotation keys) may differ by 1e-6.
::testing::AssertionResult SameChunk(const Bytes& got, const Bytes& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size() << " against " << want.size();
    for (size_t i = 0; i < got.size();) {
        if (got[i] == want[i]) {
            ++i;
            continue;
        }
        bool close = false;
        // Floats may start at any offset, so all windows that contain the differing byte are
        // tried: a difference at byte 10 tries the starts 7, 8, 9 and 10. On a match the scan goes
        // on behind that window, since its other bytes may differ too.
        for (size_t start = i >= 3 ? i - 3 : 0; start <= i && start + 4 <= got.size() && !close; ++start) {
            const float a = ByteLoadLeF32(&got[start]), b = ByteLoadLeF32(&want[start]);
            if (std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) <= 1e-6f) {
                close = true;
                i = start + 4;
            }
        }
        if (!close) return ::testing::AssertionFailure() << "differs at byte " << i;
    }
    return ::testing::AssertionSuccess();
}

struct Expansion {
    bool ok = false;
    Bytes expanded, collision;
};

Expansion Expand(const std::u16string& name, const Bytes& stored) {
    Expansion e;
    // No copy is made, so `stored` must stay alive until the handle is closed at the end of this
    // function.
    HRiff riff = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)stored.size(), stored.data());
    HRiff expanded = RiffCreate(RiffGetTypeOf(riff));
    HRiff collision = RiffCreate(RIFF_TYPE_MODEL);
    e.ok = IMdlDecompBloat(name.c_str(), riff, expanded, collision);
    Array<uint8_t> out;
    RiffWrite(expanded, &out);
    e.expanded.assign(out.Ptr(), out.Ptr() + out.Count());
    out.SetCount(0);
    RiffWrite(collision, &out);
    e.collision.assign(out.Ptr(), out.Ptr() + out.Count());
    for (HRiff r : {collision, expanded, riff}) HandleClose(HandleOf(r));
    return e;
}

void ExpectSameChunks(const Bytes& got, const Bytes& want, std::initializer_list<uint32_t> ids) {
    HRiff a = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)got.size(), got.data());
    HRiff b = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)want.size(), want.data());
    // ASSERT_TRUE leaves the function at once, which is possible only because it returns void. A
    // caller continues after such a failure.
    ASSERT_TRUE(a && b);
    EXPECT_EQ(RiffGetTypeOf(a), RiffGetTypeOf(b));
    for (uint32_t id : ids) EXPECT_TRUE(SameChunk(Chunk(a, id), Chunk(b, id))) << "chunk " << id;
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
}

TEST(MdlDecompFixtures, StoredFormsExpandToTheToolsExpandedStreams) {
    CContentArchive archive;
    for (uint32_t id : {TvContent::MODEL_PROP, TvContent::MODEL_CHARACTER, TvContent::MODEL_CHARACTER_DANCE,
                        TvContent::MODEL_CHARACTER_ARM, TvContent::MODEL_CHARACTER_LEG, TvContent::MODEL_UI_MODEL,
                        TvContent::MODEL_GRASS_TUFT, TvContent::MODEL_EFFECTS}) {
        SCOPED_TRACE(id);
        const Expansion e = Expand(CContentArchive::Path(id), ReadStream(id, MDL_STREAM_STORED));
        EXPECT_TRUE(e.ok);
        // Only the chunks named here are compared. Their order within the file and any further
        // chunks play no part.
        ExpectSameChunks(e.expanded, ReadStream(id, MDL_STREAM_EXPANDED),
                         {4000, 4001, 4005, 4006, 4008, 4009, 4013, 4014, 4003, 4010});
        ExpectSameChunks(e.collision, ReadStream(id, MDL_STREAM_COLLISION), {4004, 4007, 4011, 4012});
    }
}

TEST(MdlDecompFixtures, TheCharactersSoundEventWithoutItsSequenceIsDroppedWithItsMessage) {
    CContentArchive archive;
    CLogCapture log;
    const uint32_t id = TvContent::MODEL_CHARACTER;
    Expand(CContentArchive::Path(id), ReadStream(id, MDL_STREAM_STORED));
    bool logged = false;
    for (const std::string& line : log.Lines()) logged = logged || line.find("Sound effect missing sequence") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The prop stored with reduction factors 0.5 and 2.0 loads, through its expansion, with
// coarser lists: whole triangles over its own vertices, the first shorter than 90% of the
// full list, the second no longer than the first.
TEST(MdlDecompFixtures, AReducedPropLoadsWithShorterListsOverItsOwnVertices) {
    CContentArchive archive;
    ModelGeom* geom = nullptr;
    ModelFileLoad(CContentArchive::Path(TvContent::MODEL_PROP_REDUCED).c_str(), &geom, nullptr, nullptr);
    ASSERT_TRUE(geom);
    ASSERT_GT(geom->m_geoCount, 0u);
    bool reduced = false;
    for (uint32_t g = 0; g < geom->m_geoCount; ++g) {
        const MdlGeoset& s = geom->m_geoHdrs[g];
        EXPECT_LE(s.indexCount[2], s.indexCount[1]);
        EXPECT_LE(s.indexCount[1], s.indexCount[0]);
        // Written in whole numbers to avoid rounding. For a full list of 300 indices, 270 is not
        // short enough and 267 is. One geoset below the limit is sufficient, because a geoset that
        // hardly shrinks may keep its full list.
        reduced = reduced || s.indexCount[1] * 10 < s.indexCount[0] * 9;
        for (uint32_t level = 0; level < 3; ++level) {
            EXPECT_EQ(s.indexCount[level] % 3, 0u);
            // The levels have index lists of their own but share one vertex array, so the same
            // limit holds for all three.
            for (uint32_t i = 0; i < s.indexCount[level]; ++i) EXPECT_LT(s.indices[level][i], s.vertexCount);
        }
    }
    EXPECT_TRUE(reduced);
    ModelDataAcquire(geom);
    ModelDataRelease(geom, true);
}

// --- Vectors -------------------------------------------------------------------------------

TEST(MdlDecompReport, ChecksumOfTheStoredBytes) {
    // No bytes at all still have a fixed checksum, and it is not zero.
    EXPECT_EQ(ModelDecompChecksum(nullptr, 0), 0xA20B56F5u);
    EXPECT_EQ(ModelDecompChecksum((const uint8_t*)"abc", 3), 0x105ABCF6u);
}

TEST(MdlDecompGeometry, PackedNormalZeroUnpacksToTheClampedCorner) {
    const uint8_t packed[4] = {0, 0, 0, 0};
    float n[3];
    IMdlDecompNormals(packed, 1, n);
    // With x = y = -1, a unit normal would need z * z = 1 - 1 - 1 = -1. The wanted z is 0 and not
    // a NaN, and the result is not of unit length.
    EXPECT_EQ(n[0], -1.0f);
    EXPECT_EQ(n[1], -1.0f);
    EXPECT_EQ(n[2], 0.0f);
}

TEST(MdlDecompGeometry, RunCodedCoordinatesWalkTheirRunsAcrossSets) {
    // u runs [3, 2] with integer parts [0, 1]; v one run of 5 at part 2; five entries (a set
    // of three vertices... here five entries in order), fractions 0.
    const uint8_t uRuns[] = {3, 0, 2, 0}, uParts[] = {0, 0, 1, 0}, vRuns[] = {5, 0}, vParts[] = {2, 0};
    // Runs and parts are 16-bit little-endian numbers, and each entry has four bytes of fraction.
    // The u runs give entries 0 to 2 the part 0 and entries 3 and 4 the part 1, while the single v
    // run gives all five the part 2.
    uint8_t fractions[5 * 4] = {};
    float out[10];
    ASSERT_TRUE(IMdlDecompTexCoords(uRuns, vRuns, 2, 1, uParts, vParts, fractions, 5, out));
    const float wantU[5] = {0, 0, 0, 1, 1};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(out[2 * k], wantU[k]) << k;
        EXPECT_EQ(out[2 * k + 1], 2.0f) << k;
    }
    // Runs that cover fewer entries than there are fail, reading nothing past the lists.
    EXPECT_FALSE(IMdlDecompTexCoords(uRuns, vRuns, 1, 1, uParts, vParts, fractions, 5, out));
}

TEST(MdlDecompGeometry, GroupCountsPastTheVerticesStopAtTheLast) {
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_GROUP;
    const uint32_t stride = GrFvfGetVertexSize(fvf);
    // Eight spare bytes behind the four vertices keep the fill value 0xEE unless something writes
    // past the last vertex.
    std::vector<uint8_t> dest(4 * stride + 8, 0xEE);
    const float positions[12] = {};
    // The first group takes vertex 0. The second claims 9 but only 3 vertices are left, so it ends
    // with vertex 3. The group number is read at offset 12, behind the three position floats.
    const uint16_t groups[2] = {1, 9};
    ModelFvfFill(dest.data(), fvf, stride, 4, positions, nullptr, nullptr, nullptr, nullptr, 2, groups);
    const uint32_t want[4] = {0, 1, 1, 1};
    for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(ByteLoadLe32(&dest[v * stride + 12]), want[v]);
    for (size_t i = 4 * stride; i < dest.size(); ++i) EXPECT_EQ(dest[i], 0xEE);
}

TEST(MdlDecompGeometry, EveryVertexCodesStrideIsTheGraphicsSize) {
    for (uint32_t sets = 0; sets <= 8; ++sets)
        for (uint32_t bits = 0; bits < 8; ++bits)
            for (uint32_t groups : {1u, 2u}) {
                uint32_t code = 0, size = 0;
                // Two separate computations of the vertex size must agree: the one made while the
                // code is built and the one derived from the converted graphics format. The loops
                // cover 9 set counts, 8 flag combinations and 2 group counts, 144 codes in all.
                ModelFvfBuild(true, bits & 1, bits & 2, bits & 4, sets, groups, &code, &size);
                EXPECT_EQ(size, GrFvfGetVertexSize(ModelFvfFromMdl(code))) << std::hex << code;
            }
}

TEST(MdlDecompGeometry, AFirstListKeepingNinetyPercentIsDroppedAndTheSecondComparedWithTheFull) {
    // A flat 8 x 8 grid of positions: nothing costs less than -1, everything inside less
    // than 0.5 (the border planes price the edge).
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    for (int y = 0; y <= 8; ++y)
        for (int x = 0; x <= 8; ++x) vertices.insert(vertices.end(), {(float)x, (float)y, 0});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint16_t a = (uint16_t)(y * 9 + x), b = a + 1, c = a + 9, d = a + 10;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    // The grid has 81 vertices and 384 indices. At the limit -1 no collapse is cheap enough, so
    // the first list would keep all 384 and comes back empty. The second must then fall below 345,
    // that is 90% of the full list, and is not measured against the empty first one.
    Array<uint16_t> list1, list2;
    IMdlDecompReducedLists(GR_FVF_POSITION, 81, (const uint8_t*)vertices.data(), (uint32_t)indices.size(),
                           indices.data(), 0, nullptr, -1.0f, 0.5f, &list1, &list2);
    EXPECT_EQ(list1.Count(), 0u);  // the full list stands for the first level
    EXPECT_GT(list2.Count(), 0u);
    EXPECT_LT(list2.Count(), indices.size() * 9 / 10);
    // Both factors 0: no reduction at all.
    Array<uint16_t> none1, none2;
    IMdlDecompReducedLists(GR_FVF_POSITION, 81, (const uint8_t*)vertices.data(), (uint32_t)indices.size(),
                           indices.data(), 0, nullptr, 0.0f, 0.0f, &none1, &none2);
    EXPECT_EQ(none1.Count() + none2.Count(), 0u);
}

// --- Key codecs ------------------------------------------------------------------------------

struct DeltaCase {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> values;  // empty: the decoding fails
    const char* message;           // a log line the failure writes
};

TEST(MdlDecompCodes, DeltaDeltaValues) {
    // The first byte of a code holds 6 bits, with 0x40 for plus and 0x80 for more bytes; later
    // bytes add 7 bits each. A code changes the step, and the step is added to the value: 0x45,
    // 0x41, 0x00 give the steps 5, 6, 6 and so 5, 11, 17. After 0x4A the value and step are 10,
    // and 0x0F takes 15 off the step, which would lead back to 5 and fails. A fifth byte starts at
    // bit 27, so 0x20 there would need bit 32.
    const DeltaCase cases[] = {
        {{0x45, 0x41, 0x00}, {5, 11, 17}, nullptr},
        {{0x4A, 0x0F}, {}, "decomp error 5 10 0 15"},
        {{0x01}, {0xFFFFFFFF}, nullptr},
        {{0xC0, 0x81, 0x80, 0x80, 0x01}, {(1u << 6) + (1u << 27)}, nullptr},
        {{0xC0, 0x80, 0x80, 0x80, 0x20}, {}, "parse error lvl(4)"},
        {{0xC0, 0x80}, {}, "parse error lvl(1)"},
        {{0xC0}, {}, "parse error lvl(0)"},
    };
    for (const DeltaCase& c : cases) {
        CLogCapture log;
        std::vector<uint32_t> out(std::max<size_t>(c.values.size(), c.bytes.size()));
        MdlCursor cursor = {c.bytes.data(), c.bytes.data() + c.bytes.size()};
        // A failing case asks for as many values as it has bytes. No code is shorter than a byte,
        // so the fault is reached within that count.
        const uint32_t count = c.values.empty() ? (uint32_t)c.bytes.size() : (uint32_t)c.values.size();
        const bool ok = ExpandUnsignedDeltaDeltaVLEToDword(&cursor, out.data(), count);
        EXPECT_EQ(ok, !c.values.empty());
        if (ok) {
            out.resize(c.values.size());
            EXPECT_EQ(out, c.values);
            EXPECT_EQ(cursor.at, cursor.end);
        } else {
            std::string all;
            for (const std::string& l : log.Lines()) all += l + "\n";
            EXPECT_NE(all.find(c.message), std::string::npos) << all;
            if (std::string(c.message).find("decomp") != std::string::npos) {
                EXPECT_NE(all.find("parse error lvl(5)"), std::string::npos) << all;
            }
        }
    }
}

// Long streams, which the decoder reads many values at a time: sizes of every length (up to
// five bytes, jumps of 2^28), and faults far into the stream that must fail as reading
// value by value does, with the values before them written.
std::vector<uint32_t> DeltaDeltaSeries(uint32_t count, uint32_t seed) {
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same series
    // everywhere.
    std::mt19937 random(seed);
    std::vector<uint32_t> values;
    uint32_t t = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t kind = random() % 16;
        // Values never decrease, and they cannot wrap for the lengths used: even 1990 steps of
        // 2^20 plus the two jumps of 2^28 stay near 2.6 billion, below 2^32.
        t += kind < 10 ? random() % 200 : kind < 14 ? random() % 100000 : kind < 15 ? random() % (1u << 20) : 0;
        // The steps drop back after each jump, so long negative differences occur as well as long
        // positive ones.
        if (i == count / 2 || i == count / 2 + 2) t += 1u << 28;  // five-byte second differences
        values.push_back(t);
    }
    return values;
}

TEST(MdlDecompCodes, DeltaDeltaLongStreams) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<uint32_t> values = DeltaDeltaSeries(50 + seed * 97, seed);
        CntBytes stored;
        CntDeltaDeltaEncode(values, &stored);
        std::vector<uint8_t> bytes = stored.Data();
        bytes.push_back(0x7E);  // what follows the stream stays unread
        std::vector<uint32_t> out(values.size());
        MdlCursor cursor = {bytes.data(), bytes.data() + bytes.size()};
        ASSERT_TRUE(ExpandUnsignedDeltaDeltaVLEToDword(&cursor, out.data(), (uint32_t)values.size()));
        EXPECT_EQ(out, values);
        // The cursor must stop on the extra byte. A decoder that reads ahead in blocks has to step
        // back to the true end of the stream.
        EXPECT_EQ(cursor.at, bytes.data() + bytes.size() - 1);
    }
}

TEST(MdlDecompCodes, DeltaDeltaFaultsFarIntoAStream) {
    struct Fault {
        std::vector<uint8_t> bytes;
        bool tail;  // nothing follows the fault
        const char* message;
    };
    const Fault faults[] = {
        {{0x3F}, false, "parse error lvl(5)"},  // 63 less than the slope of 10 gives
        {{0xC0, 0x80, 0x80, 0x80, 0x20}, false, "parse error lvl(4)"},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false, "parse error lvl(4)"},
        {{0xC0, 0x80}, true, "parse error lvl(1)"},
        {{}, true, nullptr},  // the bytes end before the value: no message
    };
    // The prefixes place the fault at the very start, after a few values and far into the stream,
    // so that both block-wise and single reading should meet it.
    for (uint32_t prefix : {0u, 3u, 100u, 1001u}) {
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < prefix; ++i) values.push_back(10 * (i + 1));
        for (const Fault& f : faults) {
            SCOPED_TRACE(testing::Message() << prefix << " " << (f.message ? f.message : "end"));
            CntBytes stored;
            CntDeltaDeltaEncode(values, &stored);
            std::vector<uint8_t> bytes = stored.Data();
            bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
            // The zero bytes leave plenty of input behind the fault, so the failure comes from the
            // fault and not from the end of the data.
            if (!f.tail) bytes.insert(bytes.end(), 64, 0x00);
            std::vector<uint32_t> out(prefix + 40, 0);
            MdlCursor cursor = {bytes.data(), bytes.data() + bytes.size()};
            CLogCapture log;
            // Forty more values than the prefix are requested, so decoding has to run into the
            // fault. On failure the cursor stays at the start, although the values before the
            // fault have been written.
            EXPECT_FALSE(ExpandUnsignedDeltaDeltaVLEToDword(&cursor, out.data(), prefix + 40));
            EXPECT_EQ(cursor.at, bytes.data());
            EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.begin() + prefix), values);
            std::string all;
            for (const std::string& l : log.Lines()) all += l + "\n";
            if (f.message) EXPECT_NE(all.find(f.message), std::string::npos) << all;
            else EXPECT_EQ(all, "");
        }
    }
}

TEST(MdlDecompCodes, SignedDeltaValues) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t previous;
        int value;  // -1: fails
        int level;
    };
    // Here 0x40 means minus, the opposite of the delta-delta codes. 0xC1, 0x01 is minus (1 + 64),
    // so 100 becomes 35. Results wrap at 16 bits: 0xFFFE plus 5 is 3, and 0 minus 1 is 0xFFFF. A
    // third byte starts at bit 13, so 7 still fits and 8 would be 65536, which fails at level 3.
    // Input that ends early reports the number of bytes it had.
    const Case cases[] = {
        {{0xC1, 0x01}, 100, 35, 0},   {{0x80, 0x80, 0x08}, 0, -1, 3}, {{0x05}, 0xFFFE, 3, 0},
        {{0x41}, 0, 0xFFFF, 0},       {{0x80, 0x80, 0x07}, 0, 7 << 13, 0}, {{}, 0, -1, 0},
        {{0x80}, 0, -1, 1},           {{0x80, 0x80}, 0, -1, 2},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        MdlCursor cursor = {c.bytes.data(), c.bytes.data() + c.bytes.size()};
        uint16_t out = 0;
        const bool ok = ExpandSignedDeltaVLEToWord(&cursor, &out, c.previous);
        EXPECT_EQ(ok, c.value >= 0);
        if (ok) {
            EXPECT_EQ(out, c.value);
        } else {
            ASSERT_FALSE(log.Lines().empty());
            EXPECT_NE(log.Lines()[0].find("lvl(" + std::to_string(c.level) + ")"), std::string::npos);
        }
    }
}

TEST(MdlDecompCodes, RotationKeysMatchAnEulerOracleWithContinuousSigns) {
    const uint16_t keys[][3] = {{0, 0, 0}, {32768, 32768, 32768}, {1000, 60000, 20000}, {50000, 3000, 45000},
                                {65535, 0, 32767}, {12345, 54321, 30000}};
    CntBytes stored;
    std::vector<uint32_t> times;
    for (uint32_t i = 0; i < std::size(keys); ++i) times.push_back(10 * i);
    CntDeltaDeltaEncode(times, &stored);
    // Each axis is coded against the same axis of the key before, starting from 0, and the three
    // axes of a key are stored together behind all the times.
    uint16_t previous[3] = {0, 0, 0};
    for (const auto& k : keys)
        for (int a = 0; a < 3; ++a) {
            CntSignedDeltaEncode(previous[a], k[a], &stored);
            previous[a] = k[a];
        }
    const std::vector<uint8_t> bytes = stored.Data();
    MdlCursor cursor = {bytes.data(), bytes.data() + bytes.size()};
    Array<uint8_t> out;
    ASSERT_TRUE(IMdlDecompRotationKeys(&out, &cursor, (uint32_t)std::size(keys)));
    // The output takes 20 bytes per key, with all the 4-byte times first and the 16-byte
    // quaternions behind them.
    ASSERT_EQ(out.Count(), std::size(keys) * 20);
    glm::quat last(1, 0, 0, 0);
    for (uint32_t i = 0; i < std::size(keys); ++i) {
        EXPECT_EQ(ByteLoadLe32(out.Ptr() + 4 * i), times[i]);
        const uint8_t* q = out.Ptr() + 4 * std::size(keys) + 16 * i;
        // The bytes hold x, y, z, w, while the glm constructor takes w first.
        const glm::quat got(ByteLoadLeF32(q + 12), ByteLoadLeF32(q), ByteLoadLeF32(q + 4), ByteLoadLeF32(q + 8));
        // Rows times X(a) Y(b) Z(c) turn a row vector by a, then b, then c: as a column
        // rotation that is Rz(c) Ry(b) Rx(a).
        double t[3];
        // The 16-bit range maps to a full turn: 0 is -pi, 65535 is pi, and 32768 lies about
        // 0.00005 above zero, so the second key is almost the identity.
        for (int a = 0; a < 3; ++a) t[a] = keys[i][a] * (2.0 * M_PI / 65535.0) - M_PI;
        const glm::dquat want = glm::angleAxis(t[2], glm::dvec3(0, 0, 1)) * glm::angleAxis(t[1], glm::dvec3(0, 1, 0)) *
                                glm::angleAxis(t[0], glm::dvec3(1, 0, 0));
        // A quaternion and its negative are the same rotation, so the sign is ignored here and
        // checked separately below.
        const double same = std::fabs(glm::dot(glm::dquat(got), want));
        EXPECT_NEAR(same, 1.0, 1e-5) << i;
        // Signs: the first key has w >= 0, each later one lies on the side of the one before.
        if (i == 0) {
            EXPECT_GE(got.w, 0.0f);
        } else {
            EXPECT_GE(glm::dot(got, last), 0.0f) << i;
        }
        last = got;
    }
}

}  // namespace
