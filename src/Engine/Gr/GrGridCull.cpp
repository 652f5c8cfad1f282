/*
 * Projects the view frustum onto the XY plane and turns its outline into column spans for grid
 * rows. GrCullGrid fetches the frustum's planes and points, takes their bounding box, and passes
 * the eight edges to GrCullAddEdgeLine, which collects the outline's lines. The rows inside the
 * box are then cut by every line, and rows outside it get an empty span. Nothing is kept between
 * calls.
 */
#include "Engine/Gr/GrGridCull.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// Slack, in the units of x, for rounding that lets a row's two bounds cross slightly near a
// corner.
constexpr float TOLERANCE = 0.1f;

// The pyramid's eight edges: the two planes meeting there, the end points, and each face's
// other points (a triangle's single one twice).
struct Edge {
    uint8_t planeA, planeB, p0, p1, a1, a2, b1, b2;
};
// Entries 0 to 3 join point 0 to corners 1 to 4; entries 4 to 7 are the base's sides, all on plane
// 4. In entry 0, planes 0 and 1 meet along points 0 and 1, with point 4 completing the first face
// and point 2 the second.
constexpr Edge EDGES[8] = {
    {0, 1, 0, 1, 4, 4, 2, 2}, {1, 2, 0, 2, 1, 1, 3, 3}, {2, 3, 0, 3, 2, 2, 4, 4}, {3, 0, 0, 4, 3, 3, 1, 1},
    {0, 4, 1, 4, 0, 0, 3, 2}, {1, 4, 2, 1, 0, 0, 4, 4}, {2, 4, 3, 2, 0, 0, 1, 4}, {3, 4, 4, 3, 0, 0, 2, 1},
};

float DistSq(const MathVec3& a, const MathVec3& b) {
    float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// An edge-on face keeps only its longest edge.
bool ShorterThanFaceEdges(const MathVec3* points, const MathVec3& p0, const MathVec3& p1, uint32_t o1, uint32_t o2) {
    // Squared lengths order the same way as lengths. The test is strict, so edges of equal length
    // are both kept.
    float d = DistSq(p0, p1);
    return d < DistSq(p0, points[o1]) || d < DistSq(p1, points[o1]) || d < DistSq(p0, points[o2]) ||
           d < DistSq(p1, points[o2]);
}

}  // namespace

void GrCullAddEdgeLine(uint32_t* lineCount, MathVec3* lines, const MathPlane* planes, const MathVec3* points,
                       uint32_t edge) {
    const Edge& e = EDGES[edge];
    const MathVec3& p0 = points[e.p0];
    const MathVec3& p1 = points[e.p1];
    const MathPlane& a = planes[e.planeA];
    const MathPlane& b = planes[e.planeB];
    // A vertical edge projects to a single point and has no direction; its length of 0 would go
    // into the reciprocal root below.
    if (p0.x == p1.x && p0.y == p1.y) return;
    // When both faces look up, or both down, the edge lies inside the outline.
    if ((a.nz < 0 && b.nz < 0) || (a.nz > 0 && b.nz > 0)) return;
    // All edges of a vertical face project onto one line, so the shorter ones add no bound.
    if (a.nz == 0 && ShorterThanFaceEdges(points, p0, p1, e.a1, e.a2)) return;
    if (b.nz == 0 && ShorterThanFaceEdges(points, p0, p1, e.b1, e.b2)) return;
    float ex = p1.x - p0.x, ey = p1.y - p0.y;
    float q = ex * ex + (p0.y - p1.y) * (p0.y - p1.y);
    // q turns from the squared length into its reciprocal root, which scales the normal to about
    // unit length. line.z then makes the line pass through p0.
    MathFastRecipSqrt(&q);
    MathVec3 line;
    line.x = (p0.y - p1.y) * q;
    line.y = (p1.x - p0.x) * q;
    line.z = -(line.x * p0.x + line.y * p0.y);
    // Such a line bounds y alone, which the row limits in GrCullGrid already do, and GrCullGrid
    // divides by x.
    if (line.x == 0) return;
    // The summed face normals tell which side of the edge is outside; the line's normal is flipped
    // to point there.
    float sx = a.nx + b.nx, sy = a.ny + b.ny;
    bool faces = sx * ey - sy * ex > 0;
    bool normal = line.x * ey - line.y * ex > 0;
    if (faces != normal) line = {-line.x, -line.y, -line.z};
    for (uint32_t i = 0; i < *lineCount; ++i)
        if (lines[i].x == line.x && lines[i].y == line.y && lines[i].z == line.z) return;
    ASSERT_TEXT(*lineCount < GR_CULL_MAX_LINE_COUNT, "*lineCount < MAX_LINE_COUNT");
    lines[(*lineCount)++] = line;
}

