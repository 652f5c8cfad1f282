// Prediction rate and movement tracking: keeps the predicted world near the server-confirmed
// one. The predicted clock runs 1/32 faster while the server is ahead, 1/32 slower while the
// prediction is, slows down from 1250 ms after the last server tick and stands from 3250 ms
// (telling the server it stalled and, later, resumed). Each agent keeps a short history of
// the server's moves, against which its predicted body is corrected every frame; for the
// agent the player drives the history holds the player's own moves, and each server move of
// it is checked against them. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"

class Agent;
struct AgentTrack;
struct MsgConn;

constexpr uint32_t AGENT_RATE_DENOM = 32;
constexpr uint32_t AGENT_TOLERANCE_TIME = 250;  // ms a history point may lie from the time asked
constexpr uint32_t AGENT_HISTORY_BLOCK_NODES = 256;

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

// One remembered segment start: where and how the agent moved from `time` on.
struct AgentHistoryNode {
    uint32_t time;
    AgentHistoryNode* next;  // the next older node; null at the end
    AgentPoint point;
    float velocityX, velocityY;
    float maxSpeed;
    float moveSpeed;
    uint32_t facingCode;
};

struct AgentHistoryBlock {
    uint32_t count;  // nodes used, in the order they were taken
    AgentHistoryNode nodes[AGENT_HISTORY_BLOCK_NODES];
    AgentHistoryBlock* prev;  // toward the head (newer)
    AgentHistoryBlock* next;  // toward the tail (older)
};

struct AgentHistoryState {
    uint32_t clientControlled;
    AgentHistoryNode* history;  // the newest node; null = none
    AgentPoint lastPoint;       // where the newest segment ends
    uint32_t lastTime;          // and when
};

struct AgentTrack {
    uint32_t m_agentCount = 0;     // agent objects of both worlds
    uint32_t m_rateRemainder = 0;  // 0 to 31, carried between frames
    AgentHistoryBlock* m_head = nullptr;  // most recently used block
    AgentHistoryBlock* m_tail = nullptr;
    uint32_t m_controlledAgent = 0;  // the index the player drove last; 0 = none
    uint32_t m_previousLead = 0;     // leadMs at the previous frame
    MsgConn* m_connection = nullptr;
    Array<AgentHistoryState> m_states{9};  // by agent index
};

// --- History (AgHistory.cpp) ---

// Remembers the agent's current segment (or standing point) unless the newest node already
// says the same.
void AgentTrackRecord(AgentHistoryState* state, Agent* agent);
// The history's answer for the predicted body at point P at time T: the node, the point the
// body should be at, and where it should head (invalid when standing). history invalid
// when the history gives no answer. Cuts the chain older than the node.
struct AgentHistoryPoint {
    AgentHistoryNode* node;
    AgentPoint history;
    AgentPoint target;
};
AgentHistoryPoint AgentTrackFindHistoryPoint(uint32_t time, const AgentPoint& point, float vx, float vy,
                                             AgentHistoryState* state);
// Frees every block.
void AgentTrackFreeBlocks(AgentTrack* track);
