// The PvP item unlock page's groups (one per profession, with a heading that opens and closes
// it) and its item-type buttons.
#include "Game/Ui/Game/Vendor/VnUnlockItem.h"

#include <utility>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

// The order is shared with IMAGE_OF_TYPE and with the type buttons' child codes, so an entry moved
// here must move there too. Type 12 is at index 9: its button is child 9 + 9 = 18 and its picture
// is IMAGE_OF_TYPE[9] = 20.
const uint32_t VN_UNLOCK_ITEM_TYPES[VN_UNLOCK_ITEM_TYPE_COUNT] = {0, 27, 2, 15, 5, 26, 32, 35, 36, 12, 22, 40};

namespace {

// --- The group --------------------------------------------------------------------------------

constexpr uint32_t LIST_STYLE = 0x300;
constexpr uint32_t TEXT_NO_PROFESSION = 61766;

// A group keeps no entries itself. Messages from the outer list are passed on to the inner list
// child, and the inner list's notifications go up again as the group's own codes. The selection is
// asked from the inner list each time, so there is no copy here to keep in step.
class CVnUnlockItemGroup {
public:
    // The create parameter is the group code itself, carried in the pointer's value; it is never
    // dereferenced.
    CVnUnlockItemGroup(uint32_t frameId, void* createParam)
        : m_frameId(frameId), m_code((uint32_t)(uintptr_t)createParam) {}

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case VN_UNLOCK_ITEM_GROUP_MSG_CLEAR_SELECTION:
                FrameSendMsg(List(), CTL_FRAME_LIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
                return;
            // Taken here without any action, so that FrameDefProc does not see it; the selection
            // belongs to the entries of the inner list.
            case CTL_FRAME_LIST_ITEM_MSG_SELECT: return;
            case VN_UNLOCK_ITEM_GROUP_MSG_ADD:
                ASSERT_TEXT(p1, "itemId");
                // The item id is both the entry's code in the list and, through p1, its create
                // parameter. Selected and Replace rely on the code being the item id.
                CtlFrameListAddItem(List(), 0, *(const uint32_t*)p1, VnUnlockItemEntryProc, p1);
                return;
            case VN_UNLOCK_ITEM_GROUP_MSG_GET_SELECTED:
                ASSERT_TEXT(p2, "itemId");
                *(uint32_t*)p2 = Selected();
                return;
            case UI_MSG_VENDOR_ITEM_REPLACED:
                // The words are {kind, old item, new item}; a replacement from another kind of
                // transaction is ignored.
                if (const uint32_t* words = (const uint32_t*)p1; words && words[0] == CHAR_TRANSACTION_UNLOCK_ITEM)
                    Replace(words[1], words[2]);
                return;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t List() const { return FrameGetChild(m_frameId, VN_UNLOCK_ITEM_GROUP_CHILD_LIST); }

    // The answer starts zeroed, so a list that does not fill it in counts as having no selection.
    // 0 is therefore reserved and cannot be an item's id.
    uint32_t Selected() const {
        CtlFrameListSelection selection = {};
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
        return selection.hasSelection ? selection.selectedCode : 0;
    }

    void Create() {
        // A group without a header has nothing to open it with, so its list has to start shown.
        bool open = true;
        if (m_code != VN_UNLOCK_ITEM_GROUP_NO_HEADER) {
            // The player's own profession and the upgrades of no profession start open.
            open = m_code == 0 || m_code == IVnReads::ReadPrimaryProfession();
            const char16_t* name = TextCode(m_code ? ConstCharGetProfessionName(m_code) : TEXT_NO_PROFESSION);
            const uint32_t header = FrameCreate(m_frameId, 0, VN_UNLOCK_ITEM_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                                                (void*)name, nullptr);
            // The header and the list's visibility get the same flag, so they agree from the
            // start; later the header's open notification keeps them together.
            FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        }
        // The list is created for a closed group too, merely hidden, so entries can be added and
        // selected items asked for in either state.
        FrameShow(FrameCreate(m_frameId, LIST_STYLE, VN_UNLOCK_ITEM_GROUP_CHILD_LIST, CtlFrameListSelectProc, nullptr,
                              nullptr),
                  open);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_ITEM_REPLACED);
    }

