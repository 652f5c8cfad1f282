// The game UI's plain entry points: what the UI toolkit and other windows ask of the game
// windows without depending on their modules (display values of items and missions, how long
// a spoken line stays, the friend list's memory of players met). Interactive thread only;
// each reads the client modules' state as it is at the call.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

class BitArray;

// True when bit / 32 is below the set's word count and the bit is set; a null set has no
// bits.
bool GmApiBitsTest(const BitArray* bits, uint32_t bit);

// How long a spoken line stays, in seconds: 1 + 0.075 a character. The text must not be null
// (a programming error).
float GmApiTextDuration(const char16_t* text);

// The text id naming an item type for the vendor and item windows (GM_API_TEXT_NONE when
// the type has none); flags are the item's flag word.
uint32_t GmApiItemTypeText(uint32_t itemType, uint32_t flags);

// The map state of a mission, which picks the arrival label's subtitle and the map's
// location tags. A mission past the tables has state 0 (logged).
uint32_t GmApiMissionMapState(uint32_t mission);

// Who may be watched when selected: the user himself, anyone for an observer, and while the
// controlled character is dead the players and heroes of the user's party. 0 is nobody.
bool GmApiCanObservePlayer(uint32_t player);
bool GmApiCanObserveAgent(uint32_t agent);

// Adds the player's account name to the friend list in `category` (3 players met in the
// party, 4 trade partners); nothing when the player has no known name.
void GmApiRememberPlayer(uint32_t player, uint32_t category);

constexpr uint32_t GM_API_TEXT_NONE = 100298;
// Item flag bits the type text reads.
constexpr uint32_t GM_API_ITEM_FLAG_UNIQUE = 0x10000;
constexpr uint32_t GM_API_ITEM_FLAG_IDENTIFIED = 0x100000;
constexpr uint32_t GM_API_ITEM_FLAG_PVP = 0x4000000;
// The mission whose map state comes from three story bits rather than its client data.
constexpr uint32_t GM_API_MISSION_STORY_BITS = 38;

// The skill's description over its level range (0 to 12, 15 for a skill with a title),
// concise or full, for the UI's concise description. A skill id past the table, or 0, has no
// description: null, logged.
const char16_t* GmApiSkillConciseText(uint32_t skill, bool concise);

// A fixed view of a map point looking along yaw (radians), as the camera places one: where the
// camera stands and where it looks. The camera's own state is left alone.
void GmApiCameraFromPoint(const MathVec2& point, float yaw, MathVec3* position, MathVec3* target);
