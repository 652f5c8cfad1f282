// What walking drives and reads below the UI (FakeWalkNeighbours.cpp), and the frame system's
// keys, the view's transform and the gamepad settings for walking's own test
// (FakeWalkInput.cpp, left out where those are real): the character client's
// movement senders are logged as the calls walking makes ("Move(x,y,distance,forward,strafe,
// send)", "GoTo(x,y,plane)", "Rotate(v)", "SyncPosition", "MapPosition(x,y,plane)",
// "Facing(x,y)"), numbers with three decimals; the facing set is the facing read back. The
// agent, its position and motion, the world under the pointer, the map's locations, the keys
// held and the gamepad settings are knobs; the agent views' stick direction and target cursor
// are logged ("Aim(x,y)", "TargetCursor(x,y,plane)") and key registrations too
// ("RegisterKey(frame,key,flags)").
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Map/MapMission.h"

struct FakeWalkKnobs {
    uint32_t agent = 0;              // CharCliPlayerGetAgentId for any player
    bool agentKnown = true;          // AvValidate
    uint32_t pickAgent = 0;          // AvPick
    uint32_t pickFilter = 0;         // the filter of the last AvPick
    AgentPoint position = {};        // AgentGetPosition
    float motion[2] = {};            // AvGetVelocity
    bool moveLocked = false;         // CharCliIsControlledMovementLocked
    float facing[2] = {0.0f, 1.0f};  // CharCliGetControlledFacing; CharCliSetDesiredFacing stores
    bool worldHit = false;           // MapIntersectRay: a hit at hit
    AgentPoint hit = {};
    std::vector<MapMissionStart> locations;  // MapGetMissionStart(1, i)
    std::set<uint32_t> keysDown;             // FrameIsKeyDown; each key action's one physical key is its code % 100
};
extern FakeWalkKnobs g_fakeWalk;
void FakeWalkReset();
