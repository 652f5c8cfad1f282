// The map's ground as the agent views ask it (Engine/Map/MapGround.h), over the scripted
// altitude of FakeAgentWorld.h: the normal under a point, where a ray meets the ground and
// the surface kind under a point.
// Link it beside FakeAgentWorld.cpp. Game thread; FakeAvGroundReset forgets the script.
#pragma once

#include "Engine/Map/MapPath.h"

// The normal under a position (null: straight up, (0, 0, -1)).
typedef void (*FakeNormalProc)(const MapPoint& position, float* normal);
void FakeMapSetNormal(FakeNormalProc normal);
// Every ray meets the map this far from its start (NaN: rays meet nothing).
void FakeMapSetRayHit(float distance);
// The surface kind under a position (null: 0 everywhere).
typedef uint32_t (*FakeSurfaceProc)(const MapPoint& position);
void FakeMapSetSurface(FakeSurfaceProc surface);
void FakeAvGroundReset();
