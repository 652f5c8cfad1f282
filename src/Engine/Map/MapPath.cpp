#include "Engine/Map/MapPath.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

// No map is loaded by this client yet: the rectangle is empty, the ground lies at 0 and no
// path leads anywhere.

void MapGetRect(MathRect* out) { *out = {0, 0, 0, 0}; }

float MapQueryAltitudeAt(const MapPoint&, float) { return 0.0f; }

uint32_t MapIsPathPointFree(const MapPoint&) { return 0; }

float MapQueryPathDistance(const MapPoint& a, const MapPoint& b, float limit, uint32_t straight) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float squared = dx * dx + dy * dy;
    if (straight || (a.plane == b.plane && squared <= 1.0f)) return sqrtf(squared);
    return limit + 1.0f;
}

void MapQueryPath(const MapPoint&, const MapPoint&, float, uint32_t maxCount, uint32_t* count, MapPoint* points) {
    ASSERT_TEXT(maxCount, "maxCount");
    ASSERT_TEXT(count, "pathCount");
    ASSERT_TEXT(points, "pathArray");
    *count = 0;
}

void MapQueryPathDirection(const MapPoint&, float, float, uint32_t, uint32_t maxCount, uint32_t* count,
                           MapPoint* points) {
    ASSERT_TEXT(maxCount, "maxCount");
    ASSERT_TEXT(count, "pathCount");
    ASSERT_TEXT(points, "pathArray");
    *count = 0;
}
