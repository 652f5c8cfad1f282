/*
 * Feeds hand-built chunks to the readers of the map's header, parameters and dependency names, and
 * checks the results, the log lines and the texture quality they set. Params and Deps build
 * well-formed bytes that single tests then cut, extend or patch. Texture quality is global state,
 * so tests that check it set a different value first.
 */
#include "Engine/Map/MapFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Model/Model.h"
#include "support/ByteWriter.h"
#include "support/LogCapture.h"

namespace {

// The fields written come to 41 bytes. The resize comes last, so a smaller size cuts the finished
// chunk: 40 loses one byte of the last nav word, and 16 ends inside the rectangle.
std::vector<uint8_t> Params(uint32_t flags, size_t size = MAP_PARAMS_BYTES) {
    CByteWriter w;
    w.U32(MAP_PARAMS_SIGNATURE).U8(MAP_PARAMS_VERSION).F32(-3072).F32(-3072).F32(3072).F32(3072).U32(flags);
    w.U32(0x11111111).U32(0x22222222).U32(0x33333333).U32(0x44444444);
    auto bytes = w.Vec();
    bytes.resize(size);
    return bytes;
}

// Each name is followed by a 16-bit zero, the terminator the reader looks for; an empty name is
// therefore a lone zero.
std::vector<uint8_t> Deps(const std::vector<std::u16string>& names) {
    CByteWriter w;
    w.U32(MAP_PATH_SIGNATURE).U8(MAP_PATH_VERSION);
    for (const std::u16string& n : names) w.Text16(n).U16(0);
    return w.Vec();
}

TEST(MapFormat, HeaderNeedsEightBytesAndVersion3) {
    auto good = CByteWriter().U32(MAP_HEADER_SIGNATURE).U32(3).Vec();
    EXPECT_TRUE(MapHeaderCheck(8, good.data()));
    // The same valid bytes with a shorter length, so the size alone causes the refusal.
    EXPECT_FALSE(MapHeaderCheck(7, good.data()));
    CLogCapture log;
    auto old = CByteWriter().U32(MAP_HEADER_SIGNATURE).U32(2).Vec();
    EXPECT_FALSE(MapHeaderCheck(8, old.data()));
    EXPECT_TRUE(log.Contains("Map incorrect header version (found 2, expected 3)"));
}

TEST(MapFormat, NewMapsAreCentredInWholeChunks) {
    struct Case {
        float w, h;
        MathRect rect;
    };
    // Chunks are 3072 units wide. An odd count puts the extra chunk on the positive side: 9216 is
    // three chunks, one below zero and two above, and a single chunk runs from 0 to 3072.
    const Case cases[] = {{6144, 6144, {-3072, -3072, 3072, 3072}}, {9216, 3072, {-3072, 0, 6144, 3072}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        MapParams params;
        MathVec2 dims = {c.w, c.h};
        // Starts from 0 so that the 1 expected below can only come from MapParamsCreate.
        ModelSetTextureQuality(0);
        MapParamsCreate(&params, &dims);
        EXPECT_EQ(params.rect.x0, c.rect.x0);
        EXPECT_EQ(params.rect.y0, c.rect.y0);
        EXPECT_EQ(params.rect.x1, c.rect.x1);
        EXPECT_EQ(params.rect.y1, c.rect.y1);
        EXPECT_EQ(params.flags, 0x03000020u);
        EXPECT_EQ(ModelGetTextureQuality(), 1u);
    }
}

TEST(MapFormatDeathTest, NewMapDimsMustBeWholeChunks) {
    MapParams params;
    // 5000 is about 1.63 chunks, so rounding to whole chunks and multiplying back does not give
    // 5000 again.
    MathVec2 dims = {5000, 6144};
    EXPECT_DEATH(MapParamsCreate(&params, &dims), "chunkDims.x \\* CHUNK_DIMS == dims.x");
}

TEST(MapFormat, ParamsReadSetsLevelAndUnkeysNavWords) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int ok;
        uint32_t flags;
    };
    auto sixteen = Params(0x03000000, 16);
    // The level sits in the top byte of the flags. A stored level 0 is raised to 1, and level 3
    // also turns on 0x20.
    const Case cases[] = {
        {"level 0 becomes 1", Params(0), 1, 0x01000000},
        {"level 3 sets bit 5", Params(0x03000000), 1, 0x03000020},
        {"16 bytes", sixteen, 0, 0},
        {"40 bytes", Params(0x03000000, 40), 0, 0},
        {"4 bytes", Params(0x03000000, 4), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapParams params{};
        ModelSetTextureQuality(1);
        EXPECT_EQ(MapParamsRead(&params, u"ab", (uint32_t)c.bytes.size(), c.bytes.data()), c.ok);
        if (c.ok) {
            EXPECT_EQ(params.flags, c.flags);
            EXPECT_EQ(params.rect.x1, 3072.0f);
        }
    }
    // Level 0 still lowers the texture quality to 0, although the flags then report level 1. The
    // loop set the quality to 1 before its last case, so the change shows.
    MapParams params{};
    auto level0 = Params(0);
    MapParamsRead(&params, u"ab", (uint32_t)level0.size(), level0.data());
    EXPECT_EQ(ModelGetTextureQuality(), 0u);
}

TEST(MapFormat, NavWordsDependOnTheFileName) {
    auto bytes = Params(0x03000000);
    MapParams a{}, b{};
    ASSERT_EQ(MapParamsRead(&a, u"\x0101\x0102", (uint32_t)bytes.size(), bytes.data()), 1);
    ASSERT_EQ(MapParamsRead(&b, u"FILT", (uint32_t)bytes.size(), bytes.data()), 1);
    EXPECT_NE(a.navWords[0], b.navWords[0]);
    // If both names unkey the same stored word, the stored value cancels out of the XOR and leaves
    // the difference of the two keys. Words 0 and 3 are stored with different values, so equal
    // differences show that one key serves both.
    EXPECT_EQ(a.navWords[0] ^ b.navWords[0], a.navWords[3] ^ b.navWords[3]);  // one key per name
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.rect.x0, b.rect.x0);
}

