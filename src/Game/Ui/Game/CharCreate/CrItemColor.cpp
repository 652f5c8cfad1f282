// The starting-equipment colour page: five slot groups of icon and swatches under their
// labels, the head group's check box, the opacity that follows the pointer.
#include "Game/Ui/Game/CharCreate/CrItemColor.h"

#include <initializer_list>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Controls/UiLabelUnderline.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/GmCtlColorPick.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiGame.h"

namespace {

// Both name tables are indexed by slot, as are the label texts, so a reordering must be made in
// all three. Slot 0 is the head, which the code below treats apart.
constexpr const char16_t* GROUP_NAMES[CR_ITEM_COLOR_GROUPS] = {u"Head", u"Torso", u"Legs", u"Hands", u"Feet"};
constexpr const char16_t* LABEL_NAMES[CR_ITEM_COLOR_GROUPS] = {u"HeadLabel", u"TorsoLabel", u"LegsLabel",
                                                               u"HandsLabel", u"FeetLabel"};
// Sized for every equipment slot, while the page's loop reads just the entries of its own groups.
constexpr uint32_t LABEL_TEXTS[EQUIPMENT_SLOTS] = {385, 386, 387, 388, 389, 390, 391, 392, 393};
constexpr uint32_t LABEL_TEXT_STYLE = 8, LABEL_TEXT_FLAGS = 16, LABEL_COLOR = 0xFFFFEAB8;
constexpr uint32_t SHOW_HEAD_TEXT = 409, SHOW_HEAD_STYLE = 0x10000;
constexpr uint32_t COLORS_STYLE = 0x100;
constexpr uint32_t PICK_SOUND = 175330;
constexpr float FADE_SECONDS = 0.25f, DIM = 0.1f;
// The professions whose head items take no colour (their head group shows no swatches).
constexpr uint32_t PROFESSION_NO_HELM_A = 6, PROFESSION_NO_HELM_B = 9;
constexpr uint32_t ALL_MOUSE_FLAGS = 0xFFFFFFFF;

// What a group tells the page. SHOW_HEAD carries 1 or 0 in p1 itself; COLOUR carries a pointer to
// a ColourPick.
enum : uint32_t { PAGE_NOTIFY_SHOW_HEAD = 7, PAGE_NOTIFY_COLOUR = 8 };
// Lives on the stack of OnGroupNotify, so the receiver must read it before the notification
// returns. The swatch is an index into the starting colours, not a colour.
struct ColourPick {
    uint32_t slot;
    uint32_t swatch;
};

// The page frame's instance, held in the frame's param from OnCreate until FRAME_MSG_DESTROY
// deletes it. The context is borrowed and is not freed with it.
struct Page {
    CrContext* m_context;
    uint32_t m_frame;
};

// One slot's instance, owned by its group frame through param. It knows its slot but not the
// context: items and colours come in as messages from the page, and picks go back as
// notifications.
struct Group {
    uint32_t m_frame;
    uint32_t m_slot;
    bool m_settingColour = false;  // the picker's echo of a colour set from outside is no pick
};

bool NoHelmProfession(uint32_t profession) {
    return profession == PROFESSION_NO_HELM_A || profession == PROFESSION_NO_HELM_B;
}

// --- Groups ----------------------------------------------------------------------------------

void SetGroupItem(Group& group, uint32_t item) {
    // Shows the item and chooses the layout that goes with it. Item 0 skips the profession test
    // below, so an empty slot gets its ordinary form with the swatches shown.
    const uint32_t icon = FrameGetChild(group.m_frame, CR_ITEM_GROUP_CHILD_ICON);
    ASSERT_TEXT(icon, "itemIcon");
    GmCtlItemSetMsg set = {0, item, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMsg(icon, GM_CTL_ITEM_MSG_SET_ITEM, &set, nullptr);
    const uint32_t colors = FrameGetChild(group.m_frame, CR_ITEM_GROUP_CHILD_COLORS);
    // The order of the tests matters: the item's profession is asked only after ItemCliIsDetailed
    // has said yes. A head item of profession 6 or 9 hides the swatches; the same item in slot 1
    // would keep them.
    if (item && group.m_slot == 0 && ItemCliIsDetailed(item) && NoHelmProfession(ItemCliGetProfession(item))) {
        FrameShow(colors, false);
        FrameApplyForm(group.m_frame, u"CharCreate-ItemColorNoHelmColor");
        FrameRequestLayout(group.m_frame);
        return;
    }
    // Shown explicitly, because an earlier head item may have hidden the swatches through the
    // branch above.
    FrameShow(colors, true);
    FrameApplyForm(group.m_frame, group.m_slot ? u"CharCreate-ItemColorPick" : u"CharCreate-ItemColorPickHead");
    FrameRequestLayout(group.m_frame);
}

// Selects the swatch of a colour that comes from the context. An unlisted colour is logged and
// leaves the picker's selection as it was.
void SetGroupColour(Group& group, uint32_t colour) {
    // The colour is the server's: one the list lacks selects nothing rather than a swatch past it.
    const int32_t swatch = CrItemColorSwatchOf(colour);
    if (swatch < 0) {
        LogMsgA(LOG_ERROR, "Creation colours: colour %u of slot %u is not a starting colour; no swatch selected",
                colour, group.m_slot);
        return;
    }
    const uint32_t colors = FrameGetChild(group.m_frame, CR_ITEM_GROUP_CHILD_COLORS);
    if (!colors || GmCtlColorPickGetSelected(colors) == swatch) return;
    // The flag spans a synchronous send, so a notification the picker raises meanwhile finds it
    // set and OnGroupNotify drops it. Without it a colour pushed in by the page would go back as a
    // pick, sound the pick and, for the head, switch the headgear on.
    group.m_settingColour = true;
    FrameSendMsg(colors, GMCTL_COLOR_PICK_MSG_SELECT, (void*)(uintptr_t)swatch, nullptr);
    group.m_settingColour = false;
}

// The check box of the head group: the game button with a smaller box.
void ShowHeadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlBtnProc; return;
    case CTL_BTN_MSG_GET_METRICS: {
        // The base button fills the metrics first and the smaller box is written over them; in the
        // other order the base would have the last word.
        FrameDefProc(hdr, p1, p2);
        if (CtlBtnMetrics* metrics = (CtlBtnMetrics*)p2) {
            metrics->boxHeight = 16.0f;
            metrics->boxWidth = 16.0f;
            metrics->gap = 2.0f;
        }
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CreateGroupChildren(Group& group) {
    // Builds the icon and the swatches for every slot, and the check box for slot 0 alone. Runs
    // once, from the group's FRAME_MSG_CREATE.
    GmCtlItemImageParams image = {GM_CTL_ITEM_FLAG_NO_BACKGROUND, 0, 0, GM_CTL_ITEM_TYPE_ITEM};
    const uint32_t icon =
        FrameCreate(group.m_frame, 0, CR_ITEM_GROUP_CHILD_ICON, GmCtlItemImageProc, &image, u"ItemIcon");
    FrameSetMouseFlags(icon, 0, ALL_MOUSE_FLAGS);
    std::vector<uint32_t> colours;
    // A colour of 0 ends the list. The vector keeps the list's order, so the index the picker
    // reports can be looked up again with ConstStartColorGet, as OnPageNotify does.
    for (uint32_t i = 0; ConstStartColorGet(i); ++i) colours.push_back(ConstStartColorGet(i));
    GmCtlColorPickParams pick = {colours.data(), 0, 0, (uint32_t)colours.size(), 2, -1};
    FrameCreate(group.m_frame, COLORS_STYLE, CR_ITEM_GROUP_CHILD_COLORS, GmCtlColorPickProc, &pick, u"Colors");
    if (group.m_slot == 0) {
        FrameCreate(group.m_frame, SHOW_HEAD_STYLE, CR_ITEM_GROUP_CHILD_SHOW_HEAD, ShowHeadProc,
                    (void*)TextCode(SHOW_HEAD_TEXT), u"ShowHead");
        FrameApplyForm(group.m_frame, u"CharCreate-ItemColorPickHead");
    } else {
        FrameApplyForm(group.m_frame, u"CharCreate-ItemColorPick");
    }
    // Lets the group drop its item when the connection goes; see UI_MSG_DISCONNECTED in GroupProc.
    FrameSubscribeMsg(group.m_frame, UI_MSG_DISCONNECTED);
}

// Turns the children's own notifications into the two the page understands, adding the slot that
// the picker does not know.
void OnGroupNotify(Group& group, const FrameNotifyMsg* n) {
    if (n->childCode == CR_ITEM_GROUP_CHILD_COLORS && n->notifyId == GMCTL_COLOR_PICK_NOTIFY_PICKED) {
        if (group.m_settingColour) return;
        // The picker puts the swatch index in p1 itself, not behind a pointer.
        ColourPick pick = {group.m_slot, (uint32_t)(uintptr_t)n->p1};
        FrameNotifyParent(group.m_frame, PAGE_NOTIFY_COLOUR, &pick, nullptr);
        // A colour picked for the head item is a wish to see it.
        if (uint32_t showHead = FrameGetChild(group.m_frame, CR_ITEM_GROUP_CHILD_SHOW_HEAD)) {
            // The page is told in a notification of its own, so the context's flag is set whether
            // or not the button reports a check made by message. Groups other than the head have
            // no such child and skip this.
            FrameSendMsg(showHead, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
            FrameNotifyParent(group.m_frame, PAGE_NOTIFY_SHOW_HEAD, (void*)1, nullptr);
        }
        return;
    }
    if (n->childCode == CR_ITEM_GROUP_CHILD_SHOW_HEAD &&
        (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)) {
        UiPlaySound(UiArtPath(PICK_SOUND).path, false);
        // The comparison gives the new state: 1 for checked, 0 for unchecked.
        FrameNotifyParent(group.m_frame, PAGE_NOTIFY_SHOW_HEAD,
                          (void*)(uintptr_t)(n->notifyId == CTL_BTN_NOTIFY_CHECKED), nullptr);
    }
}

// Creation and destruction are handled first, while the instance may be missing; the second switch
// can then rely on it.
void GroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Group* group = hdr->param ? (Group*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // p1 points at the creation parameter, which is the slot number itself. A missing pointer
        // becomes EQUIPMENT_SLOTS, which the assert rejects, rather than passing for slot 0, the
        // head.
        const uint32_t slot = p1 ? (uint32_t) * (const uintptr_t*)p1 : EQUIPMENT_SLOTS;
        ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "m_slot < EQUIPMENT_SLOTS");
        group = new Group{hdr->frameId, slot};
        *hdr->param = (uintptr_t)group;
        // The instance is already in param here, so a message that reaches this frame while its
        // children are being made finds it.
        CreateGroupChildren(*group);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete group;
        // Cleared so that a message after the destruction takes the path without an instance
        // instead of using freed memory.
        if (hdr->param) *hdr->param = 0;
        return;
    default: break;
    }
    if (!group) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    case CR_ITEM_GROUP_MSG_COLOUR: SetGroupColour(*group, (uint32_t)(uintptr_t)p1); return;
    case CR_ITEM_GROUP_MSG_ITEM: SetGroupItem(*group, (uint32_t)(uintptr_t)p1); return;
    case CR_ITEM_GROUP_MSG_REFRESH: {
        const uint32_t icon = FrameGetChild(group->m_frame, CR_ITEM_GROUP_CHILD_ICON);
        ASSERT_TEXT(icon, "itemIcon");
        FrameInvalidate(icon);
        return;
    }
    // Item 0 also brings back swatches that a head item had hidden.
    case UI_MSG_DISCONNECTED: SetGroupItem(*group, 0); return;
    case FRAME_MSG_NOTIFY: OnGroupNotify(*group, (const FrameNotifyMsg*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The page --------------------------------------------------------------------------------

void SetOpacityAtOnce(uint32_t group, float opacity) {
    // Start and end are the same value, so the fade has nothing to move through and the group
    // stands at that opacity from the start.
    FrameFadeOpacity(group, opacity, opacity, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
}

// Chooses the page's own form by the character's profession, whereas SetGroupItem chooses a
// group's form by the item's.
void ApplyPageForm(const Page& page) {
    FrameApplyForm(page.m_frame, NoHelmProfession(CrContextGetProfession(page.m_context))
                                     ? u"CharCreate-ItemColorGroupNoHelmColor"
                                     : u"CharCreate-ItemColorGroup");
}

// Stores the page, makes a group and a label for each slot, fills them from the context, and only
// then subscribes and applies the form.
void OnCreate(uint32_t frameId, uintptr_t* param, CrContext* context) {
    ASSERT_TEXT(context, "m_context");
    Page* page = new Page{context, frameId};
    *param = (uintptr_t)page;
    const uint32_t profession = CrContextGetProfession(context);
    for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot) {
        // The slot serves as the group's child code and its creation parameter alike, which is why
        // other methods find a group with FrameGetChild(frame, slot).
        const uint32_t group = FrameCreate(frameId, 0, slot, GroupProc, (void*)(uintptr_t)slot, GROUP_NAMES[slot]);
        FramePushClass(group, UiCtlTipProc, 0);
        ASSERT_TEXT(slot < EQUIPMENT_SLOTS, "slot < EQUIPMENT_SLOTS");
        const uint32_t label = FrameCreate(frameId, 0, slot + CR_ITEM_COLOR_CHILD_LABEL, CtlTextProc,
                                           (void*)TextCode(LABEL_TEXTS[slot]), LABEL_NAMES[slot]);
        FrameSetTextStyle(label, LABEL_TEXT_STYLE);
        // The colour message takes an address, so the constant is copied to a local; the flags
        // message after it takes its value in the pointer itself.
        const uint32_t color = LABEL_COLOR;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        FrameSendMsg(label, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)LABEL_TEXT_FLAGS, nullptr);
        FramePushClass(label, UiLabelUnderlineProc, 0);
        // The subscriptions report changes only, so the present colour and item are pushed in here
        // once.
        FrameSendMsg(group, CR_ITEM_GROUP_MSG_COLOUR, (void*)(uintptr_t)CrContextGetSlotColour(context, slot), nullptr);
        FrameSendMsg(group, CR_ITEM_GROUP_MSG_ITEM, (void*)(uintptr_t)CrSlotGetItem(slot), nullptr);
        SetOpacityAtOnce(group, CrItemColorOpacity(profession, slot));
    }
    // Subscribed after the loop, because the CR_MSG_SEX handler asserts that each group exists.
    for (uint32_t msgId : std::initializer_list<uint32_t>{CR_MSG_SEX, CR_MSG_SLOT_ITEM, CR_MSG_PROFESSION,
                                                          (uint32_t)FRAME_MSG_MOUSE_FOCUS_CHANGED})
        FrameSubscribeMsg(frameId, msgId);
    ApplyPageForm(*page);
}

// Carries the groups' notifications into the context. A group's child code is its slot, so codes
// from CR_ITEM_COLOR_GROUPS up belong to something else and are ignored.
void OnPageNotify(Page& page, const FrameNotifyMsg* n) {
    if (n->childCode >= CR_ITEM_COLOR_GROUPS) return;
    if (CrContextGetState(page.m_context) == CREATE_STATE_BODY) UiPlaySound(UiArtPath(PICK_SOUND).path, false);
    if (n->notifyId == PAGE_NOTIFY_SHOW_HEAD) {
        if (n->p1) CrContextSetFlags(page.m_context, CR_FLAG_SHOW_HEADGEAR);
        else CrContextClearFlags(page.m_context, CR_FLAG_SHOW_HEADGEAR);
    } else if (n->notifyId == PAGE_NOTIFY_COLOUR && n->p1) {
        const ColourPick* pick = (const ColourPick*)n->p1;
        // Turns the index back into a colour. An index past the list's end gives 0, which is not
        // stored.
        const uint32_t colour = ConstStartColorGet(pick->swatch);
        if (colour) CrContextSetSlotColour(page.m_context, pick->slot, colour);
    }
}

// Lights the group under the pointer and dims the others. With the pointer on a child of slot 2,
// slot 2 is faded from 0.1 to 1 and slots 0, 1, 3 and 4 from 1 to 0.1.
void OnFocus(const Page& page, const FrameMouseFocusMsg* focus) {
    if (!focus || !focus->newFocus) return;
    uint32_t lit = CR_ITEM_COLOR_GROUPS;
    // CR_ITEM_COLOR_GROUPS stands for "none found"; the loop ends as soon as lit holds a real
    // slot.
    for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS && lit == CR_ITEM_COLOR_GROUPS; ++slot) {
        const uint32_t group = FrameGetChild(page.m_frame, slot);
        if (group && (group == focus->newFocus || FrameIsAncestor(group, focus->newFocus))) lit = slot;
    }
    if (lit == CR_ITEM_COLOR_GROUPS) return;  // outside every group the opacities stay
    for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot) {
        if (uint32_t group = FrameGetChild(page.m_frame, slot))
            FrameFadeOpacity(group, slot == lit ? DIM : 1.0f, slot == lit ? 1.0f : DIM, FADE_SECONDS, 0);
    }
}

// Refills the groups after a change of profession and puts the light back where that profession
// starts, whatever the pointer had lit.
void OnProfession(const Page& page) {
    const uint32_t profession = CrContextGetProfession(page.m_context);
    for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot) {
        const uint32_t group = FrameGetChild(page.m_frame, slot);
        if (!group) continue;
        // A slot without an item gets neither message and keeps what it shows; its opacity and
        // form are still set below.
        if (uint32_t item = CrSlotGetItem(slot)) {
            FrameSendMsg(group, CR_ITEM_GROUP_MSG_ITEM, (void*)(uintptr_t)item, nullptr);
            FrameSendMsg(group, CR_ITEM_GROUP_MSG_COLOUR,
                         (void*)(uintptr_t)CrContextGetSlotColour(page.m_context, slot), nullptr);
        }
        SetOpacityAtOnce(group, CrItemColorOpacity(profession, slot));
        // Comes after the item message on purpose: SetGroupItem has just applied a form by the
        // item's profession, and this one, by the character's, is to stand.
        const char16_t* form = slot ? u"CharCreate-ItemColorPick"
                               : NoHelmProfession(profession) ? u"CharCreate-ItemColorNoHelmColor"
                                                              : u"CharCreate-ItemColorPickHead";
        FrameApplyForm(group, form);
        FrameSendMsg(group, CR_ITEM_GROUP_MSG_REFRESH, nullptr, nullptr);
    }
    ApplyPageForm(page);
}

}  // namespace

