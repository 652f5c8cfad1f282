// The character view: the view of a character agent (type AV_TYPE_CHAR). So far it carries
// what the API reports of it (player id, allegiance) and builds no model yet.
#pragma once

#include <cstdint>

#include "Game/AgentView/AvView.h"

// The agent is the one the local player controls (the focus agent).
constexpr uint32_t AV_CHAR_FLAG_CONTROLLED = 0x400000;

class AvChar : public IAgentView::CAgentData {
public:
    AvChar(uint32_t agentId, uint32_t definition, uint32_t allegiance, uint32_t playerId);

    int Animate(int skip, float elapsed, Array<HModel>* out) override;
    int MatchFilter(uint32_t filterMask, float* outWeight) override;
    void SetControlled(bool on) { SetFlag(AV_CHAR_FLAG_CONTROLLED, on); }

    uint32_t m_definition;
    uint32_t m_allegiance;  // 1 to 6
    uint32_t m_playerId;
};

// The allegiance filter bit of allegiance 1 to 6 (0x01, 0x02, 0x08, 0x10, 0x40, 0x80).
uint32_t AvCharAllegianceBit(uint32_t allegiance);

// The global action sequence is congested: its first action has waited more than 5 s (with
// the view clock above 30 s). The manager then flushes every queue.
bool AvCharSequenceCongested();
// The view of agent id 0 that owns the actions of no agent; null while the module is stopped.
AvChar* AvCharGlobalView();