TEST(MapFormat, ParamsRectanglesNoTerrainCoversFail) {
    // The rectangle is 64 cells of 96 units high. Only the vertex count (16,777,216) limits
    // an imported terrain, so a side may pass 4096 cells; one cell past the count rounds up
    // to the next 32 and fails.
    auto cells = [](float n) { return -3072.0f + n * 96; };
    const struct {
        float x1;
        int ok;
    } cases[] = {{-4000.0f, 0},
                 {cells(4096), 1},
                 {cells(4097), 1},
                 {cells(8192), 1},
                 {cells(262144), 1},
                 {cells(262145), 0},
                 {std::numeric_limits<float>::max(), 0},
                 {std::numeric_limits<float>::infinity(), 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        CByteWriter w;
        w.U32(MAP_PARAMS_SIGNATURE).U8(MAP_PARAMS_VERSION).F32(-3072).F32(-3072).F32(c.x1).F32(3072).U32(0);
        w.U32(0).U32(0).U32(0).U32(0);
        MapParams params{};
        CLogCapture log;
        EXPECT_EQ(MapParamsRead(&params, u"ab", (uint32_t)w.Size(), w.Vec().data()), c.ok);
        // The message must appear exactly when the read fails, so a refusal for some other reason
        // does not pass.
        EXPECT_EQ(log.Contains("Map parameters: no terrain covers the map rectangle"), !c.ok);
    }
}

struct PathCase {
    const char* name;
    std::u16string path;
    bool valid;
};
// Two dots are refused as a whole path part, with either slash, but allowed inside a name. The
// last two entries fix the length limit at 259 characters.
const PathCase PATH_CASES[] = {
    {"archive id", u"\x0101\x0102", true},
    {"archive id with stream", u"\x0101\x0102\x0101", true},
    {"relative", u"Art/Tiles/grass.tex", true},
    {"dots in a name", u"a..b/c", true},
    {"parent", u"Art/../../secret", false},
    {"backslash parent", u"..\\a", false},
    {"drive", u"C:\\a", false},
    {"leading separator", u"/etc/passwd", false},
    {"unc", u"\\\\server\\share", false},
    {"empty", u"", false},
    {"260 characters", std::u16string(260, u'a'), false},
    {"259 characters", std::u16string(259, u'a'), true},
};

TEST(MapFormat, DependencyNamesAreIdsOrRelativePaths) {
    for (const PathCase& c : PATH_CASES) {
        SCOPED_TRACE(c.name);
        Array<char16_t> names;
        // Two entries stand in the array beforehand, to show that the reader appends and that a
        // failure restores the old count.
        names.Add(u'x');
        names.Add(0);
        CLogCapture log;
        auto bytes = Deps({u"first", c.path});
        EXPECT_EQ(MapPathRead((uint32_t)bytes.size(), bytes.data(), &names), c.valid);
        if (c.valid) {
            // Index 8 is past the two seeded entries and the six of "first" with its terminator.
            EXPECT_EQ(std::u16string(names.Ptr() + 8, c.path.size()), c.path);
        } else {
            // The valid "first" was read before the bad name, and it has to go as well.
            EXPECT_EQ(names.Count(), 2u);  // as it was before the call
            EXPECT_TRUE(log.Contains("MapPath: Invalid filename"));
        }
    }
}

TEST(MapFormat, DependencyChunksRoundTripAndTrailingNamesDrop) {
    auto bytes = Deps({u"a/b", u"\x0101\x0102"});
    bytes.push_back('z');  // an unterminated rest: ignored
    bytes.push_back(0);
    Array<char16_t> names;
    ASSERT_TRUE(MapPathRead((uint32_t)bytes.size(), bytes.data(), &names));
    // Three characters and a zero for the first name, two and a zero for the second.
    ASSERT_EQ(names.Count(), 7u);
    // MapPathWrite gets a pointer and no length, so an empty name has to close the list.
    names.Add(0);
    Array<uint8_t> out;
    MapPathWrite(names.Ptr(), &out);
    EXPECT_EQ(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()), Deps({u"a/b", u"\x0101\x0102"}));
    auto old = Deps({u"x"});
    // The signature is stored low byte first.
    old[0] = 0x24;  // the other accepted signature, 0x76981124
    old[1] = 0x11;
    old[2] = 0x98;
    old[3] = 0x76;
    EXPECT_TRUE(MapPathRead((uint32_t)old.size(), old.data(), &names));
}

TEST(MapFormat, BrokenDependencyHeadersAreLogged) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* line;
    };
    // Each case passes the checks before the one it aims at: four bytes are too few for signature
    // and version, the second has the full five but a wrong signature, and the third has a right
    // signature with version 2.
    const Case cases[] = {
        {{1, 2, 3, 4}, "MapPath: Invalid size"},
        {CByteWriter().U32(5).U8(1).Vec(), "MapPath: Invalid signature (expected 29939830, found 5)"},
        {CByteWriter().U32(MAP_PATH_SIGNATURE).U8(2).Vec(), "MapPath: Invalid version (found 2, expected 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CLogCapture log;
        Array<char16_t> names;
        EXPECT_FALSE(MapPathRead((uint32_t)c.bytes.size(), c.bytes.data(), &names));
        EXPECT_TRUE(log.Contains(c.line));
    }
}

}  // namespace
