// What the map window and its layers read of, and send to, the modules below them: the
// character client's markers, heroes and flags, the agent views' focus and agent lists, the
// game camera and the developer jump. In one place so that the window can be tested with
// knobs of a test's own (support/fakes/FakeGmMapWindowReads.cpp).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"

struct CharCliMarker;

namespace IGmMapWindow {

// The character client's map markers: the next one after *cursor (0 at the end), and one by
// id (false when it does not exist).
bool NextMarker(uint32_t* cursor, CharCliMarker* out);
bool GetMarker(uint32_t id, CharCliMarker* out);
// The agent views' focus marker and agent (0 none), and whether an agent is still valid.
uint32_t FocusMarker();
uint32_t FocusAgent();
bool AgentValid(uint32_t agent);
// Observers ask the server to follow a marker.
void SendFocusMarker(uint32_t id);
// The party-wide flag (+infinity when none) and the first heroes' agents and flags, in the
// character client's order; returns the number of heroes written (at most max).
MathVec2 PartyFlag();
uint32_t HeroFlags(uint32_t max, uint32_t* agents, MathVec2* flags);
// Whether the flag layer belongs on the map: a game map, and heroes, or a party led by the
// player that has henchmen.
bool FlagsShown();
// The agents a filter word selects; an agent's position, name colour (ARGB) and name (null
// when it has none).
void EnumAgents(uint32_t filter, Array<uint32_t>* out);
MathVec2 AgentPosition(uint32_t agent);
uint32_t AgentColour(uint32_t agent);
const char16_t* AgentName(uint32_t agent);
// A team tint's five colour-adjustment floats.
void TeamTint(uint32_t colour, float out[5]);
// The developer's jump to a world point.
bool Developer();
void SendJump(const MathVec2& world);
// Where the game camera stands (world units) and its horizontal look direction.
void CameraView(MathVec2* position, MathVec2* direction);
// The active quest's id and marker (world units, +infinity when it has none); false when no
// quest is active.
bool ActiveQuest(uint32_t* id, MathVec2* marker);
// The world map's reads: where the controlled agent stands (false while it is not valid),
// the player's guild hall (MISSIONS none) and guild record, the game-master privilege, the
// current mission's kind and the inset's preference flag.
bool PlayerWorld(MathVec2* out);
uint32_t HallMission();
const uint8_t* OwnGuild();
bool GameMaster();
uint32_t MissionKind();
bool InsetPreferred();
void SetInsetPreferred(bool open);
// The current mission's name text (0 none).
uint32_t MissionNameText();

}  // namespace IGmMapWindow
