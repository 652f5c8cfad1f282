/*
 * Replaces the map's path queries with flat, open ground holding circular obstacles that the test
 * adds. Only the point test and the area query look at the obstacles; distances and paths run
 * straight through them. The obstacles and the walk plane persist between tests until
 * FakeMapPathReset.
 */
#include "support/fakes/FakeMapPath.h"

#include <cmath>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Map/MapPath.h"

namespace {

struct Circle {
    float x, y, radius;
};

std::vector<Circle> s_obstacles;
uint32_t s_walkPlane = 0;

}  // namespace

void FakeMapPathReset() {
    s_obstacles.clear();
    s_walkPlane = 0;
}

void FakeMapPathAddObstacle(float x, float y, float radius) { s_obstacles.push_back({x, y, radius}); }

void FakeMapPathSetWalkPlane(uint32_t plane) { s_walkPlane = plane; }

void MapGetRect(MathRect* out) { *out = {0, 0, 0, 0}; }

float MapQueryAltitudeAt(const MapPoint&, float) { return 0.0f; }

uint32_t MapIsPathPointFree(const MapPoint& position) {
    for (const Circle& c : s_obstacles) {
        float dx = position.x - c.x, dy = position.y - c.y;
        // Compares squares to avoid a root. A point exactly on the edge counts as free.
        if (dx * dx + dy * dy < c.radius * c.radius) return 0;
    }
    return 1;
}

float MapQueryPathDistance(const MapPoint& a, const MapPoint& b, float limit, uint32_t) {
    float d = sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    // Capped just past the limit, so too far still reads as more than the limit: with limit 10, a
    // distance of 25 gives 11.
    return d < limit + 1.0f ? d : limit + 1.0f;
}

void MapQueryPath(const MapPoint&, const MapPoint& to, float, uint32_t, uint32_t* count, MapPoint* points) {
    points[0] = to;
    *count = 1;
}

void MapQueryPathDirection(const MapPoint& from, float vx, float vy, uint32_t, uint32_t, uint32_t* count,
                           MapPoint* points) {
    points[0] = {from.x + vx, from.y + vy, s_walkPlane, 0};
    *count = 1;
}

// Finds the earliest time at which a circle moving from origin touches an obstacle whose centre
// lies within clip, edges included. With no hit it returns INFINITY and a radius of 0.
float MapQueryPathArea(const MathVec2& origin, const MathVec2& velocity, float radius, const MathRect& clip,
                       MathVec2* centre, float* obstacleRadius) {
    float best = INFINITY;
    *centre = {INFINITY, INFINITY};
    *obstacleRadius = 0;
    for (const Circle& c : s_obstacles) {
        if (c.x < clip.x0 || c.x > clip.x1 || c.y < clip.y0 || c.y > clip.y1) continue;
        float ox = origin.x - c.x, oy = origin.y - c.y;
        float reach = radius + c.radius;
        float a = velocity.x * velocity.x + velocity.y * velocity.y;
        float b = 2 * (velocity.x * ox + velocity.y * oy);
        float cc = ox * ox + oy * oy - reach * reach;
        float t = INFINITY;
        if (cc <= 0) {
            t = b < 0 ? 0 : INFINITY;  // touching: only moving in counts
        } else if (a > 0 && b * b - 4 * a * cc > 0) {
            // The smaller root is the moment of first contact. From (0,0) at velocity (2,0) with
            // radius 1, an obstacle of radius 1 at (10,0) gives a=4, b=-40, cc=96, so
            // t=(40-8)/8=4. A negative root means the contact lies behind the motion.
            t = (-b - sqrtf(b * b - 4 * a * cc)) / (2 * a);
            if (t < 0) t = INFINITY;
        }
        if (t < best) {
            best = t;
            *centre = {c.x, c.y};
            *obstacleRadius = c.radius;
        }
    }
    return best;
}
