// The Zones chunk: bloat of the Stripped form and import of the Bloated one, with every
// bad value failing the load (logged) instead of reaching the zones' own assertions.

#include <gtest/gtest.h>

#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Map/Zones/ZnInternal.h"
#include "ZnTestKit.h"

using namespace IZones;

namespace {

// Used for both bloat and load. It is 32 cells of 192 along each side, with the origin in the
// middle.
const MathRect s_rect{-3072, -3072, 3072, 3072};

// The sink is a plain function with no context argument, so its lines are gathered in a global
// that SetUp empties before each test.
std::vector<std::u16string> s_log;
void Sink(uint32_t, const char16_t* text) { s_log.push_back(text); }

bool Logged(const std::u16string& text) {
    for (const std::u16string& line : s_log)
        if (line.find(text) != std::u16string::npos) return true;
    return false;
}

// A small valid chunk for the tests to alter: one definition with two layers, two sized textures
// and one zone that uses the definition. The numbers in coverIndices pick model names, counted
// from 0 in the order grass, fern, tree.
TkChunk Sample() {
    TkChunk c;
    c.defs.push_back({1,
                      {{0, 5, 12, 0.6f, 0.2f, 0, {{0.5f, 0, u"grass"}, {1, 0, u"fern"}}},
                       {1, 40, 120, 0.3f, 0.1f, 1, {{1, 0, u"tree"}}}}});
    c.coverIndices = {0, 1};
    c.coverCodes = {2, 5};
    TkZone z{1, 7, 0, 32768, TkSquare(-1000, -1000, 1000, 1000), 0, {}};
    c.zones.push_back(z);
    return c;
}

// Returns null when the load fails; otherwise the caller frees the result with ZnFree. The names
// are one string with a zero after each, which c_str() passes on whole.
ZnZones* LoadBloated(const std::vector<uint8_t>& bytes, const std::u16string& names) {
    MapParams params{};
    params.rect = s_rect;
    return ZnLoad(&params, 0, (uint32_t)bytes.size(), bytes.empty() ? nullptr : bytes.data(), names.c_str());
}

// A failed bloat is only recorded as a test failure, and whatever was written is still returned.
// The bytes are copied out because the Array dies with this function.
std::vector<uint8_t> Bloat(const TkChunk& c) {
    MapBloatState state{};
    state.params.rect = s_rect;
    const std::vector<uint8_t> stripped = TkStripped(c);
    Array<uint8_t> out;
    EXPECT_TRUE(ZnBloat(&state, 0, (uint32_t)stripped.size(), stripped.data(), &out));
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

class ZnChunkTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_log.clear();
        LogAddSink(Sink);
    }
    // Without this the sink would stay registered and go on collecting lines during later tests.
    void TearDown() override { LogRemoveSink(Sink); }
};

}  // namespace

TEST_F(ZnChunkTest, StrippedAltitudeCodesBecomeAltitudes) {
    TkChunk c;
    // The fourth value is the 16-bit altitude code: 32768 is 0, 0 is -25000, and 65535 is 32767 /
    // 32768 of 25000. The zones use definition 0, as the chunk has no definitions.
    c.zones = {{0, 1, 0, 32768, TkSquare(0, 0, 500, 500), 0, {}},
               {0, 2, 0, 0, TkSquare(0, 0, 500, 500), 0, {}},
               {0, 3, 0, 65535, TkSquare(0, 0, 500, 500), 0, {}}};
    const std::vector<uint8_t> bloated = Bloat(c);
    // Signature, version 10, then the definitions' tag 1 with its length.
    const uint8_t head[] = {0x20, 0x03, 0x22, 0x59, 10, 0, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0};
    // Stops the test before memcmp could read past a shorter result.
    ASSERT_GE(bloated.size(), sizeof(head));
    EXPECT_EQ(std::memcmp(bloated.data(), head, sizeof(head)), 0);
    ZnZones* zones = LoadBloated(bloated, u"\0");
    ASSERT_NE(zones, nullptr);
    ASSERT_EQ(zones->set.zones.Count(), 3u);
    EXPECT_EQ(zones->set.zones[0]->altitude, 0.0f);
    EXPECT_EQ(zones->set.zones[1]->altitude, -25000.0f);
    EXPECT_EQ(zones->set.zones[2]->altitude, 24999.0f);  // 24999.24 rounded on import
    EXPECT_EQ(zones->set.zones[2]->value, 3u);
    ZnFree(zones);
}

