// What the path finder's files share among themselves. Game thread.
#pragma once

#include <cstdint>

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
}  // namespace IPath
