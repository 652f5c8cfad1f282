// Movement histories: nodes taken from 256-node blocks that are recycled oldest first once
// their newest node is more than five seconds old, and the search of a history for the
// point a predicted body should be at.
#include <cmath>

#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgInt.h"

namespace {

constexpr uint32_t HISTORY_SAME_MS = 2500;    // a node this young still describes a repeated segment
constexpr int32_t BLOCK_RECYCLE_MS = 5001;    // a block whose newest node is this old is reused
constexpr float HISTORY_MATCH_SQ = 625.0f;    // 25 units: a history point this close is the body's

// Compares against the whole node array, not just the nodes in use, so it also matches a link to a
// slot past the block's current count.
bool InBlock(const AgentHistoryBlock* block, const AgentHistoryNode* node) {
    return node >= block->nodes && node < block->nodes + AGENT_HISTORY_BLOCK_NODES;
}

// A missing neighbour means the block is at that end of the list, so the track's head or tail
// moves instead. The block is not freed; the caller reuses or deletes it.
void Unlink(AgentTrack* track, AgentHistoryBlock* block) {
    (block->prev ? block->prev->next : track->m_head) = block->next;
    (block->next ? block->next->prev : track->m_tail) = block->prev;
    block->prev = block->next = nullptr;
}

void PushHead(AgentTrack* track, AgentHistoryBlock* block) {
    block->prev = nullptr;
    block->next = track->m_head;
    (track->m_head ? track->m_head->prev : track->m_tail) = block;
    track->m_head = block;
}

// Nodes of all histories share the track's blocks and fill them in order, so the head block is the
// newest and a block's last used node is its youngest. The returned node has only its time and
// link set.
AgentHistoryNode* NewNode(AgentTrack* track, uint32_t time) {
    AgentHistoryBlock* head = track->m_head;
    if (!head || head->count >= AGENT_HISTORY_BLOCK_NODES) {
        AgentHistoryBlock* tail = track->m_tail;
        // The signed difference keeps the age right when the clock wraps. A youngest node 5000 ms
        // old keeps the block; at 5001 ms it is reused.
        if (tail && (!tail->count || (int32_t)(time - tail->nodes[tail->count - 1].time) >= BLOCK_RECYCLE_MS)) {
            // Nothing may point into the block once it is reused.
            for (AgentHistoryBlock* block = track->m_head; block; block = block->next) {
                // Links between the tail's own nodes vanish with them and need no cutting.
                if (block == tail) continue;
                for (uint32_t i = 0; i < block->count; ++i)
                    if (block->nodes[i].next && InBlock(tail, block->nodes[i].next)) block->nodes[i].next = nullptr;
            }
            for (uint32_t i = 0; i < track->m_states.Count(); ++i)
                if (track->m_states[i].history && InBlock(tail, track->m_states[i].history))
                    track->m_states[i].history = nullptr;
            // The tail may also be the head when the track has a single block; unlinking then
            // empties the list and PushHead makes the block both ends again.
            Unlink(track, tail);
            head = tail;
        } else {
            head = new AgentHistoryBlock;
        }
        head->count = 0;
        PushHead(track, head);
    }
    AgentHistoryNode* node = &head->nodes[head->count++];
    node->time = time;
    node->next = nullptr;
    return node;
}

bool Moves(const AgentHistoryNode* node) { return node->velocityX != 0 || node->velocityY != 0; }

// Velocity is in units per second: 300 units/s for 500 ms moves the point 150 units. A time before
// the node's runs the line backwards, and the plane stays that of the node's start.
AgentPoint Along(const AgentHistoryNode* node, uint32_t time) {
    float seconds = (float)(int32_t)(time - node->time) * 0.001f;
    return {node->point.x + node->velocityX * seconds, node->point.y + node->velocityY * seconds, node->point.plane, 0};
}

}  // namespace

// History pointers in the track's states are left as they are, so they must not be followed
// afterwards.
void AgentTrackFreeBlocks(AgentTrack* track) {
    while (AgentHistoryBlock* block = track->m_head) {
        Unlink(track, block);
        delete block;
    }
}

// Puts the agent's current segment at the front of its history, which therefore runs newest first.
// A node stores only where its segment starts: the segment ends where the next newer node begins,
// or at lastPoint and lastTime for the newest one.
void AgentTrackRecord(AgentHistoryState* state, Agent* agent) {
    if (!AgentPointIsValid(agent->m_point)) return;
    uint32_t time = agent->WorldTime();
    AgentPoint point = agent->GetPointOrSegmentEnd(time);
    bool moving = agent->IsMoving();
    AgentPoint endPoint = moving ? agent->m_segmentPoint : point;
    uint32_t endTime = moving ? agent->m_timeStopMovement : time;
    const AgentHistoryNode* newest = state->history;
    // The age counts from the node's start, not from the last repeat. With a standing node from
    // 1000, a record at 3000 only moves lastTime, while one at 3600 is 2600 ms on and adds a node.
    // The unsigned difference also rejects a node later than the current time.
    if (newest && (uint32_t)(time - newest->time) <= HISTORY_SAME_MS && AgentSamePoint(state->lastPoint, endPoint) &&
        newest->velocityX == agent->m_velocityX && newest->velocityY == agent->m_velocityY &&
        newest->maxSpeed == agent->m_maxSpeed && newest->moveSpeed == agent->m_moveSpeed &&
        newest->facingCode == agent->m_facingCode) {
        // The same segment again: a standing body only stands longer.
        if (!moving) {
            state->lastPoint = endPoint;
            state->lastTime = endTime;
        }
        return;
    }
    state->lastPoint = endPoint;
    state->lastTime = endTime;
    AgentHistoryNode* node = NewNode(&AgentContextGet()->track, time);
    // Taken after the new node: reusing a block may have cut the old history.
    node->next = state->history;
    node->point = point;
    node->velocityX = agent->m_velocityX;
    node->velocityY = agent->m_velocityY;
    node->maxSpeed = agent->m_maxSpeed;
    node->moveSpeed = agent->m_moveSpeed;
    node->facingCode = agent->m_facingCode;
    state->history = node;
}

