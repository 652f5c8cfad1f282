// The Terrain chunk: the stored (Stripped) form bloated into the expanded (Bloated) form,
// and the Bloated form imported into a terrain. Both run a fixed list of steps over one
// cursor; the first failing step fails the chunk.
#include <cmath>
#include <cstring>
#include <numbers>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Map/Terrain/TrnBitStore.h"
#include "Engine/Map/Terrain/TrnHeightCodec.h"
#include "Engine/Map/Terrain/TrnInternal.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Both forms start with the same signature and version, but the stored one keeps the version in
// one byte (5 bytes in all) and the bloated one in four (8 bytes).
constexpr uint32_t TRN_SIGNATURE = 0x87821134;
constexpr uint32_t TRN_VERSION = 17;
enum TrnTag : uint32_t {
    TRN_TAG_HEADER = 0,
    TRN_TAG_HEIGHTS = 1,
    TRN_TAG_TILES = 2,
    TRN_TAG_CELLS = 3,
    TRN_TAG_SPECULAR = 3,  // told apart from the cell bits by its place
    TRN_TAG_TYPES = 4,
    TRN_TAG_VALUES = 5,
    TRN_TAG_SHADOWS = 7,
    TRN_TAG_LIGHT = 9,
};
// Two 32-bit dimensions, two floats, a 16-bit word and two floats: 8 + 8 + 2 + 8 = 26.
constexpr uint32_t TRN_HEADER_BYTES = 26;
// A packed 32-bit word, the elevation byte, a 16-bit word and two scaled bytes: 4 + 1 + 2 + 2 = 9.
constexpr uint32_t TRN_PACKED_HEADER_BYTES = 9;
constexpr uint32_t TRN_SPECULAR_BYTES = 17;
constexpr uint32_t TRN_PACKED_MARK = 2;  // bits 6-7 of the packed header
// A quarter turn, the light straight overhead.
constexpr float TRN_MAX_ELEVATION = std::numbers::pi_v<float> / 2.0f;

