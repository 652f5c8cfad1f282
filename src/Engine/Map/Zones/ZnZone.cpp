// The zone set: every zone of a map with its polygon, its definition and its coverage grid
// (2 bits per 192-unit cell: 0 outside, 1 on the boundary, 3 wholly inside), which lets the
// population skip what a zone does not reach and the point test where it covers all.

#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Zones/ZnInternal.h"

namespace IZones {

namespace {

// Stores a map's zones and answers how far a zone fills a population cell. ZnZoneSetAddZone copies
// the vertices, builds the edge tree from them, then either rasterizes a grid by walking that tree
// or takes a ready one, so the order of these steps matters. Filing a zone in the partition is a
// separate call, ZnZoneSetInsertZone. Zones refer to the shared vertex, node and coverage arrays
// by index, so those arrays may grow or move. Grid widths are multiples of four cells, which makes
// the row size a plain division.
uint32_t ZnRowBytes(const Zone* zone) { return (uint32_t)(zone->cx1 - zone->cx0) / 4; }

}  // namespace

void ZnZoneSetInit(ZoneSet* set, const MathRect& mapRect, bool withPartition) {
    set->mapRect = mapRect;
    set->withPartition = withPartition;
    set->partition.m_itemOffset = (int32_t)LINK_OFFSET(Zone, partitionItem);
    const float w = mapRect.x1 - mapRect.x0, h = mapRect.y1 - mapRect.y0;
    // ZnPartitionCollectZones narrows column + 1 to 8 bits, so a side must stay under 255
    // partition cells of 1536 units, that is under 391680 units. A larger or empty rectangle
    // leaves m_created unset and the zones are searched one by one.
    if (withPartition && w > 0 && h > 0 && w < 255 * ZN_PARTITION_CELL && h < 255 * ZN_PARTITION_CELL)
        PartitionCreate(&set->partition, &mapRect, ZN_PARTITION_TILES);
    // Each query decrements this before comparing, so the first one runs with -2 and can't match
    // the -1 a new zone carries.
    set->queryStamp = -1;
    set->placements = nullptr;
    set->exported = nullptr;
}

void ZnZoneSetDestroy(ZoneSet* set) {
    // The partition lets go of the zones before they are deleted, and the shared arrays go last
    // because the zones index into them. The definition and model stores are not freed here.
    if (set->partition.m_created) PartitionClear(&set->partition);
    ZnZoneSetClearZones(set);
    PartitionInit(&set->partition);
    delete set->exported;
    set->exported = nullptr;
    set->nodeStack.Free();
    set->m_reusableLayerArray.Free();
    set->workStack.Free();
    set->m_reusableZoneArray.Free();
    set->zones.Free();
    set->vertices.Free();
    set->nodes.Free();
    set->coverage.Free();
}

// Needs at least one vertex, since the first seeds the rectangle. fmin and fmax drop a NaN
// operand, so one bad coordinate doesn't spoil the bounds; only an axis with no number at all
// stays NaN.
void ZnPolygonBounds(const MathVec2* v, uint32_t count, MathRect* out) {
    ASSERT_TEXT(count, "vertexCount");
    *out = {v[0].x, v[0].y, v[0].x, v[0].y};
    for (uint32_t i = 1; i < count; ++i) {
        out->x0 = std::fmin(out->x0, v[i].x);
        out->y0 = std::fmin(out->y0, v[i].y);
        out->x1 = std::fmax(out->x1, v[i].x);
        out->y1 = std::fmax(out->y1, v[i].y);
    }
}

// The set owns the returned zone and deletes it in ZnZoneSetClearZones. A coverageOffset of
// 0xFFFFFFFF asks for a new grid; any other value names bytes in the coverage array, and
// coverageRect must then be given. A defId of 0 makes a zone without a definition, which places no
// props.
Zone* ZnZoneSetAddZone(ZoneSet* set, uint32_t defId, uint32_t vertexCount, const MathVec2* vertices, uint32_t value,
                       float altitude, uint32_t coverageOffset, const IRect* coverageRect) {
    Zone* zone = new Zone{};
    zone->value = value;
    zone->altitude = altitude;
    zone->vertexCount = vertexCount;
    zone->stamp = -1;
    zone->firstVertex = set->vertices.AddN(vertices, vertexCount);
    ZnPolygonBounds(vertices, vertexCount, &zone->bounds);
    ZnZoneBspBuild(set, zone);
    if (coverageOffset == 0xFFFFFFFFu) {
        ZnZoneRasterize(set, zone);
    } else {
        zone->coverageOffset = coverageOffset;
        zone->cx0 = coverageRect->x0;
        zone->cy0 = coverageRect->y0;
        zone->cx1 = coverageRect->x1;
        zone->cy1 = coverageRect->y1;
    }
    if (defId) {
        ZoneDef* def = defId < set->defs->m_defArray.Count() ? set->defs->m_defArray[defId] : nullptr;
        ASSERT_TEXT(def, "zone->def");
        zone->def = def;
        // This reference is given back by ZnDefRelease when the zones are cleared.
        ZnDefAddRef(def);
    }
    set->zones.Add(zone);
    return zone;
}

// A cell's zones are listed in the order they were filed, which is the zones' order: the
// partition gathers the same zones, in the same order, as a look at every zone's bounds.
void ZnZoneSetInsertZone(ZoneSet* set, Zone* zone) {
    ASSERT_TEXT(zone->vertexCount, "vertexCount");
    if (set->partition.m_created) PartitionInsertRect(&set->partition, zone, &zone->bounds);
}

// Trims the arrays to what they hold. Offsets and node indices stay valid, but a raw pointer into
// one of the arrays must not be kept across the call.
void ZnZoneSetCompact(ZoneSet* set) {
    set->nodes.SetCapacity(set->nodes.Count(), set->nodes.Count());
    set->coverage.SetCapacity(set->coverage.Count(), set->coverage.Count());
    set->vertices.SetCapacity(set->vertices.Count(), set->vertices.Count());
}

// Deletes the zones only: their vertices, nodes and coverage bytes stay in the shared arrays until
// ZnZoneSetDestroy.
void ZnZoneSetClearZones(ZoneSet* set) {
    if (set->defs) ZnDefPurge(set->defs);
    for (uint32_t i = 0; i < set->zones.Count(); ++i) {
        if (set->zones[i]->def) ZnDefRelease(set->zones[i]->def);
        // Must come before the delete, because the partition reaches the zone through a link
        // stored inside it.
        if (set->partition.m_created) PartitionRemove(&set->partition, set->zones[i]);
        delete set->zones[i];
    }
    set->zones.SetCount(0);
}

void ZnZoneRasterize(ZoneSet* set, Zone* zone) {
    const MathRect& b = zone->bounds;
    const MathRect& m = set->mapRect;
    const float minX = std::fmax(b.x0, m.x0), minY = std::fmax(b.y0, m.y0);
    const float maxX = std::fmin(b.x1, m.x1), maxY = std::fmin(b.y1, m.y1);
    zone->coverageOffset = set->coverage.Count();
    // A zone wholly off the map (or with coordinates that are no numbers) keeps an empty
    // grid; otherwise every bound lies within the map rectangle.
    if (!(minX <= maxX && minY <= maxY)) {
        zone->cx0 = zone->cy0 = zone->cx1 = zone->cy1 = 0;
        return;
    }
    zone->cx0 = MathFloorToInt(minX / ZN_COVERAGE_CELL);
    zone->cy0 = MathFloorToInt(minY / ZN_COVERAGE_CELL);
    int32_t cxEnd = MathCeilToInt(maxX / ZN_COVERAGE_CELL);
    zone->cy1 = MathCeilToInt(maxY / ZN_COVERAGE_CELL);
    // Rounds the width up to whole bytes of four cells. A zone from x = 100 to 1000 has cells 0 to
    // 6, so the width becomes (6 + 3) / 4 * 4 = 8 and a row takes 2 bytes.
    const int32_t width = (cxEnd - zone->cx0 + 3) / 4 * 4;
    zone->cx1 = zone->cx0 + width;
    const uint32_t rowBytes = ZnRowBytes(zone);
    const uint32_t bytes = rowBytes * (uint32_t)(zone->cy1 - zone->cy0);
    uint8_t* grid = set->coverage.AddRaw(bytes);
    // The codes are OR-ed in below, so the bytes have to start at zero.
    if (bytes) std::memset(grid, 0, bytes);
    for (int32_t j = zone->cy0; j < zone->cy1; ++j) {
        for (int32_t i = zone->cx0; i < zone->cx1; ++i) {
            const float x = ZN_COVERAGE_CELL * (float)i, y = ZN_COVERAGE_CELL * (float)j;
            const Segment edges[4] = {{x, y, ZN_COVERAGE_CELL, 0},
                                      {x, y + ZN_COVERAGE_CELL, ZN_COVERAGE_CELL, 0},
                                      {x, y + ZN_COVERAGE_CELL, 0, -ZN_COVERAGE_CELL},
                                      {x + ZN_COVERAGE_CELL, y + ZN_COVERAGE_CELL, 0, -ZN_COVERAGE_CELL}};
            uint32_t code = 0, allEdges = 1;
            bool partly = false;
            for (const Segment& e : edges) {
                uint32_t all = 0;
                const uint32_t any = ZnZoneClassifySegment(set, zone, e, &all);
                // An edge with pieces both inside and outside means the boundary crosses it, which
                // settles the cell as 1 without testing the other edges.
                if (any && !all) {
                    partly = true;
                    break;
                }
                if (!all) allEdges = 0;
            }
            if (partly) code = 1;
            else if (allEdges) code = 3;
            else code = ZnZoneContainsPoint(set, zone, MathVec2{x, y}) ? 1 : 0;
            const uint32_t col = (uint32_t)(i - zone->cx0);
            // The leftmost cell of a byte sits in its top bits. Column 5 with code 3 goes to byte
            // 1 of the row, shifted by 6 - 2 * 1 = 4, giving 0x30.
            set->coverage[zone->coverageOffset + (uint32_t)(j - zone->cy0) * rowBytes + col / 4] |=
                (uint8_t)(code << (6 - 2 * (col & 3)));
        }
    }
    set->workStack.Free();
}

// The cell must lie within the zone's grid rectangle; nothing is checked here, and
// ZnZoneCellCoverage clips before it asks.
uint32_t ZnCoverageCode(const ZoneSet* set, const Zone* zone, int32_t i, int32_t j) {
    const uint32_t col = (uint32_t)(i - zone->cx0);
    const uint32_t index = zone->coverageOffset + (uint32_t)(j - zone->cy0) * ZnRowBytes(zone) + col / 4;
    return (set->coverage[index] >> (6 - 2 * (col & 3))) & 3;
}

// Converts a cell of 96 << level units into 192-unit grid cells. Two level-0 cells share one grid
// cell per axis, while a level-3 cell spans n = 4, so x = 5 covers columns 20 to 23.
uint32_t ZnZoneCellCoverage(const ZoneSet* set, const Zone* zone, uint32_t level, int32_t x, int32_t y) {
    int32_t gx0, gy0, gx1, gy1;
    if (level == 0) {
        gx0 = x / 2;
        gy0 = y / 2;
        gx1 = gx0 + 1;
        gy1 = gy0 + 1;
    } else {
        const int32_t n = 1 << (level - 1);
        gx0 = x * n;
        gy0 = y * n;
        gx1 = gx0 + n;
        gy1 = gy0 + n;
    }
    bool clipped = false;
    if (gx0 < zone->cx0) gx0 = zone->cx0, clipped = true;
    if (gy0 < zone->cy0) gy0 = zone->cy0, clipped = true;
    if (gx1 > zone->cx1) gx1 = zone->cx1, clipped = true;
    if (gy1 > zone->cy1) gy1 = zone->cy1, clipped = true;
    if (gx0 >= gx1 || gy0 >= gy1) return 0;
    bool sawInside = false;
    for (int32_t j = gy0; j < gy1; ++j) {
        for (int32_t i = gx0; i < gx1; ++i) {
            const uint32_t code = ZnCoverageCode(set, zone, i, j);
            if (code == 1) return 1;
            if (code == 3) sawInside = true;
        }
    }
    if (!sawInside) return 0;
    // Whatever was clipped off lies outside the grid and so outside the zone, which lowers a full
    // cell to a partial one.
    return clipped ? 1 : 3;
}

// Checks grids that were supplied ready-made before ZnCoverageCode reads them unchecked. The sums
// run in 64 bits because offset and size together can pass 32 bits, and a width that isn't a
// multiple of four would break the row size.
bool ZnZoneSetCoverageValid(const ZoneSet* set) {
    for (uint32_t k = 0; k < set->zones.Count(); ++k) {
        const Zone* z = set->zones[k];
        const int64_t w = (int64_t)z->cx1 - z->cx0, h = (int64_t)z->cy1 - z->cy0;
        if (w < 0 || h < 0 || w % 4 || (int64_t)z->coverageOffset + w / 4 * h > (int64_t)set->coverage.Count())
            return false;
        // Cell coordinates times a level-4 cell's 8 grid cells stay within 32 bits.
        if (z->cx0 < -(1 << 26) || z->cx1 > (1 << 26) || z->cy0 < -(1 << 26) || z->cy1 > (1 << 26)) return false;
    }
    return true;
}

}  // namespace IZones
