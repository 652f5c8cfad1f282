// The Shore chunk: its chains as stored, what refuses it (a log where the map could not
// tell why), and which chains a cell collects.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "CntBytes.h"
#include "Engine/Map/Shore/Shr.h"
#include "support/LogCapture.h"

namespace {

// One chain as the chunk stores it: xy holds x and y in turn, and texture is an index into the
// map's names.
struct StoredChain {
    uint32_t flags;
    float altitude, opacity, rate;
    std::vector<float> xy;
    uint32_t texture;
};

// Writes the header, the chains and a closing tag with its size. The defaults give a chunk that
// loads, so each refusal test changes just one thing.
std::vector<uint8_t> Chunk(const std::vector<StoredChain>& chains, uint32_t version = 3, uint32_t endTag = 255,
                           uint32_t endBytes = 0) {
    CntBytes b;
    b.U32(0x53484F52);
    b.U32(version);
    b.U32((uint32_t)chains.size());
    for (const StoredChain& c : chains) {
        b.U32(c.flags);
        b.F32(c.altitude);
        b.F32(c.opacity);
        b.F32(c.rate);
        // Points are counted in pairs: the six floats of OPEN are stored as 3.
        b.U32((uint32_t)c.xy.size() / 2);
        for (float v : c.xy) b.F32(v);
        b.U32(c.texture);
    }
    b.U8(endTag);
    b.U32(endBytes);
    return b.Data();
}

// The length is given because a string built from the bare literal would stop at the first null
// and hold "surf" alone.
const std::u16string NAMES(u"surf\0foam\0\0", 11);
const MapParams PARAMS{{-3072, -3072, 3072, 3072}, 0, {0, 0, 0, 0}};

ShrShore* Load(const std::vector<uint8_t>& bytes) {
    return ShrLoad(&PARAMS, (uint32_t)bytes.size(), bytes.data(), NAMES.c_str());
}

const StoredChain OPEN{0, -5, 0.5f, 2, {0, 0, 100, 50, 300, -20}, 1};
// The high bits are set as well as bit 0, to show that they do not disturb the loop flag.
const StoredChain LOOP{0xFE01, 3, 1, 0, {10, 10, 20, 10, 20, 20}, 0};

TEST(ShrChunk, ChainsKeepTheirStoredFieldsAndBounds) {
    ShrShore* shore = Load(Chunk({OPEN, LOOP}));
    ASSERT_NE(shore, nullptr);
    ASSERT_EQ(shore->chains.size(), 2u);
    const ShrChain& a = *shore->chains[0];
    EXPECT_EQ(a.waveRate, 2.0f);
    EXPECT_EQ(a.altitude, -5.0f);
    EXPECT_EQ(a.opacity, 0.5f);
    EXPECT_EQ(a.loop, 0u);
    EXPECT_EQ(a.texture, u"foam");
    EXPECT_EQ(a.points.size(), 3u);
    // The bounds mix points: the lowest y, -20, is from the third point and the highest, 50, from
    // the second.
    EXPECT_EQ(a.bounds.x0, 0.0f);
    EXPECT_EQ(a.bounds.y0, -20.0f);
    EXPECT_EQ(a.bounds.x1, 300.0f);
    EXPECT_EQ(a.bounds.y1, 50.0f);
    // Loading does not look up the texture's size; the dimensions stay 0 at this point.
    EXPECT_EQ(a.textureDims.x, 0u);
    // Only bit 0 of the flags means anything.
    EXPECT_EQ(shore->chains[1]->loop, 1u);
    EXPECT_EQ(shore->chains[1]->texture, u"surf");
    ShrFree(shore);
}

TEST(ShrChunk, RefusedChunks) {
    StoredChain low = OPEN, high = OPEN, farTexture = OPEN, single = OPEN, none = OPEN;
    low.opacity = -0.01f;
    high.opacity = 1.01f;
    farTexture.texture = 2;  // two names: 0 and 1
    single.xy = {5, 5};
    none.xy = {};
    StoredChain noNumber = OPEN, farOut = OPEN;
    noNumber.altitude = std::nanf("");
    // Index 3 is the y of the second point.
    farOut.xy[3] = 3.0e7f;  // no map reaches there
    std::vector<uint8_t> badSignature = Chunk({OPEN});
    badSignature[0] ^= 1;
    std::vector<uint8_t> cut = Chunk({OPEN});
    // The 9 bytes are the 5 of the end tag and its size, and the 4 of the texture index.
    cut.resize(cut.size() - 9);  // into the last chain's texture index
    std::vector<uint8_t> hugeCount = Chunk({});
    // Bytes 8 and 9 belong to the chain count, which follows two four-byte fields. The chunk now
    // claims at least 65535 chains with only the 5-byte end record behind them.
    hugeCount[8] = 0xFF;
    hugeCount[9] = 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* log;  // what the map cannot tell from a null, or null
    } cases[] = {
        {"signature", badSignature, nullptr},
        {"version 2", Chunk({OPEN}, 2), nullptr},
        {"opacity below 0", Chunk({OPEN, low}), nullptr},
        {"opacity above 1", Chunk({high}), nullptr},
        {"end tag", Chunk({OPEN}, 3, 254), nullptr},
        {"end payload past the chunk", Chunk({OPEN}, 3, 255, 1), nullptr},
        {"a record past the end", cut, nullptr},
        {"more chains than bytes", hugeCount, nullptr},
        {"an altitude that is no number", Chunk({noNumber}), nullptr},
        {"a point beyond any map", Chunk({farOut}), nullptr},
        {"texture past the names", Chunk({OPEN, farTexture}), "2 Shore chain texture 2 is not among the map's 2 names.\n"},
        {"one point", Chunk({single}), "2 Shore chain with 1 points refused.\n"},
        {"no point", Chunk({none}), "2 Shore chain with 0 points refused.\n"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a line logged by one cannot satisfy another.
        CLogCapture log;
        // A refused chunk gives null, so there is no shore to free here.
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
        if (c.log) {
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.log}) << c.what;
        }
    }
}