// Copies the bits instead of casting the pointer, since values in the byte stream need not be
// aligned for a float.
float TrnLoadF32(const uint8_t* p) {
    uint32_t bits = ByteLoadLe32(p);
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

void TrnPutU32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void TrnPutF32(Array<uint8_t>* out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    TrnPutU32(out, bits);
}

uint64_t TrnVertices(const uint32_t dims[2]) { return (uint64_t)dims[0] * dims[1]; }

// A stripped sub-chunk's tag, read only when it is the one asked for.
bool TrnPeekTag(const uint8_t* pos, const uint8_t* end, uint32_t tag) { return pos < end && *pos == tag; }

template <typename Run>
struct TrnStep {
    // The share of the caller's progress that the step covers.
    float weight;
    bool (*run)(Run* r);
};

template <typename Run, size_t N>
bool TrnRunSteps(const TrnStep<Run> (&steps)[N], Run* r, MsProgress* progress) {
    for (const TrnStep<Run>& step : steps) {
        // Popped before the result is looked at, so a failing step also leaves the progress stack
        // balanced.
        MsProgressPush(progress, step.weight);
        bool ok = step.run(r);
        MsProgressPop(progress);
        if (!ok) return false;
    }
    return true;
}

// --- Bloat ---------------------------------------------------------------------------------

struct TrnBloatRun {
    const MapBloatState* state;
    // The read cursor. Each step must leave it just behind its own sub-chunk, because the next
    // step looks for its tag there.
    const uint8_t* pos;
    const uint8_t* end;
    Array<uint8_t>* out;
    uint32_t dims[2];
    // In radians; set by the header step and needed again by the light step.
    float elevation;
    uint32_t heightsAt;  // where the decoded heights start in out
};

bool TrnBloatSignature(TrnBloatRun* r) {
    if (r->end - r->pos < 5) return false;
    if (ByteLoadLe32(r->pos) != TRN_SIGNATURE || r->pos[4] != TRN_VERSION) return false;
    r->pos += 5;
    TrnPutU32(r->out, TRN_SIGNATURE);
    TrnPutU32(r->out, TRN_VERSION);
    return true;
}

// Unpacks the 9 stored bytes into the 26 that TrnImportHeader reads, so the order and width of the
// writes below must match the offsets used there.
bool TrnBloatHeader(TrnBloatRun* r) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, r->pos, r->end, TRN_TAG_HEADER, nullptr)) return false;
    if (r->end - r->pos < (ptrdiff_t)TRN_PACKED_HEADER_BYTES) return false;
    const uint8_t* p = r->pos;
    r->pos += TRN_PACKED_HEADER_BYTES;
    // Bits 0-5 hold the view distance in chunks, 6-7 the mark, 8-15 the cell size, 16-23 the chunk
    // rows less one and 24-31 the chunk columns less one. A top byte of 7 therefore means 8 chunks
    // across, and neither side can be zero.
    uint32_t packed = ByteLoadLe32(p);
    if ((packed >> 6 & 3) != TRN_PACKED_MARK || (packed >> 8 & 0xFF) != (uint32_t)TRN_XY_DIST) return false;
    r->dims[0] = ((packed >> 24) + 1) * TRN_CHUNK_CELLS;
    r->dims[1] = ((packed >> 16 & 0xFF) + 1) * TRN_CHUNK_CELLS;
    const MathRect& rect = r->state->params.rect;
    // The map rectangle and the chunk come from the same file; one that disagrees with the
    // other is refused, not trusted.
    if (TrnVertices(r->dims) > TRN_MAX_VERTICES || (float)r->dims[0] * TRN_XY_DIST != rect.x1 - rect.x0 ||
        (float)r->dims[1] * TRN_XY_DIST != rect.y1 - rect.y0) {
        LogMsgA(2, "Terrain: %u x %u cells do not fit the map rectangle %g x %g", r->dims[0], r->dims[1],
                (double)(rect.x1 - rect.x0), (double)(rect.y1 - rect.y0));
        return false;
    }
    // The factor is 90 pi / 45720, or pi / 508 per step: 127 gives about 45 degrees and 254 about
    // 90. A value of 255 comes out near 1.577, above TRN_MAX_ELEVATION, and the import refuses it.
    r->elevation = (float)p[4] * 282.74334716796875f / 45720.0f;
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_HEADER, TRN_HEADER_BYTES, nullptr, r->out);
    TrnPutU32(r->out, r->dims[0]);
    TrnPutU32(r->out, r->dims[1]);
    TrnPutF32(r->out, (float)(packed & 0x3F) * TRN_CHUNK_WORLD);
    TrnPutF32(r->out, r->elevation);
    ByteStoreLe16(r->out->AddRaw(2), ByteLoadLe16(p + 5));
    // Bytes map to 0 to 2, so 255 becomes 2.0. The import takes this one as the ambient and the
    // next as the diffuse light.
    TrnPutF32(r->out, (float)p[7] * 2.0f / 255.0f);
    TrnPutF32(r->out, (float)p[8] * 2.0f / 255.0f);
    return true;
}

bool TrnBloatHeights(TrnBloatRun* r) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, r->pos, r->end, TRN_TAG_HEIGHTS, nullptr)) return false;
    // The decoded size follows from the dimensions, one float per vertex, so it can be written
    // before the decoder runs.
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_HEIGHTS, (uint32_t)(TrnVertices(r->dims) * 4), nullptr, r->out);
    // An offset and not a pointer, because out can move in memory as later steps append to it.
    r->heightsAt = r->out->Count();
    return TrnHeightDecode(r->dims, r->pos, r->end, r->out);
}

// For layers that are the same in both forms. The stored form carries no length, so the caller
// derives it from the dimensions and it is checked against what is left of the input.
bool TrnBloatCopy(TrnBloatRun* r, uint32_t tag, uint64_t bytes) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, r->pos, r->end, tag, nullptr)) return false;
    if ((uint64_t)(r->end - r->pos) < bytes) return false;
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, (uint32_t)bytes, nullptr, r->out);
    r->out->Append(r->pos, (uint32_t)bytes);
    r->pos += bytes;
    return true;
}

bool TrnBloatTiles(TrnBloatRun* r) { return TrnBloatCopy(r, TRN_TAG_TILES, TrnVertices(r->dims)); }
// Two bits per vertex: 256 x 256 vertices take 16384 bytes.
bool TrnBloatCells(TrnBloatRun* r) { return TrnBloatCopy(r, TRN_TAG_CELLS, TrnVertices(r->dims) / 4); }

