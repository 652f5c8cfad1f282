#include "Engine/Map/Path/Path.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Collision/CollApi.h"

// Until the path data is read and built, a path state holds its words and nothing walkable.

PathState* PathCreate(const uint32_t navWords[4], uint32_t startCount, const float* startPoints) {
    ASSERT(!startCount || startPoints);
    PathState* path = new PathState{};
    std::memcpy(path->navWords, navWords, sizeof(path->navWords));
    path->startCount = startCount;
    return path;
}

PathState* PathLoad(const uint32_t navWords[4], uint32_t bytes, const void* data, MsProgress*) {
    ASSERT(data || !bytes);
    return PathCreate(navWords, 0, nullptr);
}

bool PathBloat(uint32_t, const MapParams*, uint32_t, uint32_t bytes, const void* data, TrnTerrain*, PropsSet*, ZnZones*,
               CollData* collision, MsProgress*, Array<uint8_t>* out) {
    ASSERT(data || !bytes);
    ASSERT(out);
    if (collision) {
        Array<CollVertex> vertices;
        Array<MathVec2> segments;
        CollGetPathEdges(collision, &vertices, &segments);
        uint32_t pointCount = segments.Count();
        ASSERT(pointCount % 2 == 0);
    }
    return true;
}

void PathFree(PathState* path) {
    ASSERT(path);
    delete path;
}

int PathIsEmpty(const PathState*) { return 1; }
