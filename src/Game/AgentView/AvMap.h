// What the agent views keep per map: the map type and mission record, the explored trail
// (where the player's character walked, on a grid of 1152-unit cells for the map window) and
// the timed decals. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Map/MapOverlay.h"

struct ConstMissionClientData;

constexpr float AV_TRAIL_CELL = 1152.0f;
constexpr uint16_t AV_TRAIL_VISITED = 0x8000;
// The mission client's map types (MissionCliGetMap, AvMapGetType), which the views test.
constexpr uint32_t AV_MAP_OUTPOST = 0;
constexpr uint32_t AV_MAP_GAME = 1;
constexpr uint32_t AV_MAP_NONE = 2;  // no map loaded

void AvMapInit();
void AvMapDestroy();
// AV_MAP_OUTPOST, AV_MAP_GAME, or AV_MAP_NONE without a map.
uint32_t AvMapGetType();
uint32_t AvMapGetMissionFlags();
uint32_t AvMapGetMissionKind();
// (x, y) on the ground of the plane.
void AvMapGroundPoint(float* out, const float* mapPoint, uint32_t plane);

// Sized over the current map's rectangle, all cells unvisited.
void AvTrailInit();
void AvTrailDestroy();
void AvTrailMark(const float* position);
// Row by row from the map's (x0, y0); a visited cell holds 0x8000 | subY << 6 | subX.
const uint16_t* AvTrailGetGrid(uint32_t* width, uint32_t* height);

// Decal flags: show at the class's show time, fading in, fading out, scaling.
constexpr uint32_t AV_DECAL_SHOW = 1;
constexpr uint32_t AV_DECAL_FADE_IN = 2;
constexpr uint32_t AV_DECAL_FADE_OUT = 4;
constexpr uint32_t AV_DECAL_SCALE = 8;
constexpr uint32_t AV_DECAL_CLASSES = 2;

void AvDecalInit();
void AvDecalDestroy();
void AvDecalUpdate(float elapsed);
// The decal takes over the overlay and closes it when its life ends.
void AvDecalAdd(uint32_t decalClass, HMapOverlay overlay, uint32_t flags);
uint32_t AvDecalCount();