TEST_F(ZnChunkTest, SizeCodesArePackedTwoToAByteLowNibbleFirst) {
    TkChunk c = Sample();
    c.defs[0].layers[0].models.push_back({1, 0, u"moss"});
    c.coverIndices = {0, 1, 2};
    c.coverCodes = {2, 5, 15};
    std::vector<uint8_t> bloated = Bloat(c);
    // The texture list: tag 2, length 1 + 12 + 2, count 3, three indices, then 0x52 0x0F.
    const uint8_t list[] = {2, 15, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0x52, 0x0F};
    auto at = std::search(bloated.begin(), bloated.end(), std::begin(list), std::end(list));
    ASSERT_NE(at, bloated.end());
    // Three codes fill a byte and a half. Byte 19 is the last of the list: its low nibble stays 15
    // for the third texture and only the spare high nibble changes.
    at[19] = 0xAF;  // the fourth nibble is not read
    ZnZones* zones = LoadBloated(bloated, TkNames(c));
    ASSERT_NE(zones, nullptr);
    uint32_t sizes[6];
    // GRASS in capitals must find grass, so the lookup ignores letter case. Each name yields two
    // sizes: code 2 gives 16 and 16, code 5 gives 64 and 32, code 15 gives 2048 and 1024.
    const char16_t* names[] = {u"GRASS", u"fern", u"moss"};
    ZnCoverTexturesGetSizes(&zones->models, 3, names, sizes);
    const uint32_t expected[6] = {16, 16, 64, 32, 2048, 1024};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sizes[i], expected[i]) << i;
    ZnFree(zones);
}

TEST_F(ZnChunkTest, ZonesOfMoreThanAHundredVerticesAreSkippedWithAMessage) {
    TkChunk c = Sample();
    std::vector<MathVec2> many;
    // 101 is the first count over the limit.
    for (int i = 0; i < 101; ++i) {
        const double a = -2 * M_PI * i / 101;
        many.push_back({(float)(900 * std::cos(a)), (float)(900 * std::sin(a))});
    }
    TkZone big{1, 9, 0, 32768, many, 0, {}};
    // Placed first, so that the good zone after it shows that reading goes on past the skipped
    // one.
    c.zones.insert(c.zones.begin(), big);
    ZnZones* zones = LoadBloated(Bloat(c), TkNames(c));
    ASSERT_NE(zones, nullptr);
    EXPECT_TRUE(Logged(u"Zone vertex count exceeded 100"));
    ASSERT_EQ(zones->set.zones.Count(), 1u);
    EXPECT_EQ(zones->set.zones[0]->value, 7u);
    // Both zones name definition 1, so a count of 1 shows that the skipped zone holds no reference
    // to it.
    EXPECT_EQ(zones->defs.m_defArray[1]->refCount, 1u);
    ZnFree(zones);
}

TEST_F(ZnChunkTest, AnEmptyChunkImports) {
    // A chunk without zones still has its signature and version. No bytes at all is a different
    // case, and fails in the next test.
    ZnZones* zones = LoadBloated(Bloat(TkChunk{}), u"\0");
    ASSERT_NE(zones, nullptr);
    EXPECT_EQ(zones->set.zones.Count(), 0u);
    ZnFree(zones);
}

