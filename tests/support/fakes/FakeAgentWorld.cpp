// The scriptable agent world (FakeAgentWorld.h).
#include "support/fakes/FakeAgentWorld.h"

#include <cmath>
#include <map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/PriQ.h"
#include "Engine/Agent/AgTimer.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

namespace {

// Ordered by agent id, so a reset removes agents in ascending order. Map nodes do not move, so a
// reference from Agent() survives adding or removing other agents and ends only when its own entry
// is erased.
std::map<uint32_t, FakeAgent> s_agents;
AgentFactoryFunc s_factories[AGENT_MAX_DEF_COUNT];
uint32_t s_now = 1000;
MathRect s_mapRect = {-10000, -10000, 10000, 10000};
FakeAltitudeProc s_altitude;
uint32_t s_altitudeQueries;
// Links the callers' own nodes through m_link and owns none of them. FakeAgentAdvance relies on
// Root() being the node with the earliest target time.
PriQ<AgentTimerNode, PriQKeyTimeTie> s_timers(LINK_OFFSET(AgentTimerNode, m_link));
std::vector<MapPoint> s_path;

// For callers that require the agent to exist; code that may meet an unknown id goes through
// FakeAgentGet, which answers null instead.
FakeAgent& Agent(uint32_t agent) {
    auto found = s_agents.find(agent);
    ASSERT_TEXT(found != s_agents.end(), "fake agent exists");
    return found->second;
}

// Calls the agent's handler synchronously. The record lives on this stack frame, so it is good
// only during the call, and an agent whose factory set no handler is passed over in silence.
void Deliver(uint32_t agent, uint32_t kind, uint32_t value, uint32_t other) {
    FakeAgent& a = Agent(agent);
    if (!a.notify) return;
    AgentNotifyRecord record = {kind, agent, a.def, a.object, other, 0, nullptr, value};
    a.notify(&record);
}

// Copies at most maxCount knots and then drops the whole table, including those that did not fit.
// With five knots set and maxCount 3, this query gets three and the next one gets none.
void AnswerPath(uint32_t maxCount, uint32_t* count, MapPoint* points) {
    ASSERT_TEXT(maxCount, "maxCount");
    *count = 0;
    for (const MapPoint& knot : s_path) {
        if (*count == maxCount) break;
        points[(*count)++] = knot;
    }
    s_path.clear();
}

}  // namespace

// Agents go first, while the clock and the timer queue still stand, because their removal handlers
// run module code that may use both. Each removal erases its entry, which is what ends the loop.
// Timers still queued after that are only unlinked, not run.
void FakeAgentWorldReset(uint32_t now) {
    while (!s_agents.empty()) FakeAgentRemove(s_agents.begin()->first);
    while (AgentTimerNode* node = s_timers.Root()) node->Unlink();
    // Factories must be registered again after a reset, before the next FakeAgentAdd.
    for (AgentFactoryFunc& factory : s_factories) factory = nullptr;
    s_now = now;
    s_path.clear();
}

// The entry is filled in before the factory runs, so the factory can already ask for the new
// agent's position or team. The factory then supplies the handler and object that the creation
// notice uses.
void FakeAgentAdd(uint32_t agent, uint32_t def, uint32_t gameValue, const AgentPoint& position, uint32_t teamToken) {
    ASSERT(def < AGENT_MAX_DEF_COUNT && s_factories[def]);
    FakeAgent& a = s_agents[agent];
    // An id that is already in use is overwritten here without a removal being delivered for the
    // earlier agent.
    a = FakeAgent{};
    a.def = def;
    a.position = position;
    a.teamToken = teamToken;
    // The factory needs somewhere to write these; the world does not use the results.
    float radii[3] = {};
    uint32_t masks[3] = {};
    s_factories[def](agent, gameValue, 0, &a.notify, &a.object, radii, masks);
    Deliver(agent, AGENT_NOTIFY_CREATED, 0, 0);
}