// A bit-packed byte list: 8-bit count, 3-bit width, the values, padded to a byte.
bool TrnBloatList(TrnBloatRun* r, uint32_t tag) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, r->pos, r->end, tag, nullptr)) return false;
    if (r->pos >= r->end) return false;
    TrnBitStore reader;
    TrnBitStoreInit(&reader, r->pos, (uint32_t)(r->end - r->pos));
    uint32_t count = TrnBitStoreRead(&reader, 8);
    if (!count) {
        r->pos += 1;  // an empty list writes nothing: the import then misses its tag
        return true;
    }
    uint32_t width = TrnBitStoreRead(&reader, 3);
    // Width 0 would give count values without a bit of their own: not a list.
    if (!width) return false;
    // Eleven bits of count and width plus the values, rounded up to whole bytes: 11 + 7 = 18. Ten
    // values of 5 bits are 61 bits, and (50 + 18) / 8 gives 8 bytes.
    if ((uint64_t)(r->end - r->pos) < (width * count + 18) / 8) return false;
    // One byte more than the values for the leading count, which TrnImportList compares with this
    // length.
    MsChunkWriteTag(MAP_STAGE_BLOAT, tag, count + 1, nullptr, r->out);
    r->out->Add((uint8_t)count);
    for (uint32_t i = 0; i < count; ++i) r->out->Add((uint8_t)TrnBitStoreRead(&reader, width));
    // The values may end in the middle of a byte, while the next tag starts on a whole one.
    TrnBitStoreAlign(&reader);
    r->pos += TrnBitStoreConsumedBytes(&reader);
    return true;
}

bool TrnBloatTypes(TrnBloatRun* r) { return TrnBloatList(r, TRN_TAG_TYPES); }
bool TrnBloatValues(TrnBloatRun* r) { return TrnBloatList(r, TRN_TAG_VALUES); }

// The stored form has no light layer. It is computed here from the decoded heights and the
// header's elevation, so both steps must have run before.
bool TrnBloatLight(TrnBloatRun* r) {
    const uint32_t count = (uint32_t)TrnVertices(r->dims);
    Array<float> heights;
    heights.SetCountExact(count);
    // Valid only until out grows. The heights are therefore copied to an array of their own before
    // the tag and the intensities are appended to the same buffer.
    const uint8_t* src = r->out->Ptr() + r->heightsAt;
    for (uint32_t i = 0; i < count; ++i) heights[i] = TrnLoadF32(src + 4 * i);
    // A unit vector in the x-z plane: elevation 0 gives (1, 0, 0), a quarter turn (0, 0, 1).
    const MathVec3 light = {std::cos(r->elevation), 0.0f, std::sin(r->elevation)};
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_LIGHT, count, nullptr, r->out);
    TrnIntensityBuild(r->dims, light, heights.Ptr(), r->out);
    heights.Free();
    return true;
}

