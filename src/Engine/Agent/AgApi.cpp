// The agent context in its slot, and the interface the game modules call.
#include "Engine/Agent/AgApi.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgDebug.h"
#include "Engine/Agent/AgInt.h"

namespace {

// Used both as the slot's registered creator and directly by AgentContextGet, so either way the
// notify queue, both worlds and the tracker are initialised in the same order.
void* AgentContextCreate() {
    AgentContext* context = new AgentContext;
    AgentNotifyInit(&context->notifyQueue);
    for (AgentWorld& world : context->world) {
        AgentMapInit(&world.map);
        AgentTimerQueueInit(&world.timerQueue);
    }
    AgentTrackInit(&context->track);
    return context;
}

// Frees no agent: the quit path clears them all first.
void AgentContextDestroy(void* value) {
    AgentContext* context = (AgentContext*)value;
    // Teardown mirrors creation backwards: the tracker first, then the worlds with each timer
    // queue freed before its map, and the notify queue last.
    AgentTrackDestroy(&context->track);
    // The counter is tested before it is decremented, so the body sees AGENT_WORLDS - 1 down to 0.
    // A test for world >= 0 would always hold for an unsigned counter.
    for (uint32_t world = AGENT_WORLDS; world-- > 0;) {
        AgentTimerQueueFree(&context->world[world].timerQueue);
        AgentMapFree(&context->world[world].map);
    }
    AgentNotifyFree(&context->notifyQueue);
    delete context;
}

// Constructing the one static instance registers the create and destroy pair, so no set-up call
// has to do it.
struct AgentRegister {
    AgentRegister() {
        PropRegisterCreate(PROP_SLOT_AGENT, AgentContextCreate);
        PropRegisterDestroy(PROP_SLOT_AGENT, AgentContextDestroy);
    }
} s_register;

// Callers use the result without a null check, because an index out of range or an empty entry is
// asserted here. A body that is being destroyed still passes, unlike in AgentIsValid.
Agent* PredictedAgent(uint32_t index) {
    Array<Agent*>& bodies = AgentContextGet()->world[WORLD_PREDICTED].agentArray;
    ASSERT_TEXT(index < bodies.Count(), "index < m_count");
    Agent* ptr = bodies[index];
    ASSERT(ptr);
    return ptr;
}

// The clock that belongs with PredictedAgent: a predicted body's position or facing must be
// evaluated at this time, not at AgentGetTime, which reads the other world's clock.
uint32_t PredictedTime() { return AgentContextGet()->world[WORLD_PREDICTED].timerQueue.GetTime(); }

}  // namespace

AgentContext* AgentContextGet() {
    // The default context runs no creators: its agent state comes on first use.
    AgentContext* context = (AgentContext*)PropGetSlot(PROP_SLOT_AGENT);
    if (!context) {
        context = (AgentContext*)AgentContextCreate();
        PropSetSlot(PROP_SLOT_AGENT, context);
    }
    return context;
}

void AgentRegisterDef(uint32_t agentDef, AgentFactoryFunc factory) {
    // Definition 0 is refused because AgentGetOwner returns it to mean that no agent holds the
    // index.
    ASSERT(agentDef);
    ASSERT(agentDef < AGENT_MAX_DEF_COUNT);
    // The whole entry is replaced, so registering a definition again also resets its separation to
    // AGENT_DEF_SEPARATION.
    AgentContextGet()->def[agentDef] = {factory, 0, AGENT_DEF_SEPARATION};
}

void AgentSetWorldRect(const MathRect* rect) {
    AgentContext* context = AgentContextGet();
    // A map spanning x from 0 to 10000 becomes -1024 to 11024.
    MathRect grown = {rect->x0 - AGENT_WORLD_MARGIN, rect->y0 - AGENT_WORLD_MARGIN, rect->x1 + AGENT_WORLD_MARGIN,
                      rect->y1 + AGENT_WORLD_MARGIN};
    AgentCellRect dims = AgentMapDimsFor(grown);
    // Keep the world within the cells a signed byte can number, or a position inside it
    // could lie outside the grid.
    float low[2] = {dims.x0 * AGENT_CELL_SIZE, dims.y0 * AGENT_CELL_SIZE};
    float high[2] = {dims.x1 * AGENT_CELL_SIZE, dims.y1 * AGENT_CELL_SIZE};
    // Whole cells can reach past the grown rectangle, and the rectangle can reach past the cell
    // limit, so the tighter bound wins on each side. A map edge at x = -300000 grows to -301024
    // and is then held at -262144.
    context->worldDims = {MathMax(grown.x0, low[0]), MathMax(grown.y0, low[1]), MathMin(grown.x1, high[0]),
                          MathMin(grown.y1, high[1])};
    // Both worlds share one set of grid dimensions, which lets the single worldDims serve the
    // position checks of either.
    for (AgentWorld& world : context->world) world.map.SetDims(dims);
}

