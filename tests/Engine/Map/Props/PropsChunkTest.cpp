// The Props chunk: the bloat of the stripped form (pinned bytes of a prop), the import of
// the bloated one, and the malformed chunks that fail either with a log instead of reaching
// an assertion.
#include <gtest/gtest.h>

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "PropsTestKit.h"
#include "support/fakes/FakeModelCollision.h"

namespace {

// Declared collision models and the captured log are shared state. Resetting the models keeps an
// outline declared by one test from changing the bytes another expects.
class PropsChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeModelCollisionReset();
        TkLogStart();
    }
    void TearDown() override { TkLogStop(); }
};

// Builds expected bytes by hand, low byte first, so the layout is spelled out apart from the code
// under test. U32(0x39583392) appends 92 33 58 39.
struct Writer {
    std::vector<uint8_t> bytes;
    void U8(uint32_t v) { bytes.push_back((uint8_t)v); }
    void U16(uint32_t v) { U8(v), U8(v >> 8); }
    void U32(uint32_t v) { U16(v), U16(v >> 16); }
    // Copies the bits, so -0.0f and 0 give different bytes and a wrong sign of zero fails the
    // comparison.
    void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
    // A sub-chunk header is five bytes, and the length does not count them.
    void Tag(uint32_t tag, uint32_t length) { U8(tag), U32(length); }
};

TkPropsChunk OnePlank() {
    TkPropsChunk chunk;
    // Name 1, position (100, -50, 10), no rotation, scale code 128, flags 0x20 and one point at
    // (3, -4) relative to the prop.
    chunk.props.push_back({1, 100, -50, 10, 0, 0, 0, 128, 0x20, {{3, -4}}});
    return chunk;
}

TEST_F(PropsChunkTest, BloatWritesEveryFieldOfAProp) {
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(TkBloat(TkStripped(OnePlank()), TK_NAMES, &bloated));
    Writer w;
    w.U32(0x39583392), w.U8(17);
    // Two bytes of prop count, 48 bytes for the prop's record and 8 for its one point.
    w.Tag(0, 2 + 48 + 8);
    w.U16(1);
    w.U16(1), w.F32(100), w.F32(-50), w.F32(10);
    w.F32(-0.0f), w.F32(-0.0f), w.F32(-1);  // up, signs as the sines give them
    w.F32(0), w.F32(1), w.F32(-0.0f);       // forward
    // The scale is 0.0078125 + code * (1.9921875 / 256), and for 128 that is 0.0078125 +
    // 0.99609375.
    w.F32(1.00390625f), w.F32(0);         // scale code 128; no collision data: radius 0
    w.U8(0x20), w.U8(1);
    // 100 + 3 and -50 - 4.
    w.F32(103), w.F32(-54);               // the point made absolute
    w.Tag(1, 4 + 24);                     // the hand-drawn point as a closing ground vertex
    w.U32(1), w.F32(103), w.F32(-54), w.F32(0), w.U32(0), w.U32(2), w.U16(0), w.U16(0);
    // Sub-chunks 2 to 4 are written with a zero body even when the prop has nothing for them, and
    // an empty 255 ends the chunk.
    w.Tag(2, 4), w.U32(0);
    w.Tag(3, 4), w.U32(0);
    w.Tag(4, 2), w.U16(0);
    w.Tag(255, 0);
    EXPECT_EQ(bloated, w.bytes);
}

TEST_F(PropsChunkTest, AnglesTurnTheAxes) {
    TkPropsChunk chunk;
    chunk.props.push_back({0, 0, 0, 0, 64, 0, 0, 0, 0, {}});  // a quarter turn about x
    chunk.props.push_back({0, 0, 0, 0, 0, 0, 64, 255, 0, {}});
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
    // Skips the signature and version (5), the first sub-chunk's header (5) and the prop count
    // (2). Within a record, up begins at byte 14 and forward at byte 26.
    const uint8_t* r0 = bloated.data() + 5 + 5 + 2;
    EXPECT_NEAR(ByteLoadLeF32(r0 + 14 + 4), -1.0f, 1e-6);  // up (0, -1, 0)
    EXPECT_NEAR(ByteLoadLeF32(r0 + 26 + 8), -1.0f, 1e-6);  // forward (0, 0, -1)
    // The first prop has no points, so the next record follows directly after its 48 bytes.
    const uint8_t* r1 = r0 + 48;
    EXPECT_NEAR(ByteLoadLeF32(r1 + 26), 1.0f, 1e-6);  // a quarter turn about z: forward (1, 0, 0)
    EXPECT_FLOAT_EQ(ByteLoadLeF32(r1 + 38), 0.0078125f + 255 * (1.9921875f / 256));
}