// Every chunk's record is decoded and coded again, so what the client keeps is a code it
// reads back the same way; a record whose code does not decode is copied as it stands and
// left to the shadow phase of its chunk, which falls back as for any unreadable shadow.
bool TrnBloatShadows(TrnBloatRun* r) {
    const uint32_t chunks = (r->dims[0] / TRN_CHUNK_CELLS) * (r->dims[1] / TRN_CHUNK_CELLS);
    uint32_t sizeAt = 0;
    // The total is not known until every record has been coded again, so a size of 0 goes in first
    // and MsChunkEndTag completes it through sizeAt.
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_SHADOWS, 0, &sizeAt, r->out);
    // Shadows are optional in the stored form but not in the bloated one, so each chunk gets a
    // record with an empty code and a zeroed block.
    if (!TrnPeekTag(r->pos, r->end, TRN_TAG_SHADOWS)) {
        for (uint32_t i = 0; i < chunks; ++i) {
            TrnPutU32(r->out, 0);
            std::memset(r->out->AddRaw(TRN_SHADOW_BLOCK_BYTES), 0, TRN_SHADOW_BLOCK_BYTES);
        }
        MsChunkEndTag(MAP_STAGE_BLOAT, sizeAt, r->out);
        return true;
    }
    ++r->pos;
    uint64_t bytes = 0;
    // The loop below reads sizes and moves the cursor without checks of its own, so it depends on
    // this pass having accepted all records first. Failing here also comes before the two buffers
    // are allocated.
    if (!TrnShadowRecordsMeasure(chunks, r->pos, r->end, &bytes)) return false;
    uint8_t* map = (uint8_t*)MEM_ALLOC(TRN_SHADOW_IMAGE_BYTES);
    uint8_t* code = (uint8_t*)MEM_ALLOC(TRN_SHADOW_CODE_MAX);
    for (uint32_t i = 0; i < chunks; ++i) {
        // A record is a 4-byte code size, the code, then a block of fixed size.
        uint32_t size = ByteLoadLe32(r->pos);
        const uint8_t* stored = r->pos + 4;
        uint32_t length = 0;
        // The encoder runs only on an image that was decoded in full. If either call fails, the
        // stored code is written with its own size.
        if (TrnShadowDecode(size, stored, map, TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS) &&
            TrnShadowEncode(map, TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, TRN_SHADOW_CODE_MAX, code,
                            &length)) {
            TrnPutU32(r->out, length);
            r->out->Append(code, length);
        } else {
            TrnPutU32(r->out, size);
            r->out->Append(stored, size);
        }
        r->out->Append(stored + size, TRN_SHADOW_BLOCK_BYTES);
        // Moves on by the stored size; the new code's length can differ and matters only to out.
        r->pos = stored + size + TRN_SHADOW_BLOCK_BYTES;
    }
    MemFree(code);
    MemFree(map);
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeAt, r->out);
    return true;
}

bool TrnBloatSpecular(TrnBloatRun* r) {
    // Absence is no error: nothing is written and the import skips its step in the same way.
    if (!TrnPeekTag(r->pos, r->end, TRN_TAG_SPECULAR)) return true;
    ++r->pos;
    if (r->end - r->pos < (ptrdiff_t)TRN_SPECULAR_BYTES) return false;
    MsChunkWriteTag(MAP_STAGE_BLOAT, TRN_TAG_SPECULAR, TRN_SPECULAR_BYTES, nullptr, r->out);
    r->out->Append(r->pos, TRN_SPECULAR_BYTES);
    r->pos += TRN_SPECULAR_BYTES;
    return true;
}

bool TrnBloatEnd(TrnBloatRun* r) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, r->pos, r->end, MS_CHUNK_TAG_END, nullptr)) return false;
    MsChunkWriteTag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END, 0, nullptr, r->out);
    return true;
}

// The order is that of the sub-chunks in the stored data, not of their tag numbers. Light has no
// stored sub-chunk, so its place sets only where it appears in the output.
constexpr TrnStep<TrnBloatRun> TRN_BLOAT_STEPS[] = {
    {0.04f, TrnBloatSignature}, {0.1f, TrnBloatHeader}, {0.1f, TrnBloatHeights}, {0.1f, TrnBloatTiles},
    {0.1f, TrnBloatTypes},      {0.1f, TrnBloatValues}, {0.1f, TrnBloatCells},   {0.1f, TrnBloatLight},
    {0.1f, TrnBloatShadows},    {0.04f, TrnBloatSpecular}, {0.04f, TrnBloatEnd},
};

// --- Import --------------------------------------------------------------------------------

struct TrnImportRun {
    const MapParams* params;
    uint32_t flags;
    const uint8_t* pos;
    const uint8_t* end;
    // Null until the header step creates it; a step that fails later leaves it for TrnImportData
    // to destroy.
    TrnTerrain* terrain;
};

// The payload of a bloated sub-chunk that must hold exactly `bytes`.
const uint8_t* TrnImportPayload(TrnImportRun* r, uint32_t tag, uint64_t bytes) {
    // On success the cursor stands just behind the payload, so a caller can pass r->pos as the
    // payload's end. The pointer refers to the input itself, nothing is copied.
    uint32_t length = 0;
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, r->pos, r->end, tag, &length) || length != bytes) return nullptr;
    const uint8_t* payload = r->pos;
    r->pos += length;
    return payload;
}

