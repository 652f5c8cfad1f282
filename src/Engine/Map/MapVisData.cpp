#include "Engine/Map/MapVisData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/MapVis.h"

namespace {

constexpr float VISDATA_CHUNK_WORLD = 3072.0f;
constexpr uint32_t VISDATA_RECORD_HEADER = 8;  // f32 base, f32 scale

uint32_t ReadU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
float ReadF32(const uint8_t* p) {
    uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t ChunkCount(float extent) {
    float chunks = std::ceil(extent / VISDATA_CHUNK_WORLD);
    return chunks > 0.0f ? (uint32_t)chunks : 0;
}

// The run code of one record, walked once: calls set(first block, count, code) for every
// run of non-zero code and answers whether the code fits the blob and covers exactly 256
// blocks. Walked at load to check a record and again to decode it.
template <typename SetRun>
bool WalkRecord(const uint8_t* blob, uint32_t length, uint32_t offset, SetRun set) {
    if (offset >= length || length - offset < VISDATA_RECORD_HEADER) return false;
    const uint8_t* at = blob + offset + VISDATA_RECORD_HEADER;
    const uint8_t* end = blob + length;
    int32_t previous = -1;  // none
    uint32_t q = 0;
    while (q < VISDATA_BLOCKS) {
        if (at >= end) return false;
        uint8_t c = *at++;
        set(q, 1u, c);
        ++q;
        if (c == previous) {
            if (at >= end) return false;
            uint32_t count = *at++;
            if (q + count > VISDATA_BLOCKS) return false;
            set(q, count, c);
            q += count;
            previous = -1;
        } else {
            previous = c;
        }
    }
    return true;
}

bool RecordsFit(const MapVisData* visData) {
    uint64_t table = (uint64_t)visData->columns * visData->rows * 4;
    uint32_t length = visData->heights.Count();
    if (table > length) return false;
    const uint8_t* blob = visData->heights.Ptr();
    for (uint32_t i = 0; i < visData->columns * visData->rows; ++i) {
        uint32_t offset = ReadU32(blob + 4 * i);
        if (offset == VISDATA_NO_CHUNK) continue;
        if (!WalkRecord(blob, length, offset, [](uint32_t, uint32_t, uint8_t) {})) return false;
    }
    return true;
}

}  // namespace

MapVisData* VisDataLoad(const MapParams* params, uint32_t bytes, const void* data) {
    if (!data || bytes < VISDATA_HEADER_BYTES) return nullptr;
    const uint8_t* p = (const uint8_t*)data;
    if (ReadU32(p) != VISDATA_SIGNATURE || ReadU32(p + 4) != 0) return nullptr;
    uint32_t n = ReadU32(p + 12);
    if (n > bytes - VISDATA_HEADER_BYTES) return nullptr;
    auto* visData = new MapVisData{};
    visData->heights.Append(p + VISDATA_HEADER_BYTES, n);
    visData->columns = ChunkCount(params->rect.x1 - params->rect.x0);
    visData->rows = ChunkCount(params->rect.y1 - params->rect.y0);
    // A record that would run past its blob or its 256 blocks is refused here, whole: the
    // heights then come from the terrain alone, instead of stopping the game once the
    // camera comes near that chunk.
    if (!RecordsFit(visData)) {
        VisDataFree(visData);
        return nullptr;
    }
    MapVisSetHeightOffset(ReadF32(p + 8));
    return visData;
}

void VisDataGetHeights(const MapVisData* visData, uint32_t cx, uint32_t cy, MapVisBlock blocks[VISDATA_BLOCKS]) {
    if (cx >= visData->columns || cy >= visData->rows) return;
    const uint8_t* blob = visData->heights.Ptr();
    uint32_t length = visData->heights.Count();
    uint32_t offset = ReadU32(blob + 4 * (cy * visData->columns + cx));
    if (offset == VISDATA_NO_CHUNK) return;
    ASSERT_TEXT(offset < length, "offset < visData->heights.Count()");
    float base = ReadF32(blob + offset);
    float scale = ReadF32(blob + offset + 4);
    bool whole = WalkRecord(blob, length, offset, [&](uint32_t first, uint32_t count, uint8_t c) {
        if (!c) return;
        float x = (float)c * scale + base;
        for (uint32_t q = first; q < first + count; ++q) blocks[q].top = std::min(blocks[q].top, x);
    });
    ASSERT_TEXT(whole, "height == heightTerm");
}

void VisDataFree(MapVisData* visData) { delete visData; }
