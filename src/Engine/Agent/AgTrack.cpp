#include "Engine/Agent/AgTrack.h"

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgInt.h"

namespace {

AgentTrack* TrackGet() { return &AgentContextGet()->track; }

}  // namespace

void AgentTrackInit(AgentTrack* track) {
    track->m_agentCount = 0;
    track->m_controlledAgent = 0;
    track->m_connection = nullptr;
    track->m_states.Free();
    track->m_states.SetChunk(9);
}

void AgentTrackDestroy(AgentTrack* track) { track->m_states.Free(); }

// The predicted clock runs at full rate until the rate control arrives.
void AgentTrackRate(uint32_t*) {}

void AgentTrackCorrect() {}

void AgentTrackAddAgent(uint32_t index) {
    AgentTrack* track = TrackGet();
    track->m_states.GrowCount(index, true);
    ++track->m_agentCount;
    // A new agent at the index the player drove is not the player's any more.
    if (index == track->m_controlledAgent) track->m_controlledAgent = 0;
}

void AgentTrackRemoveAgent(uint32_t index) {
    AgentTrack* track = TrackGet();
    track->m_states[index] = {};
    ASSERT_TEXT(track->m_agentCount, "m_agentCount");
    if (--track->m_agentCount) return;
    track->m_controlledAgent = 0;
    track->m_states.Free();
}

void AgentTrackTakeControl(uint32_t index) {
    AgentTrack* track = TrackGet();
    AgentHistoryState& state = track->m_states[index];
    if (state.clientControlled) return;
    track->m_controlledAgent = index;
    state.clientControlled = 1;
}

void AgentTrackReleaseControl(uint32_t index) { TrackGet()->m_states[index].clientControlled = 0; }

void AgentTrackOnSegment(Agent*) {}
