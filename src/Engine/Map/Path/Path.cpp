/*
 * Creates and frees the state behind a map's path, answers plane lookups and switches plane flags
 * on it. The state owns a separately allocated block of static data, and its own working tables
 * are sized from that block. Creation therefore fills the static data first and prepares the
 * tables last; the flag changes rely on that order.
 */
#include "Engine/Map/Path/Path.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Path/PathSearch.h"

static constexpr uint32_t PATH_NODE_CACHE_IDS = 512;

namespace IPath {

PathState* PathStateNew(const uint32_t mapGuid[4]) {
    PathState* path = new PathState{};
    path->staticData = new PathStaticData{};
    for (uint32_t i = 0; i < 4; ++i) path->staticData->mapGuid[i] = mapGuid[i];
    return path;
}

void PathStatePrepare(PathState* path) {
    const PathStaticData& data = *path->staticData;
    // Sized from the static data, so this must run after the data is filled and before a plane
    // flag is touched; assign also clears what an earlier call left.
    path->mapFlags.assign(data.map.size(), 0);
    path->nodeOfTrapezoid.assign(data.trapezoidTotal, nullptr);
    path->trapezoidBytes.assign(data.trapezoidTotal, 0);
    IdCacheReserve(&path->nodeCache, PATH_NODE_CACHE_IDS);
    ASSERT_TEXT(path->perturbCounter == 0, "pathState.perturbCounter == 0");
}

uint32_t PathLogMapId() { return 0; }

}  // namespace IPath

PathState* PathCreate(const uint32_t mapGuid[4], uint32_t startCount, const float* startPoints) {
    ASSERT_TEXT(!startCount || startPoints, "!startCount || startPoints");
    PathState* path = IPath::PathStateNew(mapGuid);
    for (uint32_t i = 0; i < startCount; ++i)
        path->staticData->startPoints.push_back({startPoints[2 * i], startPoints[2 * i + 1]});
    IPath::PathStatePrepare(path);
    return path;
}

void PathFree(PathState* path) {
    ASSERT_TEXT(path, "path");
    if (path->debugModel) HandleClose(HandleOf(path->debugModel));
    // The search and the static data are separate allocations reached through the state, so they
    // go before it.
    delete path->search;
    delete path->staticData;
    delete path;
}

bool PathDataIsCurrent(const PathState* path) { return !path->staticData->rebuildMismatch; }

uint32_t PathGetMapForProp(const PathState* path, uint32_t propIndex, uint32_t layer) {
    const auto& table = path->staticData->propToMap;
    // Shift binds tighter than or: prop 3, layer 2 looks up 0x30002. A layer of 65536 or more
    // would spill into the prop's bits.
    auto found = table.find(layer | propIndex << 16);
    return found == table.end() ? 0 : found->second;
}

void PathSetMapDisabled(PathState* path, uint32_t map) {
    ASSERT_TEXT(map < path->mapFlags.size(), "index < m_count");
    path->mapFlags[map] |= PATH_MAP_DISABLED;
}

void PathSetMapEnabled(PathState* path, uint32_t map) {
    ASSERT_TEXT(map < path->mapFlags.size(), "index < m_count");
    // Clears the disabled mark and leaves the plane's other flags as they were.
    path->mapFlags[map] &= ~PATH_MAP_DISABLED;
}

void PathGetProp(const PathState* path, uint32_t map, int32_t* propIndex, int32_t* propLayer) {
    ASSERT_TEXT(propIndex && propLayer, "propIndex && propLayer");
    const PathStaticData& data = *path->staticData;
    // Plane numbers come from the server: one it does not know is logged, not fatal.
    if (map >= data.map.size()) {
        LogMsgA(LOG_PERF, "PathGetProp: Map=%d (guid=%08x-%08x-%08x-%08x)", map, data.mapGuid[0], data.mapGuid[1],
                data.mapGuid[2], data.mapGuid[3]);
        LogMsgA(LOG_PERF, "PathGetProp: mission=%d map=%d", IPath::PathLogMapId(), map);
        *propIndex = -1;
        *propLayer = -1;
        return;
    }
    *propIndex = data.map[map].propIndex;
    *propLayer = data.map[map].propLayer;
}
