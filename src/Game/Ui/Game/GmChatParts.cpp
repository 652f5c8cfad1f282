/*
 * Window procedures that each handle a few messages and hand most others to FrameDefProc. The
 * state button and the tab strip are told the chat's state by message, keep it in the frame's
 * param and invalidate themselves when it changes. The filter boxes keep no state: their ticks are
 * read from the chat log at creation, and a click writes a preference flag. The strip names
 * GmChatTabBtnProc as the class of its tabs, so that procedure comes into use through the strip's
 * metrics. Handlers that return without FrameDefProc replace the base behaviour; those that break
 * add to it.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmChatMessage.h"

// The chat window's smaller parts: the state button, the filter boxes, the tab strip with its
// tab buttons, and the hint bubble of the message entry.

namespace {

constexpr uint32_t MSG_STATE = 96;
constexpr uint32_t TABS_MSG_STATE = 94;
constexpr uint32_t BUILD_FLAG_IMAGE = 0x20;
constexpr uint32_t BUILD_FLAG_ART = 0x2;
constexpr uint32_t BUTTON_ART = 143014;
constexpr uint32_t TAB_ART = 134756;
constexpr uint32_t LAYER_BUTTON = 5;
constexpr uint32_t LAYER_TAB = 7;
constexpr uint32_t FILTER_BOXES = 6;
constexpr uint32_t FILTER_BOX_STYLE = 0x10000;
constexpr uint32_t NOTIFY_TICKED = 8;
constexpr uint32_t NOTIFY_UNTICKED = 9;
constexpr uint32_t PLACE_FILTER_BOX = 148;

// One filter box. The row index is also the box's child code, so a notification finds its comm
// type by indexing FILTER_BOX_ROWS with childCode. Captions are text codes; row 2 is the one whose
// caption changes for an observer, from 720 to 719.
struct FilterBox {
    uint32_t commType;
    uint32_t caption;
    uint32_t observingCaption;
};
constexpr FilterBox FILTER_BOX_ROWS[FILTER_BOXES] = {{3, 718, 718},   {9, 717, 717},     {11, 720, 719},
                                                     {12, 721, 721}, {0, 27504, 27504}, {6, 716, 716}};

// Lives from FRAME_MSG_CREATE to FRAME_MSG_DESTROY and owns its image list. GM_CHAT_STATE_NONE
// means no state has been told yet, and nothing is drawn.
struct StateButton {
    uint32_t state = GM_CHAT_STATE_NONE;
    HFrameImageList images = nullptr;
};

}  // namespace

void GmChatBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlBtnProc; return;
        case FRAME_MSG_CREATE: {
            StateButton* b = new StateButton();
            b->images = FrameImageListCreate(2, 7, 18, {40, 32}, {64, 64}, UiArtPath(BUTTON_ART).path, 2);
            *hdr->param = (uintptr_t)b;
            break;
        }
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                StateButton* b = (StateButton*)*hdr->param;
                // The list's handle has to be closed before the delete, which frees just the
                // struct holding it.
                if (b->images) HandleClose(HandleOf(b->images));
                delete b;
                *hdr->param = 0;
            }
            break;
        case FRAME_MSG_CONTENT_REQUEST:
        case FRAME_MSG_GET_INSETS: return;
        case FRAME_MSG_CONTENT_BUILD: {
            const StateButton* b = hdr->param ? (const StateButton*)*hdr->param : nullptr;
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Image 0 is drawn for the closed state and image 1 for every other known state. The
            // case returns without FrameDefProc, so the base button adds no content of its own.
            if (b && m && b->images && b->state != GM_CHAT_STATE_NONE && (m->layers & BUILD_FLAG_IMAGE))
                FrameContentAddImage(hdr->frameId, &m->client, b->images, b->state == GM_CHAT_STATE_CLOSED ? 0 : 1,
                                     LAYER_BUTTON, nullptr);
            return;
        }
        case MSG_STATE: {
            StateButton* b = hdr->param ? (StateButton*)*hdr->param : nullptr;
            const uint32_t state = (uint32_t)(uintptr_t)p1;
            // Repeating the current state costs no redraw.
            if (b && b->state != state) {
                b->state = state;
                FrameInvalidate(hdr->frameId);
            }
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmChatFiltersProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // Read once here: the captions of boxes already made don't follow a later change.
            const bool observing = MissionCliIsObserver();
            for (uint32_t box = FILTER_BOXES; box-- > 0;) {
                const FilterBox& row = FILTER_BOX_ROWS[box];
                const uint32_t f =
                    FrameCreate(hdr->frameId, FILTER_BOX_STYLE, box, UiCtlBtnProc,
                                (void*)TextCode(observing ? row.observingCaption : row.caption), nullptr);
                // A tick means the channel is shown, the reverse of the log's hidden flag.
                CtlSendMsg86(f, ChatLogIsHidden(row.commType) ? 0 : 1);
            }
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The bound on childCode guards the table index below; other notifications go on to
            // the base.
            if (!n || n->childCode >= FILTER_BOXES || (n->notifyId != NOTIFY_TICKED && n->notifyId != NOTIFY_UNTICKED))
                break;
            const uint32_t flag = GmChatFilterFlag(FILTER_BOX_ROWS[n->childCode].commType);
            ASSERT_TEXT(flag != PREF_FLAGS, "PREF_FLAGS != prefFilterFlag");
            // The preference says "hide", so unticking sets it to 1 and ticking clears it.
            PrSetFlag(flag, n->notifyId == NOTIFY_UNTICKED ? 1 : 0);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (!m) break;
            // One strip shared by the boxes: each takes its sixth off the left of what is left.
            MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
            for (uint32_t box = 0; box < FILTER_BOXES; ++box) {
                const uint32_t f = FrameGetChild(hdr->frameId, box);
                if (!f) continue;
                // The width is a share of the whole client width, not of what is left, so the
                // boxes come out equal: in 600 units each gets 100.
                FrameMarginsParams params = {9, m->clientW / FILTER_BOXES, m->clientH, 0, 0, 0, 0};
                FrameSetMargins(f, PLACE_FILTER_BOX, &margins, &params);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The frame's param holds the state value itself, not a pointer, so there is nothing to free on
// destroy.
void GmChatPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlPageProc; return;
        case FRAME_MSG_CREATE:
            *hdr->param = GM_CHAT_STATE_NONE;
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            break;
        case CTL_PAGE_MSG_METRICS:
            // The base fills in the metrics first; setting tabClass before this call could be
            // overwritten by it.
            FrameDefProc(hdr, p1, p2);
            if (p2) ((CtlPageMetrics*)p2)->tabClass = GmChatTabBtnProc;
            return;
        case TABS_MSG_STATE:
            if (hdr->param && *hdr->param != (uintptr_t)p1) {
                *hdr->param = (uintptr_t)p1;
                FrameInvalidate(hdr->frameId);
            }
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmChatTabBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!m || !(m->layers & BUILD_FLAG_ART)) break;
            // The tab's art takes the place of the button's own background; the button still
            // builds its other layers (the caption).
            FrameContentAddArtGrid(hdr->frameId, &m->client, UiArtPath(TAB_ART).path, {32, 32}, 7, 0, LAYER_TAB,
                                   nullptr);
            // The layers are cleared in a copy, which leaves the caller's message as it was. When
            // the art was the sole layer asked for, the base isn't called at all.
            FrameContentBuildMsg rest = *m;
            rest.layers &= ~BUILD_FLAG_ART;
            if (rest.layers) FrameDefProc(hdr, &rest, p2);
            return;
        }
        case FRAME_MSG_GET_INSETS:
            // Zero insets on all four sides, in place of those the base would report.
            if (p2) memset(p2, 0, sizeof(MathRect));
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmChatHintProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextMlProc; return;
        case FRAME_MSG_CREATE: FramePushClass(hdr->frameId, UiCtlTipProc, 0); break;
        case FRAME_MSG_MEASURE: {
            FrameMeasureMsg* m = (FrameMeasureMsg*)p1;
            // The width is capped in the message before the base measures, so longer hints have to
            // fit within 400 units.
            if (m && m->availW > 400.0f) m->availW = 400.0f;
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
