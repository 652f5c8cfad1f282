// The confirm-removal question: two buttons and the question naming the item.
#include "Game/Ui/Game/Marketplace/MarpConfirmRemoval.h"

#include <algorithm>
#include <memory>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"

namespace {

constexpr uint32_t CONFIRM_STYLE = 0x44300, CANCEL_STYLE = 0x42300, CHILD_STYLE = 0x300;
constexpr uint32_t CONFIRM_TEXT = 32, CANCEL_TEXT = 24, CLICK = 7, NAME_FLAGS = 0xF7;
// Indexed by removal reason, so the order must match the reason numbers. Entry 1 is 0 because that
// reason has no question, and reasons 6 to 9 share one text.
constexpr uint32_t QUESTIONS[MARKETPLACE_CONFIRM_REMOVAL_REASONS] = {78775, 0,     79421, 78776, 78777,
                                                                     78778, 78779, 78779, 78779, 78779};
// The question's own class flags (0x30), as the split dialogs take them.
constexpr uint32_t CLASS_FLAGS = 0x30;
constexpr uint32_t QUESTION_PLACE = FRAME_PLACE_LEFT | FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t BUTTON_PLACE = FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_WIDTH;

// The state of one dialog, owned through the frame's param word: Create stores the pointer there
// and FRAME_MSG_DESTROY deletes it.
class CConfirmRemoval {
public:
    uint32_t m_frameId = 0;
    uint32_t m_targetItemId = 0;
    // May be 0, in which case Create names the target item instead. Answers carry m_targetItemId
    // whichever name was shown.
    uint32_t m_nameItemId = 0;
    uint32_t m_removalReason = MARKETPLACE_CONFIRM_REMOVAL_REASONS;
    // Null until the opener stores a value, which keeps "never stored" apart from a stored 0. The
    // getters assert on that difference.
    std::unique_ptr<uint32_t> m_contextAgentId;
    // Two words once allocated, written and read as a pair.
    std::unique_ptr<uint32_t[]> m_contextInventorySlot;
};

// Returns null both when the frame has no param word and when the word is still 0, as it is before
// Create and after destruction.
CConfirmRemoval* Get(const FrameMsgHdr* hdr) { return hdr->param ? (CConfirmRemoval*)*hdr->param : nullptr; }

// All parameters are checked before anything is allocated. The reason must be in range because it
// indexes QUESTIONS further down.
void Create(const FrameMsgHdr* hdr, const MarpConfirmRemovalParams* params) {
    ASSERT_TEXT(params, "msg.createParam");
    ASSERT_TEXT(params->itemId, "m_targetItemId");
    ASSERT_TEXT(params->reason < MARKETPLACE_CONFIRM_REMOVAL_REASONS,
                "m_removalReason < MARKETPLACE_CONFIRM_REMOVAL_REASONS");
    // The pointer goes into the param word before the children are created, so a message handled
    // in the meantime already finds the object.
    CConfirmRemoval* d = new CConfirmRemoval;
    *hdr->param = (uintptr_t)d;
    d->m_frameId = hdr->frameId;
    d->m_targetItemId = params->itemId;
    d->m_nameItemId = params->nameItemId;
    d->m_removalReason = params->reason;
    const uint32_t f = hdr->frameId;
    FrameCreate(f, CONFIRM_STYLE, MARP_CONFIRM_CHILD_CONFIRM, UiCtlBtnProc, (void*)TextCode(CONFIRM_TEXT), nullptr);
    FrameCreate(f, CANCEL_STYLE, MARP_CONFIRM_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(CANCEL_TEXT), nullptr);
    const uint32_t question = FrameCreate(f, CHILD_STYLE, MARP_CONFIRM_CHILD_QUESTION, CtlTextMlProc, nullptr, nullptr);
    // With a target of 500 and a name item of 0 the question names item 500; with a name item of
    // 620 it names 620, while the answer still reports 500.
    const uint32_t named = d->m_nameItemId ? d->m_nameItemId : d->m_targetItemId;
    const char16_t* name = ItemCliGetNameEx(named, NAME_FLAGS, 0, 0, nullptr, nullptr);
    CtlTextMlSetCodedText(question, TextCodeFormat(QUESTIONS[d->m_removalReason], TEXT_PARAM_CODED1, name, TEXT_PARAM_END));
}

// The frame id is copied first because the opener may react to the notification by destroying the
// dialog, which deletes d. Nothing in d is read after the notification.
void Answer(const CConfirmRemoval& d, uint32_t notifyId, bool close) {
    const uint32_t frameId = d.m_frameId;
    FrameNotifyParent(frameId, notifyId, (void*)(uintptr_t)d.m_targetItemId, nullptr);
    if (close) FrameDestroy(frameId);
}

// Size starts at zero and the offered space is only an upper bound passed to the child, so the
// result is the child's own wish.
MathVec2 Desired(uint32_t frameId, float w, float h) {
    MathVec2 size = {}, offered = {w, h};
    FrameGetDesiredSize(&size, frameId, &offered);
    return size;
}

// Buttons are placed along the bottom and the question gets the space above them. With a client
// height of 200, buttons 24 and 20 high and a font height of 16, the question's rect loses 24 + 16
// = 40 and keeps 160.
void Layout(uint32_t f, const FrameSizedMsg& m) {
    MathRect rect = {0.0f, 0.0f, m.clientW, m.clientH};
    const uint32_t confirm = FrameGetChild(f, MARP_CONFIRM_CHILD_CONFIRM), cancel = FrameGetChild(f, MARP_CONFIRM_CHILD_CANCEL);
    const float buttons = std::max(Desired(confirm, m.clientW, m.clientH).y, Desired(cancel, m.clientW, m.clientH).y);
    // The buttons use up width from a copy of the rect. Sharing it would leave the question only
    // the width that remained beside them.
    MathRect row = rect;
    FrameSetMargins(confirm, BUTTON_PLACE, &row, nullptr);
    FrameSetMargins(cancel, BUTTON_PLACE, &row, nullptr);
    // The question takes what the buttons and a line's gap leave.
    FrameInsetMargins(std::min(buttons + FrameGetFontHeight(f), m.clientH), FRAME_PLACE_BOTTOM, &rect);
    FrameSetMargins(FrameGetChild(f, MARP_CONFIRM_CHILD_QUESTION), QUESTION_PLACE, &rect, nullptr);
}

// The two buttons set the width, and the question is measured at that width so its height allows
// for wrapping. Buttons 100 and 80 wide and 24 high, a question 48 high and a font height of 16
// give 180 by 48 + 16 + 24 = 88. The gap matches the one Layout leaves.
void Measure(uint32_t f, const FrameMeasureMsg& m) {
    const MathVec2 confirm = Desired(FrameGetChild(f, MARP_CONFIRM_CHILD_CONFIRM), m.availW, m.availH);
    const MathVec2 cancel = Desired(FrameGetChild(f, MARP_CONFIRM_CHILD_CANCEL), m.availW, m.availH);
    const float w = confirm.x + cancel.x;
    const MathVec2 question = Desired(FrameGetChild(f, MARP_CONFIRM_CHILD_QUESTION), w, m.availH);
    if (m.result) *m.result = {w, question.y + FrameGetFontHeight(f) + std::max(confirm.y, cancel.y)};
}

}  // namespace

