// The vendor item entry: its children, the item it shows and the messages every entry takes.
#include "Game/Ui/Game/Vendor/VnItem.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

// Runs one item entry as a frame with an image, a selection mark, a name and, in the detail style,
// a scrolling description. VnItemProc makes a CVnItem on the create message, keeps it in the
// frame's param word and hands it later messages; those that Msg answers with true stop there, the
// rest go on to FrameDefProc. A new item goes through SetItem, which stores the id and updates the
// image before Refresh fills in the name and flags. The image and tip procedures come from one
// shared record, which has to be set before entries are created.
constexpr uint32_t CHILD_STYLE = 0x300, DESC_VIEW_STYLE = 0x20000, DESC_PAGE_STYLE = 0x40000;
constexpr uint32_t TIP_DETAIL_FULL = 255;
constexpr uint32_t TEXT_NO_DESCRIPTION = 1;

VnItemControls s_controls = {};

// An entry with an item is a gamepad stop (flags 0x30 of the gamepad's frame flags).
constexpr uint32_t GAMEPAD_FLAGS = 0x30;

// The tip opens towards the middle of the screen: left of an entry in the right half.
void PlaceTip(uint32_t frameId) {
    const MathVec2 none = {0.0f, 0.0f};
    MathVec2 size = {}, screen = {}, centre = {};
    FrameGetPlacement(frameId, nullptr, &size, nullptr, nullptr);
    FrameGetPlacement(0, nullptr, &screen, nullptr, nullptr);
    const MathVec2 middle = {size.x * 0.5f, size.y * 0.5f};
    // The entry's middle is mapped into frame 0, whose size serves as the screen's. On a screen
    // 1920 wide, an entry centred at 1200 is past 960 and takes the first placement; one centred
    // at exactly 960 takes the second.
    FrameMapPoint(&centre, frameId, &middle, 0);
    if (centre.x > screen.x * 0.5f) FrameSetTipPlacement(frameId, 3, 12, &none);
    else FrameSetTipPlacement(frameId, 5, 10, &none);
}

void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
// With a missing procedure the child is still created with its code and name, so messages sent to
// it have a target.
FrameProc OrEmpty(FrameProc proc) { return proc ? proc : EmptyProc; }

// The selection mark: shown while the entry is selected; the hover state does not change it.
constexpr uint32_t SELECTION_MSG_HOVER = 85, SELECTION_MSG_SELECT = 86;
void SelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == SELECTION_MSG_SELECT) {
        FrameShow(hdr->frameId, p1 != nullptr);
        return;
    }
    if (hdr->msgId == SELECTION_MSG_HOVER) return;
    FrameDefProc(hdr, p1, p2);
}

// The picture marks a flag-bit-2 item the player has put to use: worn, or held in an equip set.
uint32_t ImageMark(uint32_t itemId) {
    const bool inUse = IVnReads::ReadEquipSets(itemId) || IVnReads::ReadEquipped(itemId);
    return IVnReads::ReadFlagged4(itemId) && inUse ? VN_ITEM_IMAGE_FLAG_MARK : 0;
}

}  // namespace

// The record is copied, so the caller need not keep it; null clears the procedures. An image child
// already created keeps the procedure it was given.
void VnSetItemControls(const VnItemControls* controls) { s_controls = controls ? *controls : VnItemControls{}; }

const VnItemControls& VnGetItemControls() { return s_controls; }

// Changes nothing, so Refresh goes on with the default flags it passed in.
void CVnItem::GetShowFlags(uint32_t* flags) { ASSERT_TEXT(flags, "itemShowFlags"); }