// Walks from the newest segment to the oldest, keeping the spot nearest the body within 25 units
// as best and the spot chosen by time alone as fallback. The result has no node when the history
// is empty or already over.
AgentHistoryPoint AgentTrackFindHistoryPoint(uint32_t time, const AgentPoint& point, float vx, float vy,
                                             AgentHistoryState* state) {
    AgentHistoryPoint found = {nullptr, AGENT_INVALID_POSITION, AGENT_INVALID_POSITION};
    if (!state->history) return found;
    if ((int32_t)(time - state->lastTime) > (int32_t)AGENT_TOLERANCE_TIME) {
        // Past the end of everything remembered: the body belongs where the history ends.
        found.history = AgentPointIsValid(state->lastPoint) ? state->lastPoint : state->history->point;
        return found;
    }
    AgentHistoryPoint fallback = found;
    AgentHistoryPoint best = found;
    float bestSq = HISTORY_MATCH_SQ;
    uint32_t newerTime = state->lastTime;
    AgentPoint newerPoint = state->lastPoint;
    // The newer pair is the end of the segment that starts at node, so it must be taken before
    // node steps on; continue passes through here too.
    for (AgentHistoryNode* node = state->history; node; newerTime = node->time, newerPoint = node->point, node = node->next) {
        if ((int32_t)(node->time - time) > (int32_t)AGENT_TOLERANCE_TIME) {
            if (!node->next) fallback = {node, node->point, AGENT_INVALID_POSITION};
            continue;
        }
        bool newerValid = AgentPointIsValid(newerPoint);
        AgentPoint target = Moves(node) ? newerPoint : AGENT_INVALID_POSITION;
        // The time at which this node is compared with the body.
        uint32_t compare = (int32_t)(time - node->time) < 0                   ? node->time
                           : newerTime && (int32_t)(newerTime - time) < 0 ? newerTime
                                                                          : time;
        // Going back, the fallback is replaced until a segment covers the wanted time. For time
        // 1000, a segment starting at 1050 gives way to one from 900 to 1050, but one from 700 to
        // 900 compares at 900 and is refused.
        if (!best.node && (!fallback.node || (int32_t)(compare - time) >= 0)) {
            AgentPoint at = !newerValid ? node->point : compare == newerTime ? newerPoint : Along(node, compare);
            fallback = {node, at, target};
        }
        if (Moves(node)) {
            if (newerValid) {
                MathVec2 p = {point.x, point.y}, a = {node->point.x, node->point.y}, b = {newerPoint.x, newerPoint.y};
                float t = 0;
                float dx = b.x - a.x, dy = b.y - a.y;
                // A segment shorter than one unit has no usable direction, so t stays 0 and the
                // match falls on its start.
                if (dx * dx + dy * dy >= 1.0f) MathDistSqPointSegment2Param(&p, &a, &b, &t);
                int32_t span = (int32_t)(newerTime - node->time);
                // Turns the nearest spot into a time: t = 0.25 on an 800 ms segment gives 200 ms
                // after its start.
                int32_t offset = (int32_t)MathRoundToInt(t * (float)span);
                uint32_t at = node->time + (uint32_t)offset;
                int32_t fromTime = (int32_t)(at - time);
                // The match may differ from the wanted time by the tolerance at most, so a nearest
                // spot further off is pulled to that limit.
                if (fromTime < -(int32_t)AGENT_TOLERANCE_TIME) at = time - AGENT_TOLERANCE_TIME;
                if (fromTime > (int32_t)AGENT_TOLERANCE_TIME) at = time + AGENT_TOLERANCE_TIME;
                // The pull can push the time off this segment, which then offers no candidate.
                if ((int32_t)(at - node->time) >= 0 && (int32_t)(newerTime - at) >= 0) {
                    AgentPoint candidate = Along(node, at);
                    float cx = candidate.x - point.x, cy = candidate.y - point.y;
                    // On equal distance the older segment wins, because later passes of the loop
                    // overwrite.
                    if (cx * cx + cy * cy <= bestSq) {
                        bestSq = cx * cx + cy * cy;
                        best = {node, candidate, target};
                    }
                }
            }
        } else {
            float cx = node->point.x - point.x, cy = node->point.y - point.y;
            if (cx * cx + cy * cy <= bestSq) {
                bestSq = cx * cx + cy * cy;
                best = {node, node->point, AGENT_INVALID_POSITION};
            }
        }
        // Older segments end by this node's start, which is already out of tolerance.
        if ((int32_t)(time - node->time) > (int32_t)AGENT_TOLERANCE_TIME) break;
        // A body without velocity takes the first spot closer than 25 units; a moving one goes on
        // to look for the nearest.
        if (vx == 0 && vy == 0 && best.node && bestSq < HISTORY_MATCH_SQ) break;
    }
    found = best.node ? best : fallback;
    // The search changes the history: nodes older than the match are dropped, so a later search
    // cannot go back beyond it. Their memory returns when their block is recycled.
    if (found.node) found.node->next = nullptr;
    return found;
}
