// The agent engine's own state: the context in the agent slot with its two worlds, and the
// entries the agent protocol uses to create and remove agents. Engine files and tests only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgMap.h"
#include "Engine/Agent/AgNotify.h"
#include "Engine/Agent/AgTimer.h"
#include "Engine/Agent/AgTrack.h"
#include "Engine/Map/MapPath.h"

class Agent;
struct AgentContext;
struct AgentCreateRecord;

// The current context's agent state, made on first use where the context ran no creators.
AgentContext* AgentContextGet();

// Builds the agent of a record shaped like message 0x20 in the server-confirmed world, then
// in the predicted one. Times are of the server-confirmed clock; each world gets its stop
// and rotation stop times shifted by (its time - the server-confirmed time).
void AgentCreateBoth(const AgentCreateRecord& record);
// Removes the agent of an index from both worlds (message 0x21); its objects are freed when
// the removal notification is delivered.
void AgentRemoveBoth(uint32_t agent);

// The body at an index of a world, or null (any index).
Agent* AgentBodyAt(uint32_t world, uint32_t index);

inline bool AgentSameXY(const AgentPoint& a, const AgentPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool AgentSamePoint(const AgentPoint& a, const AgentPoint& b) { return AgentSameXY(a, b) && a.plane == b.plane; }
// Whether the point lies inside the world rectangle (never for NaN or infinite coordinates).
bool AgentPointInWorld(const AgentPoint& point);
// The point moved onto the world rectangle where it lies outside.
AgentPoint AgentClampToWorld(AgentPoint point);
// The same position as the map's walking queries take it.
inline MapPoint AgentToMapPoint(const AgentPoint& p) { return {p.x, p.y, p.plane, p.reserved}; }

// One step over the update queue: applies the next record, if any, to its server-confirmed
// agent. Returns whether it applied one.
bool AgentUpdateDispatch(AgentContext* context);

constexpr uint32_t WORLD_SYNC = 0;
constexpr uint32_t WORLD_PREDICTED = 1;
constexpr uint32_t AGENT_WORLDS = 2;

// The fields of message 0x20, in order, with integers widened.
struct AgentCreateRecord {
    uint32_t agent;
    uint32_t gameValue;
    uint32_t agentDef;
    uint32_t flags;
    AgentPoint point;  // invalid: the agents stay outside the world
    float facingX, facingY;
    uint32_t facingCode;
    float maxSpeed;
    float moveSpeed;
    float boundingRadius;
    uint32_t teamToken;
    float teamRadius;
    uint32_t stopTime;          // 0 = standing
    uint32_t rotationStopTime;  // 0 = not rotating
    uint32_t positionTime;
    uint32_t detourCount;
    float velocityX, velocityY;
    AgentPoint targetPoint;
    uint32_t targetAgent;
    AgentPoint segmentPoint;
};

struct AgentDef {
    AgentFactoryFunc classFactoryFunc;  // null until registered
    uint32_t reserved;
    float separation;  // added between two agents of this definition
};

// Two bits per ordered pair of agent indices: the pair (a, b) lies at bit (a & 15) * 2 of
// word b of level a >> 4. The client gives no agent a visibility band, so every state
// stays 0; the matrix only grows with the indices.
struct AgentPairStates {
    void Grow(uint32_t index);
    uint32_t Get(uint32_t a, uint32_t b) const;

    Array<Array<uint32_t>> m_levels;
};

struct AgentWorld {
    Array<Agent*> agentArray{64};  // by agent index; null = free
    AgentPairStates pairStates;
    AgentMap map;
    AgentTimerQueue timerQueue;
};

// Records of agent messages to apply later: {u32 payload bytes, u32 agent, u32 value, the
// message unpacked (u32 id, u32 agent, fields)}. No operation of the client queues any.
struct AgentUpdateQueue {
    bool IsEmpty() const { return !m_updateArray.Count(); }

    uint32_t m_dispatchedOffset = 0;
    uint32_t m_reserved = 0;
    Array<uint8_t> m_updateArray{256};
};

struct AgentContext {
    BitArray scratch;
    uint32_t apiClearing = 0;  // nesting of AgentClearAll
    AgentDef def[AGENT_MAX_DEF_COUNT] = {};
    BitArray queryBits;  // filled by grid queries
    // Candidate lists of the contact scans under way, one per nesting level (a body's look
    // can stop it, and a stop of the player's confirmed body resynchronises every predicted
    // body, which look in turn); deeper scans list into arrays of their own.
    Array<int32_t> scanLists[8];
    uint32_t scanDepth = 0;
    AgentNotifyQueue notifyQueue;
    AgentUpdateQueue updateQueue;
    AgentWorld world[AGENT_WORLDS];
    MathRect worldDims = {};  // the map's rectangle grown by AGENT_WORLD_MARGIN
    int32_t lagMs = 0;        // server-confirmed time - predicted time at the last clock message
    uint32_t leadMs = 0;      // client ms since the last clock message
    uint32_t suppressSyncWarnings = 0;
    uint32_t pathMismatch = 0;  // set once the map's path data disagreed with the server's
    AgentTrack track;
};
