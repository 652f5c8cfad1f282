// A flat map for tests of the agent engine: it stands in for the map's walking queries
// (Engine/Map/MapPath.h). The ground is open everywhere on plane 0 except for the static
// obstacle circles the test puts down; path distances are straight distances, a path is the
// straight line to its goal and a walk ends where its vector does. Game thread; one map per
// process, emptied by FakeMapPathReset.
#pragma once

#include <cstdint>

void FakeMapPathReset();
// A static obstacle circle that discs moving on the map touch.
void FakeMapPathAddObstacle(float x, float y, float radius);
// The plane every walk reports from now on (plane 0 by default): another plane makes a
// detour impossible.
void FakeMapPathSetWalkPlane(uint32_t plane);
