// What the world-map windows read of the client modules below them, in one place so that
// the rules can be tested over small records of a test's own (the reads are the only calls
// into the character, mission, guild, party and map modules and the mission tables).
#pragma once

#include <cstdint>

class BitArray;
struct GuildCliTerritory;
struct ConstMissionClientData;
struct MathRect;
struct MathVec2;

namespace IGmMap {

// A mission's client record; the id must be below MISSIONS.
const ConstMissionClientData* ReadMission(uint32_t mission);
// The chapter's port mission (MISSIONS for none), chapter below CHAPTERS.
uint32_t ReadChapterPort(uint32_t chapter);
// The missions on a world group's map (group below MISSION_WORLD_GROUPS).
const uint32_t* ReadWorldMissions(uint32_t world, uint32_t* count);
// The loaded instance: map type (MISSION_MAP_OUTPOST, ...), its mission's world and flags,
// whether the player observes, the current map's world rectangle.
uint32_t ReadMapType();
uint32_t ReadCurrentWorld();
uint32_t ReadCurrentMissionId();
uint32_t ReadCurrentMissionFlags();
bool ReadObserver();
void ReadMapRect(MathRect* out);
// The character: the active quest's mission (MISSIONS when none), PvP character, the
// unlocked-map bits, the explored grid (size {width, height}; width 0: no data) and its bits.
uint32_t ReadActiveQuestMission();
bool ReadPvpCharacter();
const BitArray* ReadUnlockedMapBits();
const uint32_t* ReadExploredSize();
const BitArray* ReadExploredBits();
// The mission bit sets and completions by mode; the mission's icon type.
bool ReadHardMode();
uint32_t ReadCompletion(uint32_t mission, bool hard);
const BitArray* ReadMissionBitsA(bool hard);  // normal A, or hard A
const BitArray* ReadMissionBitsB(bool hard);  // normal B, or hard B
const BitArray* ReadMissionBitsExtra();
const BitArray* ReadMissionBitsOther();  // the quests that open further places
uint32_t ReadMissionMapType(uint32_t mission);
// The guild client's frontier value, and whether an alliance holds the location.
uint32_t ReadFrontierValue();
// The alliance holding an outpost place (name, tag, cape, faction); null when none is known.
const GuildCliTerritory* ReadOutpostHolder(uint32_t mission);
// The territory and language the player would enter a mission's districts in.
void ReadPreferredDistrict(uint32_t mission, int32_t* territory, uint32_t* language);
// The trail grid of the current map (one word a 1152-unit cell, row by row); null when none.
const uint16_t* ReadTrailGrid(uint32_t* columns, uint32_t* rows);

// The world's area on its map {x0, y0, x1, y1} (map pixels).
void ReadWorldBounds(uint32_t world, uint32_t out[4]);
// The map window's zoom, kept in the game view context across openings.
float ReadMapZoom();
void WriteMapZoom(float zoom);
// What the agent views follow: a valid focus agent's position, else a focus marker the
// character client knows (world units); false when neither.
bool ReadFocusWorld(MathVec2* out);
// A frame's laid-out rectangle.
void ReadFrameRect(uint32_t frame, MathRect* out);

}  // namespace IGmMap
