/*
 * Takes terrain chunks through their two conversions, from the compact stored form to the bloated
 * form and from there to a live terrain, and checks the values that arrive and the inputs that are
 * refused. Stripped writes a stored chunk from its fields, ChunkRun runs both conversions with one
 * set of map parameters, and Payload picks a tag's bytes out of the bloated result. Tests provoke
 * a failure by changing a field before Write or by patching bytes between the stages. An imported
 * terrain belongs to the test, which destroys it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntCodes.h"
#include "CntHeightCodec.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A stored Terrain chunk written with the content tool's encoders.
struct Stripped {
    // In cells, and in whole chunks of 32: Write stores each side as its chunk count less one.
    uint32_t dims[2] = {64, 32};
    uint32_t packedMark = 2, xyDist = 96, detail = 3;
    uint32_t elevation = 127, word = 0x1234, ambient = 140, diffuse = 178;
    std::vector<int32_t> heights;  // row-major; empty: a ramp
    std::vector<uint8_t> types = {5, 9}, values = {3, 5};
    bool shadows = true, specular = false;
    // Filled by Write, so an offset can be looked up only after Write has run on the same object.
    std::map<uint32_t, size_t> at;  // where each tag's content starts (its first time)

    void Tag(uint32_t tag, CntBytes* out) {
        CntSubChunkBegin(CNT_STAGE_STRIP, tag, out);
        // The offset is taken after the tag is written, so it points at the content. emplace keeps
        // the first offset when a tag comes again, as tag 3 does with the specular record.
        at.emplace(tag, out->Size());
    }

    Bytes Write() {
        const uint32_t w = dims[0], h = dims[1];
        // The ramp is stored in the member, so a test can compare the terrain with it afterwards.
        // Cell (35, 3) gets -16 * (35 + 6) = -656.
        if (heights.empty())
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) heights.push_back(-16 * (int32_t)(x + 2 * y));
        CntBytes out;
        out.U32(0x87821134);
        out.U8(17);
        Tag(0, &out);
        // From the low end: 6 bits of detail, 2 of mark, then a byte each for the cell size and
        // the two sides. The defaults give 3 + 0x80 + 0x6000 + 0x01000000 = 0x01006083. A side
        // byte of 255 stands for 256 chunks, or 8192 cells.
        out.U32(detail | packedMark << 6 | xyDist << 8 | (h / 32 - 1) << 16 | (w / 32 - 1) << 24);
        out.U8(elevation);
        out.U16(word);
        out.U8(ambient);
        out.U8(diffuse);
        Tag(1, &out);
        CntHeightEncode(w, h, heights, &out);
        Tag(2, &out);
        // The tile ids alternate between 0 and 1, the two entries of the lists under tags 4 and 5.
        for (uint32_t i = 0; i < w * h; ++i) out.U8(i % 2);
        Tag(4, &out);
        CntBitListEncode(types, &out);
        Tag(5, &out);
        CntBitListEncode(values, &out);
        Tag(3, &out);
        for (uint32_t i = 0; i < w * h / 4; ++i) out.U8(i);
        if (shadows) {
            Tag(7, &out);
            for (uint32_t c = 0; c < (w / 32) * (h / 32); ++c) {
                std::vector<uint8_t> image(TRN_SHADOW_IMAGE_BYTES, 0);
                // Each chunk marks a different byte, 0 for the first and 100 for the second, so a
                // shadow that lands in the wrong chunk shows.
                image[c * 100] = 0xF0;
                CntBytes code;
                CntShadowEncode(image.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, &code);
                out.U32((uint32_t)code.Size());
                out.Bytes(code);
                // The 128 bytes after the code also start at the chunk's number, so byte 5 of
                // chunk 1 is 6.
                for (int i = 0; i < 128; ++i) out.U8(c + i);
            }
        }
        if (specular) {
            // The second use of tag 3: a byte and four floats, of which the second arrives as the
            // specular height and the fourth as its strength.
            Tag(3, &out);
            out.U8(1);
            for (float f : {1.5f, -300.0f, 2.0f, 0.25f}) out.F32(f);
        }
        Tag(255, &out);
        return out.Data();
    }
};

// Holds what both conversions share. The rectangle must span the chunk's dims at 96 units a cell,
// or the bloat fails: 64 cells run from x = -1000 to 5144.
struct ChunkRun {
    MapBloatState state{};
    MsProgress progress{};

    explicit ChunkRun(uint32_t w = 64, uint32_t h = 32) {
        state.params.rect = {-1000.0f, 500.0f, -1000.0f + 96.0f * (float)w, 500.0f + 96.0f * (float)h};
        MsProgressInit(&progress, nullptr, nullptr);
    }
    bool Bloat(const Bytes& stripped, Bytes* out) {
        Array<uint8_t> bloated;
        bool ok = TrnBloat(&state, (uint32_t)stripped.size(), stripped.data(), &progress, &bloated);
        // The bytes are copied out whether or not the bloat succeeded, and before the array is
        // freed.
        out->assign(bloated.Ptr(), bloated.Ptr() + bloated.Count());
        bloated.Free();
        return ok;
    }
    // Returns null when the chunk is refused; otherwise the caller must pass the terrain to
    // TrnDestroy.
    TrnTerrain* Import(const Bytes& bloated, uint32_t flags = 0, const char16_t* deps = u"") {
        return TrnImport(&state.params, flags, (uint32_t)bloated.size(), bloated.data(), deps, &progress);
    }
};

// The payload of tag `tag` (the n-th of that tag) in a bloated chunk.
Bytes Payload(const Bytes& bloated, uint32_t tag, int nth = 0) {
    // Skips the two 32-bit words that open a bloated chunk. Reading a tag leaves pos at its
    // payload, so adding the byte count leads to the next one.
    const uint8_t* pos = bloated.data() + 8;
    const uint8_t* end = bloated.data() + bloated.size();
    uint32_t found = 0, bytes = 0;
    while (MsChunkReadNextTag(MAP_STAGE_BLOAT, pos, end, &found, &bytes)) {
        // nth counts down only on a matching tag, because the second test is not evaluated for the
        // others.
        if (found == tag && nth-- == 0) return Bytes(pos, pos + bytes);
        pos += bytes;
    }
    ADD_FAILURE() << "no tag " << tag;
    return {};
}

float F32At(const Bytes& b, size_t at) {
    // The bits go through an integer and memcpy because a float may lie at an unaligned offset,
    // such as 18 in the header.
    uint32_t bits = ByteLoadLe32(b.data() + at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(TrnChunk, BloatsAndImportsAStoredChunk) {
    Stripped s;
    Bytes bloated;
    ChunkRun run;
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    EXPECT_EQ(ByteLoadLe32(bloated.data()), 0x87821134u);
    EXPECT_EQ(ByteLoadLe32(bloated.data() + 4), 17u);
    Bytes header = Payload(bloated, 0);
    // Two dims, the distance and the elevation take 16 bytes, the word 2, and the ambient and
    // diffuse floats 8.
    ASSERT_EQ(header.size(), 26u);
    EXPECT_EQ(ByteLoadLe32(header.data()), 64u);
    EXPECT_EQ(ByteLoadLe32(header.data() + 4), 32u);
    EXPECT_EQ(F32At(header, 8), 9216.0f);
    EXPECT_EQ(ByteLoadLe16(header.data() + 16), 0x1234);
    // Heights take four bytes a cell, 64 * 32 * 4, and tile ids one. Tag 3 has one byte for each 2
    // x 2 cells. Tag 9 is not in the stored chunk; the bloat adds it with a byte a cell.
    EXPECT_EQ(Payload(bloated, 1).size(), 8192u);
    EXPECT_EQ(Payload(bloated, 2).size(), 2048u);
    EXPECT_EQ(Payload(bloated, 4), (Bytes{2, 5, 9}));
    EXPECT_EQ(Payload(bloated, 5), (Bytes{2, 3, 5}));
    EXPECT_EQ(Payload(bloated, 3).size(), 512u);
    EXPECT_EQ(Payload(bloated, 9).size(), 2048u);

    // The import keeps a tile value's low 7 bits.
    for (size_t i = 0; i + 8 < bloated.size(); ++i)
        if (bloated[i] == 5 && ByteLoadLe32(bloated.data() + i + 1) == 3 && bloated[i + 5] == 2) {
            // At i stands the tag, then four bytes of length, the count at i + 5 and the values
            // from i + 6. This sets the top bit of the second value, 5; the low 7 bits of 0x85 are
            // still 5, which tileSurfaces[1] must show.
            bloated[i + 7] = 0x85;
            break;
        }
    TrnTerrain* t = run.Import(bloated);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dims[0], 64u);
    EXPECT_EQ(t->rect.x0, -1000.0f);
    // Heights where the source put them, the closing column repeating its neighbour.
    EXPECT_EQ(t->mapMgr.heights.At(35, 3), -16.0f * (35 + 6));
    EXPECT_EQ(t->mapMgr.heights.At(64, 3), t->mapMgr.heights.At(63, 3));
    EXPECT_EQ(t->mapMgr.heights.At(10, 32), t->mapMgr.heights.At(10, 31));
    EXPECT_EQ(t->mapMgr.tiles.At(3, 0), 1);
    EXPECT_EQ(t->mapMgr.tileSurfaces[1], 5u);
    EXPECT_EQ(t->mapMgr.GetTileCount(), 2u);
    EXPECT_EQ(t->update.viewRadius, 3u);
    EXPECT_EQ(t->tex.darkWord, 0x12341234u);
    EXPECT_NEAR(t->tex.ambient, 140 * 2 / 255.0f, 1e-6);
    // The chunk's shadow came through the bloat's decode and re-code.
    uint8_t image[TRN_SHADOW_IMAGE_BYTES];
    ASSERT_TRUE(TrnShadowDecode(&t->mapMgr, 1, 0, image));
    EXPECT_EQ(image[100], 0xF0);
    EXPECT_EQ(t->mapMgr.shadowBlocks[128 + 5], 6);
    // Light computed from the heights: the slope lit less than the sun's flat value.
    EXPECT_LT(t->mapMgr.intensity.At(20, 10), 255);
    TrnDestroy(t);
}

TEST(TrnChunk, HeaderValuesBloatExactly) {
    Stripped s;
    s.elevation = 254;
    s.ambient = 255;
    s.diffuse = 0;
    Bytes bloated;
    ChunkRun run;
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    Bytes header = Payload(bloated, 0);
    // These are the bits of pi/2 as a float, which the elevation byte 254 has to give exactly: a
    // result one step higher would be refused by the import.
    EXPECT_EQ(ByteLoadLe32(header.data() + 12), 0x3FC90FDBu);
    EXPECT_EQ(F32At(header, 18), 2.0f);
    TrnTerrain* t = run.Import(bloated);
    ASSERT_NE(t, nullptr);  // pi/2 is the largest elevation accepted
    // A stored diffuse of 0 does not reach the terrain as 0 but as 0.01.
    EXPECT_EQ(t->tex.diffuse, 0.01f);
    TrnDestroy(t);
}

TEST(TrnChunk, InvalidStoredChunksFailTheBloat) {
    struct Case {
        const char* name;
        void (*edit)(Stripped*);
        uint32_t w, h;  // the map rectangle's cells
    };
    const Case cases[] = {
        {"cell size 95", [](Stripped* s) { s->xyDist = 95; }, 64, 32},
        {"mark 3", [](Stripped* s) { s->packedMark = 3; }, 64, 32},
        {"map rectangle of other dims", [](Stripped*) {}, 64, 64},
        {"side of 4128 cells", [](Stripped* s) { s->dims[0] = 4128; s->heights.assign(1, 0); }, 4128, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stripped s;
        c.edit(&s);
        Bytes stripped;
        if (s.dims[0] == 4128) {
            // Only the header is read before the refusal.
            stripped = Stripped().Write();
            // The packed word follows four bytes of signature, one of version and one of tag,
            // hence offset 6. Only its top byte is replaced, by 4128 / 32 - 1 = 128.
            uint32_t packed = ByteLoadLe32(stripped.data() + 6);
            ByteStoreLe32(stripped.data() + 6, (packed & 0x00FFFFFF) | (4128u / 32 - 1) << 24);
        } else {
            stripped = s.Write();
        }
        Bytes bloated;
        ChunkRun run(c.w, c.h);
        EXPECT_FALSE(run.Bloat(stripped, &bloated));
    }
}

TEST(TrnChunk, ByteListsBloatToCountAndValues) {
    // Count 5, width 3, values 3, 1, 7, 0, 5 as the tool writes them.
    CntBytes list;
    CntBitListEncode({3, 1, 7, 0, 5}, &list);
    // The count fills the first byte, then come bits from the high end: the width 011 and the
    // values 011, 001, 111, 000 and 101. Together they read 01101100 11110001 01, padded with
    // zeros to 6C F1 40.
    ASSERT_EQ(list.Data(), (Bytes{0x05, 0x6C, 0xF1, 0x40}));
    Stripped s;
    s.values = {3, 1, 7, 0, 5};
    Bytes bloated;
    ChunkRun run;
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    EXPECT_EQ(Payload(bloated, 5), (Bytes{5, 3, 1, 7, 0, 5}));

    // A list with a count but width 0 fails.
    Stripped types;
    Bytes zeroWidth = types.Write();
    ASSERT_EQ(zeroWidth[types.at[4]], 2);  // count 2 (types 5, 9), then the width's 3 bits
    // The width sits in the top three bits of the byte after the count, so the mask clears it and
    // keeps the value bits below.
    zeroWidth[types.at[4] + 1] &= 0x1F;
    EXPECT_FALSE(run.Bloat(zeroWidth, &bloated));
}

TEST(TrnChunk, ShadowRecordsArePlacedOrRefused) {
    Stripped without;
    without.shadows = false;
    Bytes bloated;
    ChunkRun run;
    ASSERT_TRUE(run.Bloat(without.Write(), &bloated));
    Bytes records = Payload(bloated, 7);
    // Without stored shadows the bloat still writes a record for each of the two chunks: a length
    // of 0 and the 128 bytes.
    ASSERT_EQ(records.size(), 2u * (4 + 128));
    EXPECT_EQ(ByteLoadLe32(records.data()), 0u);

    // A record whose length runs past the chunk fails the bloat.
    Stripped with;
    Bytes stripped = with.Write();
    const size_t at = with.at[7];  // the first record's length
    Bytes bad = stripped;
    ByteStoreLe32(bad.data() + at, 0x7FFFFFFFu);
    EXPECT_FALSE(run.Bloat(bad, &bloated));

    // One whose code does not decode is copied as it stands: the chunk imports, and only that
    // chunk's shadow fails to decode later.
    bad = stripped;
    const uint32_t length = ByteLoadLe32(bad.data() + at);
    // Only the code is overwritten. The length and the 128 bytes after it stay valid, so the next
    // chunk's record is still found where it was.
    std::memset(bad.data() + at + 4, 0xFF, length);
    ASSERT_TRUE(run.Bloat(bad, &bloated));
    records = Payload(bloated, 7);
    ASSERT_EQ(ByteLoadLe32(records.data()), length);
    EXPECT_EQ(Bytes(records.begin() + 4, records.begin() + 4 + length), Bytes(length, 0xFF));
    TrnTerrain* t = run.Import(bloated);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> image(TRN_SHADOW_IMAGE_BYTES);
    EXPECT_FALSE(TrnShadowDecode(&t->mapMgr, 0, 0, image.data()));
    EXPECT_TRUE(TrnShadowDecode(&t->mapMgr, 1, 0, image.data()));
    TrnDestroy(t);
}

TEST(TrnChunk, ImportTakesTheDependencies) {
    Stripped s;
    s.specular = true;
    Bytes bloated;
    ChunkRun run;
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    // The names follow one another, each ended by a zero, and the literal's own final zero closes
    // the list. With the specular flag the first name is taken as the specular path, which leaves
    // one file; without it both are files.
    const char16_t deps[] = u"shiny\0grass\0";
    TrnTerrain* t = run.Import(bloated, TRN_FLAG_SPECULAR_PATH, deps);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->tex.specularPath, nullptr);
    EXPECT_EQ(std::u16string(t->tex.specularPath), u"shiny");
    ASSERT_EQ(t->tex.files.Count(), 1u);
    EXPECT_EQ(std::u16string(t->tex.files[0]), u"grass");
    EXPECT_EQ(t->tex.specular.height, -300.0f);
    EXPECT_EQ(t->tex.specular.strength, 0.25f);
    TrnDestroy(t);

    Stripped plain;
    ASSERT_TRUE(run.Bloat(plain.Write(), &bloated));
    t = run.Import(bloated, 0, deps);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->tex.specularPath, nullptr);
    EXPECT_EQ(t->tex.files.Count(), 2u);
    EXPECT_EQ(t->tex.specular.strength, 0.0f);  // the defaults without the record
    TrnDestroy(t);
}

// A bloated chunk of dims 0 x 0 written by hand: every layer empty.
Bytes EmptyBloated(uint32_t dimsX, uint32_t dimsY, float elevation = 0.5f) {
    CntBytes out;
    out.U32(0x87821134);
    out.U32(17);
    // In the bloated form a tag is one byte followed by a 32-bit length, where the stored form has
    // the byte alone.
    auto tag = [&out](uint32_t t, uint32_t n) {
        out.U8(t);
        out.U32(n);
    };
    tag(0, 26);
    out.U32(dimsX);
    out.U32(dimsY);
    out.F32(3072.0f);
    out.F32(elevation);
    out.U16(0);
    out.F32(0.5f);
    out.F32(0.5f);
    for (uint32_t t : {1u, 2u}) tag(t, 0);
    tag(4, 2);
    out.U8(1);
    out.U8(0);
    tag(5, 1);
    out.U8(0);
    for (uint32_t t : {3u, 9u, 7u}) tag(t, 0);
    tag(255, 0);
    return out.Data();
}

TEST(TrnChunk, HeaderChecksOfTheImport) {
    ChunkRun run;
    // The plain empty chunk imports, so the refusals below come from the values changed in its
    // header.
    TrnTerrain* t = run.Import(EmptyBloated(0, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->chunkDims[0], 0u);
    EXPECT_EQ(t->chunkMgr.grid.Count(), 0u);
    TrnDestroy(t);
    struct Case {
        const char* name;
        Bytes chunk;
    };
    // 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits and would then agree with the empty
    // layers. NaN makes every ordered comparison false, so a check that asks only whether the
    // elevation is too large would let it through.
    const Case cases[] = {
        {"product wraps 32 bits", EmptyBloated(0x10000, 0x10000)},
        {"more vertices than the limit", EmptyBloated(8192, 2080)},
        {"not whole chunks", EmptyBloated(48, 32)},
        {"elevation past pi/2", EmptyBloated(0, 0, 1.6f)},
        {"elevation NaN", EmptyBloated(0, 0, std::nanf(""))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run.Import(c.chunk), nullptr);
    }
}

// Only the vertex count limits a terrain: a long, narrow one of 8192 x 32 steps bloats and
// imports whole.
TEST(TrnChunk, ALongNarrowTerrainImports) {
    Stripped s;
    // The widest side the packed header can hold: 8192 / 32 - 1 = 255.
    s.dims[0] = 8192;
    s.shadows = false;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 8192; ++x) s.heights.push_back(-16 * (int32_t)(x % 64 + 2 * y));
    Bytes bloated;
    ChunkRun run(8192, 32);
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    EXPECT_EQ(Payload(bloated, 1).size(), 8192u * 32 * 4);
    TrnTerrain* t = run.Import(bloated);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->dims[0], 8192u);
    EXPECT_EQ(t->chunkDims[0], 256u);
    EXPECT_EQ(t->chunkDims[1], 1u);
    // Column 8191 is 63 within its run of 64, so the height is -16 * (63 + 6) = -1104.
    EXPECT_EQ(t->mapMgr.heights.At(8191, 3), -16.0f * (63 + 6));
    TrnDestroy(t);
}

TEST(TrnChunk, EveryTruncationOfABloatedChunkFails) {
    Bytes bloated;
    ChunkRun run(32, 32);
    Stripped s;
    s.dims[0] = 32;
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    // Leak checks of the test build catch anything a failed import leaves allocated.
    for (size_t n = 1; n < bloated.size(); ++n) {
        // Even a cut that loses only bytes of the closing tag has to fail, so a chunk without its
        // end is never taken as whole.
        Bytes cut(bloated.begin(), bloated.begin() + (ptrdiff_t)n);
        ASSERT_EQ(run.Import(cut), nullptr) << n;
    }
    // Tile ids past the tile count are refused too.
    Bytes bad = bloated;
    Bytes tiles = Payload(bad, 2);
    for (size_t i = 0; i + 5 < bad.size(); ++i)
        if (bad[i] == 2 && ByteLoadLe32(bad.data() + i + 1) == 1024) {
            // The payload starts five bytes after the tag, and 77 is just some cell in it. With
            // two tiles the valid ids are 0 and 1, so 2 is the first one out of range.
            bad[i + 5 + 77] = 2;
            break;
        }
    EXPECT_EQ(run.Import(bad), nullptr);
}

TEST(TrnChunk, RandomHeightsSurviveBloatAndImport) {
    // The fixed seed gives the same heights on every run. The cast to a signed type comes before
    // the subtraction, which would otherwise wrap below zero; the heights lie between -1600 and
    // 1584.
    std::mt19937 random(222);
    Stripped s;
    s.dims[0] = 96;
    for (uint32_t i = 0; i < 96 * 32; ++i) s.heights.push_back(16 * ((int32_t)(random() % 200) - 100));
    Bytes bloated;
    ChunkRun run(96, 32);
    ASSERT_TRUE(run.Bloat(s.Write(), &bloated));
    TrnTerrain* t = run.Import(bloated);
    ASSERT_NE(t, nullptr);
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 96; ++x) ASSERT_EQ(t->mapMgr.heights.At(x, y), (float)s.heights[y * 96 + x]);
    TrnDestroy(t);
}

}  // namespace
