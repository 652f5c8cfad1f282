/*
 * Puts a caption above a name entry control and reports to the creation context whether the typed
 * name is valid. Each change notification from the entry control plays a sound, asks that control
 * for its verdict and passes the answer on. Size and measure messages go through two helpers that
 * must agree on the same stacking and gap. Requests for the text or to drop the focus are
 * forwarded to the entry control, which holds the name itself.
 */
#include "Game/Ui/Game/CharCreate/CrName.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Controls/UiPanel.h"
#include "Game/Ui/Game/CharCreate/CrDownload.h"
#include "Game/Ui/Pregame/UiNameCreator.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t CAPTION_TEXT = 359, CAPTION_STYLE = 0x300, CAPTION_TEXT_STYLE = 7;
constexpr uint32_t CAPTION_COLOUR = 0xFFFFEAB8;
constexpr uint32_t CREATOR_STYLE = 0x300;
constexpr uint32_t SOUND_TYPED = 175334;

// Owned by the frame through param, from Create until FRAME_MSG_DESTROY. The context is borrowed.
struct NamePage {
    CrContext* m_context;
    uint32_t m_frame;
};

uint32_t Creator(uint32_t frame) { return FrameGetChild(frame, CR_NAME_CHILD_CREATOR); }

void Create(const FrameMsgHdr* hdr, void* p1) {
    CrContext* context = p1 ? *(CrContext* const*)p1 : nullptr;
    // The change handler uses the context without a test, so a page without one is stopped here.
    ASSERT_TEXT(context, "msg.createParam");
    *hdr->param = (uintptr_t) new NamePage{context, hdr->frameId};
    const uint32_t frame = hdr->frameId;
    FramePushClass(frame, CtlDefProc, 0);
    uint32_t caption =
        FrameCreate(frame, CAPTION_STYLE, CR_NAME_CHILD_CAPTION, CtlTextProc, (void*)TextCode(CAPTION_TEXT), nullptr);
    FrameSetTextStyle(caption, CAPTION_TEXT_STYLE);
    FrameSendMsg(caption, CTL_TEXT_MSG_SET_COLOR, (void*)&CAPTION_COLOUR, nullptr);
    uint32_t creator = FrameCreate(frame, CREATOR_STYLE, CR_NAME_CHILD_CREATOR, UiNameCreatorProc, nullptr, nullptr);
    // The keyboard goes to the name creator at once, so the player can type without clicking it.
    FrameSetKeyFocus(creator);
}

// y runs upward from the bottom edge. With h = 100 and a caption 20 high, the caption lies at y =
// 80 and the creator fills 0 to 76, leaving the gap of 4.
void Arrange(uint32_t frame, float w, float h) {
    const MathVec2 limit = {w, 0.0f};
    MathVec2 caption = {}, creator = {};
    FrameGetDesiredSize(&caption, FrameGetChild(frame, CR_NAME_CHILD_CAPTION), &limit);
    FrameGetDesiredSize(&creator, Creator(frame), &limit);
    // The caption at the top, the name creator under it across the width.
    const MathVec2 captionAt = {0.0f, h - caption.y};
    const MathVec2 captionSize = {w, caption.y};
    FrameSetRect(FrameGetChild(frame, CR_NAME_CHILD_CAPTION), &captionAt, &captionSize);
    // Held at 0, since a page lower than the caption and gap would give the creator a negative
    // height.
    const float rest = std::max(0.0f, h - caption.y - CR_NAME_GAP);
    const MathVec2 creatorAt = {0.0f, 0.0f};
    const MathVec2 creatorSize = {w, rest};
    FrameSetRect(Creator(frame), &creatorAt, &creatorSize);
}

// The counterpart of Arrange: the wider of the two widths, and both heights plus the gap. A
// caption 20 high over a creator 50 high asks for 74.
void Measure(uint32_t frame, const FrameMeasureMsg* m) {
    const MathVec2 limit = {m->availW, 0.0f};
    MathVec2 caption = {}, creator = {};
    FrameGetDesiredSize(&caption, FrameGetChild(frame, CR_NAME_CHILD_CAPTION), &limit);
    FrameGetDesiredSize(&creator, Creator(frame), &limit);
    *m->result = {std::max(caption.x, creator.x), caption.y + CR_NAME_GAP + creator.y};
}

}  // namespace

void CrNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = UiPanelProc;
        *m->style = 0;
        return;
    }
    NamePage* page = hdr->param ? (NamePage*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Create(hdr, p1); return;
        case FRAME_MSG_DESTROY:
            delete page;
            if (hdr->param) *hdr->param = 0;
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Other notifications, or one without a page, leave the switch and go on to
            // FrameDefProc.
            if (!page || !n || n->childCode != CR_NAME_CHILD_CREATOR || n->notifyId != UI_NAME_CREATOR_NOTIFY_CHANGED)
                break;
            UiPlaySound(UiArtPath(SOUND_TYPED).path, false);
            // Starts at 0, so a query that goes unanswered counts as an invalid name.
            uint32_t verdict = 0;
            FrameSendMsg(Creator(hdr->frameId), UI_NAME_CREATOR_MSG_IS_VALID, nullptr, &verdict);
            CrContextSetNameValid(page->m_context, verdict != 0);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            if (sized) Arrange(hdr->frameId, sized->clientW, sized->clientH);
            // Unlike most cases this one breaks, so the base class sees the new size too.
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Without a place for the result the message is left to the base.
            if (!m || !m->result) break;
            Measure(hdr->frameId, m);
            return;
        }
        case CR_NAME_MSG_GET_TEXT:
            // Both parameters pass through unchanged: the caller's capacity and buffer go straight
            // to the name creator.
            FrameSendMsg(Creator(hdr->frameId), UI_NAME_CREATOR_MSG_GET_TEXT, p1, p2);
            return;
        case CR_NAME_MSG_DROP_FOCUS:
            FrameSendMsg(Creator(hdr->frameId), UI_NAME_CREATOR_MSG_DROP_FOCUS, nullptr, nullptr);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