    // The unlocked item takes the old one's place, and its selection.
    void Replace(uint32_t oldItem, uint32_t newItem) {
        const uint32_t list = List();
        // Each group subscribes to the replacement message, so one that does not list the old item
        // has to leave here untouched.
        if (!oldItem || !newItem || !CtlFrameListGetItemFrameId(list, oldItem)) return;
        uint32_t next = 0, nextCode = 0;
        // The neighbour and the selection are both read before the removal, because afterwards the
        // old item is no longer there to ask about. With entries A, B, C and B replaced by D, next
        // is C: the list becomes A, C, then D is added and moved before C, giving A, D, C.
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, oldItem, &next, &nextCode);
        const bool selected = Selected() == oldItem;
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)oldItem, nullptr);
        if (CtlFrameListGetItemFrameId(list, newItem)) return;  // listed already: nothing to put back
        CtlFrameListAddItem(list, 0, newItem, VnUnlockItemEntryProc, &newItem);
        // No next entry means the old item was the last one, and the new entry stays where the add
        // put it.
        if (next) CtlFrameListMoveItem(list, newItem, CTL_FRAME_LIST_BEFORE, nextCode);
        if (selected) FrameSendMsg(list, CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)newItem, nullptr);
        FrameRequestLayout(m_frameId);
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_UNLOCK_ITEM_GROUP_CHILD_HEADER && n.notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
            // A non-null p1 means the header was opened, null that it was closed. The layout
            // request follows because the group's height depends on whether the list shows.
            FrameShow(List(), n.p1 != nullptr);
            FrameRequestLayout(m_frameId);
            return;
        }
        if (n.childCode != VN_UNLOCK_ITEM_GROUP_CHILD_LIST) return;
        switch (n.notifyId) {
            case CTL_FRAME_LIST_NOTIFY_ITEM:
                // The list wraps its entry's notification in its own: p1 points to the inner
                // message, whose id tells whether it was a double click.
                if (n.p1 && ((const FrameNotifyMsg*)n.p1)->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICK)
                    FrameNotifyParent(m_frameId, VN_UNLOCK_ITEM_GROUP_NOTIFY_ACTIVATE, nullptr, nullptr);
                return;
            case CTL_FRAME_LIST_NOTIFY_DESELECTED:
                FrameNotifyParent(m_frameId, VN_UNLOCK_ITEM_GROUP_NOTIFY_CLEARED, nullptr, nullptr);
                return;
            case CTL_FRAME_LIST_NOTIFY_SELECTED: {
                // The parent's handler may destroy this group during the first notification, and
                // the object with it. The frame id is copied to a local so that nothing after that
                // call reads a member.
                const uint32_t frame = m_frameId;
                // The order matters: the group first asks to become the selected one, and then
                // reports the item, so the parent handles the item with the group change behind
                // it.
                FrameNotifyParent(frame, CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, nullptr, nullptr);
                if (!FrameIsValid(frame) || FrameIsDestroying(frame)) return;
                FrameNotifyParent(frame, VN_UNLOCK_ITEM_GROUP_NOTIFY_SELECTED, n.p1, nullptr);
                return;
            }
            default: return;
        }
    }

    uint32_t m_frameId;
    uint32_t m_code;
};

// --- The item-type button ----------------------------------------------------------------------