// Delivers before erasing, so the handler can still query the agent. The id must exist, since
// Deliver looks it up through Agent().
void FakeAgentRemove(uint32_t agent) {
    Deliver(agent, AGENT_NOTIFY_REMOVED, 0, 0);
    s_agents.erase(agent);
}

FakeAgent* FakeAgentGet(uint32_t agent) {
    auto found = s_agents.find(agent);
    return found == s_agents.end() ? nullptr : &found->second;
}

void FakeAgentNotify(uint32_t agent, uint32_t kind, uint32_t value, uint32_t other) {
    Deliver(agent, kind, value, other);
}

// The stored move is cleared before the notice goes out, so a handler may start the next move from
// inside it without losing the new target. A second call without a new move fails the assertion.
void FakeAgentCompleteMove(uint32_t agent) {
    FakeAgent& a = Agent(agent);
    ASSERT_TEXT(AgentPointIsValid(a.moveTarget), "a move to complete");
    a.position = a.moveTarget;
    a.moveTarget = AGENT_INVALID_POSITION;
    a.move[0] = a.move[1] = 0;
    Deliver(agent, AGENT_NOTIFY_MOVE_DONE, a.moveToken, 0);
}

// The root is read afresh each pass, so a timer armed by a callback also fires if it falls within
// the span. From 1000, advancing 50 with a timer at 1020 runs it at clock 1020 and ends at 1050.
// OnTimer must take its node out of the queue or move it later, since nothing here unlinks it.
void FakeAgentAdvance(uint32_t ms) {
    uint32_t end = s_now + ms;
    while (AgentTimerNode* node = s_timers.Root()) {
        // The signed difference keeps the order across the 32-bit wrap: target 0xFFFFFFF0 against
        // end 0x10 gives -32, so the timer is due.
        if ((int32_t)(node->GetTargetMs() - end) > 0) break;
        s_now = node->GetTargetMs();
        node->OnTimer();
    }
    s_now = end;
}

uint32_t FakeAgentTimersQueued() { return s_timers.Count(); }

void FakeMapSetPath(const std::vector<MapPoint>& knots) { s_path = knots; }

// --- The agent engine ----------------------------------------------------------------------

void AgentRegisterDef(uint32_t agentDef, AgentFactoryFunc factory) {
    // Definition 0 is refused; AgentGetOwner answers 0 as the definition of a missing agent.
    ASSERT(agentDef && agentDef < AGENT_MAX_DEF_COUNT);
    s_factories[agentDef] = factory;
}

uint32_t AgentGetTime() { return s_now; }

uint32_t AgentIsValid(uint32_t agent) { return s_agents.count(agent) ? 1 : 0; }

// Accepts an unknown id: both outputs are still written, as 0 and null.
uint32_t AgentGetOwner(uint32_t agent, uint32_t* agentDef, void** userValue) {
    FakeAgent* a = FakeAgentGet(agent);
    *agentDef = a ? a->def : 0;
    *userValue = a ? a->object : nullptr;
    return a ? 1 : 0;
}

void AgentGetPosition(AgentPoint* out, uint32_t agent) { *out = Agent(agent).position; }

void AgentGetPosition2d(float* x, float* y, uint32_t agent) {
    *x = Agent(agent).position.x;
    *y = Agent(agent).position.y;
}

void AgentGetFacingVector(float* x, float* y, uint32_t agent) {
    *x = Agent(agent).facing[0];
    *y = Agent(agent).facing[1];
}

void AgentGetMoveVector(float* x, float* y, uint32_t agent) {
    *x = Agent(agent).move[0];
    *y = Agent(agent).move[1];
}

uint32_t AgentGetTeamToken(uint32_t agent) { return Agent(agent).teamToken; }

