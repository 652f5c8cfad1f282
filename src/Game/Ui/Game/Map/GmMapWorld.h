// The full-screen world map over the game view: the world-map view of the player's world with
// location tags, the player's marker and quest markers, the local and whole-world views with
// their animated zoom, the map info dialog and travel, and the inset map of an instance
// outside the world's drawn area. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: a pointer to the world id of the played mission.
void GmMapWorldProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_MAP_WORLD_MSG_SHOWN = 85;                 // p1: 1 shown, 0 hidden
constexpr uint32_t GM_MAP_WORLD_NOTIFY_CLOSE = 7;               // to the parent: hide the world map
constexpr uint32_t GM_MAP_WORLD_MSG_TRAVEL = 0x1000017F;        // {mission, territory, language, district}
constexpr uint32_t GM_MAP_WORLD_MSG_TRAVEL_GUILD = 0x1000017C;  // the guild's record
constexpr uint32_t GM_MAP_WORLD_MSG_TRAVEL_OTHER = 0x1000017E;
enum : uint32_t {
    GM_MAP_WORLD_CHILD_CLOSE = 0,
    GM_MAP_WORLD_CHILD_BUTTON = 1,
    GM_MAP_WORLD_CHILD_INSET_BUTTON = 2,
    GM_MAP_WORLD_CHILD_TRAVEL_DIALOG = 3,
    GM_MAP_WORLD_CHILD_PLAYER = 4,
    GM_MAP_WORLD_CHILD_INFO = 5,
    GM_MAP_WORLD_CHILD_GUIDE = 6,
    GM_MAP_WORLD_CHILD_INSET = 7,
    GM_MAP_WORLD_CHILD_HEADING = 8,
    GM_MAP_WORLD_CHILD_TAG_FIRST = 9,  // + mission id
};