// A layer stored in 32 x 32 tiles into its sample map; then the closing column and row
// repeat their neighbours.
template <typename T>
void TrnLayerLoad(TrnSampleMap<T>* map, const uint8_t* src) {
    // Only whole blocks of the w x h area are stored. The map also has the closing column and row,
    // so blockCols can be larger than tilesX and must be the stride between block rows.
    const uint32_t tilesX = map->w / TRN_BLOCK, tilesY = map->h / TRN_BLOCK;
    for (uint32_t ty = 0; ty < tilesY; ++ty)
        for (uint32_t tx = 0; tx < tilesX; ++tx) {
            T* block = map->blocks[ty * map->blockCols + tx];
            for (uint32_t i = 0; i < TRN_BLOCK_SAMPLES; ++i, src += sizeof(T)) {
                if constexpr (sizeof(T) == 1) block[i] = *src;
                else block[i] = TrnLoadF32(src);
            }
        }
    // The column is filled first, for rows 0 to h - 1. The row pass then includes x = w, so the
    // far corner takes its value from the column. The tests for zero keep w - 1 and h - 1 from
    // wrapping.
    if (map->w)
        for (uint32_t y = 0; y < map->h; ++y) map->At(map->w, y) = map->At(map->w - 1, y);
    if (map->h)
        for (uint32_t x = 0; x <= map->w; ++x) map->At(x, map->h) = map->At(x, map->h - 1);
}

bool TrnImportSignature(TrnImportRun* r) {
    if (r->end - r->pos < 8) return false;
    bool ok = ByteLoadLe32(r->pos) == TRN_SIGNATURE && ByteLoadLe32(r->pos + 4) == TRN_VERSION;
    r->pos += 8;
    return ok;
}

bool TrnImportHeader(TrnImportRun* r) {
    const uint8_t* p = TrnImportPayload(r, TRN_TAG_HEADER, TRN_HEADER_BYTES);
    if (!p) return false;
    const uint32_t dims[2] = {ByteLoadLe32(p), ByteLoadLe32(p + 4)};
    const float distance = TrnLoadF32(p + 8), elevation = TrnLoadF32(p + 12);
    // Only the vertex count is limited, whatever the shape. The product in 64 bits: two large
    // sides wrap a 32-bit one under the limit.
    if (TrnVertices(dims) > TRN_MAX_VERTICES || dims[0] % TRN_CHUNK_CELLS || dims[1] % TRN_CHUNK_CELLS) return false;
    // Written as negated comparisons so that a NaN, which fails every comparison, is refused too.
    if (!(distance >= 0.0f) || !(elevation >= 0.0f && elevation <= TRN_MAX_ELEVATION)) return false;
    // The layers that follow must all be there (heights, tile ids, light, cell bits): a
    // chunk cut short is refused before its terrain is allocated.
    const uint64_t vertices = TrnVertices(dims);
    // Four bytes of height, one of tile id and one of light per vertex, plus the two cell bits:
    // 256 x 256 vertices need at least 409600 bytes. Tags and the remaining sub-chunks are not
    // counted, so this is a lower bound.
    if ((uint64_t)(r->end - r->pos) < vertices * 6 + vertices / 4) return false;
    // Every later step but the last writes into this record, so the header has to be imported
    // before them.
    r->terrain = ITrn::CreateRecord(dims, r->params->rect, r->flags);
    CTrnTex& tex = r->terrain->tex;
    TrnSetViewDistance(&r->terrain->update, distance);
    // A stored byte of 0 becomes 0.01, so neither the ambient nor the diffuse value is ever zero.
    // A NaN also turns into 0.01, because fmax returns its other argument.
    TrnTexSetAmbient(&tex, std::fmax(0.01f, TrnLoadF32(p + 18)));
    TrnTexSetElevation(&tex, elevation);
    TrnTexSetWord(&tex, ByteLoadLe16(p + 16));
    TrnTexSetDiffuse(&tex, std::fmax(0.01f, TrnLoadF32(p + 22)));
    return true;
}

bool TrnImportHeights(TrnImportRun* r) {
    CTrnMapMgr& mgr = r->terrain->mapMgr;
    const uint8_t* p = TrnImportPayload(r, TRN_TAG_HEIGHTS, TrnVertices(r->terrain->dims) * 4);
    if (!p) return false;
    TrnLayerLoad(&mgr.heights, p);
    // Has to follow the load, since the ranges come from the heights, the repeated edge included.
    TrnMapComputeAllChunkRanges(&mgr);
    return true;
}