// Index of the first entry equal to the colour, or -1. Colour 0 gives -1 too, since 0 ends the
// list before it could be compared.
int32_t CrItemColorSwatchOf(uint32_t colour) {
    for (uint32_t i = 0; ConstStartColorGet(i); ++i) {
        if (ConstStartColorGet(i) == colour) return (int32_t)i;
    }
    return -1;
}

// The opacity before the pointer has chosen a group. For profession 6 the torso is lit: slot 1
// gives 1 and slot 0 gives 0.1. For others, 9 included, slot 0 gives 1.
float CrItemColorOpacity(uint32_t profession, uint32_t slot) {
    const uint32_t lit = profession == PROFESSION_NO_HELM_A ? 1 : 0;
    return slot == lit ? 1.0f : DIM;
}

// Same shape as GroupProc: creation and destruction first, then the messages that need the page.
void CrItemColorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Page* page = hdr->param ? (Page*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr->frameId, hdr->param, p1 ? *(CrContext* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        delete page;
        if (hdr->param) *hdr->param = 0;
        return;
    default: break;
    }
    if (!page) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY: OnPageNotify(*page, (const FrameNotifyMsg*)p1); return;
    case FRAME_MSG_MOUSE_FOCUS_CHANGED: OnFocus(*page, (const FrameMouseFocusMsg*)p1); return;
    // Items and colours stay as they are; only the icons are drawn again.
    case CR_MSG_SEX:
        for (uint32_t slot = 0; slot < CR_ITEM_COLOR_GROUPS; ++slot) {
            const uint32_t group = FrameGetChild(page->m_frame, slot);
            ASSERT_TEXT(group, "slotFrame");
            FrameSendMsg(group, CR_ITEM_GROUP_MSG_REFRESH, nullptr, nullptr);
        }
        return;
    case CR_MSG_SLOT_ITEM: {
        const uint32_t slot = (uint32_t)(uintptr_t)p1;
        // The message may name a slot that has no group on this page; it then ends here.
        const uint32_t group = slot < CR_ITEM_COLOR_GROUPS ? FrameGetChild(page->m_frame, slot) : 0;
        if (!group) return;
        FrameSendMsg(group, CR_ITEM_GROUP_MSG_ITEM, (void*)(uintptr_t)CrSlotGetItem(slot), nullptr);
        FrameSendMsg(group, CR_ITEM_GROUP_MSG_COLOUR, (void*)(uintptr_t)CrContextGetSlotColour(page->m_context, slot),
                     nullptr);
        FrameSendMsg(group, CR_ITEM_GROUP_MSG_REFRESH, nullptr, nullptr);
        return;
    }
    case CR_MSG_PROFESSION: OnProfession(*page); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