// No chains is a valid state and must stay distinct from the null of a refused chunk.
TEST(ShrChunk, AnEmptyChunkAndNoChunkGiveAnEmptyShore) {
    ShrShore* loaded = Load(Chunk({}));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->chains.empty());
    ShrFree(loaded);
    ShrShore* made = ShrCreate(&PARAMS);
    EXPECT_TRUE(made->chains.empty());
    ShrFree(made);
}

TEST(ShrChunk, ChainsTouchingACellOnlyAlongAnEdgeAreNotCollected) {
    ShrShore* shore = ShrCreate(&PARAMS);
    const MathVec2 inside[] = {{10, 10}, {90, 90}};
    const MathVec2 onEdge[] = {{100, 0}, {200, 50}};  // min x on the cell's max x
    // Neither point lies in the cell, yet the chain passes through it from x -50 to 150; testing
    // the points alone would miss it.
    const MathVec2 across[] = {{-50, 50}, {150, 60}};
    // The shore takes over the chains added to it, so the ShrFree at the end is the only release.
    ShrAddChain(shore, ShrChainCreate(2, across, 0, 0, 1, 0));
    ShrAddChain(shore, ShrChainCreate(2, onEdge, 0, 0, 1, 0));
    ShrAddChain(shore, ShrChainCreate(2, inside, 0, 0, 1, 0));
    std::vector<ShrChain*> found;
    ShrCollectChains(shore, {0, 0, 100, 100}, &found);
    // Found chains keep the order in which they were added, not their position in the cell.
    EXPECT_EQ(found, (std::vector<ShrChain*>{shore->chains[0], shore->chains[2]}));
    ShrFree(shore);
}

TEST(ShrChunk, UnreadableTextureDimsFallBackOnceWithALog) {
    const MathVec2 points[] = {{0, 0}, {1, 1}};
    ShrChain* chain = ShrChainCreate(2, points, 0, 0, 1, 0);
    ShrChainSetTexture(chain, u"no such texture");
    // Started after the texture is set, so the captured lines come from the two lookups alone.
    CLogCapture log;
    EXPECT_EQ(ShrChainGetTextureDims(chain).x, 128u);
    // The second lookup returns the same fallback without trying again, which is why just one line
    // is logged.
    EXPECT_EQ(ShrChainGetTextureDims(chain).y, 128u);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"2 Could not get texture dimensions for shore texture.\n"});
    // This chain was never added to a shore, so the test frees it itself.
    ShrChainFree(chain);
}

}  // namespace
