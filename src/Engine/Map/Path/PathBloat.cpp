#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathObstacle.h"
#include "Engine/Map/Services/MsChunk.h"

// Stripped to bloated. Until the path maps are built here, the bloated chunk carries no
// planes and an obstacle grid without circles; everything around them is as the import
// reads it, so a map's Path chunk always loads.

namespace {

constexpr uint32_t STRIPPED_HEADER_BYTES = 9;
constexpr float OBSTACLE_MAX_EXTENT = 65535.0f * PATH_OBSTACLE_CELL;  // columns and rows are stored in 16 bits

bool Fail(const char* what) {
    LogMsgA(LOG_ERROR, "PathDataBloat: %s", what);
    return false;
}

void Put16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }
void Put32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void PutF32(Array<uint8_t>* out, float v) { ByteStoreLeF32(out->AddRaw(4), v); }

uint32_t PayloadCrc(const Array<uint8_t>* out, uint32_t sizeOffset) {
    uint32_t payload = sizeOffset + 4;
    return Crc32(0, out->Ptr() + payload, out->Count() - payload);
}

bool WriteObstacles(const MapParams* params, Array<uint8_t>* out, uint32_t* checksum) {
    const MathRect& rect = params->rect;
    float w = rect.x1 - rect.x0;
    float h = rect.y1 - rect.y0;
    if (!(w >= 0.0f && w <= OBSTACLE_MAX_EXTENT && h >= 0.0f && h <= OBSTACLE_MAX_EXTENT))
        return Fail("map rectangle out of range");
    PathObstacleGrid grid;
    PathObstacleGridBuild(rect, 0, nullptr, &grid);
    uint32_t sizeOffset;
    MsChunkWriteTag(MAP_STAGE_BLOAT, 13, 0, &sizeOffset, out);
    Put16(out, grid.columns);
    Put16(out, grid.rows);
    Put16(out, (uint32_t)grid.circles.size());
    for (const PathObstacleCell& cell : grid.cells) {
        out->Add((uint8_t)cell.count);
        Put16(out, cell.first);
    }
    for (const PathObstacleCircle& c : grid.circles) {
        PutF32(out, c.x);
        PutF32(out, c.y);
        PutF32(out, c.radius);
    }
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);
    *checksum ^= PayloadCrc(out, sizeOffset);
    return true;
}

}  // namespace

bool PathDataBloat(uint32_t, const MapParams* params, uint32_t, uint32_t bytes, const void* data, TrnTerrain*,
                   PropsSet*, ZnZones*, CollData* collision, MsProgress*, Array<uint8_t>* out) {
    ASSERT_TEXT(data || !bytes, "stripData || !stripDataLength");
    ASSERT_TEXT(out, "buffer");
    const uint8_t* cursor = (const uint8_t*)data;
    const uint8_t* end = cursor + bytes;
    uint32_t checksum = 0;

    if (bytes < STRIPPED_HEADER_BYTES) return Fail("header");
    if (ByteLoadLe32(cursor) != PATH_SIGNATURE || cursor[4] != PATH_VERSION) return Fail("signature or version");
    uint32_t sequence = ByteLoadLe32(cursor + 5);
    cursor += STRIPPED_HEADER_BYTES;
    Put32(out, PATH_SIGNATURE);
    Put32(out, PATH_VERSION);
    Put32(out, sequence);

    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, 7, nullptr) || end - cursor < 2) return Fail("start points");
    uint32_t starts = ByteLoadLe16(cursor);
    if ((uint64_t)(end - cursor) < 2 + 8ull * starts) return Fail("start points");
    MsChunkWriteTag(MAP_STAGE_BLOAT, 7, 2 + 8 * starts, nullptr, out);
    out->Append(cursor, 2 + 8 * starts);
    cursor += 2 + 8 * starts;

    // The path build takes the collision edges as their point pairs.
    if (collision) {
        Array<CollVertex> vertices;
        Array<MathVec2> segments;
        CollGetPathEdges(collision, &vertices, &segments);
        uint32_t pointCount = segments.Count();
        ASSERT(pointCount % 2 == 0);
    }
    uint32_t sizeOffset;
    MsChunkWriteTag(MAP_STAGE_BLOAT, 8, 0, &sizeOffset, out);
    Put32(out, 0);
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);
    checksum ^= PayloadCrc(out, sizeOffset);

    MsChunkWriteTag(MAP_STAGE_BLOAT, 12, 2, nullptr, out);
    Put16(out, 0);

    if (!WriteObstacles(params, out, &checksum)) return false;

    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, 14, nullptr) || end - cursor < 5) return Fail("checksum");
    uint32_t stored = ByteLoadLe32(cursor);
    cursor += 5;
    MsChunkWriteTag(MAP_STAGE_BLOAT, 14, 5, nullptr, out);
    Put32(out, stored);
    out->Add(stored != checksum ? 1 : 0);

    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, MS_CHUNK_TAG_END, nullptr)) return Fail("end");
    MsChunkWriteTag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END, 0, nullptr, out);
    return true;
}
