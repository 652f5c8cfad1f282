/*
 * Shows short text notices as rows of a list inside a popup that fades in and out. The frame queue
 * that owns the popup decides when it has its turn: activation leads to Show, whose timer leads to
 * FadeOut, whose own timer reports that the window can be hidden. Entries arrive from the client's
 * stored list at creation and from notices afterwards, and both go through AddEntry. Two flags
 * carry work over to a later step: emptying the list waits for the next entry, and the sound waits
 * for the next Show.
 */
#include "Game/Ui/Game/GmBlurb.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/UiFrameQueue.h"

using namespace IGmEffect;

namespace {

constexpr uint32_t LIST_STYLE = 0x4280;
constexpr uint32_t TEXT_STYLE = 0x200, BULLET_STYLE = 0x300;
constexpr uint32_t HEADING_COLOUR = 0xFFFFEAB8;
constexpr uint32_t HEADING_FONT = 8, ROW_FONT = 7;
constexpr uint32_t TIMER_SHOWN = 0, TIMER_FADED = 1;
constexpr uint32_t BULLET_MSG_SET = 89;
constexpr uint32_t PLACE_BULLET = 148, PLACE_TEXT = 96;
// Clear pending means the rows are out of date but still there, and the next AddEntry removes
// them. Sound pending is a single bit, so several entries added before one Show give one sound.
constexpr uint32_t FLAG_CLEAR_PENDING = 0x1, FLAG_SOUND_PENDING = 0x2;

struct CBlurb {
    uint32_t m_frameId;
    uint32_t m_flags;
};

CBlurb* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param, "hdr.param");
    CBlurb* blurb = (CBlurb*)*hdr->param;
    ASSERT_TEXT(blurb, "ptr");
    return blurb;
}

uint32_t RowList(const CBlurb* b) { return FrameGetChild(b->m_frameId, GM_BLURB_CHILD_LIST); }

// Both timers go before either fade starts, so one left from an earlier phase cannot end the new
// phase too soon.
void KillTimers(const CBlurb* b) {
    FrameKillTimer(b->m_frameId, TIMER_SHOWN);
    FrameKillTimer(b->m_frameId, TIMER_FADED);
}

// Also called while the window is already up: the fade then starts again from 0 and the entry gets
// a full new showing. The timer starts together with the fade, so the 21 seconds include the 1
// second of fading in.
void Show(CBlurb* b) {
    KillTimers(b);
    FrameFadeOpacity(b->m_frameId, 0.0f, 1.0f, GM_BLURB_FADE_SECONDS, 0);
    FrameSetTimer(b->m_frameId, TIMER_SHOWN, GM_BLURB_SHOW_SECONDS);
    if (b->m_flags & FLAG_SOUND_PENDING) {
        b->m_flags &= ~FLAG_SOUND_PENDING;
        PlayNoticeSound();
    }
    FrameActivate(b->m_frameId);
}

void FadeOut(const CBlurb* b) {
    KillTimers(b);
    FrameFadeOpacity(b->m_frameId, 1.0f, 0.0f, GM_BLURB_FADE_SECONDS, 0);
    // The timer lasts as long as the fade, so the queue is told to hide the window when the fade
    // is due to end, not at its start.
    FrameSetTimer(b->m_frameId, TIMER_FADED, GM_BLURB_FADE_SECONDS);
}

// Gone at once, without a fade: the queue removes the window.
void Dismiss(const CBlurb* b) {
    KillTimers(b);
    FrameSetOpacity(b->m_frameId, 0.0f);
    FrameNotifyParent(b->m_frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE, nullptr, nullptr);
}

void AddEntry(CBlurb* b, const GmBlurbEntry& entry) {
    const uint32_t list = RowList(b);
    // The clearing must come before the emptiness check below, so that an entry replacing old rows
    // counts as the first one and gets the sound.
    if ((b->m_flags & FLAG_CLEAR_PENDING) || (entry.flags & GM_BLURB_FLAG_REPLACE)) {
        b->m_flags &= ~FLAG_CLEAR_PENDING;
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    }
    uint32_t empty = 0;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, &empty);
    if (empty) b->m_flags |= FLAG_SOUND_PENDING;
    CtlFrameListAddItem(list, 0, 0, GmBlurbEntryProc, (void*)&entry);
    uint32_t first = 0, code = 0;
    // A lone row has its bullet hidden. With one entry the message carries 0 and hides it; when a
    // second joins, it carries 1 and the row the list holds first shows its bullet again. A
    // heading has no bullet child and ignores the message.
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &code);
    FrameSendMsg(first, GM_BLURB_ROW_MSG_SHOW_BULLET, (void*)(uintptr_t)(empty ? 0 : 1), nullptr);
}

