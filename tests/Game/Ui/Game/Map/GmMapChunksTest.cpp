/*
 * Drives the map's chunk cache with a loader that only keeps records, then checks the decoder of
 * chunk files on bitmaps built in memory. SetVisibleRect picks the grid cells in view and asks the
 * loader to open their files; the first pass loads them on the spot, while later arrivals wait for
 * Update, which loads one a call, runs the fades and drops chunks long out of view. Loader hands
 * out made-up handles and counts what is open, so a test can tell whether the cache gave
 * everything back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "Engine/Gr/GrImage.h"
#include "Game/Ui/Game/Map/GmMapChunks.h"

namespace {

// A loader that records what the cache asks: files open for the cells in `files`, are ready
// when `ready`, and load with `result`.
struct Loader {
    // Cells listed here have no file. They are turned away before being recorded, so opened holds
    // only the opens that gave a handle.
    std::set<std::pair<uint32_t, uint32_t>> noFile;
    bool ready = true;
    uint32_t result = GM_MAP_LOAD_MODEL;
    std::vector<std::pair<uint32_t, uint32_t>> opened, loaded;
    std::vector<bool> validated;
    // Raised by the open and load callbacks and lowered by the two release callbacks; both must be
    // back at 0 once a cache is cleared.
    int openFiles = 0, models = 0;
    // Source of the fake file and model handles. It starts at 1 because a handle of 0 would read
    // as null, meaning no file or no model.
    uintptr_t next = 1;

    // The entries go by position: open, ready, load, close file, release model. The lambdas
    // capture nothing and reach their state through ctx, which is this object, so a Loader must
    // outlive its cache; the tests declare it first for that reason.
    GmMapChunkLoader Table() {
        return {this,
                [](void* ctx, uint32_t c, uint32_t r) -> void* {
                    Loader* self = (Loader*)ctx;
                    if (self->noFile.count({c, r})) return nullptr;
                    self->opened.push_back({c, r});
                    ++self->openFiles;
                    return (void*)self->next++;
                },
                [](void* ctx, void*) { return ((Loader*)ctx)->ready; },
                [](void* ctx, void*, uint32_t c, uint32_t r, bool validate, void** model) {
                    Loader* self = (Loader*)ctx;
                    self->loaded.push_back({c, r});
                    self->validated.push_back(validate);
                    // A model handle is written only for this result; with the others *model stays
                    // as the cache passed it in.
                    if (self->result == GM_MAP_LOAD_MODEL) {
                        *model = (void*)self->next++;
                        ++self->models;
                    }
                    return self->result;
                },
                [](void* ctx, void*) { --((Loader*)ctx)->openFiles; },
                [](void* ctx, void*) { --((Loader*)ctx)->models; }};
    }
};

TEST(GmMapChunksTest, APartlyOutsideRectangleRequestsOnlyChunksInsideTheWorld) {
    Loader loader;
    CGmMapChunkCache cache;
    // A world of 4 columns by 8 rows, each chunk 512 units on a side.
    cache.Init(4, 8, loader.Table());
    cache.SetVisibleRect({-700.0f, -100.0f, 300.0f, 400.0f});  // columns -2..1, rows -1..1
    // A width of 1000 rounds up to 2 chunks, plus one because an unaligned view can touch one
    // more: 3 columns starting at floor(-700 / 512) = -2. The height of 500 gives 2 rows in the
    // same way.
    EXPECT_EQ(cache.Columns(), 3u);
    EXPECT_EQ(cache.Rows(), 2u);
    for (auto [c, r] : loader.opened) {
        EXPECT_LT(c, 4u);
        EXPECT_LT(r, 8u);
    }
    EXPECT_EQ(loader.opened.size(), 1u);  // -2..0 x -1..0: only (0, 0) lies inside
    cache.SetVisibleRect({-200.0f, -100.0f, 800.0f, 400.0f});
    EXPECT_EQ(loader.opened.size(), 2u);  // -1..1 x -1..0: (1, 0) joins
    // The range here is columns 3..5 and rows 7..8, of which only (3, 7) is inside the world.
    cache.SetVisibleRect({1800.0f, 3900.0f, 2800.0f, 4400.0f});  // past the far corner
    EXPECT_LE(cache.Count(), 32u);
    for (auto [c, r] : loader.opened) {
        EXPECT_LT(c, 4u);
        EXPECT_LT(r, 8u);
    }
}

TEST(GmMapChunksTest, TheFirstPassLoadsAtOnceAndLaterChunksFadeInOneAFrame) {
    Loader loader;
    CGmMapChunkCache cache;
    cache.Init(4, 8, loader.Table());
    cache.SetVisibleRect({0.0f, 0.0f, 600.0f, 100.0f});  // columns 0..2, rows 0..1
    // Three columns by two rows, all loaded within SetVisibleRect before any Update, and with no
    // fade left to run.
    EXPECT_EQ(loader.loaded.size(), 6u);
    EXPECT_TRUE(loader.validated[0]);
    EXPECT_FALSE(loader.validated[1]);  // the material is checked once
    EXPECT_EQ(cache.Find(0, 0)->fade, 0.0f);
    EXPECT_EQ(cache.PendingCount(), 0u);

    cache.SetVisibleRect({512.0f, 0.0f, 1112.0f, 100.0f});  // column 3 comes into view
    // The view now covers columns 1..3. Only (3, 0) and (3, 1) are new; the chunks already cached
    // are not asked for again.
    EXPECT_EQ(cache.PendingCount(), 2u);
    EXPECT_EQ(cache.Find(3, 0)->model, nullptr);
    cache.Update(0.1f);
    EXPECT_NE(cache.Find(3, 0)->model, nullptr);  // one load a frame, fading from that frame
    EXPECT_EQ(cache.Find(3, 1)->model, nullptr);
    // The fade starts at 0.25 seconds and the loading frame already counts against it: 0.25 - 0.1
    // = 0.15.
    EXPECT_FLOAT_EQ(cache.Find(3, 0)->fade, 0.15f);
    cache.Update(0.1f);
    EXPECT_NE(cache.Find(3, 1)->model, nullptr);
    EXPECT_FLOAT_EQ(cache.Find(3, 0)->fade, 0.05f);
    EXPECT_FLOAT_EQ(cache.Find(3, 1)->fade, 0.15f);
    cache.Update(0.2f);
    // The last step may carry the fade below 0, so anything not above 0 means fully shown.
    EXPECT_LE(cache.Find(3, 0)->fade, 0.0f);

    // A file not ready yet waits; the walk goes on to the next.
    loader.ready = false;
    cache.SetVisibleRect({0.0f, 1024.0f, 600.0f, 1124.0f});
    cache.Update(0.0f);
    EXPECT_EQ(cache.Find(0, 2)->model, nullptr);
    loader.ready = true;
    cache.Update(0.0f);
    EXPECT_NE(cache.Find(0, 2)->model, nullptr);
}

TEST(GmMapChunksTest, AChunkGoneTenSecondsIsDroppedAndLoadedAgainWhenItComesBack) {
    Loader loader;
    CGmMapChunkCache cache;
    cache.Init(4, 8, loader.Table());
    cache.SetVisibleRect({0.0f, 0.0f, 100.0f, 100.0f});
    ASSERT_NE(cache.Find(0, 0), nullptr);
    cache.SetVisibleRect({2048.0f, 2048.0f, 2148.0f, 2148.0f});
    cache.Update(9.5f);
    EXPECT_NE(cache.Find(0, 0), nullptr);
    // The time out of view adds up over updates: 9.5 + 0.5 reaches the ten seconds, and the chunk
    // goes at exactly that point.
    cache.Update(0.5f);
    EXPECT_EQ(cache.Find(0, 0), nullptr);
    cache.SetVisibleRect({0.0f, 0.0f, 100.0f, 100.0f});
    // The returning view is two columns by two rows. At one load an update, eight updates are more
    // than enough for its four chunks, and a zero step ages nothing.
    for (int frame = 0; frame < 8; ++frame) cache.Update(0.0f);  // the far chunks load first
    ASSERT_NE(cache.Find(0, 0), nullptr);
    EXPECT_NE(cache.Find(0, 0)->model, nullptr);
    EXPECT_EQ(std::count(loader.loaded.begin(), loader.loaded.end(), std::make_pair(0u, 0u)), 2);
    // Clear has to return files and models alike, including those of chunks still in view.
    cache.Clear();
    EXPECT_EQ(loader.openFiles, 0);
    EXPECT_EQ(loader.models, 0);
}

// The two failures differ in reach. A refused material clears the material flags and stops
// requests and loads for the whole cache; a file that does not decode costs only its own chunk,
// which stays cached without a model so that Find still returns it.
TEST(GmMapChunksTest, ARefusedMaterialTurnsTheDetailLayerOffAndUndecodableFilesAreClosed) {
    Loader loader;
    loader.result = GM_MAP_LOAD_REFUSED;
    CGmMapChunkCache cache;
    cache.Init(4, 8, loader.Table());
    cache.SetVisibleRect({0.0f, 0.0f, 100.0f, 100.0f});
    EXPECT_EQ(cache.MaterialFlags(), 0u);
    EXPECT_EQ(loader.loaded.size(), 1u);  // no load is tried after the refusal
    // More chunks were in view than the single load tried, so the count is taken here instead of
    // being assumed; it must not grow later.
    const size_t opened = loader.opened.size();
    cache.SetVisibleRect({1024.0f, 1024.0f, 1124.0f, 1124.0f});
    cache.Update(1.0f);
    EXPECT_EQ(loader.opened.size(), opened);  // nor requested

    Loader bad;
    bad.result = GM_MAP_LOAD_UNDECODABLE;
    CGmMapChunkCache other;
    other.Init(4, 8, bad.Table());
    other.SetVisibleRect({0.0f, 0.0f, 100.0f, 100.0f});
    EXPECT_EQ(bad.openFiles, 0);
    ASSERT_NE(other.Find(0, 0), nullptr);
    EXPECT_EQ(other.Find(0, 0)->model, nullptr);
    EXPECT_EQ(other.MaterialFlags(), 1u);
}

// A width of 1024 gives 1024 / 512 + 1 = 3 columns. Growing by 0.005 stays below the hundredth and
// keeps the count, where rounding up afresh would give 4. At 1024.02 the count is taken again: 3
// chunks rounded up, plus one. The first column follows the position either way, floor(600 / 512)
// = 1.
TEST(GmMapChunksTest, OnlyASizeChangeOfMoreThanAHundredthRecountsTheRange) {
    Loader loader;
    loader.noFile = {{0, 0}};
    CGmMapChunkCache cache;
    cache.Init(16, 32, loader.Table());
    cache.SetVisibleRect({0.0f, 0.0f, 1024.0f, 1024.0f});
    EXPECT_EQ(cache.Columns(), 3u);
    cache.SetVisibleRect({100.0f, 0.0f, 1124.005f, 1024.0f});
    EXPECT_EQ(cache.Columns(), 3u);
    EXPECT_EQ(cache.FirstColumn(), 0);
    cache.SetVisibleRect({600.0f, 0.0f, 1624.02f, 1024.0f});
    EXPECT_EQ(cache.Columns(), 4u);
    EXPECT_EQ(cache.FirstColumn(), 1);
    // A chunk without a file stays cached without a model.
    ASSERT_NE(cache.Find(0, 0), nullptr);
    EXPECT_EQ(cache.Find(0, 0)->file, nullptr);
}

}  // namespace

namespace {

// A 24-bit bottom-up BMP of w x h grey texels.
std::vector<uint8_t> Bmp(uint32_t w, uint32_t h) {
    // BMP rows are padded to a multiple of 4 bytes: 5 texels take 15 bytes and are stored as 16.
    const uint32_t row = (w * 3 + 3) & ~3u, pixels = row * h;
    // 54 bytes are the 14-byte file header and the 40-byte info header. Everything is filled with
    // grey first, and the header part is zeroed below before its fields are set.
    std::vector<uint8_t> out(54 + pixels, 0x80);
    // Writes the lowest byte first, the byte order of BMP fields.
    auto put32 = [&](uint32_t at, uint32_t v) {
        for (uint32_t i = 0; i < 4; ++i) out[at + i] = (uint8_t)(v >> (8 * i));
    };
    std::fill(out.begin(), out.begin() + 54, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + pixels);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height is what marks the rows as stored bottom-up.
    put32(22, h);
    // Planes and bits per texel are 16-bit fields; one byte each is enough, as the header was
    // zeroed.
    out[26] = 1;
    out[28] = 24;
    put32(34, pixels);
    return out;
}

TEST(GmMapChunksTest, ChunkFilesThatDoNotDecodeOrAreTooLargeAreRefused) {
    GmMapChunkImage image;
    const std::vector<uint8_t> good = Bmp(512, 256);
    ASSERT_TRUE(GmMapChunkDecode((uint32_t)good.size(), good.data(), &image));
    EXPECT_EQ(image.dims.x, 512u);
    EXPECT_EQ(image.dims.y, 256u);
    EXPECT_NE(image.bits, nullptr);
    // A successful decode leaves the texels with the caller, who must free them.
    GrImageFree(image.bits);

    const std::vector<uint8_t> large = Bmp(1024, 4);
    EXPECT_FALSE(GmMapChunkDecode((uint32_t)large.size(), large.data(), &image));
    // The image still held the pointer freed above; a refusal must reset it to null, or a caller
    // could free it twice.
    EXPECT_EQ(image.bits, nullptr);
    // Sides a texture cannot have.
    for (const std::vector<uint8_t>& odd : {Bmp(300, 256), Bmp(256, 2)})
        EXPECT_FALSE(GmMapChunkDecode((uint32_t)odd.size(), odd.data(), &image));
    std::vector<uint8_t> cut = good;
    // Leaves the whole header and 46 bytes of texels, while the header still announces 512 x 256
    // of them.
    cut.resize(100);
    EXPECT_FALSE(GmMapChunkDecode((uint32_t)cut.size(), cut.data(), &image));
    // Has no BM signature, so it is not recognised as a bitmap at all.
    const uint8_t noise[64] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(GmMapChunkDecode(sizeof(noise), noise, &image));
    EXPECT_FALSE(GmMapChunkDecode(0, nullptr, &image));
}

}  // namespace
