// The vendor's bag buttons.
#include "Game/Ui/Game/Vendor/VnBagSelect.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

constexpr uint32_t BUTTON_STYLE = CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_NO_BOX;
constexpr uint32_t BAG_ORDER[] = {IVnReads::VN_BAG_EQUIPPED, 0, 1, 2, 3, 4};

uint32_t Button(uint32_t frameId, uint32_t bag) { return FrameGetChild(frameId, bag); }

bool Checked(uint32_t button) {
    uint32_t checked = 0;
    if (button) FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked != 0;
}

void SetChecked(uint32_t button, bool checked) {
    FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)checked, nullptr);
}

// The slot's button follows whether the slot holds a bag.
void UpdateSlot(uint32_t frameId, uint32_t slot) {
    const uint32_t button = Button(frameId, slot);
    const uint32_t bag = IVnReads::ReadBagItem(slot);
    FrameEnable(button, bag != 0);
    SetChecked(button, bag && IVnReads::ReadBagShown(slot));
}

void Create(const FrameMsgHdr* hdr) {
    for (uint32_t bag : BAG_ORDER) {
        const uint32_t button = FrameCreate(hdr->frameId, BUTTON_STYLE, bag, UiCtlBtnProc, nullptr, nullptr);
        if (bag == IVnReads::VN_BAG_EQUIPPED) {
            SetChecked(button, (hdr->style & VN_BAG_SELECT_STYLE_EQUIPPED) != 0);
        } else {
            UpdateSlot(hdr->frameId, bag);
        }
    }
}

void OnBagChanged(uint32_t frameId, const void* payload, bool added) {
    const uint32_t slot = payload ? ((const uint32_t*)payload)[1] : IVnReads::VN_BAG_SLOTS;
    if (slot >= IVnReads::VN_BAG_SLOTS) return;
    const uint32_t button = Button(frameId, slot);
    const bool was = Checked(button);
    if (added) {
        FrameEnable(button, true);
        SetChecked(button, true);
        FrameNotifyParent(frameId, VN_BAG_SELECT_NOTIFY_SHOW, (void*)(uintptr_t)slot, nullptr);
    } else {
        FrameEnable(button, false);
        if (!was) return;
        SetChecked(button, false);
        FrameNotifyParent(frameId, VN_BAG_SELECT_NOTIFY_HIDE, (void*)(uintptr_t)slot, nullptr);
    }
}

}  // namespace

bool VnBagSelectIsSelected(uint32_t frameId, uint32_t bag) {
    uint32_t checked = 0;
    FrameSendMsg(frameId, VN_BAG_SELECT_MSG_IS_SELECTED, (void*)(uintptr_t)bag, &checked);
    return checked != 0;
}

void VnBagSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            Create(hdr);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_VENDOR_BAG_ADDED);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_VENDOR_BAG_REMOVED);
            break;
        case VN_BAG_SELECT_MSG_IS_SELECTED:
            ASSERT_TEXT(p2, "isSelected");
            *(uint32_t*)p2 = Checked(Button(hdr->frameId, (uint32_t)(uintptr_t)p1));
            return;
        case UI_MSG_VENDOR_BAG_ADDED:
        case UI_MSG_VENDOR_BAG_REMOVED: OnBagChanged(hdr->frameId, p1, hdr->msgId == UI_MSG_VENDOR_BAG_ADDED); return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (!n || (n->notifyId != CTL_BTN_NOTIFY_CHECKED && n->notifyId != CTL_BTN_NOTIFY_UNCHECKED)) return;
            const bool shown = n->notifyId == CTL_BTN_NOTIFY_CHECKED;
            if (n->childCode != IVnReads::VN_BAG_EQUIPPED) IVnReads::WriteBagShown(n->childCode, shown);
            FrameNotifyParent(hdr->frameId, shown ? VN_BAG_SELECT_NOTIFY_SHOW : VN_BAG_SELECT_NOTIFY_HIDE,
                              (void*)(uintptr_t)n->childCode, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
