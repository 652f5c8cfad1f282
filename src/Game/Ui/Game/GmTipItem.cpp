// The item tooltips: a name and a description (two of each for a pair, a stack line for the
// stack tooltip) composed by the item client, measured within 400 units and placed top down.
#include "Game/Ui/Game/GmTipItem.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/Item/GmItem.h"

namespace {

// Used wherever a name or description is still null, so the child's earlier text is replaced
// instead of being left standing.
constexpr uint32_t TEXT_NONE = 1;
constexpr uint32_t TEXT_STACKS = 1060, TEXT_NO_STACK = 1061;
constexpr uint32_t TEXT_ELEMENT = 2457, TEXT_ELEMENT_FLAGGED = 2458;
constexpr uint32_t NAME_TEXT_STYLE = 7;
constexpr uint32_t CHILD_STYLE = 0x300;
constexpr uint32_t ALL_MOUSE_FLAGS = 0xFFFFFFFF;
constexpr uint32_t PLACE_TOP_DOWN = 0x114;
constexpr uint32_t EDGE_TOP = 0x10;
constexpr float PAIR_GAP = 5.0f;

enum Kind : uint32_t { TIP_ITEM, TIP_COUNT, TIP_STACK, TIP_PAIR, TIP_ELEMENT };

// One per tooltip frame: allocated on create, reached through the frame's param word and deleted
// on destroy. The kind decides how words is read: id, detail, kind for TIP_ITEM; id, count, detail
// for TIP_COUNT; two ids and detail for TIP_PAIR; the element index alone in words[0] for
// TIP_ELEMENT.
struct Tip {
    uint32_t frameId;
    Kind tip;
    uint32_t words[3];  // the create bytes' words
    // Range checked on create, unlike the raw copy in words[2]. Tips other than TIP_ITEM keep
    // GM_CTL_ITEM_TYPE_ITEM here.
    uint32_t kind;      // the item tooltip's item kind
};

Tip* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Tip*)*hdr->param : nullptr; }

// The child starts without text. Fill sets it later and finds the child again by its code.
uint32_t CreateText(uint32_t frameId, uint32_t code, bool passMouse, uint32_t style = CHILD_STYLE) {
    const uint32_t child = FrameCreate(frameId, style, code, CtlTextMlProc, nullptr, nullptr);
    if (passMouse) FrameSetMouseFlags(child, 0, ALL_MOUSE_FLAGS);
    return child;
}

// The holder value of an item in a slot: the byte of the character (the controlled one or a
// hero) whose inventory holds it, when the agent presentation knows that character; else 0.
uint32_t HolderValue(uint32_t frameId, uint32_t id) {
    if (!FrameTestStyles(frameId, GM_TIP_ITEM_STYLE_SLOT)) return 0;
    // A zero inventory or agent ends the chain with 0, so AvCharGetInfoByte is asked only about an
    // agent that AvCharIsKnown accepts.
    const uint32_t inventory = ItemCliGetItemBagOwner(id);
    const uint32_t agent = inventory ? GmItemInventoryAgent(inventory) : 0;
    return agent && AvCharIsKnown(agent) ? AvCharGetInfoByte(agent) : 0;
}

// Composes one name and description into the two children.
void Compose(uint32_t frameId, uint32_t id, uint32_t nameCode, uint32_t descCode, uint32_t count, uint32_t detail,
             uint32_t kind, bool holder = false) {
    // A zero id is the caller's fault. An id that is out of range or no longer valid is tolerated:
    // both pointers stay null and the fallback text is shown.
    ASSERT_TEXT(id, "itemId");
    const char16_t* name = nullptr;
    const char16_t* description = nullptr;
    switch (kind) {
    case GM_CTL_ITEM_TYPE_PVP_ITEM:
        // PvP items and unlocks have id ranges of their own, so each is checked against its own
        // count and not with ItemCliValidate.
        if (id < ITEM_PVP_ITEM_COUNT) ItemCliGetPvpItemName(id, detail, &name, &description);
        break;
    case GM_CTL_ITEM_TYPE_PVP_UNLOCK:
        if (id < ITEM_PVP_UNLOCK_COUNT) ItemCliGetPvpUnlockName(id, detail, 0, nullptr, &name, &description);
        break;
    default:
        // An item the server has taken away again shows no text rather than failing.
        if (ItemCliValidate(id))
            ItemCliGetNameEx(id, detail, count, holder ? HolderValue(frameId, id) : 0, &name, &description);
        break;
    }
    // The codes are parameters so that the same function can fill either half of a pair. A child
    // that does not exist is skipped.
    if (uint32_t child = FrameGetChild(frameId, nameCode)) {
        FrameSetTextStyle(child, NAME_TEXT_STYLE);
        CtlTextMlSetCodedText(child, name ? name : TextCode(TEXT_NONE));
    }
    if (uint32_t child = FrameGetChild(frameId, descCode))
        CtlTextMlSetCodedText(child, description ? description : TextCode(TEXT_NONE));
}