constexpr uint32_t ART_BACKGROUND = 152635, ART_CHECK = 152641, ART_HIGHLIGHT = 152636;
// Twelve types with two pictures each, normal and pushed, make the 24 images.
constexpr uint32_t BACKGROUND_IMAGES = 24, HIGHLIGHT_LIST_FLAGS = 0x100000;
constexpr float SIZE = 32.0f;
constexpr uint32_t TIP_PLACEMENT = 8;
// The first picture of each type's pair, parallel to VN_UNLOCK_ITEM_TYPES; the pushed one is the
// next number, which is why all entries are even. The last three are out of sequence: types 12, 22
// and 40 have 20, 22 and 18.
constexpr uint32_t IMAGE_OF_TYPE[VN_UNLOCK_ITEM_TYPE_COUNT] = {0, 2, 4, 6, 8, 10, 12, 14, 16, 20, 22, 18};
constexpr uint32_t TEXT_TIP_NAME = 54505, TEXT_TIP_BOTH = 54506;
constexpr uint32_t TEXT_NONE = 100298;
// The item flag words the type names are asked with.
constexpr uint32_t FLAGS_NAME_A = 0x10000, FLAGS_NAME_B = 0x100000;

// Shared by all type buttons: made when the class loads, released when it unloads.
HFrameImageList s_background = nullptr, s_check = nullptr, s_highlight = nullptr;
VnItemTypeTextProc s_typeText = nullptr;

uint32_t TypeIndex(uint32_t itemType) {
    for (uint32_t i = 0; i < VN_UNLOCK_ITEM_TYPE_COUNT; ++i)
        if (VN_UNLOCK_ITEM_TYPES[i] == itemType) return i;
    // An unknown type is a caller's error. The 0 returned after the assert keeps the index within
    // the tables, so the first type's picture is drawn.
    ASSERT_TEXT(false, "ITEM_TYPE_IMAGE_INDICES != itemTypeImageIndex");
    return 0;
}

// Sends a yes-or-no question to a frame; the value starts at 0, so a message nobody answers reads
// as no.
bool Ask(uint32_t frameId, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, msgId, nullptr, &value);
    return value != 0;
}

// The tooltip names the type once or twice (its two name forms); a type without either name
// gets none.
void SetTip(uint32_t frameId, uint32_t itemType) {
    // This comes before the fixed names below, so without the lookup types 40 and 12 have no
    // tooltip either.
    if (!s_typeText) return;
    uint32_t a = 0, b = 0;
    // Types 40 and 12 use fixed text ids and never reach the lookup; 40 has one name, 12 has two.
    if (itemType == 40) {
        a = 39906;
    } else if (itemType == 12) {
        a = 39659;
        b = 39661;
    } else {
        a = s_typeText(itemType, FLAGS_NAME_A);
        b = s_typeText(itemType, FLAGS_NAME_B);
        // For type 0 the two forms change places, so the name asked with FLAGS_NAME_B comes first
        // in the tooltip.
        if (itemType == 0) std::swap(a, b);
    }
    Array<char16_t> nameA, nameB, tip;
    // A name is missing when its id is 0 or TEXT_NONE; both have to be ruled out before
    // formatting.
    const bool hasA = a && a != TEXT_NONE, hasB = b && b != TEXT_NONE;
    if (hasA) TextCodeFormatToBuffer(&nameA, TEXT_TIP_NAME, TEXT_PARAM_CODED1, TextCode(a), TEXT_PARAM_END);
    if (hasB) TextCodeFormatToBuffer(&nameB, TEXT_TIP_NAME, TEXT_PARAM_CODED1, TextCode(b), TEXT_PARAM_END);
    if (hasA && hasB)
        TextCodeFormatToBuffer(&tip, TEXT_TIP_BOTH, TEXT_PARAM_CODED1, nameA.Ptr(), TEXT_PARAM_CODED2, nameB.Ptr(),
                               TEXT_PARAM_END);
    else if (hasA || hasB)
        VnCopyCodedText(&tip, hasA ? nameA.Ptr() : nameB.Ptr());
    else
        return;
    FrameSetTip(frameId, 0, UiTipProc, tip.Ptr(), StrBytes(tip.Ptr()));
}

class CVnUnlockItemType {
public:
    CVnUnlockItemType(uint32_t frameId, void*) : m_frameId(frameId) {}

