// Prediction rate and movement tracking: keeps the predicted world near the
// server-confirmed one. This body keeps who controls which agent and the connection to tell
// the server about stalls; the predicted clock runs at full rate, no movement history is
// kept and nothing is corrected yet. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

class Agent;
struct AgentTrack;
struct MsgConn;

void AgentTrackInit(AgentTrack* track);
void AgentTrackDestroy(AgentTrack* track);
// Scales a frame's elapsed ms by the prediction rate.
void AgentTrackRate(uint32_t* elapsedMs);
// Corrects predicted agents from their movement history, once per frame.
void AgentTrackCorrect();
// Per agent object, in either world.
void AgentTrackAddAgent(uint32_t index);
void AgentTrackRemoveAgent(uint32_t index);
// The player's commands take an agent over; the server's placing or a resync hands it back.
void AgentTrackTakeControl(uint32_t index);
void AgentTrackReleaseControl(uint32_t index);
// Whenever an agent starts a segment, stops or is placed.
void AgentTrackOnSegment(Agent* agent);

struct AgentHistoryState {
    uint32_t clientControlled;
};

struct AgentTrack {
    uint32_t m_agentCount = 0;       // agent objects of both worlds
    uint32_t m_controlledAgent = 0;  // the index the player drove last; 0 = none
    MsgConn* m_connection = nullptr;
    Array<AgentHistoryState> m_states{9};  // by agent index
};