void StackLine(const Tip& tip) {
    const uint32_t id = tip.words[0], stack = tip.words[1], detail = tip.words[2];
    // The quantity is divided by this word below, so it must not be zero.
    ASSERT_TEXT(stack, "m_stackSize");
    const ItemCliNameRef ref = {id, detail, 0};
    const char16_t* name = ItemCliValidate(id) ? ItemCliGetName(ref) : TextCode(TEXT_NONE);
    // Whole stacks only: a quantity of 250 with a stack size of 100 gives 2, and a quantity of 99
    // gives 0, which selects the text without a stack count. An item that no longer validates
    // counts as 0 too.
    const uint32_t stacks = ItemCliValidate(id) ? ItemCliGetQuantity(id) / stack : 0;
    const char16_t* line =
        stacks >= 1 ? TextCodeFormat(TEXT_STACKS, TEXT_PARAM_CODED1, name, TEXT_PARAM_NUM1, stacks, TEXT_PARAM_NUM2, stack,
                                     TEXT_PARAM_END)
                    : TextCodeFormat(TEXT_NO_STACK, TEXT_PARAM_CODED1, name, TEXT_PARAM_NUM1, stack, TEXT_PARAM_END);
    if (uint32_t child = FrameGetChild(tip.frameId, GM_TIP_ITEM_CHILD_DESCRIPTION_B)) CtlTextMlSetCodedText(child, line);
}

// A changed id of 0 means fill everything, as Create asks; any other value refreshes just the
// parts showing that item. This works because 0 is not an item id, which Compose asserts.
void Fill(const Tip& tip, uint32_t changed) {
    const uint32_t f = tip.frameId;
    switch (tip.tip) {
    case TIP_ITEM:
        // This tip alone asks for the holder's value, and HolderValue still answers 0 unless the
        // frame carries the slot style.
        if (!changed || changed == tip.words[0])
            Compose(f, tip.words[0], GM_TIP_ITEM_CHILD_NAME, GM_TIP_ITEM_CHILD_DESCRIPTION, 0, tip.words[1], tip.kind,
                    true);
        break;
    case TIP_COUNT:
        if (!changed || changed == tip.words[0])
            Compose(f, tip.words[0], GM_TIP_ITEM_CHILD_NAME, GM_TIP_ITEM_CHILD_DESCRIPTION, tip.words[1], tip.words[2],
                    GM_CTL_ITEM_TYPE_ITEM);
        break;
    case TIP_STACK:
        if (!changed || changed == tip.words[0]) {
            Compose(f, tip.words[0], GM_TIP_ITEM_CHILD_NAME, GM_TIP_ITEM_CHILD_DESCRIPTION, 0, tip.words[2],
                    GM_CTL_ITEM_TYPE_ITEM);
            // The line is computed from the item's quantity, so it has to be rebuilt together with
            // the name and description.
            StackLine(tip);
        }
        break;
    case TIP_PAIR:
        if (!changed || changed == tip.words[0])
            Compose(f, tip.words[0], GM_TIP_ITEM_CHILD_NAME, GM_TIP_ITEM_CHILD_DESCRIPTION, 0, tip.words[2],
                    GM_CTL_ITEM_TYPE_ITEM);
        // Not an else: both halves may show the same item, and one change must then refresh both.
        if (!changed || changed == tip.words[1])
            Compose(f, tip.words[1], GM_TIP_ITEM_CHILD_NAME_B, GM_TIP_ITEM_CHILD_DESCRIPTION_B, 0, tip.words[2],
                    GM_CTL_ITEM_TYPE_ITEM);
        break;
    case TIP_ELEMENT: {
        const uint32_t element = tip.words[0];
        if (uint32_t child = FrameGetChild(f, GM_TIP_ITEM_CHILD_NAME)) {
            FrameSetTextStyle(child, NAME_TEXT_STYLE);
            CtlTextMlSetCodedText(child, element < ITEM_ELEMENTS ? ItemCliGetElementName(element) : TextCode(TEXT_NONE));
        }
        // The range is tested first so that the element's row is not looked up for an index at or
        // past ITEM_ELEMENTS.
        const bool flagged = element < ITEM_ELEMENTS && (ConstItemGetElement(element)->flags & 1);
        if (uint32_t child = FrameGetChild(f, GM_TIP_ITEM_CHILD_DESCRIPTION))
            CtlTextMlSetCodedText(child, TextCode(flagged ? TEXT_ELEMENT_FLAGGED : TEXT_ELEMENT));
        break;
    }
    }
}

