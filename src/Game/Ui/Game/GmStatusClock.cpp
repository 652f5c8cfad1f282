/*
 * Keeps a text child showing the client's or the server's time. Creation makes the text,
 * subscribes to preference changes and starts a timer; each timer message then runs Tick, which
 * rearms the timer, reads the mode, lets GmStatusClockGetShown pick time and flags, and writes the
 * result to child 0. The mode is not stored in the state but read again at each tick, so a change
 * only has to bring the next tick forward.
 */
#include "Game/Ui/Game/GmStatusClock.h"

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstTime.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"

// Works on its arguments alone; both times come from the caller. A mode other than client or
// server gives a hidden clock with time 0.
GmStatusClockShown GmStatusClockGetShown(uint32_t mode, uint32_t localeFlags, uint64_t clientTime, uint64_t serverTime) {
    switch (mode) {
    case GM_STATUS_CLOCK_MODE_CLIENT: return {true, clientTime, localeFlags};
    case GM_STATUS_CLOCK_MODE_SERVER: return {true, serverTime, localeFlags | CONST_TIME_CLOCK_UTC};
    default: return {false, 0, localeFlags};
    }
}

namespace {

constexpr uint32_t TEXT_STYLE = 0xA4000;
constexpr uint32_t TEXT_FONT_STYLE = 11;
constexpr uint32_t TEXT_FLAGS = 24;
constexpr uint32_t TEXT_PLACEMENT = 98;
constexpr float TICK_SECONDS = 1.0f;

struct StatusClock {
    uint32_t frameId;
};

void Tick(uint32_t frameId) {
    // Rearmed first, so the early return for a missing text child doesn't stop the clock. It also
    // brings back the one-second pace after a restart with no delay.
    FrameSetTimer(frameId, GM_STATUS_CLOCK_TIMER, TICK_SECONDS);
    const uint32_t mode = PrGetValue(GM_STATUS_CLOCK_PREF_MODE);
    // The server's time is asked for only in server mode; otherwise 0 is passed, which
    // GmStatusClockGetShown doesn't use.
    const GmStatusClockShown shown =
        GmStatusClockGetShown(mode, OsTimeGetClockFormat(), TimeGetFileTime(),
                              mode == GM_STATUS_CLOCK_MODE_SERVER ? MissionCliGetServerTime() : 0);
    const uint32_t text = FrameGetChild(frameId, 0);
    if (!text) return;
    FrameShow(text, shown.shown);
    CtlTextSetCodedText(text, ConstTimeFormatClock(shown.time, shown.flags));
}

}  // namespace

void GmStatusClockProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    StatusClock* clock = hdr->param ? (StatusClock*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        clock = new StatusClock{hdr->frameId};
        *hdr->param = (uintptr_t)clock;
        const uint32_t text = FrameCreate(hdr->frameId, TEXT_STYLE, 0, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(text, TEXT_FONT_STYLE);
        CtlSendMsg90(text, TEXT_FLAGS);
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_VALUE_CHANGED);
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
        FrameSetTimer(hdr->frameId, GM_STATUS_CLOCK_TIMER, TICK_SECONDS);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete clock;
        *hdr->param = 0;
        break;
    case FRAME_MSG_TIMER:
        if (p1 && ((const FrameTimerMsg*)p1)->timerId == GM_STATUS_CLOCK_TIMER) {
            Tick(hdr->frameId);
            return;
        }
        break;
    case UI_MSG_PREF_VALUE_CHANGED:
        // A new mode shows at once rather than within the second.
        if (p1 && ((const PrNotify*)p1)->pref == GM_STATUS_CLOCK_PREF_MODE) {
            // The waiting tick is dropped before the immediate one is set, and Tick then sets the
            // usual interval again.
            FrameKillTimer(hdr->frameId, GM_STATUS_CLOCK_TIMER);
            FrameSetTimer(hdr->frameId, GM_STATUS_CLOCK_TIMER, 0.0f);
        }
        break;
    case FRAME_MSG_SIZED:
        if (uint32_t text = FrameGetChild(hdr->frameId, 0)) {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // The text gets the whole client area, and its placement flags decide where it sits in
            // it.
            MathRect margins = {0.0f, 0.0f, sized->clientW, sized->clientH};
            FrameSetMargins(text, TEXT_PLACEMENT, &margins, nullptr);
        }
        break;
    case FRAME_MSG_MEASURE: {
        // The default handler runs first, so that its answer is replaced by the full size on
        // offer.
        FrameDefProc(hdr, p1, p2);
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m->result) *m->result = {m->availW, m->availH};
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