void CVnItem::Refresh(bool) {
    // Id 0 means an empty entry. A count may arrive before the item; it is then only stored, and
    // the refresh in SetItem uses it.
    if (!m_itemId) return;
    const uint32_t imageFlags = VN_ITEM_IMAGE_FLAG_NO_BACKGROUND | ImageMark(m_itemId);
    FrameSendMsg(FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE), VN_ITEM_IMAGE_MSG_SET_FLAGS,
                 (void*)(uintptr_t)imageFlags, nullptr);
    const uint32_t defaults = m_count ? VN_ITEM_NAME_FLAGS_COUNTED : VN_ITEM_NAME_FLAGS;
    uint32_t flags = defaults;
    GetShowFlags(&flags);
    const char16_t* description = nullptr;
    const char16_t* name = IVnReads::ReadItemName(m_itemId, flags, m_count, &description);
    CtlTextMlSetCodedText(FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME), name ? name : TextCode(TEXT_NO_DESCRIPTION));
    if (!IsDetail()) return;
    // The description goes with the default name flags whatever the entry's own are.
    if (flags != defaults) IVnReads::ReadItemName(m_itemId, defaults, m_count, &description);
    const uint32_t page = CtlViewGetPage(FrameGetChild(m_frameId, VN_ITEM_CHILD_DESC));
    if (page) CtlTextMlSetCodedText(page, description ? description : TextCode(TEXT_NO_DESCRIPTION));
}

void CVnItem::InstallTooltip() {
    if (!s_controls.tip) return;
    // The tip carries the id of one item, so SetItem has to install it again for each new item.
    const VnItemTipParams tip = {m_itemId, TIP_DETAIL_FULL, 0};
    FrameSetTip(m_frameId, 0, s_controls.tip, &tip, sizeof(tip));
}

void CVnItem::Create(const uint32_t* itemId, const char16_t* form) {
    const uint32_t f = m_frameId;
    const VnItemImageParams image = {VN_ITEM_IMAGE_FLAG_NO_BACKGROUND, 0, 0, 0};
    FrameCreate(f, CHILD_STYLE, VN_ITEM_CHILD_IMAGE, OrEmpty(s_controls.image), (void*)&image, u"ImgItem");
    const uint32_t selection =
        FrameCreate(f, CHILD_STYLE, VN_ITEM_CHILD_SELECTION, SelectionProc, nullptr, u"Selection");
    FrameShow(selection, false);
    if (IsDetail()) {
        CtlViewFrameDesc page = {DESC_PAGE_STYLE, CtlTextMlProc, nullptr};
        FrameCreate(f, DESC_VIEW_STYLE, VN_ITEM_CHILD_DESC, UiCtlViewProc, &page, u"TxtDesc");
    }
    FrameCreate(f, CHILD_STYLE, VN_ITEM_CHILD_NAME, CtlTextMlProc, nullptr, u"TxtName");
    FrameSubscribeMsg(f, UI_MSG_VENDOR_ITEM_ICON);
    FrameSubscribeMsg(f, UI_MSG_VENDOR_ITEM_CHANGED);
    if (form && (m_style & VN_ITEM_STYLE_FORM)) FrameApplyForm(f, form);
    // Comes last, because SetItem sends to the image and name children made above. A null pointer
    // or an id of 0 leaves the entry empty.
    if (itemId && *itemId) SetItem(*itemId);
}

void CVnItem::SetItem(uint32_t itemId) {
    // Stored before the calls below, since InstallTooltip and Refresh both read the field.
    m_itemId = itemId;
    const VnItemImageSet set = {0, itemId, 0};
    FrameSendMsg(FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE), VN_ITEM_IMAGE_MSG_SET_ITEM, (void*)&set, nullptr);
    if (!IsDetail()) {
        InstallTooltip();
        FrameSetGamepadFlags(m_frameId, GAMEPAD_FLAGS, 0);
    }
    Refresh(true);
}