void AgentSetConnection(MsgConn* conn) { AgentContextGet()->track.m_connection = conn; }

// Kept apart from the context: the developer's choice outlives a map's agents.
static bool s_agentDebug;
void AgentToggleDebug() { s_agentDebug = !s_agentDebug; }
bool AgentGetDebug() { return s_agentDebug; }

int32_t AgentAdvanceTime(uint32_t elapsedMs) {
    ASSERT((int)elapsedMs >= 0);
    // Takes the address because it may rewrite the elapsed time. It has to run before the queue
    // advances, or the predicted clock would move by the unscaled frame time.
    AgentTrackRate(&elapsedMs);
    AgentTrackCorrect();
    AgentTimerQueueAdvance(&AgentContextGet()->world[WORLD_PREDICTED].timerQueue, elapsedMs);
    return -1;
}

void AgentClearAll(uint32_t flush) {
    AgentContext* context = AgentContextGet();
    // A tick of zero milliseconds works off what is pending before the removals start. Without
    // flush the caller must come with an empty update queue.
    if (flush) AgentAdvanceTime(0);
    else ASSERT_TEXT(context->updateQueue.IsEmpty(), "context->updateQueue.IsEmpty()");
    // A count rather than a flag, so a nested clear does not end the outer one's clearing state.
    // It stays raised through the final flush, where the removal callbacks run.
    ++context->apiClearing;
    for (AgentWorld& world : context->world) {
        for (uint32_t index = world.agentArray.Count(); index-- > 0;) {
            Agent* agent = world.agentArray[index];
            // Entries may be empty, and a body already being destroyed is skipped so that it is
            // not removed twice.
            if (agent && !agent->IsDestroying()) agent->RemoveFromWorld();
        }
    }
    // Delivers the removals, which frees the bodies.
    if (flush) AgentAdvanceTime(0);
    ASSERT_TEXT(context->apiClearing, "context->apiClearing");
    --context->apiClearing;
}

uint32_t AgentGetTime() { return AgentContextGet()->world[WORLD_SYNC].timerQueue.GetTime(); }

uint32_t AgentIsValid(uint32_t agent) {
    const Array<Agent*>& bodies = AgentContextGet()->world[WORLD_PREDICTED].agentArray;
    // The order matters: the bound guards the array read, and the null test guards the call on the
    // body.
    return agent < bodies.Count() && bodies[agent] && !bodies[agent]->IsDestroying();
}

uint32_t AgentGetOwner(uint32_t agent, uint32_t* agentDef, void** userValue) {
    AgentContext* context = AgentContextGet();
    const Array<Agent*>& bodies = context->world[WORLD_SYNC].agentArray;
    // Only an empty entry counts as no owner; a body that is being destroyed still reports its
    // definition and user value.
    if (agent >= bodies.Count() || !bodies[agent]) {
        *agentDef = 0;
        *userValue = nullptr;
        return 0;
    }
    *agentDef = bodies[agent]->m_agentDef;
    *userValue = context->notifyQueue.m_registrations[agent].userValue;
    return 1;
}

void AgentGetPosition(AgentPoint* out, uint32_t agent) {
    *out = PredictedAgent(agent)->GetPointOrSegmentEnd(PredictedTime());
    AgentAssertInWorld(*out);
}

void AgentGetPosition2d(float* x, float* y, uint32_t agent) {
    AgentPoint point;
    // Goes through AgentGetPosition, so the same index and world assertions apply; only the plane
    // is dropped.
    AgentGetPosition(&point, agent);
    *x = point.x;
    *y = point.y;
}

void AgentGetFacingVector(float* x, float* y, uint32_t agent) {
    PredictedAgent(agent)->GetFacingAt(PredictedTime(), x, y);
}

void AgentGetMoveVector(float* x, float* y, uint32_t agent) {
    const Agent* body = PredictedAgent(agent);
    *x = body->m_velocityX;
    *y = body->m_velocityY;
}

uint32_t AgentGetTeamToken(uint32_t agent) { return PredictedAgent(agent)->m_teamToken; }

