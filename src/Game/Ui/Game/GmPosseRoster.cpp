/*
 * Keeps the children of a roster frame in step with the player's party, and one agent selected
 * across all live rosters. Party messages add, drop or rebuild the doll children, and Refill then
 * adjusts the empty places around them. Once a roster is set up, its selection changes through
 * Select, whether the cause is a click, a control message, a removed hero or another roster.
 * Select repaints the dolls and, if the shared value differs, stores it and broadcasts; each
 * roster answers the broadcast by selecting the shared agent itself.
 */
#include "Game/Ui/Game/GmPosseRoster.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmView.h"

namespace {

constexpr uint32_t DOLL_STYLE = 0x7300, PLACE_STYLE = 0x3300;
constexpr uint32_t COLOR_NORMAL = 0xFF100060, COLOR_SELECTED = 0xFFF0D050, COLOR_EMPTY = 0xFF000000;
constexpr uint32_t UI_MSG_PARTY_CHANGED = 0x10000114;
constexpr uint32_t UI_MSG_PARTY_HERO_ADDED = 0x1000011E;
constexpr uint32_t UI_MSG_PARTY_HERO_REMOVED = 0x1000011F;
constexpr uint32_t UI_MSG_POSSE_SELECTION_CHANGED = 0x100001B6;
constexpr uint32_t SUBSCRIBED[] = {UI_MSG_PARTY_CHANGED, UI_MSG_PARTY_HERO_ADDED, UI_MSG_PARTY_HERO_REMOVED,
                                   UI_MSG_POSSE_SELECTION_CHANGED};
constexpr float MAX_DOLL_WIDTH = 45.0f;

// The agent the rosters agree on. It returns to 0 when the last roster goes.
uint32_t s_sharedSelected = 0;
// Live roster frames: the first one seeds the shared selection and the last one clears it.
uint32_t s_instances = 0;
std::unordered_map<uint32_t, uint32_t> s_selected;  // roster frame -> its selected agent

bool IsDoll(uint32_t code) { return code >= CHILD_DOLL_AGENT_FIRST && code < CHILD_DOLL_AGENT_TERM; }

// Returns a snapshot in sibling order, so a caller may destroy the frames it gets without breaking
// the walk. Layout uses this order as the order on screen.
std::vector<uint32_t> Children(uint32_t frame, bool dolls, bool places) {
    std::vector<uint32_t> out;
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c)) {
        const uint32_t code = FrameGetChildCode(c);
        if ((dolls && IsDoll(code)) || (places && code < GM_POSSE_ROSTER_PLACES)) out.push_back(c);
    }
    return out;
}

void Background(uint32_t doll, uint32_t color, bool snap) {
    GmDollTintMsg tint = {color, snap ? 1u : 0u};
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_BACKGROUND, &tint, nullptr);
}

// Gives 0 for agent 0 and for ids of 0x1000000 or more, whose code would reach
// CHILD_DOLL_AGENT_TERM. Agent 5 is looked up under code 0x1000005.
uint32_t DollOf(uint32_t frame, uint32_t agent) {
    return agent && agent < CHILD_DOLL_AGENT_TERM - CHILD_DOLL_AGENT_FIRST
               ? FrameGetChild(frame, CHILD_DOLL_AGENT_FIRST + agent)
               : 0;
}

// The caller must make sure that the agent has no doll yet, and must call Refill afterwards, since
// the places are left alone here. s_selected must already hold the frame's selection, because the
// new doll is highlighted from it.
void AddDoll(uint32_t frame, uint32_t agent) {
    ASSERT_TEXT(agent, "agentId");
    if (agent >= CHILD_DOLL_AGENT_TERM - CHILD_DOLL_AGENT_FIRST) {
        // An id from the server past the child codes' range cannot name a doll.
        LogMsgA(LOG_ERROR, "Posse roster: agent %u out of the doll range", agent);
        return;
    }
    const uint32_t code = CHILD_DOLL_AGENT_FIRST + agent;
    ASSERT_TEXT(!FrameGetChild(frame, code), "!FrameGetChild(m_frameId, dollChildCode)");
    const uint32_t doll = FrameCreate(frame, DOLL_STYLE, code, GmAgentDollProc, nullptr, nullptr);
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    GmDollCameraMsg camera = {0, 0, 14};
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
    GmDollPoseMsg pose = {3, 1};
    FrameSendMsg(doll, AGENT_DOLL_MSG_POSE, &pose, nullptr);
    Background(doll, COLOR_NORMAL, true);
    if (agent == s_selected[frame]) {
        Background(doll, COLOR_SELECTED, false);
        FrameSendMsg(doll, AGENT_DOLL_MSG_SELECT, (void*)(uintptr_t)1, nullptr);
    }
}