bool CVnItem::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // A press flagged as a double click sends the double-click notice in place of the
            // click notice, so one press gives one notice.
            if (m && m->button == 0 && m->buttonState)
                FrameNotifyParent(
                    m_frameId,
                    (m->source & FRAME_POINTER_DOUBLE_CLICK) ? VN_ITEM_NOTIFY_DOUBLE_CLICK : VN_ITEM_NOTIFY_CLICK,
                    nullptr, nullptr);
            return false;  // the lower classes see the press too
        }
        case FRAME_MSG_MOUSE_FOCUS:
            if (!IsDetail())
                FrameSendMsg(FrameGetChild(m_frameId, VN_ITEM_CHILD_SELECTION), SELECTION_MSG_HOVER, p1, nullptr);
            return false;
        case VN_ITEM_MSG_DESELECT:
        case VN_ITEM_MSG_SELECT:
            FrameSendMsg(FrameGetChild(m_frameId, VN_ITEM_CHILD_SELECTION), SELECTION_MSG_SELECT,
                         (void*)(uintptr_t)(hdr->msgId == VN_ITEM_MSG_SELECT), nullptr);
            return true;
        case VN_ITEM_MSG_CLEAR:
            // With the id at 0 the count, change and icon messages below refresh nothing until a
            // new item is set. The gamepad flags that SetItem gave are taken back.
            m_itemId = 0;
            m_count = 0;
            FrameSetGamepadFlags(m_frameId, 0, GAMEPAD_FLAGS);
            return true;
        case FRAME_MSG_PLACED: PlaceTip(m_frameId); return false;
        case VN_ITEM_MSG_GET_INFO:
        case VN_ITEM_MSG_GET_ID:
            ASSERT_TEXT(p2, hdr->msgId == VN_ITEM_MSG_GET_ID ? "itemId" : "itemInfo");
            *(uint32_t*)p2 = m_itemId;
            return true;
        case VN_ITEM_MSG_SET_ITEM:
            ASSERT_TEXT(p1, "itemId");
            SetItem(*(const uint32_t*)p1);
            return true;
        case VN_ITEM_MSG_SET_COUNT:
            if ((uint32_t)(uintptr_t)p1 != m_count) {
                m_count = (uint32_t)(uintptr_t)p1;
                Refresh(false);
            }
            return true;
        case UI_MSG_VENDOR_ITEM_CHANGED:
            // Here p1 points to the id, while the icon message below carries the id in p1 itself.
            if (p1 && m_itemId && *(const uint32_t*)p1 == m_itemId) Refresh(false);
            return true;
        case UI_MSG_VENDOR_ITEM_ICON:
            if (m_itemId && (uint32_t)(uintptr_t)p1 == m_itemId) {
                const uint32_t image = FrameGetChild(m_frameId, VN_ITEM_CHILD_IMAGE);
                const uint32_t flags = VN_ITEM_IMAGE_FLAG_NO_BACKGROUND | ImageMark(m_itemId);
                FrameSendMsg(image, VN_ITEM_IMAGE_MSG_SET_FLAGS, (void*)(uintptr_t)flags, nullptr);
                FrameInvalidate(image);
            }
            return true;
        default: return false;
    }
}

void VnItemAttach(const FrameMsgHdr* hdr, CVnItem* item) {
    // The word has to exist and be empty: overwriting an object already there would lose it, as
    // the destroy message deletes only the one stored.
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    *hdr->param = (uintptr_t)item;
}

CVnItem* VnItemGet(const FrameMsgHdr* hdr) { return hdr->param ? (CVnItem*)*hdr->param : nullptr; }

void VnItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnItem* item = VnItemGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (!item) {
                item = new CVnItem(hdr->frameId, hdr->style);
                VnItemAttach(hdr, item);
                const bool detail = (hdr->style & VN_ITEM_STYLE_DETAIL) != 0;
                // p1 points to the create parameter, which is itself a pointer to the item id,
                // hence the extra step. Either may be null, which gives an empty entry.
                item->Create(p1 ? *(const uint32_t* const*)p1 : nullptr, detail ? u"VnItem-Detail" : u"VnItem");
            }
            break;
        case FRAME_MSG_DESTROY:
            delete item;
            // Clearing the word makes VnItemGet return null from here on, so a later message goes
            // straight to FrameDefProc and not to the deleted object.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (item && item->Msg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t VnItemGetItemId(uint32_t frameId) {
    // Starts at 0, so a frame that does not answer reads as one without an item.
    uint32_t id = 0;
    FrameSendMsg(frameId, VN_ITEM_MSG_GET_ID, nullptr, &id);
    return id;
}

void VnCopyCodedText(Array<char16_t>* out, const char16_t* codedText) {
    // The terminator is counted: a text of two characters gives a count of 3, and null or empty
    // text gives 1. The source must not point into out, which is rewritten during the copy.
    out->SetCount(0);
    for (const char16_t* c = codedText; c && *c; ++c) out->Add(*c);
    out->Add(u'\0');
}

uint32_t VnItemGetQuantity(uint32_t frameId) {
    // CVnItem::Msg has no case for this message, so the result stays 0 unless something else that
    // receives it writes a quantity.
    uint32_t quantity = 0;
    FrameSendMsg(frameId, VN_ITEM_MSG_GET_QUANTITY, nullptr, &quantity);
    return quantity;
}
