/*
 * Turns the controlled agent's skill messages into progress controls that all share one rectangle.
 * A warm-up message creates a control under a fresh child code, and an executed or interrupted
 * message tells that control how it ended and starts a fade that destroys it. The window's record
 * tracks only the current code, so older controls finish fading on their own while a new one runs.
 * The code moves on at both start and end to keep the two apart.
 */
#include "Game/Ui/Game/GmSkWarmup.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmCtlSkProgress.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/Game/GmSkMonitor.h"

using namespace IGmEffect;

namespace {

constexpr uint32_t PROGRESS_STYLE = 0x1080;
constexpr float SHOW_FADE_SECONDS = 1.0f, DONE_FADE_SECONDS = 1.0f, INTERRUPTED_FADE_SECONDS = 2.0f;
constexpr float HEIGHT_PER_WIDTH = 0.08f, MIN_HEIGHT = 20.0f;

struct CWarmup {
    uint32_t m_frameId = 0;
    // Start advances before it creates, so the first control gets FIRST + 1, which is 0x1000001.
    uint32_t m_code = GM_SK_WARMUP_CHILD_FIRST;
    // Grows by one with each control, so that overlapping ones get different layers.
    int32_t m_depth = 0;
};

CWarmup* Get(const FrameMsgHdr* hdr) {
    CWarmup* w = hdr->param ? (CWarmup*)*hdr->param : nullptr;
    ASSERT_TEXT(w, "obj");
    return w;
}

void Advance(CWarmup* w) { w->m_code = w->m_code >= GM_SK_WARMUP_CHILD_LAST ? GM_SK_WARMUP_CHILD_FIRST : w->m_code + 1; }

void Start(CWarmup* w, uint32_t skill, float seconds) {
    // Written as a negated comparison so that NaN is refused too. A duration of 1.4 is dropped and
    // 1.5 passes. A refused activation leaves the code where it was.
    if (!(seconds >= GM_SK_WARMUP_MIN_SECONDS) || !GmCtlSkProgressDurationValid(seconds)) return;
    Advance(w);
    const uint32_t child = FrameCreate(w->m_frameId, PROGRESS_STYLE, w->m_code, GmCtlSkProgressProc, nullptr, nullptr);
    FrameSendMsg(child, GM_CTL_SK_PROGRESS_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    FrameSendMsg(child, GM_CTL_SK_PROGRESS_MSG_SET_DURATION, &seconds, nullptr);
    FrameSetDepthLayer(child, w->m_depth++);
    FrameFadeOpacity(child, 0.0f, 1.0f, SHOW_FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    // Asks for a new layout pass, in which the new control gets its rectangle.
    FrameInvalidateLayout(w->m_frameId);
}

// The current activation ends: it shows how and fades away; the next one takes a new code.
void End(CWarmup* w, uint32_t progressMsg, float fadeSeconds) {
    if (const uint32_t child = FrameGetChild(w->m_frameId, w->m_code)) {
        FrameSendMsg(child, progressMsg, nullptr, nullptr);
        FrameFadeOpacity(child, 1.0f, 0.0f, fadeSeconds, FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE);
    }
    // Moves past the fading control even when no child was found. The ending of a later activation
    // too short to be shown then does not hit the one still fading.
    Advance(w);
}

void OnSkillMsg(CWarmup* w, uint32_t msgId, const uint32_t* words) {
    ASSERT_TEXT(words, "msg");
    // The explicit zero test keeps a message without an agent from matching when the controlled
    // agent also reads as 0.
    if (!words[0] || words[0] != ReadControlledAgent()) return;
    switch (msgId) {
    case UI_MSG_SKILL_WARMING_UP: {
        float seconds;
        // The third word holds the bits of a float, so they are copied and not converted:
        // 0x40000000 gives 2.0 seconds, not about a billion.
        std::memcpy(&seconds, &words[2], sizeof(seconds));
        Start(w, words[1], seconds);
        return;
    }
    case UI_MSG_SKILL_EXECUTED: End(w, GM_CTL_SK_PROGRESS_MSG_COMPLETE, DONE_FADE_SECONDS); return;
    case UI_MSG_SKILL_INTERRUPTED: End(w, GM_CTL_SK_PROGRESS_MSG_INTERRUPT, INTERRUPTED_FADE_SECONDS); return;
    default: return;
    }
}

// Each child gets the full window, including those still fading out, so they lie on top of each
// other.
void Layout(const CWarmup* w, float width, float height) {
    const MathVec2 at = {0.0f, 0.0f}, size = {width, height};
    for (uint32_t c = FrameGetRelated(w->m_frameId, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(w->m_frameId, FRAME_RELATION_CHILD_NEXT, c))
        FrameSetRect(c, &at, &size);
}

}  // namespace

void GmSkWarmupCallback(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!obj");
        *hdr->param = (uintptr_t) new CWarmup{hdr->frameId};
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        for (uint32_t msg : {UI_MSG_SKILL_EXECUTED, UI_MSG_SKILL_INTERRUPTED, UI_MSG_SKILL_WARMING_UP})
            FrameSubscribeMsg(hdr->frameId, msg);
        return;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // A full bar fades through the sender's own frame id, as it need not be the current
        // control any more. The code is not advanced, so an executed or interrupted message that
        // follows can still reach the control.
        if (n->childCode >= GM_SK_WARMUP_CHILD_FIRST && n->notifyId == GM_CTL_SK_PROGRESS_NOTIFY_FILLED)
            FrameFadeOpacity(n->frameId, 1.0f, 0.0f, DONE_FADE_SECONDS, FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE);
        return;
    }
    // Asks for 8 percent of the available width, limited by the available height but never under
    // 20. A width of 500 gives 40, and an available height of 10 still gives 20.
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        *m->result = {m->availW, std::max(std::min(m->availH, HEIGHT_PER_WIDTH * m->availW), MIN_HEIGHT)};
        return;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* s = (const FrameSizedMsg*)p1;
        Layout(Get(hdr), s->clientW, s->clientH);
        break;
    }
    case UI_MSG_SKILL_EXECUTED:
    case UI_MSG_SKILL_INTERRUPTED:
    case UI_MSG_SKILL_WARMING_UP: OnSkillMsg(Get(hdr), hdr->msgId, (const uint32_t*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
