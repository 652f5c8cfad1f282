/*
 * Gathers segments, portals and seeds from several sources into one input, then sorts them by map
 * and builds the maps one after another into a byte buffer. Portal numbers count from the first
 * portal of their map, so the collecting order must survive until the build. The three sorted
 * lists are walked in step, each map using one run of each.
 */
#include "Engine/Map/Path/PathAssembly.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/Path/PathFlood.h"
#include "Engine/Map/Services/MsProgress.h"

namespace {

void AddSegment(const PathRecord& r, const PathRecord& n, uint32_t portalBase, PathInput* input) {
    // Segments start at the end with the larger y, or the larger x on a level line: (0,0) to
    // (10,0) is stored from (10,0) with vector (-10,0).
    const bool reversed = n.y > r.y || (n.y == r.y && n.x >= r.x);
    const PathRecord& from = reversed ? n : r;
    const PathRecord& to = reversed ? r : n;
    PathSegment s;
    s.start = {from.x, from.y};
    s.end = {to.x, to.y};
    s.vector = {s.end.x - s.start.x, s.end.y - s.start.y};
    // Outlines come from model files: a point that is not a number makes no segment either.
    if ((s.vector.x == 0 && s.vector.y == 0) || !std::isfinite(s.vector.x) || !std::isfinite(s.vector.y)) {
        LogMsgA(LOG_DEBUG, "Degenerate pathing segment at (%g, %g)", s.start.x, s.start.y);
        return;
    }
    s.map = (uint16_t)r.map;
    s.portal = PATH_PORTAL_NONE;
    if (r.flags & PATH_RECORD_PORTAL) {
        // Numbered within its map: base 5 with 7 portals held gives 2. The degenerate case has
        // already returned, so no portal is added without its segment.
        s.portal = (uint16_t)(input->portals.size() - portalBase);
        uint8_t flags = 0;
        // Turning the segment round swaps its sides, so the two crossing bits trade places.
        if (r.flags & PATH_RECORD_CROSS_A) flags |= reversed ? 2 : 1;
        if (r.flags & PATH_RECORD_CROSS_B) flags |= reversed ? 1 : 2;
        input->portals.push_back({(uint16_t)r.map, r.targetMap, r.portalId, flags});
    }
    input->segments.push_back(s);
}

}  // namespace

// Truncation after rounding pulls toward zero: 7.4 gives 7, then 1, then 4, while -7.5 gives -8,
// then -2, then -8.
void PathDataStartSeed(float x, float y, PathSeed* seed) {
    // Round half away from zero, then a multiple of 4 toward zero.
    const int32_t qx = (int32_t)std::round(x) / 4, qy = (int32_t)std::round(y) / 4;
    // Start points checked against PATH_START_LIMIT fit the 16-bit cast: 131071 / 4 is 32767.
    seed->x = (double)((int16_t)qx * 4);
    seed->y = (double)((int16_t)qy * 4);
    seed->map = 0;
}

void PathDataAddRecords(uint32_t count, const PathRecord* records, PathInput* input) {
    uint32_t portalBase = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const PathRecord& r = records[i];
        // Records of one map must stand together, or its portal numbers would restart midway.
        if (i == 0 || (uint16_t)r.map != (uint16_t)records[i - 1].map) portalBase = (uint32_t)input->portals.size();
        if (r.flags & PATH_RECORD_SEED) {
            input->seeds.push_back({r.x, r.y, (uint16_t)r.map});
            continue;
        }
        // A record without the break flag that ends the list or its map has no next one to
        // reach: a segment into another map would cut this one.
        if (!(r.flags & PATH_RECORD_BREAK) && i + 1 < count && (uint16_t)records[i + 1].map == (uint16_t)r.map)
            AddSegment(r, records[i + 1], portalBase, input);
    }
}