TEST_F(PropsChunkTest, VersionEighteenBloatsToSeventeen) {
    TkPropsChunk chunk = OnePlank();
    chunk.version = 18;
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
    EXPECT_EQ(bloated[4], 17);
    chunk.version = 16;
    EXPECT_FALSE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
}

TEST_F(PropsChunkTest, NoPropsGivesAnEmptySet) {
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(TkBloat(TkStripped({}), TK_NAMES, &bloated));
    // An empty set is still an object that must be destroyed. Null is kept for a failed import.
    PropsSet* props = TkImport(bloated, TK_NAMES, 1);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(PropsGetCount(props), 0u);
    PropsDestroy(props);
}

TEST_F(PropsChunkTest, TextureSubChunk) {
    struct Case {
        bool present;
        uint8_t lead;
        bool bloats;
    };
    for (const Case& c : {Case{false, 0, true}, Case{true, 0, true}, Case{true, 1, false}}) {
        TkPropsChunk chunk = OnePlank();
        chunk.props.push_back(chunk.props[0]);
        chunk.textures = c.present;
        chunk.textureLead = c.lead;
        // Pair (0, 3) gives prop 0 the name at index 3, "lamp". An index outside the list leaves
        // the prop's texture empty instead of failing the import, unlike a prop's own name.
        chunk.texturePairs = {{0, 3}, {1, 77}};  // 77: outside the list
        std::vector<uint8_t> bloated;
        ASSERT_EQ(TkBloat(TkStripped(chunk), TK_NAMES, &bloated), c.bloats) << c.present << c.lead;
        if (!c.bloats) continue;
        PropsSet* props = TkImport(bloated, TK_NAMES, 0);
        ASSERT_NE(props, nullptr);
        EXPECT_EQ(props->propArray[0]->texture, c.present ? u"lamp" : u"");
        EXPECT_EQ(props->propArray[1]->texture, u"");
        PropsDestroy(props);
        // Without the sub-chunk there is no lead byte to change. Counted from the end, the closing
        // header takes 5 bytes and the texture body 11, and the lead byte is the first of that
        // body.
        if (!c.present) continue;
        // The same chunk with the bloated lead byte changed does not import.
        bloated[bloated.size() - 5 - 11] = 1;
        EXPECT_EQ(TkImport(bloated, TK_NAMES, 0), nullptr);
    }
}

TEST_F(PropsChunkTest, OutlinesAreKeptOnlyWhenAsked) {
    FakeModelCollisionDeclare(u"plank", {{{1, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 50, 0, 0}, {1, 2, 0, 0, 50, 50, 0}},
                                         {{0, 40, 0, 0}},
                                         {}});
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(TkBloat(TkStripped(OnePlank()), TK_NAMES, &bloated));
    // Both imports read the same bytes, so keeping the outlines is decided at import and not when
    // bloating.
    for (uint32_t keep : {0u, 1u}) {
        PropsSet* props = TkImport(bloated, TK_NAMES, keep);
        ASSERT_NE(props, nullptr);
        ASSERT_EQ(PropsGetCount(props), 1u);
        EXPECT_EQ(props->propArray[0]->outlineCount, 1u);  // the hand-drawn point stays with the prop
        Array<PropsOutlineVertex> vertices;
        Array<MathVec2> portals;
        PropsGetOutlines(props, &vertices, &portals);
        uint32_t owners = 0;
        PropsGetOutlineOwners(props, &owners);
        // The three declared vertices and the hand-drawn one make 4.
        EXPECT_EQ(vertices.Count(), keep ? 4u : 0u);
        EXPECT_EQ(owners, keep ? 2u : 0u);
        PropsDestroy(props);
    }
}