bool TrnImportTiles(TrnImportRun* r) {
    const uint8_t* p = TrnImportPayload(r, TRN_TAG_TILES, TrnVertices(r->terrain->dims));
    if (p) TrnLayerLoad(&r->terrain->mapMgr.tiles, p);
    return p != nullptr;
}

// A byte list: count, then count bytes.
const uint8_t* TrnImportList(TrnImportRun* r, uint32_t tag, uint32_t* count) {
    uint32_t length = 0;
    // The order of the tests matters: the count byte is read only once the length is known not to
    // be zero. The length must then be the count plus its own byte, 6 for five values.
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, r->pos, r->end, tag, &length) || !length || length != 1u + r->pos[0])
        return nullptr;
    *count = r->pos[0];
    const uint8_t* values = r->pos + 1;
    r->pos += length;
    return values;
}

bool TrnImportTypes(TrnImportRun* r) {
    uint32_t count = 0;
    const uint8_t* types = TrnImportList(r, TRN_TAG_TYPES, &count);
    if (types) TrnMapSetTileTypes(&r->terrain->mapMgr, count, types);
    return types != nullptr;
}

bool TrnImportValues(TrnImportRun* r) {
    uint32_t count = 0;
    const uint8_t* bytes = TrnImportList(r, TRN_TAG_VALUES, &count);
    if (!bytes) return false;
    // The count was read from one byte, so it is 255 at most and fits.
    uint32_t values[256];
    // Only the low seven bits are passed on: 0x85 becomes 5.
    for (uint32_t i = 0; i < count; ++i) values[i] = bytes[i] & 0x7F;
    TrnMapSetTileSurfaces(&r->terrain->mapMgr, count, values);
    return true;
}

bool TrnImportCells(TrnImportRun* r) {
    const uint8_t* p = TrnImportPayload(r, TRN_TAG_CELLS, TrnVertices(r->terrain->dims) / 4);
    // r->pos has already moved past the payload and serves as its end.
    return p && TrnCellMapRead(&r->terrain->mapMgr, p, r->pos);
}

bool TrnImportLight(TrnImportRun* r) {
    const uint8_t* p = TrnImportPayload(r, TRN_TAG_LIGHT, TrnVertices(r->terrain->dims));
    if (p) TrnLayerLoad(&r->terrain->mapMgr.intensity, p);
    return p != nullptr;
}

bool TrnImportShadows(TrnImportRun* r) {
    uint32_t length = 0;
    // The length depends on how well each chunk's shadow was coded, so there is no expected size
    // to compare it with; TrnShadowRead gets the bounds instead.
    if (!MsChunkReadTag(MAP_STAGE_BLOAT, r->pos, r->end, TRN_TAG_SHADOWS, &length)) return false;
    const uint8_t* p = r->pos;
    r->pos += length;
    return TrnShadowRead(&r->terrain->mapMgr, p, r->pos);
}

bool TrnImportSpecular(TrnImportRun* r) {
    if (!TrnPeekTag(r->pos, r->end, TRN_TAG_SPECULAR)) return true;
    const uint8_t* p = TrnImportPayload(r, TRN_TAG_SPECULAR, TRN_SPECULAR_BYTES);
    if (!p) return false;
    // The first payload byte is not used here; the four floats at 1, 5, 9 and 13 fill the
    // remaining 16 of the 17 bytes.
    const TrnSpecular specular = {TrnLoadF32(p + 1), TrnLoadF32(p + 5), TrnLoadF32(p + 9), TrnLoadF32(p + 13)};
    // No path is given yet. If the flags announce one, TrnTakeDependencies supplies it later and
    // hands these values back in.
    TrnTexSetSpecular(&r->terrain->tex, nullptr, specular);
    return true;
}

bool TrnImportEnd(TrnImportRun* r) { return MsChunkReadTag(MAP_STAGE_BLOAT, r->pos, r->end, MS_CHUNK_TAG_END, nullptr); }

