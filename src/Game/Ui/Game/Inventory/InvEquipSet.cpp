// The equipment set window: four check boxes over flag preferences 13-16.
#include "Game/Ui/Game/Inventory/InvEquipSet.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

// Shows one check box for each of four flag preferences and writes a preference as soon as its box
// is switched. Create builds the children, applies the form and loads the stored flags into the
// boxes; after that the notify handler carries each change back. Child codes tie box and
// preference together, with code 0 left to the text.
constexpr uint32_t TEXT_TITLE = 1161, TEXT_EXPLAIN = 1162, TEXT_SET = 1163;
constexpr uint32_t CHECK_STYLE = CTL_BTN_STYLE_TOGGLE;
constexpr const char16_t* CHECK_NAMES[INV_EQUIP_SETS] = {u"CheckF1", u"CheckF2", u"CheckF3", u"CheckF4"};

void Create(uint32_t f) {
    FrameSetTitle(f, TextCode(TEXT_TITLE));
    FrameCreate(f, 0, INV_EQUIP_SET_CHILD_TEXT, CtlTextProc, (void*)TextCode(TEXT_EXPLAIN), u"Text");
    for (uint32_t i = 0; i < INV_EQUIP_SETS; ++i)
        FrameCreate(f, CHECK_STYLE, i + 1, UiCtlBtnProc,
                    (void*)TextCodeFormat(TEXT_SET, TEXT_PARAM_NUM1, i + 1, TEXT_PARAM_END), CHECK_NAMES[i]);
    FrameApplyForm(f, u"Inventory-EquipSet");
    FramePushClass(f, CtlDefDlgProc, 0);
    // The boxes start from the stored preferences: index 2 is child 3 and preference 15.
    for (uint32_t i = 0; i < INV_EQUIP_SETS; ++i)
        FrameSendMsg(FrameGetChild(f, i + 1), CTL_BTN_MSG_SET_CHECKED,
                     (void*)(uintptr_t)PrGetFlag(INV_EQUIP_SET_PREF_FIRST + i), nullptr);
}

}  // namespace

void InvEquipSetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr->frameId); return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Code 0 is the explaining text, so anything outside 1 to 4 goes on to the default
        // handling.
        if (!n || n->childCode < 1 || n->childCode > INV_EQUIP_SETS) break;
        // The reverse of the mapping in Create: child 3 writes preference 13 + 3 - 1 = 15.
        if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
            PrSetFlag(INV_EQUIP_SET_PREF_FIRST + n->childCode - 1, n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