// Makes dolls and places add up to eight, so it has to follow a change in the number of dolls.
// With three dolls n starts at 5: places 0 to 4 are kept or created, and 5 to 7 are destroyed.
void Refill(uint32_t frame) {
    const size_t dolls = Children(frame, true, false).size();
    // The comparison comes first because the subtraction is unsigned and would wrap with more than
    // eight dolls.
    uint32_t n = dolls >= GM_POSSE_ROSTER_PLACES ? 0 : GM_POSSE_ROSTER_PLACES - (uint32_t)dolls;
    for (uint32_t place = 0; place < GM_POSSE_ROSTER_PLACES; ++place) {
        uint32_t child = FrameGetChild(frame, place);
        if (n == 0) {
            if (child) FrameDestroy(child);
            continue;
        }
        if (!child) {
            child = FrameCreate(frame, PLACE_STYLE, place, GmAgentDollProc, nullptr, nullptr);
            GmDollCameraMsg camera = {0, 0, 14};
            FrameSendMsg(child, AGENT_DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
            Background(child, COLOR_EMPTY, true);
        }
        FrameMoveChild(child, 1, 0);
        --n;
    }
    FrameInvalidateLayout(frame);
}

// The early return and the comparison with s_sharedSelected end the broadcast round: other rosters
// come back here with the agent that is already shared, so they repaint without broadcasting
// again. An agent without a doll is still stored, with nothing to highlight.
void Select(uint32_t frame, uint32_t agent) {
    uint32_t& selected = s_selected[frame];
    if (agent == selected) return;
    const uint32_t before = selected;
    selected = agent;
    // The parent hears only of a change away from an agent. A first selection, from 0, sends no
    // notification, which covers the one Rebuild may make while the roster is being created
    // without a shared selection.
    if (before) {
        FrameNotifyParent(frame, GM_POSSE_ROSTER_NOTIFY_CHOSEN, (void*)(uintptr_t)agent, nullptr);
        if (const uint32_t old = DollOf(frame, before)) {
            Background(old, COLOR_NORMAL, false);
            FrameSendMsg(old, AGENT_DOLL_MSG_SELECT, nullptr, nullptr);
        }
    }
    if (const uint32_t doll = DollOf(frame, agent)) {
        Background(doll, COLOR_SELECTED, false);
        FrameSendMsg(doll, AGENT_DOLL_MSG_SELECT, (void*)(uintptr_t)1, nullptr);
    }
    if (s_sharedSelected != agent) {
        // Stored before the broadcast, because receivers read the agent from here and the message
        // carries none.
        s_sharedSelected = agent;
        FrameBroadcastMsg(UI_MSG_POSSE_SELECTION_CHANGED, nullptr, nullptr);
    }
}

uint32_t OwnAgent() { return CharCliPlayerGetAgentId(MissionCliGetPlayerId()); }

// Makes the dolls anew from the party data: the player's own agent first, then the player's heroes
// that have an agent id. The old dolls must go first, since AddDoll asserts that a code is free.
// The selection survives if its agent has a doll again; otherwise it falls back to the player's
// own agent.
void Rebuild(uint32_t frame) {
    for (uint32_t doll : Children(frame, true, false)) FrameDestroy(doll);
    if (const uint32_t own = OwnAgent()) AddDoll(frame, own);
    const uint32_t party = PartyCliGetOwnPartyId();
    const uint32_t player = MissionCliGetPlayerId();
    const uint32_t heroes = party ? PartyCliGetHeroCount(party) : 0;
    for (uint32_t i = 0; i < heroes; ++i) {
        const PartyCliHero* hero = PartyCliGetHero(party, i);
        ASSERT_TEXT(hero, "partyHero");
        if (hero->ownerPlayerId == player && hero->agentId) AddDoll(frame, hero->agentId);
    }
    if (!DollOf(frame, s_selected[frame])) Select(frame, OwnAgent());
    Refill(frame);
}

// The record of UI_MSG_PARTY_HERO_ADDED.
struct HeroAddedMsg {
    uint32_t partyIndex;
    const PartyCliHero* hero;
};

void HeroAdded(uint32_t frame, const HeroAddedMsg* msg) {
    const PartyCliHero* hero = msg->hero;
    if (msg->partyIndex != 0 || !hero || hero->ownerPlayerId != MissionCliGetPlayerId() || !hero->agentId) return;
    // A hero that already has a doll is left alone, as AddDoll would assert on the duplicate.
    if (DollOf(frame, hero->agentId)) return;
    AddDoll(frame, hero->agentId);
    Refill(frame);
}

// msg holds the party index, the agent and the owner's player id, in that order.
void HeroRemoved(uint32_t frame, const uint32_t* msg) {
    if (msg[0] != 0 || msg[2] != MissionCliGetPlayerId()) return;
    // The removal is the server's: the hero may never have had a doll here (agent 0, an add
    // the roster could not take, or a hero first announced for another owner).
    const uint32_t doll = msg[1] ? DollOf(frame, msg[1]) : 0;
    if (!doll) {
        LogMsgA(LOG_ERROR, "Posse roster: removed hero of agent %u (owner %u) has no doll; dropped", msg[1], msg[2]);
        return;
    }
    // Done while the doll still exists, so that Select can reset it and the selection does not
    // stay on a removed hero.
    if (s_selected[frame] == msg[1]) Select(frame, OwnAgent());
    FrameDestroy(doll);
    Refill(frame);
}

// Gives dolls and places equal cells, half as high again as wide. In a row 320 wide, eight
// children get 40 by 60; at 400 the share of 50 is capped to 45, giving 45 by 67.5. In a column
// 480 high the width is 480 / 8 / 1.5 = 40, and no cap applies.
void Layout(uint32_t frame, float w, float h) {
    const std::vector<uint32_t> children = Children(frame, true, true);
    if (children.empty()) return;
    const float k = (float)children.size();
    const bool vertical = GmViewIsMobileHud();
    const float dollW = vertical ? h / k / 1.5f : std::min(std::max(w, 0.0f) / k, MAX_DOLL_WIDTH);
    MathRect area = {0.0f, 0.0f, w, h};
    for (uint32_t child : children) {
        FrameMarginsParams p = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, dollW, 1.5f * dollW,
                                0, 0, 0, 0};
        FrameSetMargins(child, vertical ? 276 : 148, &area, &p);
        FrameInsetMargins(0.0f, vertical ? FRAME_PLACE_TOP : FRAME_PLACE_LEFT, &area);
    }
}