// The same order in which the bloat steps write, since each step expects its tag at the cursor.
constexpr TrnStep<TrnImportRun> TRN_IMPORT_STEPS[] = {
    {0.04f, TrnImportSignature}, {0.1f, TrnImportHeader},  {0.1f, TrnImportHeights},  {0.1f, TrnImportTiles},
    {0.1f, TrnImportTypes},      {0.1f, TrnImportValues},  {0.1f, TrnImportCells},    {0.12f, TrnImportLight},
    {0.12f, TrnImportShadows},   {0.04f, TrnImportSpecular}, {0.12f, TrnImportEnd},
};

// Every tile id must name a tile type: the surface and texture lookups assert on one that
// does not.
bool TrnTileIdsValid(TrnTerrain* terrain) {
    // Can run only after the whole import, because the tile ids are read before the list of types
    // they refer to.
    const uint32_t count = terrain->mapMgr.GetTileCount();
    TrnSampleIter<uint8_t> iter;
    // One more in each direction takes in the closing column and row.
    iter.Start(&terrain->mapMgr.tiles, {0, 0, terrain->dims[0] + 1, terrain->dims[1] + 1});
    for (; !iter.Done(); iter.Next())
        if (iter.Get() >= count) return false;
    return true;
}

void TrnTakeDependencies(TrnTerrain* terrain, uint32_t flags, const char16_t* paths) {
    Array<const char16_t*> files;
    bool specular = (flags & TRN_FLAG_SPECULAR_PATH) != 0;
    // The paths lie one after another, each with its terminator, and an empty string ends the
    // list. With TRN_FLAG_SPECULAR_PATH the first is the specular path and the others are files:
    // three paths then give two files.
    for (const char16_t* p = paths; *p; p += StrLen(p) + 1) {
        if (specular) {
            // Passes the current values back in, so setting the path keeps what the specular step
            // imported.
            TrnTexSetSpecular(&terrain->tex, p, terrain->tex.specular);
            specular = false;
        } else {
            files.Add(p);
        }
    }
    TrnTexSetFiles(&terrain->tex, files.Count(), files.Ptr());
    files.Free();
}

}  // namespace

// The output is appended to out as the steps run. After a failure it still holds what the earlier
// steps wrote, so the result has to be checked before out is used.
bool TrnBloat(MapBloatState* state, uint32_t bytes, const void* data, MsProgress* progress, Array<uint8_t>* out) {
    ASSERT_TEXT(!bytes || data, "!stripDataLength || stripData");
    ASSERT_TEXT(out, "buffer");
    TrnBloatRun r = {};
    r.state = state;
    r.pos = (const uint8_t*)data;
    r.end = r.pos + bytes;
    r.out = out;
    return TrnRunSteps(TRN_BLOAT_STEPS, &r, progress);
}

TrnTerrain* TrnImportData(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data,
                          const char16_t* deps, MsProgress* progress) {
    ASSERT_TEXT(!bytes || data, "!dataLength || data");
    ASSERT_TEXT(deps, "paths");
    TrnImportRun r = {params, flags, (const uint8_t*)data, (const uint8_t*)data + bytes, nullptr};
    // The steps come first in the condition because the tile check needs the terrain; it is not
    // reached when the header step failed and r.terrain is null.
    if (!TrnRunSteps(TRN_IMPORT_STEPS, &r, progress) || !TrnTileIdsValid(r.terrain)) {
        if (r.terrain) TrnDestroy(r.terrain);
        return nullptr;
    }
    // The texture files and the specular path are set before TrnTexStart is called.
    TrnTakeDependencies(r.terrain, flags, deps);
    TrnTexStart(r.terrain);
    return r.terrain;
}

// The stricter entry: it demands data and a progress object, and logs a failure that TrnImportData
// reports only by returning null.
TrnTerrain* TrnImport(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps,
                      MsProgress* progress) {
    ASSERT_TEXT(bytes, "bloatDataLength");
    ASSERT_TEXT(data, "bloatData");
    ASSERT_TEXT(deps, "deps");
    ASSERT_TEXT(progress, "progress");
    TrnTerrain* terrain = TrnImportData(params, flags, bytes, data, deps, progress);
    if (!terrain) LogMsgA(2, "Terrain: Failed to import data.");
    return terrain;
}
