// A world map chunk file from outside through the map view's chunk cache: every chunk of a
// small world opens the same bytes, the cache streams them in over a few frames while the
// view pans, and each load decodes the file as the view does. A decoded image must be no
// larger than a chunk and non-empty; anything else must be refused without a failed check.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/Gr/GrImage.h"
#include "Game/Ui/Game/Map/GmMapChunks.h"

namespace {

struct FuzzChunkFiles {
    std::vector<uint8_t> bytes;
    uint32_t open = 0;
    uint32_t models = 0;
};

void* FuzzOpen(void* ctx, uint32_t, uint32_t) {
    auto* files = static_cast<FuzzChunkFiles*>(ctx);
    ++files->open;
    return files;
}

bool FuzzIsReady(void*, void*) { return true; }

uint32_t FuzzLoad(void* ctx, void* file, uint32_t, uint32_t, bool, void** model) {
    auto* files = static_cast<FuzzChunkFiles*>(file);
    GmMapChunkImage image;
    const void* data = files->bytes.empty() ? nullptr : files->bytes.data();
    if (!GmMapChunkDecode((uint32_t)files->bytes.size(), data, &image)) return GM_MAP_LOAD_UNDECODABLE;
    const uint32_t limit = (uint32_t)GM_MAP_CHUNK_PIXELS;
    if (!image.bits || !image.levels || !image.dims.x || !image.dims.y || image.dims.x > limit || image.dims.y > limit)
        abort();
    GrImageFree(image.bits);
    ++static_cast<FuzzChunkFiles*>(ctx)->models;
    *model = ctx;  // any non-null model: the cache only keeps it
    return GM_MAP_LOAD_MODEL;
}

void FuzzClose(void* ctx, void*) { --static_cast<FuzzChunkFiles*>(ctx)->open; }
void FuzzRelease(void* ctx, void*) { --static_cast<FuzzChunkFiles*>(ctx)->models; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    FuzzChunkFiles files;
    files.bytes.assign(data, data + size);  // exact size: reads past it are caught
    {
        CGmMapChunkCache cache;
        cache.Init(3, 2, {&files, FuzzOpen, FuzzIsReady, FuzzLoad, FuzzClose, FuzzRelease});
        cache.SetVisibleRect({0.0f, 0.0f, 600.0f, 400.0f});  // the first pass loads at once
        cache.SetVisibleRect({700.0f, 300.0f, 1300.0f, 700.0f});
        for (int frame = 0; frame < 8; ++frame) cache.Update(0.1f);
        cache.SetVisibleRect({-5000.0f, -5000.0f, -4000.0f, -4000.0f});
        cache.Update(11.0f);  // everything falls out of view and is dropped
    }
    // The cache closed every file it opened and released every model it made.
    if (files.open || files.models) abort();
    return 0;
}