TEST_F(ZnChunkTest, EveryTruncationFailsTheLoad) {
    const TkChunk c = Sample();
    const std::vector<uint8_t> bloated = Bloat(c);
    const std::u16string names = TkNames(c);
    // The whole chunk must load first, or the nulls below would prove nothing about the cuts.
    ZnZones* whole = LoadBloated(bloated, names);
    ASSERT_NE(whole, nullptr);
    ZnFree(whole);
    for (size_t n = 0; n < bloated.size(); ++n) {
        // A copy of exactly n bytes, so a read past the cut leaves the vector's contents instead
        // of finding the rest of the chunk. For n = 0 a null pointer is passed.
        const std::vector<uint8_t> cut(bloated.begin(), bloated.begin() + (ptrdiff_t)n);
        EXPECT_EQ(LoadBloated(cut, names), nullptr) << n;
    }
    const std::vector<uint8_t> stripped = TkStripped(c);
    MapBloatState state{};
    state.params.rect = s_rect;
    for (size_t n = 0; n < stripped.size(); ++n) {
        Array<uint8_t> out;
        EXPECT_FALSE(ZnBloat(&state, 0, (uint32_t)n, n ? stripped.data() : nullptr, &out)) << n;
    }
}

TEST_F(ZnChunkTest, BadValuesFailTheLoadInsteadOfAsserting) {
    // Each mend breaks one thing in a chunk that loads and keeps the rest consistent. The names
    // are made again for 257 models so that the list is not too short, and id 65536 is set on the
    // zone as well so that it still finds its definition. Index 3 is the first past three names.
    // The short list needs its length of 11, as it would otherwise end at the first zero.
    const struct {
        const char* what;
        void (*mend)(TkChunk*, std::u16string*);
    } cases[] = {
        {"two vertices", [](TkChunk* c, std::u16string*) { c->zones[0].vertices.resize(2); }},
        {"definition that names nothing", [](TkChunk* c, std::u16string*) { c->zones[0].defId = 4; }},
        {"name index", [](TkChunk* c, std::u16string*) { c->coverIndices[1] = 3; }},
        {"pattern 5", [](TkChunk* c, std::u16string*) { c->defs[0].layers[1].pattern = 5; }},
        {"scale 0.6", [](TkChunk* c, std::u16string*) { c->defs[0].layers[0].scale = 0.6f; }},
        {"scale -0.1", [](TkChunk* c, std::u16string*) { c->defs[0].layers[0].scale = -0.1f; }},
        {"257 models",
         [](TkChunk* c, std::u16string* names) {
             c->defs[0].layers[1].models.assign(257, TkModel{1, 0, u"tree"});
             *names = TkNames(*c);
         }},
        {"id past the cap", [](TkChunk* c, std::u16string*) { c->defs[0].id = c->zones[0].defId = 65536; }},
        {"id taken twice", [](TkChunk* c, std::u16string*) { c->defs.push_back(c->defs[0]); }},
        {"short name list", [](TkChunk*, std::u16string* names) { *names = std::u16string(u"grass\0fern\0", 11); }},
        {"coverage past its bytes", [](TkChunk* c, std::u16string*) { c->zones[0].coverageOffset = 1000; }},
        {"coverage width", [](TkChunk* c, std::u16string*) { c->zones[0].rect[2] -= 1; }},
        {"coverage rows", [](TkChunk* c, std::u16string*) { c->zones[0].rect[3] += 1; }},
    };
    for (const auto& k : cases) {
        TkChunk c = Sample();
        // The square reaches 1000 each way, and 1000 / 192 is just over 5, so it needs cells -6 to
        // 5. Twelve columns of 2 bits make 3 bytes a row, for 12 rows.
        c.zones[0].rect[0] = -6, c.zones[0].rect[1] = -6, c.zones[0].rect[2] = 6, c.zones[0].rect[3] = 6;
        c.coverage.assign(3 * 12, 0xFF);
        std::u16string names = TkNames(c);
        // TkBloated writes the imported form directly, so the bad values reach the load without
        // passing through ZnBloat. The unaltered chunk is loaded first to show that the mend alone
        // causes the failure.
        ZnZones* good = LoadBloated(TkBloated(c), names);
        ASSERT_NE(good, nullptr) << k.what;
        ZnFree(good);
        k.mend(&c, &names);
        // Drops lines from the good load, which could otherwise satisfy the check for a message.
        s_log.clear();
        EXPECT_EQ(LoadBloated(TkBloated(c), names), nullptr) << k.what;
        EXPECT_TRUE(Logged(u"Zones:")) << k.what;
    }
}
