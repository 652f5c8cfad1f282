#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ContentFixture.h"

// The pre-expanded streams of the factor-0 models, walked by the size rules of the expanded
// model file written out here: every block sized from the header's counts and the records'
// own counts, the walk ending exactly at the chunk's end.

namespace {

class CCursor {
public:
    explicit CCursor(const std::vector<uint8_t>& data) : m_data(data) {}
    uint32_t U32(size_t at) const { return Get(at, 4); }
    uint32_t U16(size_t at) const { return Get(at, 2); }
    uint32_t U8(size_t at) const { return Get(at, 1); }
    float F32(size_t at) const {
        uint32_t bits = U32(at);
        float f;
        memcpy(&f, &bits, 4);
        return f;
    }
    // Takes n bytes and returns where they start; fails the test past the end.
    size_t Take(size_t n) {
        const size_t at = m_at;
        EXPECT_LE(m_at + n, m_data.size()) << "block past the chunk's end";
        m_at = std::min(m_at + n, m_data.size());
        return at;
    }
    size_t At() const { return m_at; }
    bool AtEnd() const { return m_at == m_data.size(); }

private:
    uint32_t Get(size_t at, int n) const {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v |= (at + i < m_data.size() ? (uint32_t)m_data[at + i] : 0u) << (8 * i);
        return v;
    }
    const std::vector<uint8_t>& m_data;
    size_t m_at = 0;
};

// Bytes of one vertex of the graphics format a model vertex format code converts to.
uint32_t Stride(uint32_t code) {
    uint32_t size = (code & 0x1) ? 12 : 0;
    if (code & 0x2) size += 4;
    if (code & 0x4) size += 12;
    if (code & 0x8) size += 4;
    if (code & 0x1000) size += 12;
    if (code & 0x2000) size += 12;
    for (int set = 0; set < 8; ++set)
        if (code & (0x10u << set)) size += 8;
    return size;
}

// Bytes of an expanded cloth record: a 46-byte fixed part, then its lists, lock weights,
// vertices, level-0 indices, springs, soft lock weights, level-0 and level-1 constraints,
// level-1 indices and the transitions to the vertices level 1 drops (none without level 1).
size_t ClothBytes(const CCursor& c, size_t at) {
    const uint32_t flags = c.U8(at + 12), sets = c.U8(at + 19), vertices = c.U16(at + 20), locks = c.U32(at + 26);
    const uint32_t weights = (flags & 0x40) ? vertices : locks;
    const uint32_t level1 = c.U16(at + 40), transitions = (flags & 0x2) ? 0 : vertices - level1;
    return 46 + 4 * (c.U32(at) + c.U32(at + 4) + weights) + (size_t)vertices * (12 + 8 * sets) + 2 * c.U32(at + 22) +
           36 * c.U32(at + 30) + 4 * c.U16(at + 34) + 8 * (c.U16(at + 36) + c.U16(at + 38)) + 2 * c.U32(at + 42) +
           18 * transitions;
}

// Where the walk found the effect blocks of an expanded geometry chunk.
struct EffectBlocks {
    size_t cloths = 0, lightning = 0, emitters = 0;
};

void WalkGeometry(const std::vector<uint8_t>& chunk, EffectBlocks* blocks = nullptr) {
    CCursor c(chunk);
    ASSERT_GE(chunk.size(), 84u);
    ASSERT_EQ(c.U32(0), 38u);
    const uint32_t blockFlags = c.U32(0x08), option = c.U32(0x20);
    EffectBlocks found;
    c.Take(84);
    c.Take(28 * c.U8(0x30));  // lights
    for (uint32_t i = 0; i < c.U16(0x50); ++i) {  // light animations
        const size_t at = c.Take(24);
        c.Take(7 * c.U32(at + 8) + 8 * (c.U32(at + 12) + c.U32(at + 16) + c.U32(at + 20)));
    }
    if (c.U8(0x18)) c.Take(8 * c.U8(0x18) + (option ? 10 : 9) * c.U8(0x1C));
    if (c.U8(0x19)) {
        const uint32_t constants = c.U16(0x1A);
        c.Take(9 * c.U8(0x19) + (option ? 4 : 3) * c.U8(0x1D) + 8 * constants);
        for (uint32_t i = 0; i < constants; ++i)
            while (c.U8(c.Take(1)) != 0) {
            }
        c.Take(8 * c.U16(0x1E));
    }
    if (blockFlags & 0x20) {  // cloths: {byte count, count}, the records using up the count
        const size_t at = c.Take(8);
        found.cloths = c.At();
        for (uint32_t i = 0; i < c.U32(at + 4); ++i) c.Take(ClothBytes(c, c.At()));
        EXPECT_EQ(c.At() - found.cloths, c.U32(at));
    }
    if (blockFlags & 0x80) {  // lightning: systems, then every system's sources and targets
        uint32_t sources = 0, targets = 0;
        found.lightning = c.At();
        for (uint32_t i = 0; i < c.U16(0x52); ++i) {
            const size_t at = c.Take(48);
            sources += c.U32(at + 40);
            targets += c.U32(at + 44);
        }
        EXPECT_GE(sources, 1u);
        EXPECT_GE(targets, 1u);
        c.Take(24 * sources + 16 * targets);
    }
    for (uint32_t g = 0; g < c.U32(0x44); ++g) {
        const size_t at = c.Take(36);
        const uint32_t full = c.U32(at + 4), first = c.U32(at + 8), second = c.U32(at + 12);
        EXPECT_NE(full, 0u);
        EXPECT_NE(c.U32(at + 16), 0u);
        EXPECT_NE(c.U32(at + 24), 0u);
        EXPECT_NE(c.U32(at + 28), 0u);
        c.Take(2 * full);
        if (first != full) c.Take(2 * first);
        if (second != first) c.Take(2 * second);
        c.Take((size_t)c.U32(at + 16) * Stride(c.U32(at + 20)));
        c.Take(4 * c.U32(at + 24) + 4 * c.U32(at + 28) + 12 * c.U32(at + 32));
    }
    for (uint32_t m = 0; m < c.U16(0x4C); ++m) {
        const size_t at = c.Take(8);
        c.Take(2 * c.U32(at) + 12 * c.U32(at + 4));
    }
    if (c.U8(0x31)) {
        EXPECT_NE(c.U8(0x32), 0u);
        c.Take(16 * c.U8(0x31) + 84 * c.U8(0x32));
    }
    for (uint32_t l = 0; l < c.U32(0x48); ++l) c.Take(8 * c.U32(c.Take(4)));
    if (const uint32_t size = c.U32(0x34)) {
        // Emitter groups (88 bytes), emitters (80), then three parallel code arrays (24 per
        // entry); the groups claim the emitters and the codes in order, all of them.
        const uint32_t groups = c.U32(0x38), emitters = c.U32(0x3C), codes = c.U32(0x40);
        EXPECT_GE(groups, 1u);
        EXPECT_GE(emitters, 1u);
        EXPECT_EQ(size, 88 * groups + 80 * emitters + 24 * codes);
        found.emitters = c.Take(size);
        uint32_t claimedEmitters = 0, claimedCodes = 0;
        for (uint32_t i = 0; i < groups; ++i) {
            claimedEmitters += c.U32(found.emitters + 88 * i + 80);
            claimedCodes += c.U32(found.emitters + 88 * i + 84);
        }
        EXPECT_EQ(claimedEmitters, emitters);
        EXPECT_EQ(claimedCodes, codes);
    }
    EXPECT_TRUE(c.AtEnd()) << "geometry blocks end at " << c.At() << " of " << chunk.size();
    if (blocks) *blocks = found;
}

void WalkSkeleton(const std::vector<uint8_t>& chunk, size_t* sequencesAt = nullptr) {
    CCursor c(chunk);
    ASSERT_GE(chunk.size(), 88u);
    ASSERT_EQ(c.U32(0), 38u);
    c.Take(88);
    c.Take(16 * c.U32(0x14));  // cylinders
    c.Take(24 * c.U32(0x34));  // action points
    const uint32_t tracks = c.U32(0x2C);
    EXPECT_NE(tracks, 0u);
    c.Take(16 * tracks);
    for (uint32_t t = 0; t < tracks; ++t) {
        const size_t at = c.Take(6);
        const uint32_t np = c.U16(at), nr = c.U16(at + 2), ns = c.U16(at + 4);
        c.Take(16 * np);
        const size_t rotations = c.Take(4 * nr) + 4 * nr;
        c.Take(16 * nr);
        // Rotation keys are unit quaternions whose signs never flip between neighbours.
        for (uint32_t k = 0; k < nr; ++k) {
            const size_t q = rotations + 16 * k;
            const float x = c.F32(q), y = c.F32(q + 4), z = c.F32(q + 8), w = c.F32(q + 12);
            EXPECT_NEAR(x * x + y * y + z * z + w * w, 1.0f, 1e-5f);
            if (k == 0) EXPECT_GE(w, 0.0f);
            else
                EXPECT_GE(x * c.F32(q - 16) + y * c.F32(q - 12) + z * c.F32(q - 8) + w * c.F32(q - 4), 0.0f);
        }
        c.Take(16 * ns);
    }
    for (uint32_t v = 0; v < c.U32(0x38); ++v) c.Take(4 * c.U32(c.Take(12) + 4));
    c.Take(5 * c.U16(0x3C));                   // sequence tags
    EXPECT_NE(c.U32(0x18), 0u);
    const size_t sequences = c.Take(23 * c.U32(0x18));
    if (sequencesAt) *sequencesAt = sequences;
    for (uint32_t d = 0; d < c.U16(0x52); ++d) c.Take(4 * c.U32(c.Take(16) + 12));
    c.Take(22 * c.U32(0x40) + 12 * c.U32(0x44));  // sound events and groups
    const uint32_t textureAnims = c.U32(0x48);
    c.Take(20 * textureAnims);
    for (uint32_t a = 0; a < textureAnims; ++a) {
        const size_t at = c.Take(4);
        c.Take(16 * c.U16(at) + 16 * c.U16(at + 2));
    }
    for (uint32_t m = 0; m < c.U16(0x50) + c.U8(0x54) + c.U8(0x55); ++m) c.Take(8 * c.U32(c.Take(8) + 4));
    for (uint32_t m = 0; m < c.U8(0x56); ++m) c.Take(5 * c.U32(c.Take(8) + 4));
    for (uint32_t m = 0; m < c.U8(0x57); ++m) c.Take(20 * c.U32(c.Take(8) + 4));
    c.Take(12 * c.U16(0x3E));  // model events
    EXPECT_TRUE(c.AtEnd()) << "skeleton blocks end at " << c.At() << " of " << chunk.size();
}

const std::vector<uint8_t>& Stream(uint32_t fileId, uint32_t stream) {
    for (const CntStream& s : ContentFixture().streams)
        if (s.fileId == fileId && s.stream == stream) return s.bytes;
    static const std::vector<uint8_t> none;
    return none;
}

TEST(CntModel, PreExpandedChunksAreUsedUpExactly) {
    for (const char* name : {"prop", "character", "effects"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t>& expanded = Stream(ContentFixture().catalog.Id(name, "test"), 2);
        std::vector<uint8_t> geometry, skeleton;
        ASSERT_TRUE(ContentChunk(expanded, 4000, &geometry));
        ASSERT_TRUE(ContentChunk(expanded, 4001, &skeleton));
        WalkGeometry(geometry);
        WalkSkeleton(skeleton);
    }
}

// The effects model's banner, expanded: no second level, the soft lock bytes spread over the
// free vertices as byte / 255, and one constraint per triangle edge with a free end, in the
// order the triangles first name it, at the edge's length.
TEST(CntModel, ExpandedClothConstrainsEveryFreeEdgeOnce) {
    const CntCloth& source = ContentFixture().models.at("effects").geometry.cloths.at(0);
    std::vector<uint8_t> geometry;
    ASSERT_TRUE(ContentChunk(Stream(ContentFixture().catalog.Id("effects", "test"), 2), 4000, &geometry));
    EffectBlocks blocks;
    WalkGeometry(geometry, &blocks);
    ASSERT_NE(blocks.cloths, 0u);
    const CCursor c(geometry);
    const size_t at = blocks.cloths;
    const uint32_t vertices = c.U16(at + 20), indices = c.U32(at + 22), locks = c.U32(at + 26);
    const uint32_t sets = c.U8(at + 19), stride = 12 + 8 * sets;
    ASSERT_EQ(vertices, source.positions.size());
    EXPECT_EQ(c.U8(at + 12), source.flags | 0x2u);
    EXPECT_EQ(c.U16(at + 38), 0u);  // no level-1 constraints, vertices or indices
    EXPECT_EQ(c.U16(at + 40), 0u);
    EXPECT_EQ(c.U32(at + 42), 0u);

    const uint32_t weights = (c.U8(at + 12) & 0x40) ? vertices : locks;
    const size_t positions = at + 46 + 4 * (c.U32(at) + c.U32(at + 4) + weights);
    const size_t index = positions + (size_t)vertices * stride;
    const size_t soft = index + 2 * indices + 36 * c.U32(at + 30);
    ASSERT_EQ(c.U16(at + 34), vertices - locks);
    std::vector<float> wantSoft(vertices - locks, 0.0f);
    for (const CntClothSoftLock& s : source.softLocks) wantSoft[s.vertex - locks] = s.weight / 255.0f;
    for (uint32_t i = 0; i < vertices - locks; ++i) EXPECT_FLOAT_EQ(c.F32(soft + 4 * i), wantSoft[i]) << i;

    std::vector<std::pair<uint32_t, uint32_t>> want;
    for (uint32_t t = 0; t < indices; t += 3)
        for (uint32_t e = 0; e < 3; ++e) {
            const uint32_t a = c.U16(index + 2 * (t + e)), b = c.U16(index + 2 * (t + (e + 1) % 3));
            const std::pair<uint32_t, uint32_t> edge = {std::min(a, b), std::max(a, b)};
            if (edge.second >= locks && std::find(want.begin(), want.end(), edge) == want.end()) want.push_back(edge);
        }
    const uint32_t constraints = c.U16(at + 36);
    ASSERT_EQ(constraints, want.size());
    const size_t pairs = soft + 4 * (vertices - locks), lengths = pairs + 4 * constraints;
    for (uint32_t i = 0; i < constraints; ++i) {
        SCOPED_TRACE(i);
        const uint32_t a = c.U16(pairs + 4 * i), b = c.U16(pairs + 4 * i + 2);
        EXPECT_EQ(std::make_pair(a, b), want[i]);
        float d2 = 0;
        for (int k = 0; k < 3; ++k) {
            const float d = c.F32(positions + stride * b + 4 * k) - c.F32(positions + stride * a + 4 * k);
            d2 += d * d;
        }
        EXPECT_NEAR(c.F32(lengths + 4 * i), std::sqrt(d2), 1e-6f * std::sqrt(d2));
    }
}

// The stored banner is a raw record: its stored block's byte count is used up by the raw
// size rule 31 + 4 (nA + nB + W) + V (12 + 8T) + 2I + 36S + 3K.
TEST(CntModel, RawClothsFillTheirStoredBlock) {
    std::vector<uint8_t> geometry;
    ASSERT_TRUE(ContentChunk(Stream(ContentFixture().catalog.Id("effects", "test"), 0), 3000, &geometry));
    CCursor c(geometry);
    const uint32_t flags = c.U32(0x08), option = c.U32(0x20);
    ASSERT_TRUE(flags & 0x20);
    c.Take(48);
    if (flags & 0x2) c.Take(28 * c.U32(c.Take(4)));
    if (flags & 0x40)
        for (uint32_t i = 0, n = c.U32(c.Take(4)); i < n; ++i) {
            const size_t at = c.Take(24);
            c.Take(7 * c.U32(at + 8) + 8 * (c.U32(at + 12) + c.U32(at + 16) + c.U32(at + 20)));
        }
    ASSERT_EQ(c.U8(0x19), 0u) << "the walk knows no binary materials here";
    if (c.U8(0x18)) c.Take(8 * c.U8(0x18) + (option ? 10 : 9) * c.U8(0x1C));
    const size_t head = c.Take(8), first = c.At();
    ASSERT_EQ(c.U32(head + 4), ContentFixture().models.at("effects").geometry.cloths.size());
    for (uint32_t i = 0; i < c.U32(head + 4); ++i) {
        const size_t at = c.At();
        const uint32_t vertices = c.U16(at + 20), locks = c.U16(at + 26);
        const uint32_t weights = (c.U8(at + 12) & 0x40) ? vertices : locks;
        c.Take(31 + 4 * (c.U32(at) + c.U32(at + 4) + weights) + (size_t)vertices * (12 + 8 * c.U8(at + 19)) +
               2 * c.U32(at + 22) + 36 * c.U8(at + 28) + 3 * c.U16(at + 29));
    }
    EXPECT_EQ(c.At() - first, c.U32(head));
}

// The prop has the triangles and collision data the model and map tests rely on.
TEST(CntModel, PropCarriesItsCollisionStream) {
    const uint32_t prop = ContentFixture().catalog.Id("prop", "test");
    std::vector<uint8_t> geometry, flags, records, cylinders, planes;
    ASSERT_TRUE(ContentChunk(Stream(prop, 2), 4000, &geometry));
    uint32_t triangles = 0;
    CCursor c(geometry);
    for (const CntGeoset& g : ContentFixture().models.at("prop").geometry.geosets) triangles += (uint32_t)g.indices.size() / 3;
    EXPECT_GE(triangles, 100u);
    EXPECT_EQ(c.U8(0x18), 2u);  // two layered materials
    EXPECT_EQ(c.U16(0x4C), 1u);  // one collision mesh
    const std::vector<uint8_t>& collision = Stream(prop, 11);
    ASSERT_TRUE(ContentChunk(collision, 4012, &flags));
    EXPECT_EQ(flags.size(), 12u);
    ASSERT_TRUE(ContentChunk(collision, 4004, &records));
    EXPECT_EQ(records.size(), 8u + 2 * 16);
    ASSERT_TRUE(ContentChunk(collision, 4007, &cylinders));
    EXPECT_EQ(cylinders.size(), 8u + 2 * 16);
    ASSERT_TRUE(ContentChunk(collision, 4011, &planes));
    EXPECT_EQ(planes.size(), 8u + 2 * (8 + 6 * 16));
}

// Path outline points share the collision records' chunk: group, flags, portal and portal
// group bytes, then x, y, z. The bridge's ground outline comes first, then its deck's seed.
TEST(CntModel, OutlinePointsAreCollisionRecords) {
    const uint32_t bridge = ContentFixture().catalog.Id("bridge", "test");
    std::vector<uint8_t> records;
    ASSERT_TRUE(ContentChunk(Stream(bridge, 11), 4004, &records));
    CCursor c(records);
    EXPECT_EQ(c.U32(0), 2u);   // version
    EXPECT_EQ(c.U32(4), 11u);  // five ground points, six on the deck
    ASSERT_EQ(records.size(), 8u + 11 * 16);
    const uint8_t first[16] = {0, 0x18, 1, 1, 0, 0, 0x48, 0xC2, 0, 0, 0x48, 0xC3, 0, 0, 0, 0};  // -50 -200 0
    EXPECT_EQ(std::vector<uint8_t>(records.begin() + 8, records.begin() + 24), std::vector<uint8_t>(first, first + 16));
    const size_t seed = 8 + 5 * 16;
    EXPECT_EQ(c.U8(seed), 1u);      // group 1
    EXPECT_EQ(c.U8(seed + 1), 1u);  // a seed
    EXPECT_EQ(c.F32(seed + 12), -60.0f);
}

// Sound events bind to sequence indices: an event of a missing sequence is dropped, one for
// every sequence takes index 0x10000 and time 0 and sorts last.
TEST(CntModel, SoundEventsBindToSequenceIndices) {
    std::vector<uint8_t> skeleton;
    ASSERT_TRUE(ContentChunk(Stream(ContentFixture().catalog.Id("character", "test"), 2), 4001, &skeleton));
    CCursor c(skeleton);
    ASSERT_EQ(c.U32(0x40), 2u);
    // The events follow the tracks, tags and sequences: find them from the end instead.
    const size_t groups = 12 * c.U32(0x44);
    const size_t textureAnims = 20 + 4 + 16 * 2;  // one animation of two translation keys
    const size_t events = skeleton.size() - 12 * c.U16(0x3E) - textureAnims - groups - 2 * 22;
    EXPECT_EQ(c.U32(events), 0u);        // walk sorts first among the sequences (0x1D6A47B2)
    EXPECT_EQ(c.U32(events + 4), 0x10000u);
    EXPECT_EQ(c.U32(events + 8 + 18), 0u);  // the any-sequence event's time
}

// The character borrows its dance file: the merged list holds the dance with skeleton index
// 1, keeps the character's own idle over the file's, renumbers the tags, and names the file
// in chunk 4008.
TEST(CntModel, BorrowedSequencesMergeIntoTheModels) {
    const CntContent& content = ContentFixture();
    const std::vector<uint8_t>& expanded = Stream(content.catalog.Id("character", "test"), 2);
    std::vector<uint8_t> skeleton, names;
    ASSERT_TRUE(ContentChunk(expanded, 4001, &skeleton));
    size_t at = 0;
    WalkSkeleton(skeleton, &at);
    CCursor c(skeleton);
    ASSERT_EQ(c.U32(0x18), 4u);
    EXPECT_EQ(c.U16(0x3C), 3u);  // walk's two tags and the dance's one
    struct Want {
        uint32_t id;
        uint8_t skeleton, firstTag, endTag;
    };
    const Want WANT[] = {{0x1D6A47B2, 0, 0, 2}, {0x2B2B0001, 1, 2, 3}, {0x77E0C2F1, 0, 3, 3}, {0x8985FC36, 0, 3, 3}};
    for (const Want& w : WANT) {
        SCOPED_TRACE(testing::Message() << std::hex << w.id);
        EXPECT_EQ(c.U8(at), w.skeleton);
        EXPECT_EQ(c.U32(at + 1), w.id);
        EXPECT_EQ(c.U8(at + 13), w.firstTag);
        EXPECT_EQ(c.U8(at + 14), w.endTag);
        at += 23;
    }
    ASSERT_TRUE(ContentChunk(expanded, 4008, &names));
    const std::u16string path = CntIdPath(content.catalog.Id("character_dance", "test"));
    ASSERT_EQ(names.size(), 4u + 2 * (path.size() + 1));
    EXPECT_EQ(CCursor(names).U32(0), 1u);
    EXPECT_EQ(CCursor(names).U16(4), path[0]);
}

}  // namespace
