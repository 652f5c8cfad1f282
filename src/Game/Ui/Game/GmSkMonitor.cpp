/*
 * Shows the skills agents use as icons, with one inner monitor per agent under a common outer one.
 * The outer monitor receives uses and warm-ups, creates the agent's inner monitor on the first of
 * them and forwards the message; completions and interruptions reach the inner monitors by their
 * own subscription. Inner monitors of agents that are not selected keep collecting icons at
 * opacity 0, so a change of selection is just a fade. Each icon's child code also serves as its
 * timer id, which is how it is found again when its time is up.
 */
#include "Game/Ui/Game/GmSkMonitor.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmCtlSkProgress.h"
#include "Game/Ui/Game/GmEffectInternal.h"

using namespace IGmEffect;

namespace {

constexpr uint32_t UI_MSG_AGENT_REMOVED = 0x10000008;    // p1 the agent
constexpr uint32_t UI_MSG_SELECTION_CHANGED = 0x10000020;  // the targets record
constexpr uint32_t SELECTION_WORD_MANUAL = 4;
constexpr uint32_t AGENT_MONITOR_STYLE = 0x80, PROGRESS_STYLE = 0x100;
constexpr float SELECT_FADE_SECONDS = 0.1f, SHOW_FADE_SECONDS = 0.1f, HIDE_FADE_SECONDS = 1.0f;
constexpr float LINGER_SECONDS = 5.0f;

// Message payloads are arrays of 32-bit words; copying the bytes reads a float from one without
// breaking the aliasing rules.
float WordFloat(uint32_t word) {
    float f;
    std::memcpy(&f, &word, sizeof(f));
    return f;
}

// An agent id that can name an inner monitor; the server's ids are checked before use.
bool UsableAgent(uint32_t agent, uint32_t msgId) {
    // The agent id is added to GM_SK_MONITOR_CHILD_FIRST to form a child code, so the sum has to
    // stay below GM_SK_MONITOR_CHILD_TERM. Zero means no agent.
    if (agent && agent < GM_SK_MONITOR_CHILD_TERM - GM_SK_MONITOR_CHILD_FIRST) return true;
    LogMsgA(LOG_ERROR, "Skill monitor: agent %u of notification 0x%x cannot be shown", agent, msgId);
    return false;
}

// Steps through an inclusive range of codes and wraps from last to first, so a code never leaves
// its range.
uint32_t Advance(uint32_t code, uint32_t first, uint32_t last) { return code >= last ? first : code + 1; }

// --- One agent's monitor ------------------------------------------------------------------------

struct CAgentMonitor {
    uint32_t m_frameId = 0;
    uint32_t m_agentId = 0;
    // The code of the latest activation. It stays put while that activation runs, so that
    // EndWarmup can find its icon.
    uint32_t m_warmupCode = GM_SK_MONITOR_WARMUP_FIRST;
    // The code the next instant skill will take; it moves on directly after each use.
    uint32_t m_fastCode = GM_SK_MONITOR_FAST_FIRST;
    // Counts up with each icon, giving later icons a higher depth layer.
    int32_t m_depth = 0;
};

CAgentMonitor* GetAgent(const FrameMsgHdr* hdr) {
    CAgentMonitor* m = hdr->param ? (CAgentMonitor*)*hdr->param : nullptr;
    ASSERT_TEXT(m, "obj");
    return m;
}

bool IsFast(uint32_t code) { return code >= GM_SK_MONITOR_FAST_FIRST && code <= GM_SK_MONITOR_FAST_LAST; }
bool IsWarmup(uint32_t code) { return code >= GM_SK_MONITOR_WARMUP_FIRST && code <= GM_SK_MONITOR_WARMUP_LAST; }

void AddProgress(CAgentMonitor* m, uint32_t code, uint32_t skill, float seconds) {
    const uint32_t child = FrameCreate(m->m_frameId, PROGRESS_STYLE, code, GmCtlSkProgressProc, nullptr, nullptr);
    FrameSendMsg(child, GM_CTL_SK_PROGRESS_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    // Exactly 0 stands for an instant skill, which is shown as complete at once instead of being
    // given a duration.
    if (seconds == 0.0f) FrameSendMsg(child, GM_CTL_SK_PROGRESS_MSG_COMPLETE_INSTANT, nullptr, nullptr);
    else FrameSendMsg(child, GM_CTL_SK_PROGRESS_MSG_SET_DURATION, &seconds, nullptr);
    FrameFadeOpacity(child, 0.0f, 1.0f, SHOW_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    // The timer carries the icon's code and covers the activation plus the time it lingers: a 2
    // second warm-up starts to fade after 7 seconds.
    FrameSetTimer(m->m_frameId, code, seconds + LINGER_SECONDS);
    FrameSetDepthLayer(child, m->m_depth++);
    FrameInvalidateLayout(m->m_frameId);
}

// Completion and interruption end the activation shown at the current warm-up code.
void EndWarmup(CAgentMonitor* m, uint32_t progressMsg) {
    const uint32_t child = FrameGetChild(m->m_frameId, m->m_warmupCode);
    // With no icon at the current code there is nothing to end, for example when the activation
    // began before this monitor existed. The code then stays where it is.
    if (!child) return;
    FrameSendMsg(child, progressMsg, nullptr, nullptr);
    // The ended icon keeps its code until its timer removes it, so the next warm-up has to take
    // another one.
    m->m_warmupCode = Advance(m->m_warmupCode, GM_SK_MONITOR_WARMUP_FIRST, GM_SK_MONITOR_WARMUP_LAST);
}

void OnSkillMsg(CAgentMonitor* m, uint32_t msgId, const uint32_t* w) {
    ASSERT_TEXT(w, "msg");
    // The subscriptions for completion and interruption are not tied to an agent, so messages
    // about other agents arrive here too and are dropped.
    if (w[0] != m->m_agentId) return;
    const uint32_t skill = w[1];
    if (!skill) {
        LogMsgA(LOG_ERROR, "Skill monitor: notification 0x%x for agent %u names no skill", msgId, w[0]);
        return;
    }
    switch (msgId) {
    case UI_MSG_SKILL_EXECUTED: EndWarmup(m, GM_CTL_SK_PROGRESS_MSG_COMPLETE); break;
    case UI_MSG_SKILL_INTERRUPTED: EndWarmup(m, GM_CTL_SK_PROGRESS_MSG_INTERRUPT); break;
    case UI_MSG_SKILL_USED:
        AddProgress(m, m->m_fastCode, skill, 0.0f);
        m->m_fastCode = Advance(m->m_fastCode, GM_SK_MONITOR_FAST_FIRST, GM_SK_MONITOR_FAST_LAST);
        break;
    case UI_MSG_SKILL_WARMING_UP:
        // Checked before a frame is made, because the duration comes from the message and feeds
        // both the progress icon and its timer.
        if (!GmCtlSkProgressDurationValid(WordFloat(w[2]))) {
            LogMsgA(LOG_ERROR, "Skill monitor: warm-up of skill %u for agent %u has no usable duration", skill, w[0]);
            return;
        }
        // An icon still at this code is an earlier activation that no completion or interruption
        // has ended. Moving on leaves it to its own timer and gives the new one a free place.
        if (FrameGetChild(m->m_frameId, m->m_warmupCode))
            m->m_warmupCode = Advance(m->m_warmupCode, GM_SK_MONITOR_WARMUP_FIRST, GM_SK_MONITOR_WARMUP_LAST);
        AddProgress(m, m->m_warmupCode, skill, WordFloat(w[2]));
        break;
    default: return;
    }
    // Reached after each handled message, but not after a warm-up rejected for its duration, which
    // returns early.
    if (m->m_agentId == ReadTargetAgent()) NoteSkillSeen(skill);
}

void LayoutAgent(const CAgentMonitor* m, float w, float h) {
    const float side = std::min(w, h);
    const MathVec2 size = {w, h};
    for (uint32_t c = FrameGetRelated(m->m_frameId, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(m->m_frameId, FRAME_RELATION_CHILD_NEXT, c)) {
        const uint32_t code = FrameGetChildCode(c);
        ASSERT_TEXT(IsFast(code) || IsWarmup(code), "childCode");
        // Instant skills are shifted by half the shorter side so that they stand apart from
        // warm-ups: in an area of 200 by 100 they sit at 50, -50 and warm-ups at 0, 0. The size is
        // the same for both.
        const MathVec2 at = IsFast(code) ? MathVec2{side / 2.0f, -side / 2.0f} : MathVec2{0.0f, 0.0f};
        FrameSetRect(c, &at, &size);
    }
}

// A left click on an icon with the announce key held.
void OnAgentNotify(const CAgentMonitor* m, const FrameNotifyMsg* n) {
    if (n->notifyId != GM_CTL_SK_PROGRESS_NOTIFY_CLICK || !ReadAnnounceKeyHeld()) return;
    const FrameMouseMsg* mouse = (const FrameMouseMsg*)n->p1;
    // A notification without mouse data is accepted; if there is data, the button must be the left
    // one.
    if (mouse && mouse->button != FRAME_BUTTON_LEFT) return;
    uint32_t skill = 0;
    // The skill is asked of the icon that sent the notification, as this monitor keeps no list of
    // what its icons show.
    FrameSendMsg(n->frameId, GM_CTL_SK_PROGRESS_MSG_GET_SKILL, nullptr, &skill);
    AnnounceSkill(m->m_agentId, skill);
}

// --- The monitor over them -------------------------------------------------------------------

struct CMonitor {
    uint32_t m_frameId = 0;
    // The agent whose inner monitor is visible. It may be an agent that has no inner monitor yet.
    uint32_t m_selected = 0;
    int32_t m_depth = 0;
};

CMonitor* GetMonitor(const FrameMsgHdr* hdr) {
    CMonitor* m = hdr->param ? (CMonitor*)*hdr->param : nullptr;
    ASSERT_TEXT(m, "obj");
    return m;
}

uint32_t AgentMonitor(const CMonitor* m, uint32_t agent) {
    return agent ? FrameGetChild(m->m_frameId, GM_SK_MONITOR_CHILD_FIRST + agent) : 0;
}

void OnUse(CMonitor* m, uint32_t msgId, void* p1) {
    const uint32_t* w = (const uint32_t*)p1;
    ASSERT_TEXT(w, "msg");
    const uint32_t agent = w[0];
    // Has to come before the lookup and the creation, since both build a child code from the id.
    if (!UsableAgent(agent, msgId)) return;
    uint32_t inner = AgentMonitor(m, agent);
    if (!inner) {
        uint32_t param = agent;
        inner = FrameCreate(m->m_frameId, AGENT_MONITOR_STYLE, GM_SK_MONITOR_CHILD_FIRST + agent,
                            GmSkMonitorAgentProc, &param, nullptr);
        // A new monitor for the selected agent appears at once; for another agent it starts
        // invisible and waits for OnSelection to fade it in.
        if (agent == m->m_selected) FrameSetDepthLayer(inner, m->m_depth++);
        else FrameSetOpacity(inner, 0.0f);
        FrameInvalidateLayout(m->m_frameId);
    }
    // Forwarded after the creation, so the message that caused the monitor to be made also gives
    // it its first icon.
    FrameSendMsg(inner, msgId, p1, nullptr);
}

void OnSelection(CMonitor* m, const uint32_t* w) {
    ASSERT_TEXT(w, "msg");
    const uint32_t selected = w[SELECTION_WORD_MANUAL];
    // Returning here keeps a message that leaves the manual target unchanged from restarting the
    // fades.
    if (selected == m->m_selected) return;
    // The old monitor is faded but not destroyed, so its icons are still there if the agent is
    // selected again before they expire.
    if (const uint32_t old = AgentMonitor(m, m->m_selected)) FrameFadeOpacity(old, 1.0f, 0.0f, SELECT_FADE_SECONDS, 0);
    if (const uint32_t now = AgentMonitor(m, selected)) {
        FrameFadeOpacity(now, 0.0f, 1.0f, SELECT_FADE_SECONDS, 0);
        FrameSetDepthLayer(now, m->m_depth++);
    }
    // Recorded even if the agent has no monitor yet, so that OnUse shows one made later. It must
    // follow the fade above, which still needs the old value.
    m->m_selected = selected;
}

void LayoutMonitor(const CMonitor* m, float w, float h) {
    const MathVec2 at = {0.0f, 0.0f}, size = {w, h};
    for (uint32_t c = FrameGetRelated(m->m_frameId, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(m->m_frameId, FRAME_RELATION_CHILD_NEXT, c))
        FrameSetRect(c, &at, &size);
}

}  // namespace

void GmSkMonitorAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The create message holds a pointer to the parameter, hence the two steps; the agent id
        // is copied into the object, since OnUse passes the address of a local variable.
        const uint32_t* agent = p1 ? *(const uint32_t* const*)p1 : nullptr;
        ASSERT_TEXT(agent && *agent, "m_agentId");
        ASSERT_TEXT(!*hdr->param, "!obj");
        *hdr->param = (uintptr_t) new CAgentMonitor{hdr->frameId, *agent};
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        // Uses and warm-ups come from the monitor above, which makes this monitor for them.
        FrameSubscribeMsg(hdr->frameId, UI_MSG_SKILL_EXECUTED);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_SKILL_INTERRUPTED);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete GetAgent(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_NOTIFY: OnAgentNotify(GetAgent(hdr), (const FrameNotifyMsg*)p1); return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* s = (const FrameSizedMsg*)p1;
        LayoutAgent(GetAgent(hdr), s->clientW, s->clientH);
        break;
    }
    case FRAME_MSG_TIMER: {
        const uint32_t code = ((const FrameTimerMsg*)p1)->timerId;
        ASSERT_TEXT(IsFast(code) || IsWarmup(code), "timerId");
        // The timer id is the icon's child code, so the icon must still exist under it when the
        // timer fires.
        const uint32_t child = FrameGetChild(hdr->frameId, code);
        ASSERT_TEXT(child, "childFrameId");
        FrameFadeOpacity(child, 1.0f, 0.0f, HIDE_FADE_SECONDS, FRAME_FADE_DESTROY);
        return;
    }
    // Two routes meet here: uses and warm-ups sent on by OnUse, and completions and interruptions
    // from the subscriptions.
    case UI_MSG_SKILL_EXECUTED:
    case UI_MSG_SKILL_USED:
    case UI_MSG_SKILL_INTERRUPTED:
    case UI_MSG_SKILL_WARMING_UP: OnSkillMsg(GetAgent(hdr), hdr->msgId, (const uint32_t*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmSkMonitorCallback(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!obj");
        *hdr->param = (uintptr_t) new CMonitor{hdr->frameId, ReadSelectedAgent()};
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        // Completions and interruptions are left out: they end icons that exist already and never
        // call for a new inner monitor.
        for (uint32_t msg : {UI_MSG_AGENT_REMOVED, UI_MSG_SELECTION_CHANGED, (uint32_t)UI_MSG_SKILL_USED,
                             (uint32_t)UI_MSG_SKILL_WARMING_UP})
            FrameSubscribeMsg(hdr->frameId, msg);
        return;
    case FRAME_MSG_DESTROY:
        delete GetMonitor(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* s = (const FrameSizedMsg*)p1;
        LayoutMonitor(GetMonitor(hdr), s->clientW, s->clientH);
        // Leaves the switch instead of returning, so the default procedure also sees the size
        // message after the layout.
        break;
    }
    case UI_MSG_SKILL_USED:
    case UI_MSG_SKILL_WARMING_UP: OnUse(GetMonitor(hdr), hdr->msgId, p1); return;
    case UI_MSG_AGENT_REMOVED:
        FrameDestroy(AgentMonitor(GetMonitor(hdr), (uint32_t)(uintptr_t)p1));
        return;
    case UI_MSG_SELECTION_CHANGED: OnSelection(GetMonitor(hdr), (const uint32_t*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
