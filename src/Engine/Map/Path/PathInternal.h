// What the path finder's files share among themselves. Game thread.
#pragma once

#include <cstdint>

#include <vector>

#include "Engine/Map/Path/PathData.h"

namespace IPath {
// A path object on fresh static data (no planes) for the map of that identity.
PathState* PathStateNew(const uint32_t mapGuid[4]);
// Sizes and clears the per-plane and per-trapezoid tables once the data is read.
void PathStatePrepare(PathState* path);
// The id of the current map for the log lines; the map front end does not number maps yet.
uint32_t PathLogMapId();

// Point location, exact and within 50 units; both under the names their log lines use.
PathTrapezoid* FindTrapezoid(PathState* path, const PathPosition& position);
PathTrapezoid* FindBufferTrapezoid(PathState* path, const PathPosition& position);
// FindTrapezoid, else FindBufferTrapezoid and the position snapped onto that trapezoid; *out
// keeps the input's map. Null (and the position unchanged) when neither finds one.
PathTrapezoid* PathLocate(PathState* path, const PathPosition& position, PathPosition* out);
// Sides count as inside, the top and bottom lines do not.
bool PathPointInTrapezoid(const MathVec2& point, const PathTrapezoid& t);
// 0 inside, else the squared distance to the nearest edge.
float PathTrapezoidDistanceSq(const MathVec2& point, const PathTrapezoid& t);

// The search: at most maxCount points toward the goal (the start not among them) into
// points; the count is always stored. Fatal: maxCount 0 ("maxCount").
void PathFindSearch(PathState* path, const PathPosition& start, const PathPosition& goal, float limit,
                    uint32_t maxCount, uint32_t* count, PathPosition* points);
// The string pulled through the found chain from the start node to the goal node, ending at
// target; answers the count written.
uint32_t PathFind(PathState* path, PathNode* startNode, PathNode* goalNode, const PathPosition& target,
                  const PathPosition& start, const PathPosition& goal, uint32_t maxCount, PathPosition* points);
// The portal stretch between trapezoid c and t across c's left side (or its right side):
// top and bottom points; false when the two do not overlap.
bool PathPortalStretch(const PathTrapezoid& c, const PathTrapezoid& t, bool leftSide, MathVec2* top,
                       MathVec2* bottom);
// The direction walk: mode 1 one straight walk, mode 0 sliding along walls too. False, with
// count 0, when a limit was exceeded.
bool PathDir(PathState* path, const PathPosition& start, float dx, float dy, float distance, uint32_t mode,
             uint32_t maxCount, uint32_t* count, PathPosition* points);
// Cross product with tolerances: 0 for near-parallel vectors and for zero vectors.
float PathCrossTolerant(const MathVec2& a, const MathVec2& b);
// The limit log lines are not written while recorded events are replayed.
bool PathMayLogLimits();
// MathMax and MathMin (the second operand on a tie or NaN), inline for the search's and the
// funnel's inner loops.
inline float PathMax(float a, float b) { return b < a ? a : b; }
inline float PathMin(float a, float b) { return b > a ? a : b; }
}  // namespace IPath

namespace IPath {
// The walls of trapezoid t as point pairs appended to segments: sides without a portal,
// and the stretches of its top and bottom edges that no neighbour covers.
void PathTrapezoidOutline(const PathTrapezoid& t, std::vector<MathVec2>* segments);
}  // namespace IPath