    static void ClassMsg(const FrameMsgHdr* hdr, void* p1, void*) {
        switch (hdr->msgId) {
            // The button behaviour comes from the base procedure: the pushed and checked states
            // that drawing asks for are CtlBtnProc's.
            case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; return;
            case FRAME_MSG_CLASS_LOAD:
                // The lists must be empty here, since a second load would overwrite the handles
                // and leave the first lists unreleased.
                ASSERT_TEXT(!s_background, "!sm_backgroundImageList");
                ASSERT_TEXT(!s_check, "!sm_checkImageList");
                ASSERT_TEXT(!s_highlight, "!sm_highlightImageList");
                s_background = UiArtCreateImageList(0, 7, ART_BACKGROUND, {32, 32}, {256, 128}, BACKGROUND_IMAGES);
                s_check = UiArtCreateImageList(0, 7, ART_CHECK, {32, 32}, {32, 32}, 1);
                s_highlight = UiArtCreateImageList(HIGHLIGHT_LIST_FLAGS, 7, ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
                return;
            case FRAME_MSG_CLASS_UNLOAD:
                UiArtReleaseImageList(&s_background);
                UiArtReleaseImageList(&s_check);
                UiArtReleaseImageList(&s_highlight);
                return;
            default: return;
        }
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            // Creation goes on to FrameDefProc after the tooltip placement is set, unlike the
            // cases that return.
            case FRAME_MSG_CREATE: {
                const MathVec2 offset = {1.0f, 1.0f};
                FrameSetTipPlacement(m_frameId, TIP_PLACEMENT, FRAME_TIP_ALIGN_DEFAULT, &offset);
                break;
            }
            case VN_UNLOCK_ITEM_TYPE_MSG_GET:
                ASSERT_TEXT(p2, "itemType");
                *(uint32_t*)p2 = m_type;
                return;
            case VN_UNLOCK_ITEM_TYPE_MSG_SET:
                m_type = (uint32_t)(uintptr_t)p1;
                // Called for its assert alone; the index is not used.
                TypeIndex(m_type);
                SetTip(m_frameId, m_type);
                FrameInvalidate(m_frameId);
                return;
            case CTL_BTN_MSG_GET_METRICS:
                ASSERT_TEXT(p2, "metrics");
                *(CtlBtnMetrics*)p2 = {SIZE, SIZE, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
                return;
            case FRAME_MSG_GET_INSETS: {
                float* insets = (float*)p2;
                insets[0] = insets[1] = insets[2] = insets[3] = 0.0f;
                return;
            }
            case FRAME_MSG_CONTENT_REQUEST: {
                const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
                if (request->kind != 0) return;
                const uint32_t image = VnUnlockItemTypeImage(m_type, Ask(m_frameId, CTL_BTN_MSG_GET_PUSHED));
                // The images share one rectangle and layer and are added from back to front: type
                // picture, check mark, highlight. The request's outModel goes to the type picture,
                // which is the one always drawn.
                FrameContentAddImage(m_frameId, &request->rect, s_background, image, request->layer, request->outModel);
                if (Ask(m_frameId, CTL_BTN_MSG_GET_CHECKED))
                    FrameContentAddImage(m_frameId, &request->rect, s_check, 0, request->layer, nullptr);
                if (FrameHasMouseFocus(m_frameId))
                    FrameContentAddImage(m_frameId, &request->rect, s_highlight, 0, request->layer, nullptr);
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t m_frameId;
    // Type 0 is a valid entry of the table, so a button drawn before its type is set shows the
    // first picture.
    uint32_t m_type = 0;
};

}  // namespace

// Type 40 is at index 11, so its picture is 18, or 19 while pushed.
uint32_t VnUnlockItemTypeImage(uint32_t itemType, bool pushed) { return IMAGE_OF_TYPE[TypeIndex(itemType)] + (pushed ? 1 : 0); }

// Tooltips are built when a button gets its type, so the lookup has to be set before that; buttons
// already set up are not refreshed.
void VnSetItemTypeText(VnItemTypeTextProc proc) { s_typeText = proc; }

void VnUnlockItemGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnUnlockItemGroup>::Proc(hdr, p1, p2);
}

void VnUnlockItemTypeProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnUnlockItemType>::Proc(hdr, p1, p2); }