// Children come before Fill, because Fill looks them up by code and silently skips those that are
// absent.
void Create(Tip* tip) {
    const uint32_t f = tip->frameId;
    CreateText(f, GM_TIP_ITEM_CHILD_NAME, true);
    CreateText(f, GM_TIP_ITEM_CHILD_DESCRIPTION, true);
    if (tip->tip == TIP_PAIR) {
        CreateText(f, GM_TIP_ITEM_CHILD_NAME_B, true);
        CreateText(f, GM_TIP_ITEM_CHILD_DESCRIPTION_B, true);
    } else if (tip->tip == TIP_STACK) {
        // The stack tip has no second name, so this child stands alone and holds the line
        // StackLine writes.
        CreateText(f, GM_TIP_ITEM_CHILD_DESCRIPTION_B, false, 0);
    }
    Fill(*tip, 0);
    // An element tip shows no item, so item changes cannot affect it.
    if (tip->tip != TIP_ELEMENT) FrameSubscribeMsg(f, UI_MSG_ITEM_CHANGED);
    if (tip->tip == TIP_ITEM) {
        // The array ends with this block, so a receiver must read it during the broadcast and not
        // keep the pointer.
        uint32_t shown[2] = {f, tip->words[0]};
        FrameBroadcastMsg(UI_MSG_ITEM_TIP_SHOWN, shown, nullptr);
    }
}

// A missing child measures as zero, so the callers need no test of their own.
MathVec2 Desired(uint32_t child, float w, float h) {
    MathVec2 size = {0.0f, 0.0f};
    if (!child) return size;
    const MathVec2 max = {w, h};
    FrameGetDesiredSize(&size, child, &max);
    return size;
}

// The name is measured first and the description is offered the height that remains. With 300
// available, a name 16 high and a description 40 high, the description is offered 284 and the
// result is 16 + 5 + 40 = 61. A description of zero height also drops the gap, leaving 16.
MathVec2 MeasurePair(uint32_t frameId, uint32_t nameCode, uint32_t descCode, float maxW, float maxH) {
    const MathVec2 name = Desired(FrameGetChild(frameId, nameCode), maxW, maxH);
    float w = std::min(name.x, maxW), h = std::min(name.y, maxH);
    const MathVec2 desc = Desired(FrameGetChild(frameId, descCode), maxW, std::max(0.0f, maxH - h));
    if (desc.y != 0.0f) h = std::min(h + PAIR_GAP, maxH);
    w = std::min(std::max(w, desc.x), maxW);
    h = std::min(h + desc.y, maxH);
    return {w, h};
}

MathVec2 Measure(const Tip& tip, float maxW, float maxH) {
    maxW = std::min(maxW, GM_TIP_ITEM_WIDTH_MAX);
    MathVec2 size = MeasurePair(tip.frameId, GM_TIP_ITEM_CHILD_NAME, GM_TIP_ITEM_CHILD_DESCRIPTION, maxW, maxH);
    if (tip.tip == TIP_PAIR) {
        // The second half is measured within the first half's width, so the first item decides how
        // wide the tooltip becomes.
        const MathVec2 b = MeasurePair(tip.frameId, GM_TIP_ITEM_CHILD_NAME_B, GM_TIP_ITEM_CHILD_DESCRIPTION_B, size.x,
                                       std::max(0.0f, maxH - size.y));
        size = {std::max(size.x, b.x), size.y + FrameGetFontHeight(tip.frameId) * 0.5f + b.y};
    } else if (tip.tip == TIP_STACK) {
        // One font line separates the stack line from the description. Clamping to maxH here keeps
        // the height offered to the line from going negative.
        float h = std::min(size.y + FrameGetFontHeight(tip.frameId), maxH);
        const MathVec2 line = Desired(FrameGetChild(tip.frameId, GM_TIP_ITEM_CHILD_DESCRIPTION_B), maxW, maxH - h);
        size = {std::min(std::max(size.x, line.x), maxW), std::min(h + line.y, maxH)};
    }
    return size;
}