bool MarpConfirmRemovalNeeded(uint32_t, uint32_t) { return false; }

uint32_t MarpConfirmRemovalText(uint32_t reason) {
    ASSERT_TEXT(reason < MARKETPLACE_CONFIRM_REMOVAL_REASONS, "reason < MARKETPLACE_CONFIRM_REMOVAL_REASONS");
    return QUESTIONS[reason];
}

// Cases that break go on to FrameDefProc at the end, and cases that return have dealt with the
// message fully. A new case must choose between the two.
void MarpConfirmRemovalProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CConfirmRemoval* d = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(hdr->param && !d, "!*hdr.param");
            // On creation p1 points to a pointer to the parameters, hence the extra dereference. A
            // missing p1 becomes null and is stopped by the assertion in Create.
            Create(hdr, p1 ? *(const MarpConfirmRemovalParams* const*)p1 : nullptr);
            break;
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseFlags |= CLASS_FLAGS; return;
        case FRAME_MSG_CREATED: FramePushClass(hdr->frameId, UiCtlDlgProc, 1); break;
        case FRAME_MSG_DESTROY:
            delete d;
            // Cleared so that a message arriving after the delete gets null from Get and not a
            // dangling pointer.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The comparison relies on confirm and cancel being codes 0 and 1; the question, code
            // 2, and anything other than a click fall through to the default handling.
            if (!d || !n || n->notifyId != CLICK || n->childCode > MARP_CONFIRM_CHILD_CANCEL) break;
            Answer(*d, n->childCode == MARP_CONFIRM_CHILD_CONFIRM ? MARP_CONFIRM_NOTIFY_CONFIRMED : MARP_CONFIRM_NOTIFY_CANCELLED,
                   true);
            // Answer has just asked for this frame to be destroyed, so the default procedure must
            // not be given it again.
            return;
        }
        case FRAME_MSG_CLOSE_QUERY:
            // Escape reports a cancel; the opener decides when the dialog goes.
            if (d) Answer(*d, MARP_CONFIRM_NOTIFY_CANCELLED, false);
            if (p2) *(uint32_t*)p2 = 1;
            return;
        // Without an object this answers 0, unlike the two getters below, which assert.
        case MARP_CONFIRM_MSG_GET_ITEM:
            ASSERT_TEXT(p2, "itemId");
            *(uint32_t*)p2 = d ? d->m_targetItemId : 0;
            return;
        case MARP_CONFIRM_MSG_GET_AGENT:
            ASSERT_TEXT(p2, "agentId");
            ASSERT_TEXT(d && d->m_contextAgentId, "m_contextAgentId");
            *(uint32_t*)p2 = *d->m_contextAgentId;
            return;
        case MARP_CONFIRM_MSG_GET_SLOT:
            ASSERT_TEXT(p2, "inventorySlot");
            ASSERT_TEXT(d && d->m_contextInventorySlot, "m_contextInventorySlot");
            ((uint32_t*)p2)[0] = d->m_contextInventorySlot[0];
            ((uint32_t*)p2)[1] = d->m_contextInventorySlot[1];
            return;
        case MARP_CONFIRM_MSG_SET_AGENT:
            if (!d) return;
            // Allocated on the first store and overwritten by later ones. The agent id travels in
            // p1 itself, not behind a pointer.
            if (!d->m_contextAgentId) d->m_contextAgentId = std::make_unique<uint32_t>();
            *d->m_contextAgentId = (uint32_t)(uintptr_t)p1;
            return;
        case MARP_CONFIRM_MSG_SET_SLOT:
            // A null p1 is ignored and leaves an earlier slot as it was.
            if (!d || !p1) return;
            if (!d->m_contextInventorySlot) d->m_contextInventorySlot = std::make_unique<uint32_t[]>(2);
            d->m_contextInventorySlot[0] = ((const uint32_t*)p1)[0];
            d->m_contextInventorySlot[1] = ((const uint32_t*)p1)[1];
            return;
        case FRAME_MSG_SIZED:
            if (p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_MEASURE:
            // Without a message to read, measuring is left to the default procedure.
            if (p1) {
                Measure(hdr->frameId, *(const FrameMeasureMsg*)p1);
                return;
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
