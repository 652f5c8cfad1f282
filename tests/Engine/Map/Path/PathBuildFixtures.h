// Path maps built from segments and read back: segments and polygons in build form, the
// bloated chunk around built map blocks, and its import.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Path/PathBuild.h"
#include "Engine/Map/Path/PathData.h"

// The segment between two points, started at the one with the greater (y, x).
PathSegment PbSegment(double x0, double y0, double x1, double y1, uint16_t portal = PATH_PORTAL_NONE,
                      uint16_t map = 0);
// The closed polygon through the points (x, y pairs), appended to segments.
void PbPolygon(const std::vector<double>& xy, std::vector<PathSegment>* segments, uint16_t map = 0);

// One map built and written on its own: its block, or empty when the build failed.
struct PbMap {
    std::vector<PathSegment> segments;
    std::vector<PathPortalInput> portals;
    std::vector<PathSeed> seeds;
};
bool PbBuild(uint32_t mapIndex, const PbMap& map, PathBuildLinkTable* links, Array<uint8_t>* block);
// Builds the maps in order into one bloated chunk; null when a build or the import fails.
PathState* PbBuildAndImport(const std::vector<PbMap>& maps);
// The bloated chunk around map blocks already written (count of them in mapCount).
std::vector<uint8_t> PbChunk(uint32_t mapCount, const Array<uint8_t>& blocks);
PathState* PbImport(const std::vector<uint8_t>& chunk);

// Frees the path with the holder.
struct PbPath {
    PathState* path;
    explicit PbPath(PathState* p) : path(p) {}
    ~PbPath();
    PbPath(const PbPath&) = delete;
    PbPath& operator=(const PbPath&) = delete;
};
