// The two base procedures: CtlDefProc under every engine control, CtlDefDlgProc under
// dialogs.

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"

namespace {

// The nearest ancestor (not the frame itself) whose stack holds CtlDefDlgProc, or 0.
uint32_t CtlDefFindDialog(uint32_t frameId) {
    for (uint32_t at = FrameGetParent(frameId); at; at = FrameGetParent(at))
        if (FrameHasClass(at, CtlDefDlgProc)) return at;
    return 0;
}

void CtlDefOnKeyDown(uint32_t frameId, const FrameKeyMsg* msg) {
    if (msg->key != OS_INPUT_KEY_TAB || !CtlDefFindDialog(frameId)) return;
    // Tab and Shift+Tab only: with Ctrl or Alt held the key means something else.
    if (msg->modifiers == 0) CtlDefWalkTabOrder(frameId, CTL_WALK_SKIP_START, CtlDefFocusIfTabStop, nullptr);
    else if (msg->modifiers == EVENT_MOD_SHIFT)
        CtlDefWalkTabOrder(frameId, CTL_WALK_SKIP_START | CTL_WALK_BACKWARD, CtlDefFocusIfTabStop, nullptr);
}

// Gives the focus to the dialog's first tab stop. A dialog that has no children yet has no
// tab stop either: nothing to walk.
void CtlDefDlgFocusFirst(uint32_t dialogId) {
    uint32_t first = FrameGetRelated(dialogId, FRAME_RELATION_CHILD_FIRST, 0);
    if (first) CtlDefWalkTabOrder(first, 0, CtlDefFocusIfTabStop, nullptr);
}

}  // namespace

void CtlDefProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_REQUEST:
            // Kind 0 comes with every rebuild of the whole content: a control draws its own
            // background, so the layer colour must not show through.
            if (((const FrameContentRequestMsg*)p1)->kind == 0) return;
            break;
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = FrameLayerColorProc; break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(FrameHasClass(hdr->frameId, CtlDefProc), "FrameHasClass(frameId, CtlDefProc)");
            break;
        case FRAME_MSG_KEY_DOWN: CtlDefOnKeyDown(hdr->frameId, (const FrameKeyMsg*)p1); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (((const FrameMouseMsg*)p1)->button == FRAME_BUTTON_LEFT && (hdr->style & CTL_STYLE_TAB_STOP))
                FrameSetKeyFocus(hdr->frameId);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlDefDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_ACTIVATE:
            if ((uintptr_t)p1 == 1 && !FrameIsAncestor(frameId, FrameGetKeyFocus())) CtlDefDlgFocusFirst(frameId);
            break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(FrameHasClass(frameId, CtlDefDlgProc), "FrameHasClass(frameId, CtlDefDlgProc)");
            break;
        case FRAME_MSG_ENABLE: CtlDefEnableTree(frameId, (uintptr_t)p1 != 0); break;
        case FRAME_MSG_KEY_FOCUS:
            // The dialog itself never keeps the focus: it hands it to its first tab stop, or
            // nobody holds it.
            if ((uintptr_t)p1 == 1) {
                CtlDefDlgFocusFirst(frameId);
                if (FrameIsValid(frameId) && FrameGetKeyFocus() == frameId) FrameSetKeyFocus(0);
            }
            break;
        case FRAME_MSG_MOUSE_DOWN:
            if (!FrameIsAncestor(frameId, FrameGetKeyFocus())) CtlDefDlgFocusFirst(frameId);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