void OnCreate(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param, "hdr.param");
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CBlurb* b = new CBlurb{hdr->frameId, 0};
    *hdr->param = (uintptr_t)b;
    // The list must exist before the loop below, because AddEntry looks it up as a child of the
    // window.
    const uint32_t list = FrameCreate(hdr->frameId, LIST_STYLE, GM_BLURB_CHILD_LIST, CtlFrameListProc, nullptr, nullptr);
    FrameSetMouseFlags(list, 0, 0xFFFFFFFF);
    FramePushClass(hdr->frameId, UiCtlTipProc, 1);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_BLURB_ADDED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_BLURB_CLEARED);
    uint32_t cursor = 0;
    GmBlurbEntry entry = {};
    bool any = false;
    while (ReadNextBlurb(&cursor, &entry.text, &entry.flags)) {
        AddEntry(b, entry);
        any = true;
    }
    if (!any) FrameNotifyParent(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE, nullptr, nullptr);
    // The window starts out transparent. Show brings it into view once the queue activates it or
    // an entry arrives while it is active.
    FrameSetOpacity(hdr->frameId, 0.0f);
}

void OnAdded(CBlurb* b, const GmBlurbEntry* entry) {
    if (!entry || !entry->text) return;
    AddEntry(b, *entry);
    // Stays 0 if the parent gives no answer, and the window then asks for a new turn instead of
    // showing itself.
    uint32_t active = 0;
    FrameNotifyParent(b->m_frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, nullptr, &active);
    if (active) {
        Show(b);
        return;
    }
    // The entry may have joined rows already waiting, in which case AddEntry set no sound. Setting
    // it here makes the sound play when the turn comes.
    b->m_flags |= FLAG_SOUND_PENDING;
    FrameNotifyParent(b->m_frameId, UI_FRAME_QUEUE_NOTIFY_REENQUEUE, nullptr, nullptr);
}

// --- Rows -------------------------------------------------------------------------------------

void RowCreate(uint32_t row, const GmBlurbEntry* entry) {
    ASSERT_TEXT(entry, "msg.createParam");
    const uint32_t text = FrameCreate(row, TEXT_STYLE, GM_BLURB_ROW_CHILD_TEXT, CtlTextMlProc, nullptr, nullptr);
    // The server's text may carry names of players and guilds: it is shown as it stands,
    // never read as markup.
    CtlTextMlLiteralMsg literal = {entry->text, 1};
    FrameSendMsg(text, CTL_TEXTML_MSG_SET_LITERAL, &literal, nullptr);
    FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    // Only plain rows get a bullet child, so the other row handlers must cope with its absence.
    if (entry->flags & GM_BLURB_FLAG_HEADING) {
        FrameSetTextStyle(text, HEADING_FONT);
        CtlTextMlSetColor(text, &HEADING_COLOUR);
    } else {
        FrameSetTextStyle(text, ROW_FONT);
        const uint32_t bullet = FrameCreate(row, BULLET_STYLE, GM_BLURB_ROW_CHILD_BULLET, UiCtlBulletProc, nullptr, nullptr);
        FrameSendMsg(bullet, BULLET_MSG_SET, nullptr, nullptr);
    }
    FrameSetMouseFlags(row, 0, 0xFFFFFFFF);
}

void RowSized(uint32_t row, const FrameSizedMsg* s) {
    MathRect margins = {0.0f, 0.0f, s->clientW, s->clientH};
    const uint32_t bullet = FrameGetChild(row, GM_BLURB_ROW_CHILD_BULLET);
    // Bullet and text share one margins rectangle, and the bullet is placed first. A hidden bullet
    // is passed over, which leaves the rectangle whole for the text.
    if (bullet && FrameIsShown(bullet)) FrameSetMargins(bullet, PLACE_BULLET, &margins, nullptr);
    FrameSetMargins(FrameGetChild(row, GM_BLURB_ROW_CHILD_TEXT), PLACE_TEXT, &margins, nullptr);
}

void RowMeasure(uint32_t row, const FrameMeasureMsg* m) {
    if (!m->result) return;
    MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
    MathVec2 occupied = {0.0f, 0.0f};
    if (uint32_t bullet = FrameGetChild(row, GM_BLURB_ROW_CHILD_BULLET))
        FrameMeasureMargins(bullet, PLACE_BULLET, &margins, &occupied, nullptr);
    FrameMeasureMargins(FrameGetChild(row, GM_BLURB_ROW_CHILD_TEXT), PLACE_BULLET, &margins, &occupied, nullptr);
    *m->result = occupied;
}

}  // namespace

void GmBlurbEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // For this message p1 points to the create parameter, itself a pointer to the entry, hence the
    // double step. RowCreate reads the entry at once and does not keep its address, which may be
    // that of a caller's local.
    case FRAME_MSG_CREATE: RowCreate(hdr->frameId, p1 ? *(const GmBlurbEntry* const*)p1 : nullptr); break;
    case FRAME_MSG_GET_INSETS:
        if (p1) *(MathRect*)p1 = {0.0f, 2.0f, 0.0f, 2.0f};
        return;
    case FRAME_MSG_SIZED: RowSized(hdr->frameId, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: RowMeasure(hdr->frameId, (const FrameMeasureMsg*)p1); return;
    case GM_BLURB_ROW_MSG_SHOW_BULLET:
        if (uint32_t bullet = FrameGetChild(hdr->frameId, GM_BLURB_ROW_CHILD_BULLET)) {
            FrameShow(bullet, p1 != nullptr);
            // RowSized places the text according to whether the bullet is shown, so a change of
            // visibility needs a new layout.
            FrameInvalidateLayout(hdr->frameId);
        }
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_POPUP; return;
    case FRAME_MSG_CREATE: OnCreate(hdr); return;
    case FRAME_MSG_DESTROY:
        if (hdr->param && *hdr->param) {
            delete (CBlurb*)*hdr->param;
            *hdr->param = 0;
        }
        return;
    case UI_FRAME_QUEUE_MSG_ACTIVATED: {
        // With nothing to show the window gives its turn back at once: its queue shares one
        // group with the notify texts and the unlock blurbs, which would wait behind it.
        CBlurb* b = Get(hdr);
        uint32_t empty = 0;
        FrameSendMsg(RowList(b), CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, &empty);
        if (empty) FrameNotifyParent(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE, nullptr, nullptr);
        else Show(b);
        return;
    }
    case UI_FRAME_QUEUE_MSG_LEAVING:
        // The fade has only begun when this returns; the hide notification follows from
        // TIMER_FADED.
        if (p2) *(uint32_t*)p2 = 0;
        FadeOut(Get(hdr));
        return;
    case UI_MSG_BLURB_ADDED: OnAdded(Get(hdr), (const GmBlurbEntry*)p1); return;
    case UI_MSG_BLURB_CLEARED: {
        CBlurb* b = Get(hdr);
        // The rows stay in the list so that the text remains readable while it fades. An entry
        // arriving meanwhile empties the list first and so starts afresh.
        b->m_flags |= FLAG_CLEAR_PENDING;
        FadeOut(b);
        FrameNotifyParent(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN, nullptr, nullptr);
        return;
    }
    case FRAME_MSG_TIMER: {
        const CBlurb* b = Get(hdr);
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        // The first timer starts the fade and tells the queue that the showing is over; the
        // second, set by FadeOut, tells it to hide the window.
        if (t->timerId == TIMER_SHOWN) {
            FadeOut(b);
            FrameNotifyParent(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN, nullptr, nullptr);
        } else if (t->timerId == TIMER_FADED) {
            FrameNotifyParent(hdr->frameId, UI_FRAME_QUEUE_NOTIFY_HIDE, nullptr, nullptr);
        }
        return;
    }
    case FRAME_MSG_CLOSE_QUERY:
        if (p2) *(uint32_t*)p2 = 1;
        Dismiss(Get(hdr));
        return;
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m && m->buttonState && m->button == FRAME_BUTTON_LEFT && (m->source & FRAME_POINTER_DOUBLE_CLICK))
            Dismiss(Get(hdr));
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m->result) return;
        // The width is capped at 500, and an offer of 0 or less counts as no limit: 800 gives 500,
        // 320 gives 320 and 0 gives 500. The list then reports the size it wants at that width.
        const MathVec2 offer = {std::min(m->availW > 0.0f ? m->availW : GM_BLURB_MAX_WIDTH, GM_BLURB_MAX_WIDTH), 0.0f};
        FrameGetDesiredSize(m->result, RowList(Get(hdr)), &offer);
        return;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* s = (const FrameSizedMsg*)p1;
        const MathVec2 origin = {0.0f, 0.0f}, size = {s->clientW, s->clientH};
        FrameSetRect(RowList(Get(hdr)), &origin, &size);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