void GrCullGrid(const MathVec2* gridStep, const GrCullRange* range, int32_t (*rows)[2], int32_t overallBounds[4]) {
    ASSERT_TEXT(gridStep->x > 0, "gridStep.x > 0");
    ASSERT_TEXT(gridStep->y > 0, "gridStep.y > 0");
    ASSERT_TEXT(rows || (range->min == range->max), "horzLineData || (horzLineRange.min == horzLineRange.max)");
    ASSERT_TEXT(rows || overallBounds, "horzLineData || overallBounds");
    const GrFrustum* frustum = GrTransformGetFrustum();
    const MathPlane* planes;
    const MathVec3* points;
    GrFrustumGetPlanes(frustum, &planes, &points);
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (int k = 1; k < 5; ++k) {
        minX = MathMin(minX, points[k].x);
        maxX = MathMax(maxX, points[k].x);
        minY = MathMin(minY, points[k].y);
        maxY = MathMax(maxY, points[k].y);
    }
    float rx = 1 / gridStep->x, ry = 1 / gridStep->y;
    // Floor and ceiling take in partly covered cells, and the maxima are one past the last. With
    // step 10 and x from -3 to 25, minCol is -1 and maxCol 3, so columns -1 to 2 are covered.
    int32_t minCol = MathFloorToInt(minX * rx), minRow = MathFloorToInt(minY * ry);
    int32_t maxCol = MathCeilToInt(maxX * rx), maxRow = MathCeilToInt(maxY * ry);
    MathVec3 lines[GR_CULL_MAX_LINE_COUNT];
    uint32_t lineCount = 0;
    for (uint32_t edge = 0; edge < 8; ++edge) GrCullAddEdgeLine(&lineCount, lines, planes, points, edge);
    if (rows) {
        int32_t r = range->min;
        // rows is indexed from range->min, not by the row number itself.
        for (; r < range->max && r < minRow; ++r) rows[r - range->min][0] = rows[r - range->min][1] = 0;
        float y0 = (float)r * gridStep->y, y1 = y0 + gridStep->y;
        for (; r < range->max && r < maxRow; ++r, y0 = y1, y1 += gridStep->y) {
            float x0 = minX, x1 = maxX;
            for (uint32_t i = 0; i < lineCount; ++i) {
                const MathVec3& l = lines[i];
                ASSERT_TEXT(l.x != 0, "curr->x");
                // Uses the row border where the line leaves the most room, so a cell touched
                // anywhere in the row is kept. For 0.6x + 0.8y - 24 <= 0 and y from 0 to 10, y = 0
                // allows x up to 40, while y = 10 would allow about 26.7.
                float y = l.y > 0 ? y0 : y1;
                float x = (-l.y * y - l.z) / l.x;
                if (l.x >= 0)
                    x1 = MathMin(x1, x);
                else
                    x0 = MathMax(x0, x);
            }
            ASSERT_TEXT(x1 + TOLERANCE >= x0, "x1 + TOLERANCE >= x0");
            rows[r - range->min][0] = MathFloorToInt(x0 * rx);
            rows[r - range->min][1] = MathCeilToInt(x1 * rx);
        }
        for (; r < range->max; ++r) rows[r - range->min][0] = rows[r - range->min][1] = 0;
    }
    if (overallBounds) {
        overallBounds[0] = minCol;
        overallBounds[1] = minRow;
        overallBounds[2] = maxCol;
        overallBounds[3] = maxRow;
    }
}
