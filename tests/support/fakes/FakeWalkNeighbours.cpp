/*
 * Walking's calls down to the character client, the agent views and the map end here. A call that
 * acts becomes one line of text in the call log; a call that asks is answered from g_fakeWalk. A
 * test resets and fills the knobs, drives walking, then compares the log, so argument order and
 * the three decimals are part of what it checks.
 */
#include "support/fakes/FakeWalkNeighbours.h"

#include <new>
#include <string>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "support/CallLog.h"
#include "support/fakes/FakeCallArgs.h"

FakeWalkKnobs g_fakeWalk;

namespace {

std::string Point(const AgentPoint& p) {
    return IFakeCall::Fixed3(p.x) + "," + IFakeCall::Fixed3(p.y) + "," + std::to_string(p.plane);
}

}  // namespace

// Destroying and rebuilding in place brings back each default member value, such as the facing (0,
// 1), and keeps the global's address.
void FakeWalkReset() {
    g_fakeWalk.~FakeWalkKnobs();
    new (&g_fakeWalk) FakeWalkKnobs();
}

// --- The character client -------------------------------------------------------------------------

void CharCliMoveInDirection(float dirX, float dirY, float scale, float forward, float strafe, bool send) {
    CallLogAdd("Move(" + IFakeCall::Fixed3(dirX) + "," + IFakeCall::Fixed3(dirY) + "," + IFakeCall::Fixed3(scale) +
               "," + IFakeCall::Fixed3(forward) + "," + IFakeCall::Fixed3(strafe) + "," + (send ? "1" : "0") + ")");
}
void CharCliMoveToPoint(const AgentPoint& point) { CallLogAdd("GoTo(" + Point(point) + ")"); }
void CharCliSendMapPosition(const AgentPoint& point) { CallLogAdd("MapPosition(" + Point(point) + ")"); }
void CharCliTurn(float rotation) { CallLogAdd("Rotate(" + IFakeCall::Fixed3(rotation) + ")"); }
uint32_t CharCliIsControlledMovementLocked() { return g_fakeWalk.moveLocked ? 1 : 0; }

// --- The agents and their views -------------------------------------------------------------------

void AgentGetPosition(AgentPoint* out, uint32_t) { *out = g_fakeWalk.position; }
void AvGetVelocity(uint32_t, float* out) {
    out[0] = g_fakeWalk.motion[0];
    out[1] = g_fakeWalk.motion[1];
}
void AvSelectSetAimDirection(const float* aim) {
    CallLogAdd("Aim(" + IFakeCall::Fixed3(aim[0]) + "," + IFakeCall::Fixed3(aim[1]) + ")");
}
uint32_t AvPick(uint32_t filter, float, float) {
    // The filter is kept in the knobs and not logged, so a second pick overwrites the first one's.
    g_fakeWalk.pickFilter = filter;
    return g_fakeWalk.pickAgent;
}
void AvSelectPlaceTargetCursor(const AvPosition* p) {
    CallLogAdd("TargetCursor(" + IFakeCall::Fixed3(p->x) + "," + IFakeCall::Fixed3(p->y) + "," +
               std::to_string(p->plane) + ")");
}

// --- The map ------------------------------------------------------------

int MapIntersectRay(const MathVec3&, const MathVec3&, MathVec3* hit, uint32_t* plane) {
    // A miss still writes the hit point, as the origin, but leaves the plane as the caller had it.
    // A hit writes both, at height 0.
    if (!g_fakeWalk.worldHit) {
        *hit = {0.0f, 0.0f, 0.0f};
        return 0;
    }
    *hit = {g_fakeWalk.hit.x, g_fakeWalk.hit.y, 0.0f};
    *plane = g_fakeWalk.hit.plane;
    return 1;
}
const MapMissionStart* MapGetMissionStart(uint32_t, uint32_t index) {
    // The pointer leads into the knob's vector, so it holds only until a test changes the
    // locations.
    return index < g_fakeWalk.locations.size() ? &g_fakeWalk.locations[index] : nullptr;
}
