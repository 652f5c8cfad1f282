// The world map's rules: where a mission lies on the world map, how world points become map
// pixels, which places the player sees and may travel to, the ports a character can sail
// from and who holds a frontier place. Map pixels run x to the right and y downward; one map
// pixel is 96 world units. Stateless; game thread (they read the client modules).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct MathVec2;

// A rectangle of map pixels as the mission records keep it.
struct GmMapRect {
    uint32_t x0, y0, x1, y1;
};

constexpr float GM_MAP_WORLD_UNITS_PER_PIXEL = 96.0f;
constexpr uint32_t GM_MAP_CELL_PIXELS = 32;  // one explored cell

// Travel flags of a place.
constexpr uint32_t GM_MAP_TRAVEL = 0x1;     // may travel there (info dialog, double click)
constexpr uint32_t GM_MAP_UNLOCKED = 0x2;   // shown as an unlocked place
constexpr uint32_t GM_MAP_SHOWN = 0x4;      // shown (also locked, as the active quest's mission)

// Mission record flags these rules read.
constexpr uint32_t GM_MAP_MISSION_HIDDEN = 0x20;
constexpr uint32_t GM_MAP_MISSION_PORTS = 0x10000;       // reached through the ports
constexpr uint32_t GM_MAP_MISSION_OWN_IMAGE = 0x40000;   // the map has an image of its own
constexpr uint32_t GM_MAP_MISSION_SUCCESSOR = 0x8000000; // travel goes to the successor

// Rectangle A or B of the mission by the current map type: an outpost takes A unless A is all
// zero, a game map B unless B is all zero.
void GmMapGetMissionRect(GmMapRect* out, uint32_t mission);
// A world point in map pixels inside the mission rectangle r over the current map; an empty r
// gives its origin.
void GmMapWorldToMap(MathVec2* out, const GmMapRect& r, const MathVec2& world);
// Where a quest marker for the mission is drawn; +infinity on both axes when there is none
// (no mission, an empty current rectangle, another world, no position and no rectangle).
void GmMapGetMissionMarkerPos(MathVec2* out, const GmMapRect& current, uint32_t mission);
// The active quest's mission, MISSIONS when none.
uint32_t GmMapGetActiveQuestMission();
// GM_MAP_TRAVEL, GM_MAP_UNLOCKED and GM_MAP_SHOWN of a place. A successor of MISSIONS behind
// GM_MAP_MISSION_SUCCESSOR is fatal.
uint32_t GmMapGetTravelFlags(uint32_t mission);
// The ports a character can sail from to a place of sourceWorld (< WORLDS): emptied, then
// filled by the chapters' ports it has unlocked. An observer gets none.
void GmMapGetPortList(uint32_t sourceWorld, Array<uint32_t>* portList);
// 0 or 1 for the faction holding a frontier place of world 2, 4 for none.
uint32_t GmMapGetMissionFaction(uint32_t mission);
// The team colour of a faction: 0 -> 1, 1 -> 2, anything else -> 5.
uint32_t GmMapFactionColor(uint32_t faction);
// Whether the current map is drawn from its own image (always while observing).
bool GmMapUsesMissionImage();
// Whether a map shows the trail: not an outpost, and without GM_MAP_MISSION_OWN_IMAGE.
bool GmMapShowsTrail(uint32_t mapType, uint32_t missionFlags);
// Whether the explored cell holding the map point is explored. Without explored data (width
// 0) everything is; a point outside the grid (or left of or above it) is not.
bool GmMapIsExplored(const MathVec2& point);