MathVec2 Measure(uint32_t frame, float availW, float availH) {
    const size_t count = Children(frame, true, true).size();
    if (!count) return {0.0f, 0.0f};
    const float k = (float)count;
    if (GmViewIsMobileHud()) {
        const float w = availH / k / 1.5f;
        return {w, k * w};
    }
    // The same share and cap as the row case of Layout, so the two must change together. With 320
    // available and eight children the answer is 320 by 60.
    const float w = std::min(std::max(availW, 0.0f) / k, MAX_DOLL_WIDTH);
    return {k * w, 1.5f * w};
}

void Create(uint32_t frame) {
    // A window holding a roster can open before the server hands the player a character
    // (its key works from the moment the view is up): the roster then starts with no shared
    // selection and the rebuild below selects the player's own doll, if there is one.
    if (s_instances == 0) s_sharedSelected = CharCliAgentGetControlled();
    ++s_instances;
    // Set before Rebuild, which highlights this agent's doll, or replaces the selection if there
    // is no such doll.
    s_selected[frame] = s_sharedSelected;
    Rebuild(frame);
    for (uint32_t code : SUBSCRIBED) FrameSubscribeMsg(frame, code);
}

void Destroy(uint32_t frame) {
    s_selected.erase(frame);
    ASSERT_TEXT(s_instances > 0, "sm_instanceCount");
    if (--s_instances == 0) s_sharedSelected = 0;
}

}  // namespace

void GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(frame); break;
    case FRAME_MSG_DESTROY: Destroy(frame); break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        Layout(frame, m->clientW, m->clientH);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        *m->result = Measure(frame, m->availW, m->availH);
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Notifications from empty places go on to FrameDefProc; those from dolls end here, acted
        // on or not.
        if (!n || !IsDoll(n->childCode)) break;
        const uint32_t agent = n->childCode - CHILD_DOLL_AGENT_FIRST;
        if (n->notifyId == AGENT_DOLL_NOTIFY_BUTTON_DOWN && n->p1 && *(const uint32_t*)n->p1 == 0) Select(frame, agent);
        else if (n->notifyId == AGENT_DOLL_NOTIFY_BUTTON_UP)
            FrameSendMsg(n->frameId, AGENT_DOLL_MSG_HIGHLIGHT, n->p1, nullptr);
        return;
    }
    case GM_POSSE_ROSTER_MSG_GET_SELECTED:
        ASSERT_TEXT(p2, "selectedAgentId");
        *(uint32_t*)p2 = s_selected[frame];
        return;
    // The agent id is the pointer value itself, not something p1 points to.
    case GM_POSSE_ROSTER_MSG_SELECT: Select(frame, (uint32_t)(uintptr_t)p1); return;
    case UI_MSG_PARTY_CHANGED: Rebuild(frame); return;
    case UI_MSG_PARTY_HERO_ADDED:
        if (p1) HeroAdded(frame, (const HeroAddedMsg*)p1);
        return;
    case UI_MSG_PARTY_HERO_REMOVED:
        if (p1) HeroRemoved(frame, (const uint32_t*)p1);
        return;
    case UI_MSG_POSSE_SELECTION_CHANGED: Select(frame, s_sharedSelected); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t GmPosseRosterGetShared() { return s_sharedSelected; }
