// Ghosts: effect models placed in the world for a while (spell effects on characters, beams
// between two agents, water splashes, the ground target cursor). A ghost plays one sequence,
// may follow an agent and face an agent or a direction, and ends in two steps: its emitters
// stop first, and the model goes once their particles have died out. The model gathering
// updates every live ghost each frame. Game thread only.
//
// A ghost that is destroyed stays unused until the next gathering, so a pointer kept by its
// owner never names a different ghost within the frame it died in.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AvTrigger.h"

namespace IAgentView {
class CGhost;
typedef void (*GhostDestroyProc)(CGhost* ghost);
}  // namespace IAgentView

// --- Creation: each returns a live ghost that holds its own handle to the model. `life` is in
// seconds: 0 plays the group's first sequence once and ends with it, +infinity never ends by
// itself. A group the model lacks stands for its first sequence.

IAgentView::CGhost* AvGhostCreate(HModel model, uint32_t sequenceGroup, float life, const float* position,
                                  uint32_t flags);
// At the agent's view (its body centre with GHOST_FLAG_CENTER_ON_BODY); at 0, 0, 0 when the
// agent has no view.
IAgentView::CGhost* AvGhostCreateOnAgent(HModel model, uint32_t sequenceGroup, float life, uint32_t agent,
                                         uint32_t flags);
// Null while the model file is not loaded yet (unless flag 0x2 says not to wait for it).
IAgentView::CGhost* AvGhostCreateFromFile(const char16_t* fileName, uint32_t sequenceGroup, float life,
                                          const float* position, uint32_t flags);

// --- Behaviour

// Follows the agent from now on, at the model's own link point of the agent's model.
void AvGhostAttach(IAgentView::CGhost* ghost, uint32_t agent);
// Draws between the followed agent and this one.
void AvGhostSetBeamTarget(IAgentView::CGhost* ghost, uint32_t agent);
void AvGhostSetFaceTarget(IAgentView::CGhost* ghost, uint32_t agent);
// A fixed 2-D direction; ends facing a target.
void AvGhostSetFacing(IAgentView::CGhost* ghost, const float* facing);
void AvGhostSetScale(IAgentView::CGhost* ghost, float scale);  // 0 leaves the scale
void AvGhostSetTeamTint(IAgentView::CGhost* ghost, uint32_t teamColor);
void AvGhostPlaySequence(IAgentView::CGhost* ghost, uint32_t sequenceId);
void AvGhostSetDestroyCallback(IAgentView::CGhost* ghost, IAgentView::GhostDestroyProc callback);
// The agent's water ghost (the first registered for it), or null.
IAgentView::CGhost* AvGhostFindWater(uint32_t agent);
// A sequence change on the ghost after `delay` seconds: the caller parks ActionChar records
// of code ACTION_GHOST_CHANGE_SEQUENCE (their w[0] the sequence id) on the trigger returned;
// they are freed when it fires or the ghost goes.
IAgentView::CTrigger* AvGhostQueueSequenceChange(IAgentView::CGhost* ghost, float delay);

// --- Ending

// Starts the two-step ending after `delay` seconds.
void AvGhostEndAfter(IAgentView::CGhost* ghost, float delay);
// At once: the model goes, pending triggers are cancelled with the actions parked on them.
void AvGhostDestroy(IAgentView::CGhost* ghost);

// --- Every frame and map end

// Recycles the ghosts that died since the last call, then updates every live ghost and
// appends a new handle of its model to models; true when it appended any.
bool AvGhostCollect(float elapsed, Array<HModel>* models);
void AvGhostDestroyAll();
uint32_t AvGhostLiveCount();

// Ghost flags.
constexpr uint32_t GHOST_FLAG_CENTER_ON_BODY = 0x1;
constexpr uint32_t GHOST_FLAG_NO_PRELOAD_WAIT = 0x2;
constexpr uint32_t GHOST_FLAG_INTERFACE_MODEL = 0x4;
constexpr uint32_t GHOST_FLAG_WATER_EFFECT = 0x8;
constexpr uint32_t GHOST_FLAG_ENDING = 0x10;
constexpr uint32_t GHOST_FLAG_BEAM = 0x20;
constexpr uint32_t GHOST_FLAG_MOVED = 0x40;
constexpr uint32_t GHOST_FLAG_FOLLOW_AGENT = 0x80;
constexpr uint32_t GHOST_FLAG_FACE_TARGET = 0x100;

constexpr uint32_t ACTION_GHOST_CHANGE_SEQUENCE = 28;

namespace IAgentView {

class CGhost {
public:
    CGhost() : m_triggers(LINK_OFFSET(CTrigger, m_ownerLink)) {}
    CGhost(const CGhost&) = delete;
    CGhost& operator=(const CGhost&) = delete;

    uint32_t m_agent = 0;
    uint32_t m_point = 0;  // action point of the followed agent's model, 0 none
    GhostDestroyProc m_destroyCallback = nullptr;
    float m_facing[2] = {1, 0};
    uint32_t m_flags = 0;
    HModel m_model = nullptr;  // owned
    uint32_t m_target = 0;     // face or beam target
    float m_pos[3] = {};
    List<CTrigger> m_triggers;
    CLink m_link;  // in the live, dead or free list
};

}  // namespace IAgentView
