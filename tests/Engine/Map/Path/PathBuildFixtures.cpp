/*
 * Turns plain coordinates into build segments, builds maps from them and wraps the resulting
 * blocks in a bloated Path chunk that PathDataImport can read. PbBuildAndImport runs the whole
 * path: PbBuild for each map in order, then PbChunk, then PbImport. The maps of one chunk share a
 * link table and one growing block array, so their order matters.
 */
#include "PathBuildFixtures.h"

#include "Base/Rtl/Byte.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsMap.h"

namespace {
const uint32_t s_guid[4] = {1, 2, 3, 4};

void Put16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }
void Put32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
}  // namespace

PathSegment PbSegment(double x0, double y0, double x1, double y1, uint16_t portal, uint16_t map) {
    // Segments run downwards, and level ones run from right to left: (0, 0) to (100, 0) is stored
    // starting at (100, 0). The vector is taken after the swap and so points the same way.
    if (y1 > y0 || (y1 == y0 && x1 > x0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    PathSegment s;
    s.start = {x0, y0};
    s.end = {x1, y1};
    s.vector = {x1 - x0, y1 - y0};
    s.map = map;
    s.portal = portal;
    return s;
}

void PbPolygon(const std::vector<double>& xy, std::vector<PathSegment>* segments, uint16_t map) {
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        // The last point joins back to the first, so callers must not repeat it: with four points,
        // i = 3 gives j = 0.
        const size_t j = (i + 1) % n;
        segments->push_back(PbSegment(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1], PATH_PORTAL_NONE, map));
    }
}

bool PbBuild(uint32_t mapIndex, const PbMap& map, PathBuildLinkTable* links, Array<uint8_t>* block) {
    return PathBuildMap(MAP_STAGE_BLOAT, mapIndex, (uint32_t)map.segments.size(), map.segments.data(),
                        (uint32_t)map.portals.size(), map.portals.data(), (uint32_t)map.seeds.size(),
                        map.seeds.data(), nullptr, links, block);
}

std::vector<uint8_t> PbChunk(uint32_t mapCount, const Array<uint8_t>& blocks) {
    Array<uint8_t> out;
    Put32(&out, PATH_SIGNATURE);
    Put32(&out, PATH_VERSION);
    Put32(&out, 1);
    MsChunkWriteTag(MAP_STAGE_BLOAT, 7, 2, nullptr, &out);
    Put16(&out, 0);
    uint32_t sizeOffset;
    // The size of the map blocks is not known yet, so the tag is written with 0 and MsChunkEndTag
    // completes it through sizeOffset.
    MsChunkWriteTag(MAP_STAGE_BLOAT, 8, 0, &sizeOffset, &out);
    Put32(&out, mapCount);
    out.Append(blocks.Ptr(), blocks.Count());
    MsChunkEndTag(MAP_STAGE_BLOAT, sizeOffset, &out);
    MsChunkWriteTag(MAP_STAGE_BLOAT, 12, 2, nullptr, &out);
    Put16(&out, 1);
    Put16(&out, 0);
    MsChunkWriteTag(MAP_STAGE_BLOAT, 13, 6, nullptr, &out);
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, 0);
    MsChunkWriteTag(MAP_STAGE_BLOAT, 14, 5, nullptr, &out);
    // The checksum is a plain 0, not computed from the maps.
    Put32(&out, 0);
    out.Add(0);
    MsChunkWriteTag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END, 0, nullptr, &out);
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

PathState* PbImport(const std::vector<uint8_t>& chunk) {
    return PathDataImport(s_guid, (uint32_t)chunk.size(), chunk.data(), nullptr);
}

PathState* PbBuildAndImport(const std::vector<PbMap>& maps) {
    PathBuildLinkTable* links = PathBuildLinkTableCreate();
    Array<uint8_t> blocks;
    bool ok = true;
    // Stops at the first map that fails. The shared table lets a later map see the portals
    // recorded by earlier ones.
    for (size_t i = 0; i < maps.size() && ok; ++i) ok = PbBuild((uint32_t)i, maps[i], links, &blocks);
    // Destroyed before the failure return so that both outcomes release it.
    PathBuildLinkTableDestroy(links);
    if (!ok) return nullptr;
    return PbImport(PbChunk((uint32_t)maps.size(), blocks));
}

PbPath::~PbPath() {
    // The path is null when a build or import failed.
    if (path) PathFree(path);
}
