// The prediction rate, who drives which agent, and the per-frame correction of predicted
// bodies from their histories.
#include "Engine/Agent/AgTrack.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"
#include "Engine/Agent/AgMsg.h"
#include "Net/Msg/Msg.h"

namespace {

constexpr uint32_t LEAD_SLOW_MS = 1250;   // from here the predicted clock slows down
constexpr uint32_t LEAD_STAND_MS = 3250;  // and from here it stands
constexpr int32_t LAG_FAST_MS = 250;      // the server this far ahead: 1/32 faster
constexpr int32_t LAG_SLOW_MS = -50;      // the prediction this far ahead: 1/32 slower
constexpr uint32_t HISTORY_REFRESH_MS = 3333;
constexpr float CORRECT_DISTANCE = 25.0f;
constexpr float CONFIRM_DISTANCE = 100.0f;
constexpr float CONFIRM_PATH = 300.0f;
constexpr uint32_t CONFIRM_PATH_POINTS = 4;
// A server move with this facing code always counts as the player's own.
constexpr uint32_t FACING_CODE_CONFIRMED = 9;

AgentTrack* TrackGet() { return &AgentContextGet()->track; }

void SendIfConnected(AgentTrack* track, uint32_t id) {
    if (track->m_connection) MsgSend(track->m_connection, sizeof(id), &id);
}

// Whether X lies within d of the segment A-B, by path where it is near at all.
bool NearSegment(const AgentPoint& a, const AgentPoint& b, const AgentPoint& x, float d) {
    // A segment without length has no direction to project onto, so this case is a plain circle
    // test around A, in squared distances and without a path query.
    if (AgentSameXY(a, b)) {
        float dx = x.x - a.x, dy = x.y - a.y;
        return dx * dx + dy * dy < d * d;
    }
    MathVec2 p = {x.x, x.y}, va = {a.x, a.y}, vb = {b.x, b.y};
    float t = 0;
    // The straight-line test comes first so that the path query runs only for points that can
    // still pass.
    if (MathDistSqPointSegment2Param(&p, &va, &vb, &t) >= d * d) return false;
    // The nearest point takes A's plane until t reaches 0.99, then becomes B itself with B's
    // plane. With A.x 0, B.x 200 and t 0.5, c.x is 100 on A's plane.
    AgentPoint c = t >= 0.99f ? b : AgentPoint{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.plane, 0};
    return MapQueryPathDistance(AgentToMapPoint(x), AgentToMapPoint(c), d, 0) <= d;
}

// Whether the server's move of the player's agent agrees with what the player did.
bool Confirm(AgentHistoryState* state, Agent* sync) {
    ASSERT_TEXT(state->clientControlled, "state->clientControlled");
    ASSERT_TEXT(sync->GetWorld() == WORLD_SYNC, "source.GetWorld() == WORLD_SYNC");
    if ((sync->IsMoving() && sync->m_facingCode == FACING_CODE_CONFIRMED) || !AgentPointIsValid(sync->m_point))
        return true;
    AgentHistoryNode* matched = nullptr;
    AgentPoint newer = state->lastPoint;
    // Walks from the newest node to the oldest; each segment runs from a node's point to the start
    // of the next newer one, or to lastPoint for the newest. The loop does not stop at a hit, so
    // the oldest matching node wins: if the segments of both the newest and the second node match,
    // the second is kept.
    for (AgentHistoryNode* node = state->history; node; newer = node->point, node = node->next)
        if (AgentPointIsValid(newer) && NearSegment(node->point, newer, sync->m_point, CONFIRM_DISTANCE)) matched = node;
    if (matched) {
        // Cuts off everything older than the match, so later server moves can only match from this
        // segment on.
        matched->next = nullptr;
        return true;
    }
    Agent* predicted = AgentBodyAt(WORLD_PREDICTED, sync->m_agent);
    if (!predicted || !AgentPointIsValid(predicted->m_point)) return false;
    AgentPoint from = sync->GetPointOrSegmentEnd(sync->WorldTime());
    AgentPoint to = predicted->GetPointOrSegmentEnd(predicted->WorldTime());
    // No remembered segment fits, but the move still counts as agreeing when the server's body is
    // within 300 of the predicted one by path and can set off toward the first point of that path.
    if (MapQueryPathDistance(AgentToMapPoint(from), AgentToMapPoint(to), CONFIRM_PATH, 1) > CONFIRM_PATH) return false;
    MapPoint path[CONFIRM_PATH_POINTS];
    uint32_t count = 0;
    MapQueryPath(AgentToMapPoint(from), AgentToMapPoint(to), CONFIRM_PATH, CONFIRM_PATH_POINTS, &count, path);
    if (!count) return false;
    return sync->CanMoveToward(from, {path[0].x, path[0].y, path[0].plane, 0});
}

}  // namespace

