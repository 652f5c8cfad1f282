// The collision shapes of a map: polygons whose marked points start blocking segments.
// The client reads them only while bloating, to build the path data; a loaded map keeps an
// empty record. Game thread, or the one thread that bloats.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Services/MsMap.h"

// An empty record (never null).
CollData* CollCreate();
// parse 0: an empty record, the bytes unread (map load). parse 1: the shapes of a stored
// Collision chunk, or null when the chunk is short, of another signature or version, or a
// shape or point does not fit (bloat).
CollData* CollLoad(uint32_t bytes, const void* data, uint32_t parse);
void CollDestroy(CollData* collision);

// The path build's view of the shapes: one vertex per point (the last of each shape marked
// COLL_MARK_SHAPE_END) and the blocking segments as pairs of points {start, end}. A marked
// last point closes its segment with its shape's own first point, so the segment array
// always holds whole pairs of one shape.
struct CollVertex {
    float x, y;
    uint8_t reserved[8];  // zero
    uint32_t marks;
    uint16_t id;  // 0x8000 on for segment starts, else 0
    uint16_t pad;
};
void CollGetPathEdges(const CollData* collision, Array<CollVertex>* vertices, Array<MathVec2>* segments);

constexpr uint32_t COLL_SIGNATURE = 0xFA9A8550;
constexpr uint32_t COLL_VERSION = 0;
constexpr uint32_t COLL_POINT_FLAG_BLOCK_A = 0x1;  // starts a blocking segment (vertex marks 0xC)
constexpr uint32_t COLL_POINT_FLAG_BLOCK_B = 0x2;  // starts a blocking segment (vertex marks 0x14)
constexpr uint32_t COLL_MARK_SHAPE_END = 0x2;

struct CollPoint {
    float x, y;
    uint32_t flags;
};
struct CollShape {
    uint32_t index;
    uint32_t pointCount;
    uint32_t firstPoint;  // index into CollData::points
};
struct CollData {
    Array<CollShape> shapes{64};
    Array<CollPoint> points{21};
};