void AgentMoveTo(uint32_t agent, const AgentPoint& targetPoint, float moveSpeed, uint32_t facing, uint32_t token) {
    // The arguments are checked before control is taken or the body is changed.
    ASSERT_TEXT(AgentPointIsValid(targetPoint), "targetPoint.position != AGENT_INVALID_POSITION");
    ASSERT(moveSpeed >= AGENT_MIN_MOVE_SPEED);
    ASSERT(moveSpeed <= AGENT_MAX_MOVE_SPEED);
    AgentAssertInWorld(targetPoint);
    Agent* body = PredictedAgent(agent);
    // From here the player's command drives the agent; AgentReleaseControl and AgentResyncAll hand
    // it back to the server's movements.
    AgentTrackTakeControl(agent);
    // Bits above the low four are dropped, so 0x12 acts as code 2. SetSpeed is skipped when the
    // body already has this speed and facing.
    if (!body->HasSpeed(moveSpeed, facing & AGENT_FACING_MASK)) body->SetSpeed(moveSpeed, facing & AGENT_FACING_MASK);
    body->m_movementToken = token;
    body->MoveTo(targetPoint, 0, 0xFFFFFFFF);
}

void AgentSetFacing(uint32_t agent, float x, float y, uint32_t facing) {
    // Stricter than AgentMoveTo, which masks the extra bits: 0x12 is fatal here.
    ASSERT(!(facing & ~AGENT_FACING_MASK));
    Agent* body = PredictedAgent(agent);
    AgentTrackTakeControl(agent);
    body->ApplyFacing(x, y, facing);
}

void AgentRotate(uint32_t agent, float targetAngle, float rotationRate, uint32_t token) {
    // An infinite angle means turning without end, so it is exempt from the range checks below.
    bool infinity = std::isinf(targetAngle);
    ASSERT_TEXT(infinity || (targetAngle >= -AGENT_PI), "infinity || (targetAngle >= -PI)");
    ASSERT_TEXT(infinity || (targetAngle <= AGENT_PI), "infinity || (targetAngle <= PI)");
    ASSERT(rotationRate > 0);
    Agent* body = PredictedAgent(agent);
    body->m_rotationToken = token;
    // Positive rates are clamped, not refused: 0.01 becomes 0.03141593 and 100 becomes 62.831856.
    float rate = rotationRate < AGENT_MIN_ROTATION_RATE   ? AGENT_MIN_ROTATION_RATE
                 : rotationRate > AGENT_MAX_ROTATION_RATE ? AGENT_MAX_ROTATION_RATE
                                                          : rotationRate;
    body->Rotate(targetAngle, rate);
}

void AgentStop(uint32_t agent, uint32_t token) {
    Agent* body = PredictedAgent(agent);
    // Replaces the stopped move's token before Stop runs, so a notification that reads the token
    // there carries the caller's value.
    body->m_movementToken = token;
    body->Stop();
}

void AgentStopRotation(uint32_t agent, uint32_t token) {
    Agent* body = PredictedAgent(agent);
    body->m_rotationToken = token;
    body->StopRotation();
}

void AgentReleaseControl(uint32_t agent) { AgentTrackReleaseControl(agent); }

void AgentResyncAll() {
    AgentContext* context = AgentContextGet();
    Array<Agent*>& predicted = context->world[WORLD_PREDICTED].agentArray;
    for (uint32_t index = 0; index < predicted.Count(); ++index) {
        Agent* body = predicted[index];
        Agent* twin = context->world[WORLD_SYNC].agentArray[index];
        // A body that is leaving, is outside the world or has no twin at a valid point has nothing
        // to continue from, so the loop passes over it.
        if (!body || body->IsDestroying() || !body->IsInWorld() || !twin || !AgentPointIsValid(twin->m_point)) continue;
        AgentTrackReleaseControl(index);
        // The player's own agent keeps the facing the player gave it.
        body->ResyncFrom(twin, index != context->track.m_controlledAgent);
    }
}

void AgentSuppressSyncWarnings() { AgentContextGet()->suppressSyncWarnings = 1; }

void AgentAssertInWorld(const AgentPoint& pos) {
    const MathRect& worldDims = AgentContextGet()->worldDims;
    // The edges themselves count as inside, matching AgentPointInWorld, so a point held exactly at
    // the border passes.
    ASSERT(pos.x >= worldDims.x0);
    ASSERT(pos.y >= worldDims.y0);
    ASSERT(pos.x <= worldDims.x1);
    ASSERT(pos.y <= worldDims.y1);
}

bool AgentPointInWorld(const AgentPoint& point) {
    const MathRect& dims = AgentContextGet()->worldDims;
    // An infinite or NaN coordinate fails a comparison, so AGENT_INVALID_POSITION is reported as
    // outside instead of being fatal as in AgentAssertInWorld.
    return point.x >= dims.x0 && point.y >= dims.y0 && point.x <= dims.x1 && point.y <= dims.y1;
}

AgentPoint AgentClampToWorld(AgentPoint point) { return AgentClampToRect(point, AgentContextGet()->worldDims); }

void AgentSetPathMismatch() { AgentContextGet()->pathMismatch = 1; }