void Place(uint32_t frameId, uint32_t code, MathRect* margins) {
    if (uint32_t child = FrameGetChild(frameId, code)) FrameSetMargins(child, PLACE_TOP_DOWN, margins, nullptr);
}

// Works down one shared rectangle, so the order of these calls is the order of the texts. The gaps
// are the ones Measure adds: 5 units within a pair, half a font line between pairs and a full line
// before the stack line. Change both functions together.
void Layout(const Tip& tip, float width, float height) {
    MathRect margins = {0.0f, 0.0f, width, height};
    const uint32_t f = tip.frameId;
    Place(f, GM_TIP_ITEM_CHILD_NAME, &margins);
    FrameInsetMargins(PAIR_GAP, EDGE_TOP, &margins);
    Place(f, GM_TIP_ITEM_CHILD_DESCRIPTION, &margins);
    if (tip.tip == TIP_PAIR) {
        FrameInsetMargins(FrameGetFontHeight(f) * 0.5f, EDGE_TOP, &margins);
        Place(f, GM_TIP_ITEM_CHILD_NAME_B, &margins);
        FrameInsetMargins(PAIR_GAP, EDGE_TOP, &margins);
        Place(f, GM_TIP_ITEM_CHILD_DESCRIPTION_B, &margins);
    } else if (tip.tip == TIP_STACK) {
        FrameInsetMargins(FrameGetFontHeight(f), EDGE_TOP, &margins);
        Place(f, GM_TIP_ITEM_CHILD_DESCRIPTION_B, &margins);
    }
}

// Serves all five tooltip classes. The public procedures differ only in the kind and in the number
// of create words to copy, which must not exceed the three slots of Tip::words.
void TipProc(Kind kind, uint32_t words, const FrameMsgHdr* hdr, void* p1, void* p2) {
    Tip* tip = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!tip, "!obj");
        const void* param = p1 ? *(void* const*)p1 : nullptr;
        tip = new Tip{hdr->frameId, kind, {0, 0, 0}, GM_CTL_ITEM_TYPE_ITEM};
        if (kind == TIP_ELEMENT) {
            // The index travels in the pointer value itself, so element 0 arrives as null and must
            // not meet the assertion used for the other kinds.
            tip->words[0] = (uint32_t)(uintptr_t)param;
        } else {
            ASSERT_TEXT(param, "msg.createParam");
            const uint32_t* w = (const uint32_t*)param;
            for (uint32_t i = 0; i < words; ++i) tip->words[i] = w[i];
            // An unknown kind is shown as a plain item.
            if (kind == TIP_ITEM) tip->kind = w[2] < GM_CTL_ITEM_TYPES ? w[2] : GM_CTL_ITEM_TYPE_ITEM;
        }
        *hdr->param = (uintptr_t)tip;
        // The pointer is already stored, so a message reaching this frame while Create runs or
        // broadcasts finds its tip.
        Create(tip);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete tip;
        // Get returns null for a cleared word, and the cases below test for that.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED:
        if (tip && p1) Layout(*tip, ((const FrameSizedMsg*)p1)->clientW, ((const FrameSizedMsg*)p1)->clientH);
        return;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (tip && m && m->result) *m->result = Measure(*tip, m->availW, m->availH);
        return;
    }
    case UI_MSG_ITEM_CHANGED:
        // An id of 0 in the message would refill the whole tip.
        if (tip && p1) Fill(*tip, *(const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void GmTipItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TipProc(TIP_ITEM, 3, hdr, p1, p2); }
void GmTipItemCountProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TipProc(TIP_COUNT, 3, hdr, p1, p2); }
void GmTipItemStackProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TipProc(TIP_STACK, 3, hdr, p1, p2); }
void GmTipItemPairProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TipProc(TIP_PAIR, 3, hdr, p1, p2); }
void GmTipItemElementProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TipProc(TIP_ELEMENT, 0, hdr, p1, p2); }
