// The map's Occluders chunk from outside: imported, then queried around the origin and
// around each of the first occluders' centres (the tree is built by the first query).
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Occluders/Occluders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    OccluderSet* set = OccludersImport((uint32_t)size, size ? data : nullptr);
    if (!set) return 0;
    Array<MathVec3> points;
    Array<uint32_t> pointCounts;
    uint32_t count = 0;
    OccludersQuery(set, {0, 0, 0}, &points, &count, &pointCounts);
    for (uint32_t i = 0; i < set->occluders.Count() && i < 8; ++i) {
        points.SetCount(0);
        pointCounts.SetCount(0);
        OccludersQuery(set, set->occluders[i]->centre, &points, &count, &pointCounts);
    }
    OccludersDestroy(set);
    return 0;
}