// Only remembers the target and token; position and move vector stay as they are until
// FakeAgentCompleteMove. A second move replaces the first, so just the latest can be completed.
void AgentMoveTo(uint32_t agent, const AgentPoint& target, float moveSpeed, uint32_t facing, uint32_t token) {
    ASSERT_TEXT(AgentPointIsValid(target), "targetPoint.position != AGENT_INVALID_POSITION");
    ASSERT_TEXT(moveSpeed >= AGENT_MIN_MOVE_SPEED, "moveSpeed >= AGENT_MIN_MOVE_SPEED");
    ASSERT_TEXT(moveSpeed <= AGENT_MAX_MOVE_SPEED, "moveSpeed <= AGENT_MAX_MOVE_SPEED");
    FakeAgent& a = Agent(agent);
    a.moveTarget = target;
    a.moveToken = token;
    Call("AgentMoveTo", Arg(agent), Arg(target.x), Arg(target.y), Arg(target.plane), Arg(moveSpeed), Arg(facing),
         Arg(token));
}

void AgentSetFacing(uint32_t agent, float x, float y, uint32_t facing) {
    ASSERT_TEXT(!(facing & ~AGENT_FACING_MASK), "!(facing & ~AGENT_FACING_MASK)");
    Call("AgentSetFacing", Arg(agent), Arg(x), Arg(y), Arg(facing));
}

void AgentRotate(uint32_t agent, float targetAngle, float rotationRate, uint32_t token) {
    Call("AgentRotate", Arg(agent), Arg(targetAngle), Arg(rotationRate), Arg(token));
}

// Only logged: a pending move keeps its target and token.
void AgentStop(uint32_t agent, uint32_t token) { Call("AgentStop", Arg(agent), Arg(token)); }

void AgentStopRotation(uint32_t agent, uint32_t token) { Call("AgentStopRotation", Arg(agent), Arg(token)); }

void AgentResyncAll() { Call("AgentResyncAll"); }

void AgentSetPathMismatch() { Call("AgentSetPathMismatch"); }

// A target equal to the current time is allowed and fires on the next advance. A linked node is
// taken out before its key changes, because the queue is ordered by that key; this also makes
// re-arming move the timer instead of queuing it twice.
void AgentTimerSetSync(AgentTimerNode* node, uint32_t targetMs) {
    ASSERT_TEXT((int32_t)(targetMs - s_now) >= 0, "a timer not behind the clock");
    if (node->IsLinked()) node->Unlink();
    node->m_link.m_priority.time = targetMs;
    s_timers.Insert(node);
}

void AgentTimerSetPredicted(AgentTimerNode* node, uint32_t targetMs) { AgentTimerSetSync(node, targetMs); }

// --- The map's path queries ----------------------------------------------------------------

void MapGetRect(MathRect* out) { *out = s_mapRect; }

// Counts the query even when no altitude function is set. The count is not cleared by a reset, so
// compare it before and after.
float MapQueryAltitudeAt(const MapPoint& position, float) {
    ++s_altitudeQueries;
    return s_altitude ? s_altitude(position) : 0.0f;
}

void FakeMapSetRect(const MathRect& rect) { s_mapRect = rect; }
void FakeMapSetAltitude(FakeAltitudeProc altitude) { s_altitude = altitude; }
uint32_t FakeMapAltitudeQueries() { return s_altitudeQueries; }

void AgentClearAll(uint32_t flush) { Call("AgentClearAll", Arg(flush)); }

uint32_t MapIsPathPointFree(const MapPoint&) { return 1; }

// Caps the answer at limit + 1. From (0, 0) to (3, 4) on one plane, limit 10 gives 5 and limit 3
// gives 4.
float MapQueryPathDistance(const MapPoint& a, const MapPoint& b, float limit, uint32_t) {
    if (a.plane != b.plane) return limit + 1;
    float d = sqrtf((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
    return d < limit + 1 ? d : limit + 1;
}

// The endpoints are ignored; this and MapQueryPathDirection draw on the same one-time table.
void MapQueryPath(const MapPoint&, const MapPoint&, float, uint32_t maxCount, uint32_t* count, MapPoint* points) {
    AnswerPath(maxCount, count, points);
}

void MapQueryPathDirection(const MapPoint&, float, float, uint32_t, uint32_t maxCount, uint32_t* count,
                           MapPoint* points) {
    AnswerPath(maxCount, count, points);
}