// The block pointers are overwritten, not freed, so a track that already holds history has to go
// through AgentTrackDestroy first.
void AgentTrackInit(AgentTrack* track) {
    track->m_agentCount = 0;
    track->m_rateRemainder = 0;
    track->m_head = track->m_tail = nullptr;
    track->m_controlledAgent = 0;
    track->m_previousLead = 0;
    track->m_connection = nullptr;
    track->m_states.Free();
    track->m_states.SetChunk(9);
}

void AgentTrackDestroy(AgentTrack* track) {
    AgentTrackFreeBlocks(track);
    track->m_states.Free();
}

void AgentTrackRate(uint32_t* elapsedMs) {
    AgentContext* context = AgentContextGet();
    AgentTrack* track = &context->track;
    context->leadMs += *elapsedMs;
    uint32_t lead = context->leadMs;
    uint32_t rate;
    if (lead >= LEAD_STAND_MS) {
        rate = 0;
    } else if (lead >= LEAD_SLOW_MS) {
        // Falls from full rate to almost none in whole steps: a lead of 1250 gives 32, 2250 gives
        // 32 - 32000 / 2000 = 16, and 3249 gives 1.
        rate = AGENT_RATE_DENOM - (lead * AGENT_RATE_DENOM - LEAD_SLOW_MS * AGENT_RATE_DENOM) / 2000;
        ASSERT_TEXT(rate <= AGENT_RATE_DENOM + 1, "rate <= RATE_DENOM + 1");
    } else {
        rate = context->lagMs > LAG_FAST_MS   ? AGENT_RATE_DENOM + 1
               : context->lagMs < LAG_SLOW_MS ? AGENT_RATE_DENOM - 1
                                              : AGENT_RATE_DENOM;
    }
    // The remainder keeps fractions of a millisecond from being lost. At rate 33, two frames of 16
    // ms give 528 / 32 = 16 with 16 left over, then 544 / 32 = 17 with none. The product is 64-bit
    // because a large elapsed time would overflow 32 bits.
    uint64_t scaled = (uint64_t)*elapsedMs * rate + track->m_rateRemainder;
    *elapsedMs = (uint32_t)(scaled / AGENT_RATE_DENOM);
    track->m_rateRemainder = (uint32_t)(scaled % AGENT_RATE_DENOM);
    // Comparing with the previous lead sends each message once per crossing of the threshold, not
    // once per frame. A crossing without a connection is not reported later, since m_previousLead
    // moves on regardless.
    if (lead >= LEAD_SLOW_MS && track->m_previousLead < LEAD_SLOW_MS) SendIfConnected(track, AGENT_MSG_STALLED);
    else if (lead < LEAD_SLOW_MS && track->m_previousLead >= LEAD_SLOW_MS) SendIfConnected(track, AGENT_MSG_RESUMED);
    track->m_previousLead = lead;
}

