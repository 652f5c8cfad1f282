/*
 * Turns the stored short form of a Path chunk into the full one, appending to the output as it
 * reads. Start points and the stored checksum are carried over, while the path maps, prop list and
 * obstacle grid are computed in between. The path map and obstacle payloads each add their CRC to
 * a running value by exclusive or, taken before the next tag is written. A failure returns at once
 * and leaves what was already appended in the buffer.
 */
#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathAssembly.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathObstacle.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Zones/Zn.h"

// Stripped to bloated: the path maps built from the terrain, the map's own outlines and the
// props, the prop index of every map, the obstacle grid of the zone placements, and the
// stored checksum compared with the one of what was built.

namespace {

// Four bytes of signature, one of version and four of sequence.
constexpr uint32_t STRIPPED_HEADER_BYTES = 9;
constexpr float OBSTACLE_MAX_EXTENT = 65535.0f * PATH_OBSTACLE_CELL;  // columns and rows are stored in 16 bits

bool Fail(const char* what) {
    LogMsgA(LOG_ERROR, "PathDataBloat: %s", what);
    return false;
}

// Keeps the low 16 bits, so counts passed here must stay below 65536.
void Put16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }
void Put32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void PutF32(Array<uint8_t>* out, float v) { ByteStoreLeF32(out->AddRaw(4), v); }

// Covers everything from behind the 4-byte size field to the end of the buffer, so it must run
// before anything else is appended. A size field at 20 in a buffer of 100 bytes gives 76 bytes
// from 24.
uint32_t PayloadCrc(const Array<uint8_t>* out, uint32_t sizeOffset) {
    uint32_t payload = sizeOffset + 4;
    return Crc32(0, out->Ptr() + payload, out->Count() - payload);
}

bool WriteObstacles(const MapParams* params, ZnZones* zones, Array<uint8_t>* out, uint32_t* checksum) {
    const MathRect& rect = params->rect;
    float w = rect.x1 - rect.x0;
    float h = rect.y1 - rect.y0;
    // The negated form also refuses NaN and a rectangle whose edges are swapped.
    if (!(w >= 0.0f && w <= OBSTACLE_MAX_EXTENT && h >= 0.0f && h <= OBSTACLE_MAX_EXTENT))
        return Fail("map rectangle out of range");
    std::vector<PathObstaclePlacement> circles;
    if (zones) {
        Array<ZnPlacement> placements;
        ZnGetPlacements(zones, 2, 1, &placements);
        for (uint32_t i = 0; i < placements.Count(); ++i) {
            // Tests the circle's bounding square against the rectangle: with x0 at 0, a centre at
            // -5 passes with radius 10 but not with radius 4.
            const ZnPlacement& z = placements[i];
            // A circle that misses the map would register in no cell.
            if (z.radius > 0 && std::isfinite(z.radius) && std::isfinite(z.position[0]) &&
                std::isfinite(z.position[1]) && z.position[0] + z.radius >= rect.x0 && z.position[0] - z.radius <= rect.x1 &&
                z.position[1] + z.radius >= rect.y0 && z.position[1] - z.radius <= rect.y1)
                circles.push_back({z.position[0], z.position[1], z.radius});
        }
    }
    PathObstacleGrid grid;
    PathObstacleGridBuild(rect, (uint32_t)circles.size(), circles.data(), &grid);
    uint32_t sizeOffset;
    // The size is unknown yet, so the tag opens with 0 and is closed through sizeOffset after the
    // cells and circles.
    MsChunkWriteTag(MAP_STAGE_BLOAT, 13, 0, &sizeOffset, out);
    Put16(out, grid.columns);
    Put16(out, grid.rows);
    Put16(out, (uint32_t)grid.circles.size());
    // Three bytes a cell: a one-byte count, then first in 16 bits.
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

// The pathing records and line pairs of the map's own outlines (map 0) and of the props.
void GatherRecords(CollData* collision, PropsSet* props, std::vector<PathRecord>* records,
                   std::vector<MathVec2>* lines) {
    if (collision) {
        Array<CollVertex> vertices;
        Array<MathVec2> segments;
        CollGetPathEdges(collision, &vertices, &segments);
        for (uint32_t i = 0; i < vertices.Count(); ++i) {
            const CollVertex& v = vertices[i];
            // The map's own outlines belong to map 0 and carry no height; marks, id and pad land
            // in flags, portalId and targetMap.
            records->push_back({v.x, v.y, 0, 0, v.marks, v.id, v.pad});
        }
        lines->insert(lines->end(), segments.Ptr(), segments.Ptr() + segments.Count());
    }
    if (props) {
        Array<PropsOutlineVertex> vertices;
        Array<MathVec2> portals;
        PropsGetOutlines(props, &vertices, &portals);
        for (uint32_t i = 0; i < vertices.Count(); ++i) {
            const PropsOutlineVertex& v = vertices[i];
            records->push_back({v.x, v.y, v.z, v.group, v.flags, v.portal, v.portalGroup});
        }
        lines->insert(lines->end(), portals.Ptr(), portals.Ptr() + portals.Count());
    }
}

// Tag 8: the path maps, with the prop index list of tag 12 into *owners.
bool BuildMaps(uint32_t level, const MapParams* params, uint32_t settings, uint32_t starts, const uint8_t* startBytes,
               TrnTerrain* terrain, PropsSet* props, CollData* collision, MsProgress* progress, Array<uint8_t>* out,
               std::vector<uint16_t>* owners, uint32_t* sizeOffset) {
    uint32_t dims[2] = {0, 0};
    Array<float> heights;
    TrnMapExportHeights(terrain, dims, &heights);
    std::vector<PathRecord> records;
    std::vector<MathVec2> lines;
    GatherRecords(collision, props, &records, &lines);
    // Without props the list stays empty, and the later check of built maps against it cannot
    // fail.
    if (props) {
        uint32_t count = 0;
        const uint16_t* table = PropsGetOutlineOwners(props, &count);
        owners->assign(table, table + count);
    }
    std::vector<float> startPoints(2 * starts);
    for (uint32_t i = 0; i < 2 * starts; ++i) startPoints[i] = ByteLoadLeF32(startBytes + 4 * i);
    PathInput input;
    if (progress) MsProgressBegin(progress, 0.2f);
    const bool collected = PathDataCollect(level, params->rect, settings, starts, startPoints.data(),
                                           {dims[0], dims[1], heights.Ptr()}, records, lines, *owners, progress, &input);
    if (progress) MsProgressEnd(progress);
    if (!collected) return false;
    // Opened only once collecting has succeeded; the caller needs sizeOffset for the checksum.
    MsChunkWriteTag(MAP_STAGE_BLOAT, 8, 0, sizeOffset, out);
    if (progress) MsProgressBegin(progress, 0.8f);
    const bool built = PathDataBuildMaps(MAP_STAGE_BLOAT, input, progress, out);
    if (progress) MsProgressEnd(progress);
    if (!built) return false;
    MsChunkEndTag(MAP_STAGE_BLOAT, *sizeOffset, out);
    return true;
}

}  // namespace

