/*
 * Turns trapezoids into outline segments, stored as consecutive point pairs, and sizes and fills a
 * byte map over the map rectangle. The outline keeps only true borders: sides that lead to no
 * portal, and the parts of top and bottom edges that no neighbour touches. The tile map is checked
 * for size, set to 1 throughout and then handed to PathFloodTileMap.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathFlood.h"
#include "Engine/Map/Path/PathInternal.h"

// Development aids: a tile map of the walkable ground and the outline of the path data.

namespace {

constexpr float PATH_TILE = 96.0f;
constexpr uint64_t PATH_MAX_TILES = 1u << 24;

void Add(std::vector<MathVec2>* segments, float x0, float y0, float x1, float y1) {
    segments->push_back({x0, y0});
    segments->push_back({x1, y1});
}

// The stretches of a horizontal edge [left, right] at y that the neighbours' facing edges
// [l, r] leave uncovered.
void Uncovered(std::vector<MathVec2>* segments, float y, float left, float right, PathTrapezoid* const neighbours[2],
               bool above) {
    // Sweeps from left to right, so the neighbours must be ordered by x. For an edge from 0 to 10
    // with neighbours over 0 to 4 and 6 to 10, only 4 to 6 is added.
    float from = left;
    for (int i = 0; i < 2; ++i) {
        const PathTrapezoid* n = neighbours[i];
        if (!n) continue;
        float l = above ? n->bottomLeftX : n->topLeftX;
        float r = above ? n->bottomRightX : n->topRightX;
        if (l > from) Add(segments, from, y, l, y);
        from = r;
    }
    if (right > from) Add(segments, from, y, right, y);
}

}  // namespace

namespace IPath {

void PathTrapezoidOutline(const PathTrapezoid& t, std::vector<MathVec2>* segments) {
    if (t.portalLeft == PATH_PORTAL_NONE && (t.topLeftX != t.bottomLeftX || t.topY != t.bottomY))
        Add(segments, t.bottomLeftX, t.bottomY, t.topLeftX, t.topY);
    if (t.portalRight == PATH_PORTAL_NONE && (t.topRightX != t.bottomRightX || t.topY != t.bottomY))
        Add(segments, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
    // A triangle whose point faces an empty side has no edge to draw there. If both its slanted
    // sides are portals, the opposite edge is drawn instead.
    bool bothPortals = t.portalLeft != PATH_PORTAL_NONE && t.portalRight != PATH_PORTAL_NONE;
    bool topLength = t.topRightX > t.topLeftX;
    bool bottomLength = t.bottomRightX > t.bottomLeftX;
    // Slot 0 stands for both: a lone neighbour must be in above[0], or it is ignored. The same
    // goes for below.
    if (!t.above[0]) {
        if (topLength)
            Add(segments, t.topLeftX, t.topY, t.topRightX, t.topY);
        else if (bothPortals)
            Add(segments, t.bottomLeftX, t.bottomY, t.bottomRightX, t.bottomY);
    } else {
        Uncovered(segments, t.topY, t.topLeftX, t.topRightX, t.above, true);
    }
    if (!t.below[0]) {
        if (bottomLength)
            Add(segments, t.bottomLeftX, t.bottomY, t.bottomRightX, t.bottomY);
        else if (bothPortals)
            Add(segments, t.topLeftX, t.topY, t.topRightX, t.topY);
    } else {
        Uncovered(segments, t.bottomY, t.bottomLeftX, t.bottomRightX, t.below, false);
    }
}

}  // namespace IPath

bool PathBuildTileMap(const PathState* path, uint32_t tileDims[2], Array<uint8_t>* tileMap) {
    ASSERT_TEXT(tileDims, "tileDims");
    ASSERT_TEXT(tileMap, "tileMap");
    const MathRect& r = path->mapRect;
    // The default mapRect spans 6.0e38, which overflows a float to infinity, so it is turned down
    // by the size check along with NaN and negative sizes.
    float w = (r.x1 - r.x0) / PATH_TILE;
    float h = (r.y1 - r.y0) / PATH_TILE;
    // The rectangle comes from the map file: bound the buffer before sizing it.
    if (!(w >= 0.0f && h >= 0.0f && (double)w * (double)h <= (double)PATH_MAX_TILES)) return false;
    uint32_t columns = MathRoundToUnsigned(w);
    uint32_t rows = MathRoundToUnsigned(h);
    // Rounding can enlarge the product: 1.6 by 10,000,000 passes the first check, but 2 by
    // 10,000,000 is above the limit. The outputs are still untouched at this point.
    if ((uint64_t)columns * rows > PATH_MAX_TILES) return false;
    tileDims[0] = columns;
    tileDims[1] = rows;
    tileMap->SetCountExact(columns * rows);
    for (uint32_t i = 0; i < columns * rows; ++i) (*tileMap)[i] = 1;
    PathFloodTileMap(path, r.x0, r.y1, tileDims, tileMap->Ptr());
    return true;
}