bool PathDataCollect(uint32_t settingsTop, const MathRect& rect, uint32_t settings, uint32_t startCount,
                     const float* startPoints, const PathGround& ground, const std::vector<PathRecord>& records,
                     const std::vector<MathVec2>& linePoints, const std::vector<uint16_t>& propOwners,
                     MsProgress*, PathInput* input) {
    for (uint32_t i = 0; i < startCount; ++i) {
        const float x = startPoints[2 * i], y = startPoints[2 * i + 1];
        // Written as a negated range test so that a NaN coordinate is refused too.
        if (!(x < PATH_START_LIMIT && x > -PATH_START_LIMIT && y < PATH_START_LIMIT && y > -PATH_START_LIMIT)) {
            LogMsgA(LOG_ERROR, "PathDataBloat: start point (%g, %g) is out of range", x, y);
            return false;
        }
    }
    std::vector<float> lines;
    for (const MathVec2& p : linePoints) lines.insert(lines.end(), {p.x, p.y});
    if (!PathFloodTerrain(settingsTop, ground.width, ground.height, ground.heights, rect.x0, rect.y1,
                          (settings & 1) != 0, startCount, startPoints, (uint32_t)lines.size() / 2, lines.data(),
                          &input->segments))
        return false;
    // Tested before the records are added, since their outlines would hide a flood that found
    // nothing.
    if (input->segments.empty()) {
        LogMsgA(LOG_ERROR, "PathDataBloat: no start point lies on walkable ground; the map has no path");
        return false;
    }
    for (uint32_t i = 0; i < startCount; ++i) {
        PathSeed seed;
        PathDataStartSeed(startPoints[2 * i], startPoints[2 * i + 1], &seed);
        input->seeds.push_back(seed);
    }
    PathDataAddRecords((uint32_t)records.size(), records.data(), input);
    input->propIndex = propOwners;
    return true;
}

bool PathDataBuildMaps(uint32_t stage, const PathInput& input, MsProgress* progress, Array<uint8_t>* out) {
    // Each map's run is taken in the order collected.
    std::vector<PathSegment> segments = input.segments;
    std::vector<PathPortalInput> portals = input.portals;
    std::vector<PathSeed> seeds = input.seeds;
    // The sorts must be stable: a segment's portal number is an offset into its map's run in
    // collected order.
    std::stable_sort(segments.begin(), segments.end(), [](auto& a, auto& b) { return a.map < b.map; });
    std::stable_sort(portals.begin(), portals.end(), [](auto& a, auto& b) { return a.ownMap < b.ownMap; });
    std::stable_sort(seeds.begin(), seeds.end(), [](auto& a, auto& b) { return a.map < b.map; });
    // An offset, not a pointer, because the buffer grows before the count is stored here.
    const uint32_t countAt = out->Count();
    out->AddRaw(4);
    PathBuildLinkTable* links = PathBuildLinkTableCreate();
    uint32_t built = 0;
    bool ok = true;
    size_t s = 0, p = 0, d = 0;
    for (uint32_t map = 0; ok && s < segments.size(); ++map) {
        // Maps must be numbered without gaps: with segments for 0 and 2 only, this stops at 1.
        if (segments[s].map != map) {
            LogMsgA(LOG_ERROR, "PathDataBloat: path map %u has no pathing segment", map);
            ok = false;
            break;
        }
        const size_t s0 = s, p0 = p, d0 = d;
        while (s < segments.size() && segments[s].map == map) ++s;
        while (p < portals.size() && portals[p].ownMap == map) ++p;
        while (d < seeds.size() && seeds[d].map == map) ++d;
        if (progress) MsProgressBegin(progress, map == 0 ? 1.0f : 0.0f);
        ok = PathBuildMap(stage, map, (uint32_t)(s - s0), segments.data() + s0, (uint32_t)(p - p0),
                          portals.data() + p0, (uint32_t)(d - d0), seeds.data() + d0, progress, links, out);
        if (progress) MsProgressEnd(progress);
        if (!ok) LogMsgA(LOG_ERROR, "Failed to build path map for map index %d", (int)map);
        else ++built;
    }
    // One link table serves the whole loop, and failures leave the loop through ok or break so
    // that it is still freed.
    PathBuildLinkTableDestroy(links);
    ByteStoreLe32(out->Ptr() + countAt, built);
    // Catches missing maps at the end of the numbering, which the gap test cannot see: a list of
    // three entries with only maps 0 and 1 built fails here.
    if (ok && built < input.propIndex.size()) {
        LogMsgA(LOG_ERROR,
                "This map has %u pathable props but only %u pathing maps were built. This can happen when there are "
                "props that have nothing but degenerate pathing segments. Check for props that have been placed in "
                "ways that would invalidate their pathing.  For example a horizontal walkable plane that has been "
                "rotated making it vertical would cause this error.Check VezIdev.log for the locations of the "
                "degenerate pathing data.",
                (uint32_t)input.propIndex.size(), built);
        ok = false;
    }
    return ok;
}