bool PathDataBloat(uint32_t level, const MapParams* params, uint32_t settings, uint32_t bytes, const void* data,
                   TrnTerrain* terrain, PropsSet* props, ZnZones* zones, CollData* collision, MsProgress* progress,
                   Array<uint8_t>* out) {
    ASSERT_TEXT(data || !bytes, "stripData || !stripDataLength");
    ASSERT_TEXT(out, "buffer");
    const uint8_t* cursor = (const uint8_t*)data;
    const uint8_t* end = cursor + bytes;
    uint32_t checksum = 0;

    // Comes before the first read: with no bytes, data may be null.
    if (bytes < STRIPPED_HEADER_BYTES) return Fail("header");
    if (ByteLoadLe32(cursor) != PATH_SIGNATURE || cursor[4] != PATH_VERSION) return Fail("signature or version");
    uint32_t sequence = ByteLoadLe32(cursor + 5);
    cursor += STRIPPED_HEADER_BYTES;
    Put32(out, PATH_SIGNATURE);
    // The version grows from one byte to four, so the full header takes 12 bytes instead of 9.
    Put32(out, PATH_VERSION);
    Put32(out, sequence);

    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, 7, nullptr) || end - cursor < 2) return Fail("start points");
    uint32_t starts = ByteLoadLe16(cursor);
    // The count and its points must all be there: 3 points need 2 + 24 = 26 bytes.
    if ((uint64_t)(end - cursor) < 2 + 8ull * starts) return Fail("start points");
    MsChunkWriteTag(MAP_STAGE_BLOAT, 7, 2 + 8 * starts, nullptr, out);
    out->Append(cursor, 2 + 8 * starts);
    cursor += 2 + 8 * starts;

    std::vector<uint16_t> owners;
    uint32_t sizeOffset;
    if (terrain) {
        // The cursor already stands behind the points, so stepping back 8 bytes a point finds the
        // first.
        if (!BuildMaps(level, params, settings, starts, cursor - 8 * starts, terrain, props, collision, progress, out,
                       &owners, &sizeOffset))
            return false;
    } else {
        // Without a terrain there is no ground to walk: the chunk carries no path map.
        MsChunkWriteTag(MAP_STAGE_BLOAT, 8, 0, &sizeOffset, out);
        // A count of zero is still payload, so the checksum below covers these 4 bytes.
        Put32(out, 0);
        MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, out);
    }
    checksum ^= PayloadCrc(out, sizeOffset);

    // Follows the checksum step above, so the prop list takes no part in the checksum. Five
    // entries take 2 + 10 = 12 bytes.
    MsChunkWriteTag(MAP_STAGE_BLOAT, 12, 2 + 2 * (uint32_t)owners.size(), nullptr, out);
    Put16(out, (uint32_t)owners.size());
    for (uint16_t owner : owners) Put16(out, owner);

    if (!WriteObstacles(params, zones, out, &checksum)) return false;

    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, 14, nullptr) || end - cursor < 5) return Fail("checksum");
    uint32_t stored = ByteLoadLe32(cursor);
    // Skips the stored value and one more byte, whose place in the output is taken by the mismatch
    // mark.
    cursor += 5;
    MsChunkWriteTag(MAP_STAGE_BLOAT, 14, 5, nullptr, out);
    Put32(out, stored);
    // A mismatch is marked with 1 and does not by itself make the call fail.
    out->Add(stored != checksum ? 1 : 0);
    // The map's author needs the built value to store it; the mismatch itself is the mission
    // client's to report.
    if (stored != checksum) LogMsgA(LOG_DEBUG, "PathDataBloat: built checksum %08x, stored %08x", checksum, stored);

    if (!MsChunkReadTag(MAP_STAGE_STRIP, cursor, end, MS_CHUNK_TAG_END, nullptr)) return Fail("end");
    MsChunkWriteTag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END, 0, nullptr, out);
    return true;
}