TEST_F(PropsChunkTest, KeysFindTheirPropsAndMarkThem) {
    TkPropsChunk chunk = OnePlank();
    chunk.props.push_back(chunk.props[0]);
    chunk.props[1].flags = 0x04;
    // Key 700 is recorded for both props, to show which record wins.
    chunk.keys = {{700, 0}, {701, 1}, {700, 1}};
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
    PropsSet* props = TkImport(bloated, TK_NAMES, 0);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(PropsFindByKey(props, 700), 0);  // the first record of a key answers
    EXPECT_EQ(PropsFindByKey(props, 701), 1);
    EXPECT_EQ(PropsFindByKey(props, 702), -1);
    // The key adds 0x10 to the 0x20 already there. Prop 1 is keyed as well, but with flags 0x04 it
    // gets no mark.
    EXPECT_EQ(props->propArray[0]->flags, 0x30u);
    EXPECT_EQ(props->propArray[1]->flags, 0x04u);
    Array<PropsListEntry> list;
    PropsList(props, &list);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list[0].key, 700u);
    PropsDestroy(props);
}

TEST_F(PropsChunkTest, AKeyNamingNoPropFailsTheImport) {
    // With one prop only index 0 is valid, so these are the first index past the end and the
    // largest a record can hold. The bloat lets both through, and the import has to refuse them.
    for (uint16_t index : {1, 0xFFFF}) {
        TkPropsChunk chunk = OnePlank();
        chunk.keys = {{5, index}};
        std::vector<uint8_t> bloated;
        ASSERT_TRUE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
        EXPECT_EQ(TkImport(bloated, TK_NAMES, 0), nullptr);
        EXPECT_TRUE(TkLogged("names prop"));
    }
}

TEST_F(PropsChunkTest, ANameOutsideTheListFails) {
    TkPropsChunk chunk = OnePlank();
    chunk.props[0].name = 5;  // five names in the list
    std::vector<uint8_t> bloated;
    EXPECT_FALSE(TkBloat(TkStripped(chunk), TK_NAMES, &bloated));
    EXPECT_FALSE(TkBloat(TkStripped(OnePlank()), nullptr, &bloated));
    // Bloated against a longer list, imported against a shorter one.
    ASSERT_TRUE(TkBloat(TkStripped(OnePlank()), TK_NAMES, &bloated));
    // This list has one name, so the plank's index 1 is outside it. The written zero and the
    // literal's own terminator together end the list.
    EXPECT_EQ(TkImport(bloated, u"wall\0", 0), nullptr);
}

TEST_F(PropsChunkTest, AModelNotYetOnDiskFailsTheBloat) {
    char16_t names[8] = {};
    MakeArchiveFilePath(0x12345, names);  // no archive holds it
    TkPropsChunk chunk;
    chunk.props.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, {}});
    std::vector<uint8_t> bloated;
    EXPECT_FALSE(TkBloat(TkStripped(chunk), names, &bloated));
    EXPECT_TRUE(TkLogged("Prop FileExists: 00012345"));
}

TEST_F(PropsChunkTest, EveryTruncationFails) {
    // The chunk has a point, a key and a texture pair, so that the cuts also fall inside those
    // parts.
    TkPropsChunk chunk = OnePlank();
    chunk.props.push_back({0, 1, 2, 3, 4, 5, 6, 7, 0, {}});
    chunk.keys = {{9, 1}};
    chunk.textures = true;
    chunk.texturePairs = {{0, 2}};
    const std::vector<uint8_t> stripped = TkStripped(chunk);
    std::vector<uint8_t> bloated, scratch;
    ASSERT_TRUE(TkBloat(stripped, TK_NAMES, &bloated));
    // Runs over every proper prefix, from no bytes to one byte short. The full length is the case
    // that succeeded above.
    for (size_t n = 0; n < stripped.size(); ++n)
        EXPECT_FALSE(TkBloat(std::vector<uint8_t>(stripped.begin(), stripped.begin() + n), TK_NAMES, &scratch)) << n;
    for (size_t n = 0; n < bloated.size(); ++n)
        EXPECT_EQ(TkImport(std::vector<uint8_t>(bloated.begin(), bloated.begin() + n), TK_NAMES, 1), nullptr) << n;
}

}  // namespace
