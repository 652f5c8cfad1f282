/*
 * Reads a map's stored polygons into one flat point array with shape records that index it, then
 * turns them into path vertices and blocking segments. CollLoad passes the bytes to CollParse and
 * deletes a partly filled record when the parse fails. CollGetPathEdges only reads the record and
 * appends to the caller's arrays; its ids start again with each call.
 */
#include "Engine/Map/Collision/CollApi.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

namespace {

constexpr uint32_t COLL_HEADER_BYTES = 9;  // signature, version, shape count, point count
constexpr uint32_t COLL_POINT_BYTES = 9;   // i32 x, i32 y, u8 flags
constexpr uint16_t COLL_FIRST_ID = 0x8000;

bool CollParse(CollData* coll, uint32_t bytes, const uint8_t* data) {
    if (bytes < COLL_HEADER_BYTES || ByteLoadLe32(data) != COLL_SIGNATURE || data[4] != COLL_VERSION) return false;
    uint32_t shapeCount = ByteLoadLe16(data + 5);
    uint32_t totalPoints = ByteLoadLe16(data + 7);
    // The total is at most 65535 points: a bounded size, whatever the file says.
    coll->points.SetCapacity(totalPoints, 0);
    const uint8_t* p = data + COLL_HEADER_BYTES;
    const uint8_t* end = data + bytes;
    for (uint32_t s = 0; s < shapeCount; ++s) {
        if (end - p < 1) return false;
        uint32_t m = *p++;
        if (coll->points.Count() + m > totalPoints) return false;
        // One test covers the whole shape, so the loop below reads without checks: 3 points need
        // 27 bytes.
        if ((uint64_t)(end - p) < (uint64_t)m * COLL_POINT_BYTES) return false;
        // Must come before the points are added, while Count() is still this shape's first index:
        // shapes of 3 and 4 points get 0 and 3.
        coll->shapes.Add({s, m, coll->points.Count()});
        for (uint32_t i = 0; i < m; ++i, p += COLL_POINT_BYTES)
            coll->points.Add({(float)(int32_t)ByteLoadLe32(p), (float)(int32_t)ByteLoadLe32(p + 4), p[8]});
    }
    return true;
}

}  // namespace

CollData* CollCreate() { return new CollData; }

CollData* CollLoad(uint32_t bytes, const void* data, uint32_t parse) {
    CollData* coll = new CollData;
    if (!parse) return coll;
    if (!data || !CollParse(coll, bytes, (const uint8_t*)data)) {
        delete coll;
        return nullptr;
    }
    return coll;
}

void CollDestroy(CollData* collision) { delete collision; }

void CollGetPathEdges(const CollData* collision, Array<CollVertex>* vertices, Array<MathVec2>* segments) {
    uint16_t nextId = COLL_FIRST_ID;
    for (uint32_t s = 0; s < collision->shapes.Count(); ++s) {
        const CollShape& shape = collision->shapes[s];
        // An empty shape adds no vertex, so the end mark below would land on an earlier shape's
        // vertex.
        if (!shape.pointCount) continue;
        const CollPoint* points = collision->points.Ptr() + shape.firstPoint;
        bool pending = false;
        for (uint32_t i = 0; i < shape.pointCount; ++i) {
            const CollPoint& pt = points[i];
            CollVertex v{};
            v.x = pt.x;
            v.y = pt.y;
            // The end of the last segment goes in before a new start, which keeps the pairs whole.
            // Marked points A, B, C give A B, B C, C A.
            if (pending) {
                segments->Add({pt.x, pt.y});
                pending = false;
            }
            if (pt.flags & (COLL_POINT_FLAG_BLOCK_A | COLL_POINT_FLAG_BLOCK_B)) {
                if (pt.flags & COLL_POINT_FLAG_BLOCK_A) v.marks |= 0xC;
                if (pt.flags & COLL_POINT_FLAG_BLOCK_B) v.marks |= 0x14;
                v.id = nextId++;
                segments->Add({pt.x, pt.y});
                pending = true;
            }
            vertices->Add(v);
        }
        // A marked last point has no next point within the shape: its own first point
        // closes it, so no segment ever pairs points of two shapes.
        if (pending) segments->Add({points[0].x, points[0].y});
        vertices->Top()->marks |= COLL_MARK_SHAPE_END;
    }
}
