// The salvage window: its options, the chance, the confirmation and the choice sent.
#include "Game/Ui/Game/Inventory/InvSalvage.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Game/InvSlot.h"

namespace {

// Lets the player choose what to salvage from an item, either one of up to three components or its
// materials, and sends the choice. Create fills the list and picks the first option; ShowChoice
// keeps the selection, picture and chance text together; Salvage acts on the selection and asks
// first if taking materials would give up a component. Answers from the list, buttons and
// confirmation all return through OnNotify. Place serves both measuring and placing. The window
// record dies with the frame, so it must not be used after the frame is destroyed.
constexpr uint32_t COMPONENTS = 3;
constexpr uint32_t ITEM_FLAG_NO_MATERIALS = 0x1100, ITEM_FLAG_PLAIN_MATERIALS = 0x80000;
constexpr uint32_t FORMULA_NONE = ITEM_FORMULAS_NONE;
constexpr uint32_t ROW_SKILL_A = 45, ROW_SKILL_B = 46;
constexpr uint32_t TEXT_CANCEL = 24, TEXT_SALVAGE = 38526, TEXT_STACK = 50580, TEXT_COMPONENTS = 38527,
                   TEXT_MATERIALS_ONLY = 51162, TEXT_MATERIALS = 52136, TEXT_CHANCE = 38528, TEXT_CONFIRM = 44177,
                   TEXT_YES = 25, TEXT_NO = 26;
constexpr uint32_t CANCEL_STYLE = 0x40000, BUTTON_STYLE = 0x40300, TEXT_STYLE = 0x300, LIST_STYLE = 0x18300;
constexpr uint32_t OPTION_STYLE = 0x200, CONFIRM_STYLE = 0x254030;
// The range of equipment slots counted as worn armour, both ends included.
constexpr uint32_t WORN_FIRST = 2, WORN_LAST = 8;

// An entry of 0 in components means that position offers nothing. The selected value is an index
// into components or INV_SALVAGE_OPTION_MATERIALS, and stack is 1 when the salvaged item's
// quantity is above 1.
struct Window {
    uint32_t frameId;
    uint32_t salvaged;
    uint32_t components[COMPONENTS];
    uint32_t selected;
    uint32_t stack;
    uint32_t toolId;
    uint32_t target;
};

Window* GetWindow(const FrameMsgHdr* hdr) { return hdr->param ? (Window*)*hdr->param : nullptr; }

uint32_t Child(const Window& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

// An item that does not validate counts as having no flags.
uint32_t Flags(uint32_t item) {
    const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
    return data ? data->flags : 0;
}

// Falls back to text code 0 for a missing item or name, so the formatted texts that embed the
// result are not handed a null.
const char16_t* Name(uint32_t item) {
    const ItemCliNameRef ref = {item, 0, 0};
    const char16_t* name = item && ItemCliValidate(item) ? ItemCliGetName(ref) : nullptr;
    return name ? name : TextCode(0);
}

// Materials are offered only if the target's flags allow it, the target is valid and has a
// formula, and the tool is not of the kind that yields none.
bool OffersMaterials(const Window& w) {
    return !(Flags(w.target) & ITEM_FLAG_NO_MATERIALS) && ItemCliValidate(w.target) &&
           ItemCliGetFormula(w.target) != FORMULA_NONE && ItemCliGetModifier606(w.toolId) != INV_SALVAGE_TOOL_NO_MATERIALS;
}

bool AnyComponent(const Window& w) {
    return std::any_of(std::begin(w.components), std::end(w.components), [](uint32_t c) { return c != 0; });
}

// Records the option and matches the window to it: materials show the picture and a fixed text, a
// component the tool's chance with the item's name.
void ShowChoice(Window& w, uint32_t option) {
    w.selected = option;
    const bool materials = option == INV_SALVAGE_OPTION_MATERIALS;
    FrameShowOptional(Child(w, INV_SALVAGE_CHILD_PICTURE), materials);
    // The chance text is absent for another character's worn armour, so it is looked up and may be
    // skipped.
    if (uint32_t chance = Child(w, INV_SALVAGE_CHILD_CHANCE)) {
        if (materials)
            CtlTextMlSetCodedText(chance, TextCode(TEXT_MATERIALS));
        else
            CtlTextMlSetCodedText(chance, TextCodeFormat(TEXT_CHANCE, TEXT_PARAM_NUM1, (uint32_t)InvSalvageChance(w.toolId),
                                                         TEXT_PARAM_CODED1, Name(w.salvaged), TEXT_PARAM_END));
    }
    // The picture and the length of the text change the space needed.
    FrameInvalidateLayout(w.frameId);
}

void Create(Window& w) {
    const uint32_t f = w.frameId;
    FrameCreate(f, CANCEL_STYLE, INV_SALVAGE_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    FrameCreate(f, BUTTON_STYLE, INV_SALVAGE_CHILD_SALVAGE, UiCtlBtnProc, (void*)TextCode(TEXT_SALVAGE), nullptr);
    // Another character's worn armour shows no chance.
    const uint32_t slot = ItemCliValidate(w.salvaged) ? ItemCliGetEquipSlot(w.salvaged) : ITEM_CLI_EQUIP_SLOT_NONE;
    // Both conditions count: the item sits in armour slots 2 to 8, and its bag belongs to someone
    // other than the inventory's owner.
    const bool othersArmour = slot >= WORN_FIRST && slot <= WORN_LAST && ItemCliGetItemBagOwner(w.salvaged) != ItemCliGetInventoryOwner();
    if (!othersArmour) FrameCreate(f, TEXT_STYLE, INV_SALVAGE_CHILD_CHANCE, CtlTextMlProc, nullptr, nullptr);
    // A stack decides the prompt first, then the presence of components; the materials text
    // remains for the rest.
    const uint32_t prompt = w.stack ? TEXT_STACK : AnyComponent(w) ? TEXT_COMPONENTS : TEXT_MATERIALS_ONLY;
    FrameCreate(f, TEXT_STYLE, INV_SALVAGE_CHILD_PROMPT, CtlTextMlProc,
                (void*)TextCodeFormat(prompt, TEXT_PARAM_CODED1, Name(w.target), TEXT_PARAM_END), nullptr);
    const uint32_t list = FrameCreate(f, LIST_STYLE, INV_SALVAGE_CHILD_LIST, CtlFrameListSelectProc, nullptr, nullptr);
    const uint32_t picture = FrameCreate(f, 0, INV_SALVAGE_CHILD_PICTURE, CtlImgProc, nullptr, nullptr);
    FrameShow(picture, false);
    // The component index becomes the row's code, so gaps are kept: with only the second component
    // present the list has code 1 and no code 0, and the selection can be sent as it is.
    for (uint32_t i = 0; i < COMPONENTS; ++i)
        if (w.components[i]) CtlFrameListAddItem(list, OPTION_STYLE, i, InvSalvageOptionProc, (void*)(uintptr_t)w.components[i]);
    if (OffersMaterials(w)) {
        const uint32_t shown = Flags(w.salvaged) & ITEM_FLAG_PLAIN_MATERIALS ? w.salvaged : 0;
        CtlFrameListAddItem(list, OPTION_STYLE, INV_SALVAGE_OPTION_MATERIALS, InvSalvageOptionProc, (void*)(uintptr_t)shown);
    }
    uint32_t first = INV_SALVAGE_OPTION_MATERIALS;
    // Counting down leaves the lowest filled index: for components 0, a, b it sets 2, then 1, and
    // ends with 1. With none filled the materials option stands.
    for (uint32_t i = COMPONENTS; i-- > 0;)
        if (w.components[i]) first = i;
    // The materials row may be missing when there are no components either, so the row is looked
    // up before it is selected.
    if (FrameGetChild(list, first)) FrameSendMsg(list, CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)first, nullptr);
    // Called directly, so that the selection and the texts are set even if the list has no such
    // row.
    ShowChoice(w, first);
    FrameSubscribeMsg(f, UI_MSG_ITEM_REMOVED);
}

// The box is a child of the window, and its answer comes back to OnNotify under the code
// INV_SALVAGE_CHILD_CONFIRM.
void Confirm(const Window& w) {
    const uint32_t box = FrameCreate(w.frameId, CONFIRM_STYLE, INV_SALVAGE_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                     (void*)TextCode(TEXT_CONFIRM), nullptr);
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
    FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
}

void Salvage(const Window& w) {
    // Disabled before anything is sent, so that a second click cannot send the choice again.
    FrameEnable(w.frameId, false);
    // A component is sent by its index and closes the window at once, with no question asked.
    if (w.selected != INV_SALVAGE_OPTION_MATERIALS) {
        ItemCliSendSalvageChoice(w.selected);
        FrameDestroy(w.frameId);
        return;
    }
    // Taking materials while a component could be had needs the player's consent; the request then
    // waits for the answer in OnNotify.
    if (AnyComponent(w)) {
        Confirm(w);
        return;
    }
    ItemCliSendRequest7a();
    // The rest of a stack may be salvaged next: the window stays.
    if (!w.stack) FrameDestroy(w.frameId);
}

void OnNotify(Window& w, const FrameNotifyMsg& n) {
    switch (n.childCode) {
    case INV_SALVAGE_CHILD_LIST: {
        if (n.notifyId != CTL_FRAME_LIST_NOTIFY_SELECTED) return;
        const uint32_t option = (uint32_t)(uintptr_t)n.p1;
        // The bound is tested before the index is used, and a position without a component is
        // ignored.
        if (option == INV_SALVAGE_OPTION_MATERIALS || (option < COMPONENTS && w.components[option])) ShowChoice(w, option);
        return;
    }
    case INV_SALVAGE_CHILD_CANCEL:
        if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
        // The request goes out before the frame, and the record with it, is destroyed.
        ItemCliSendRequest78();
        FrameDestroy(w.frameId);
        return;
    case INV_SALVAGE_CHILD_SALVAGE:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Salvage(w);
        return;
    case INV_SALVAGE_CHILD_CONFIRM:
        if (n.notifyId == DLG_MSG_NOTIFY_YES) {
            ItemCliSendRequest7a();
            FrameDestroy(w.frameId);
        } else if (n.notifyId == DLG_MSG_NOTIFY_NO) {
            // Undoes the disabling in Salvage, so the player can choose again.
            FrameEnable(w.frameId, true);
        }
        return;
    default: return;
    }
}

void OnItemRemoved(const Window& w, const uint32_t* words) {
    if (!words) return;
    if (!w.toolId) {
        LogMsgA(LOG_ERROR, "Salvage: item %u removed while the window knows no tool", words[1]);
        return;
    }
    // Without its tool the salvage cannot go on, so the window closes when that item is removed;
    // other removals are ignored.
    if (words[1] == w.toolId) FrameDestroy(w.frameId);
}

// One walk for both uses: when measuring it adds up the occupied size, otherwise it sets the
// children's margins. Sharing the order of steps keeps the measured size true to the placement.
MathVec2 Place(const Window& w, float width, float height, bool measure) {
    MathVec2 occupied = {};
    // With no area there is nothing to divide, and the size stays zero.
    if (width <= 0.0f || height <= 0.0f) return occupied;
    MathRect r = {0.0f, 0.0f, width, height};
    // Half a font height is the unit of the gaps.
    const float h = FrameGetFontHeight(w.frameId) / 2.0f;
    auto put = [&](uint32_t code, uint32_t placement, FrameMarginsParams* p) {
        const uint32_t child = Child(w, code);
        // Missing or hidden children take no space, which covers the optional chance text and the
        // picture.
        if (!child || !FrameIsShown(child)) return;
        if (measure) FrameMeasureMargins(child, placement, &r, &occupied, p);
        else FrameSetMargins(child, placement, &r, p);
    };
    auto inset = [&](uint32_t edge) {
        if (measure) FrameInsetMarginsMeasure(h, edge, &r, &occupied);
        else FrameInsetMargins(h, edge, &r);
    };
    FrameMarginsParams buttons = {FrameMarginsParams::INPUT_MIN_WIDTH, 100.0f, 0.0f, 0, 0, 0, 0};
    // The chance text keeps at least seven half lines: a font height of 20 gives h = 10 and a
    // minimum of 70.
    FrameMarginsParams chance = {FrameMarginsParams::INPUT_MIN_HEIGHT, 0.0f, 7.0f * h, 0, 0, 0, 0};
    put(INV_SALVAGE_CHILD_PROMPT, 0x114, nullptr);
    inset(FRAME_PLACE_TOP);
    // The two buttons share a row and use up width from r, so the sides are saved here and
    // restored for the list above them.
    const float left = r.x0, right = r.x1;
    put(INV_SALVAGE_CHILD_CANCEL, 0x89, &buttons);
    put(INV_SALVAGE_CHILD_SALVAGE, 0x109, &buttons);
    r.x0 = left;
    r.x1 = right;
    inset(FRAME_PLACE_BOTTOM);
    put(INV_SALVAGE_CHILD_LIST, 0x130, nullptr);
    inset(FRAME_PLACE_TOP);
    // The picture takes its space at the left, with a gap on either side, and the chance text gets
    // what remains.
    if (FrameIsShown(Child(w, INV_SALVAGE_CHILD_PICTURE))) {
        inset(FRAME_PLACE_LEFT);
        put(INV_SALVAGE_CHILD_PICTURE, 0x94, nullptr);
        inset(FRAME_PLACE_LEFT);
    }
    put(INV_SALVAGE_CHILD_CHANCE, 0x114, &chance);
    return occupied;
}

}  // namespace

int32_t InvSalvageChance(uint32_t tool) {
    if (ItemCliGetModifier606(tool) == INV_SALVAGE_TOOL_NO_MATERIALS) return 0;
    // The two rows add up to one skill, and each point takes 3 off a base of 50: a skill of 0
    // gives 50, and 20 would give about -10, which is raised to 0.
    const float skill = (float)(CharCliNamedRowGetValue(ROW_SKILL_A) + CharCliNamedRowGetValue(ROW_SKILL_B));
    // A character past the table's skill range would read a negative chance: none is 0.
    return std::max(0, (int32_t)((0.5f - 0.03f * skill) * 100.0f));
}

void InvSalvageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Window* w = GetWindow(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!w, "!*hdr.param");
        // The parameter p1 points to is itself a pointer to the record.
        const uint32_t* record = p1 ? *(const uint32_t* const*)p1 : nullptr;
        ASSERT_TEXT(record, "msg.createParam");
        // Word 0 of the record is the target, words 1 to 3 the components, word 4 the salvaged
        // item and word 5 the tool.
        w = new Window{hdr->frameId, record[4], {record[1], record[2], record[3]}, INV_SALVAGE_OPTION_MATERIALS, 0,
                       record[5], record[0]};
        // Set before Create, which chooses the prompt by it.
        w->stack = ItemCliValidate(w->salvaged) && ItemCliGetQuantity(w->salvaged) > 1 ? 1 : 0;
        *hdr->param = (uintptr_t)w;
        Create(*w);
        return;
    }
    case FRAME_MSG_DESTROY:
        // For a single item the end of the window is broadcast with two zero words; for a stack it
        // is not.
        if (w && !w->stack) {
            uint32_t done[2] = {0, 0};
            FrameBroadcastMsg(UI_MSG_INV_SALVAGE, done, nullptr);
        }
        delete w;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CLOSE_QUERY:
        // Closing is cancelling, which the cancel button does.
        if (p2) *(uint32_t*)p2 = 1;
        // Going through the button sends the same cancel request as a click would.
        if (w) FrameSendMsg(Child(*w, INV_SALVAGE_CHILD_CANCEL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        return;
    case FRAME_MSG_NOTIFY:
        if (w && p1) {
            OnNotify(*w, *(const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (w && m) Place(*w, m->clientW, m->clientH, false);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Where no space is given, the window is measured at 400 wide and with practically
        // unlimited height.
        if (w && m && m->result) {
            *m->result = Place(*w, m->availW > 0.0f ? m->availW : 400.0f, m->availH > 0.0f ? m->availH : 1.0e6f, true);
            return;
        }
        break;
    }
    case UI_MSG_ITEM_REMOVED:
        if (w) OnItemRemoved(*w, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
