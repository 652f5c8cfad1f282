// A scriptable agent world for tests of the game modules that live on agents: it stands in for
// the agent engine (Engine/Agent's AgApi.h and the game timers of AgTimer.h) and for the map's
// path queries (Engine/Map/MapPath.h). Link it in place of both.
//
// - Agents have a position, a facing, a move vector and a team token the test sets. Adding
//   one calls the factory registered for its definition and delivers its creation; the test
//   delivers any other notification itself.
// - The engine's commands (moves, facings, turns, stops, resync) are written to the call log
//   ("AgentMoveTo(agent,x,y,plane,speed,facing,token)"), and a move completes only when the
//   test says: FakeAgentCompleteMove puts the agent on the target and notifies its end.
// - Game timers wait on a test clock that only FakeAgentAdvance moves; due timers fire in
//   order, each at its own time.
// - Paths come from a table: the next path query of either kind answers the knots the test
//   set (none by default); the path distance of two points on one plane is their straight
//   distance, of two planes limit + 1.
// Game thread; one world per process, emptied by FakeAgentWorldReset.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Map/MapPath.h"

struct FakeAgent {
    uint32_t def = 0;
    void* object = nullptr;  // what the factory returned
    AgentNotifyFunc notify = nullptr;
    AgentPoint position = {};
    float facing[2] = {1, 0};
    float move[2] = {};  // units per second; (0, 0) standing
    uint32_t teamToken = 0;
    AgentPoint moveTarget = AGENT_INVALID_POSITION;
    uint32_t moveToken = 0;
};

// Forgets every agent, factory, timer and path and sets the clock to `now`. Agents still held
// are removed first (their removal delivered), so game objects are freed.
void FakeAgentWorldReset(uint32_t now = 1000);

// Makes the agent through the factory of `def` and delivers its creation.
void FakeAgentAdd(uint32_t agent, uint32_t def, uint32_t gameValue, const AgentPoint& position,
                  uint32_t teamToken = 0);
void FakeAgentRemove(uint32_t agent);  // delivers the removal; the agent is gone after it
FakeAgent* FakeAgentGet(uint32_t agent);  // null when none
void FakeAgentNotify(uint32_t agent, uint32_t kind, uint32_t value, uint32_t other = 0);
// Puts the agent on its last move's target, standing, and delivers the move's end.
void FakeAgentCompleteMove(uint32_t agent);

// Moves the test clock on, firing every timer due up to the new time.
void FakeAgentAdvance(uint32_t ms);
uint32_t FakeAgentTimersQueued();

// The map's rectangle ({-10000, -10000, 10000, 10000} until set) and its ground: the
// altitude answer (0 when null; a non-finite answer is a failed query). Kept across resets.
typedef float (*FakeAltitudeProc)(const MapPoint& position);
void FakeMapSetRect(const MathRect& rect);
void FakeMapSetAltitude(FakeAltitudeProc altitude);
uint32_t FakeMapAltitudeQueries();  // altitude queries answered so far

// The knots the next path query answers (then none again).
void FakeMapSetPath(const std::vector<MapPoint>& knots);