void AgentTrackCorrect() {
    AgentContext* context = AgentContextGet();
    AgentTrack* track = &context->track;
    uint32_t time = context->world[WORLD_PREDICTED].timerQueue.GetTime();
    for (uint32_t index = 0; index < track->m_states.Count(); ++index) {
        AgentHistoryState* state = &track->m_states[index];
        Agent* predicted = AgentBodyAt(WORLD_PREDICTED, index);
        if (!predicted || predicted->IsDestroying() || !predicted->IsInWorld()) continue;
        if (state->history && !state->clientControlled) {
            AgentPoint point = predicted->GetPointOrSegmentEnd(time);
            AgentHistoryPoint found = AgentTrackFindHistoryPoint(time, point, predicted->m_velocityX,
                                                                 predicted->m_velocityY, state);
            // Without an answer from the history the body is left as it is, and the refresh below
            // is skipped for this frame too.
            if (!AgentPointIsValid(found.history)) continue;
            // History points are extrapolated: they may have run past the world's edge.
            AgentPoint history = AgentClampToWorld(found.history);
            bool reissue = false;
            // Beyond 25 by path the body is moved onto the history point; a smaller error is left
            // standing and only the heading may change.
            if (MapQueryPathDistance(AgentToMapPoint(history), AgentToMapPoint(point), CORRECT_DISTANCE, 0) > CORRECT_DISTANCE) {
                predicted->Place(history);
                reissue = AgentPointIsValid(found.target) && !AgentSameXY(found.target, history);
            } else {
                // Also compares with the current target, so a body already heading the right way
                // does not restart its move every frame.
                reissue = AgentPointIsValid(found.target) && !AgentSameXY(found.target, point) &&
                          !AgentSameXY(found.target, predicted->m_targetPoint);
            }
            if (reissue && found.node) {
                predicted->SetSpeed(found.node->moveSpeed, found.node->facingCode);
                predicted->MoveTo(AgentClampToWorld(found.target), 0, 0xFFFFFFFF);
            }
            // Place and MoveTo run agent code that can reach the tracker, so the pointer is
            // fetched again instead of relying on the array not having moved.
            state = &track->m_states[index];
        }
        // The signed difference survives a clock wrap and is negative for a node ahead of the
        // clock. At time 5000 a newest node from 1600 is 3400 ms old and is refreshed; one from
        // 1700 is not.
        if (state->history && (int32_t)(time - state->history->time) > (int32_t)HISTORY_REFRESH_MS) {
            Agent* source = state->clientControlled ? predicted : AgentBodyAt(WORLD_SYNC, index);
            if (source) AgentTrackRecord(state, source);
        }
    }
}

void AgentTrackAddAgent(uint32_t index) {
    AgentTrack* track = TrackGet();
    track->m_states.GrowCount(index, true);
    // Counts bodies, not agents: one present in both worlds adds two, and the shared reset in
    // AgentTrackRemoveAgent waits until the last body is gone.
    ++track->m_agentCount;
    // A new agent at the index the player drove is not the player's any more.
    if (index == track->m_controlledAgent) track->m_controlledAgent = 0;
}

void AgentTrackRemoveAgent(uint32_t index) {
    AgentTrack* track = TrackGet();
    track->m_states[index] = {};
    ASSERT_TEXT(track->m_agentCount, "m_agentCount");
    if (--track->m_agentCount) return;
    track->m_rateRemainder = 0;
    track->m_controlledAgent = 0;
    track->m_previousLead = 0;
    AgentTrackFreeBlocks(track);
    track->m_states.Free();
}

void AgentTrackTakeControl(uint32_t index) {
    AgentTrack* track = TrackGet();
    AgentHistoryState& state = track->m_states[index];
    if (state.clientControlled) return;
    track->m_controlledAgent = index;
    state.clientControlled = 1;
    // The nodes so far describe the server's moves; kept, they would be taken for the player's own
    // when Confirm checks the next server move.
    state.history = nullptr;
}

void AgentTrackReleaseControl(uint32_t index) {
    AgentHistoryState& state = TrackGet()->m_states[index];
    if (!state.clientControlled) return;
    state.clientControlled = 0;
    state.history = nullptr;
}

// Without client control only the server-confirmed body writes history. Under client control the
// predicted body writes it, and the server's moves are only checked against it.
void AgentTrackOnSegment(Agent* agent) {
    AgentTrack* track = TrackGet();
    uint32_t index = agent->m_agent;
    if (index >= track->m_states.Count()) return;
    AgentHistoryState* state = &track->m_states[index];
    if (!state->clientControlled) {
        if (agent->GetWorld() == WORLD_SYNC) AgentTrackRecord(state, agent);
        return;
    }
    if (agent->GetWorld() == WORLD_PREDICTED) {
        AgentTrackRecord(state, agent);
        return;
    }
    if (Confirm(state, agent)) return;
    // Control is released first because that clears the history: the server's move then becomes
    // the first node of a new one.
    AgentTrackReleaseControl(index);
    AgentTrackRecord(&track->m_states[index], agent);
    // The server disagreed with the player: every predicted body takes the server's version.
    AgentResyncAll();
}
