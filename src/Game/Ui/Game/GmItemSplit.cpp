// The stack split and gold split dialogs.
#include "Game/Ui/Game/GmItemSplit.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmGold.h"

namespace {

constexpr uint32_t TEXT_MAX = 962, TEXT_MAX_GOLD = 963, TEXT_CANCEL = 24;
constexpr uint32_t DIALOG_CLASS_FLAGS = 0x30;
constexpr uint32_t EDIT_STYLE = 0x800000, SPINNER_STYLE = 0x8000;
constexpr uint32_t ITEM_OK_STYLE = 0x444000, ITEM_MAX_STYLE = 0x440000, ITEM_CANCEL_STYLE = 0x442000;
constexpr uint32_t GOLD_MAX_STYLE = 0x40000, GOLD_OK_STYLE = 0x44000, GOLD_CANCEL_STYLE = 0x42000;
constexpr uint32_t EDIT_MAX_CHARS = 7;

// Both dialogs answer FRAME_MSG_CLASS_CREATE with this and return at once, so they share one base
// procedure and one set of class flags.
void SetClassBase(void* p1) {
    FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
    *m->baseProc = CtlDefDlgProc;
    *m->baseFlags = DIALOG_CLASS_FLAGS;
}

// Creates a dialog button with its coded text as the create parameter, then subclasses it with the
// same procedure. The Max buttons pass null, since their text depends on a maximum that is read
// later by UpdateMax or ShowMax.
uint32_t Button(uint32_t parent, uint32_t style, uint32_t code, const char16_t* text, const char16_t* name) {
    const uint32_t button = FrameCreate(parent, style, code, UiCtlBtnProc, (void*)text, name);
    FrameSubclass(button, UiCtlBtnProc, 1, 0);
    return button;
}

// --- Stack split --------------------------------------------------------------------------

struct Split {
    uint32_t frameId;
    uint32_t itemId;
    uint32_t count;
    // Wider than the quantity and signed so that -1 equals no 32-bit quantity: the first UpdateMax
    // therefore always writes the Max button's text, even for a quantity of 0.
    int64_t max;  // -1 until first read
    // Kept for the caller alone: the dialog stores and returns it by message and never acts on it.
    GmItemSplitTarget target;
};

// Null while the frame has no Split: before FRAME_MSG_CREATE stores one and after
// FRAME_MSG_DESTROY clears the slot.
Split* GetSplit(const FrameMsgHdr* hdr) { return hdr->param ? (Split*)*hdr->param : nullptr; }

// Sets the count together with what shows it, so the edit and the OK button must exist already. A
// count of 0 gives an empty edit and a disabled OK button, so an empty amount can't be confirmed.
void SetCount(Split& split, uint32_t count) {
    split.count = count;
    // A 32-bit count has at most 10 digits, so 16 characters hold it with its terminator.
    char16_t text[16] = {};
    if (count) {
        char digits[16];
        snprintf(digits, sizeof(digits), "%u", count);
        for (uint32_t i = 0; digits[i]; ++i) text[i] = (char16_t)digits[i];
    }
    CtlEditSetText(FrameGetChild(split.frameId, GM_ITEM_SPLIT_CHILD_EDIT), text);
    FrameEnable(FrameGetChild(split.frameId, GM_ITEM_SPLIT_CHILD_OK), count != 0);
}

// Reads the stack again and brings the maximum, the Max button and the count in line. With a count
// of 8 of 10, a stack that drops to 5 gives a maximum and a count of 5; a stack that grows leaves
// the count alone. An item that no longer validates counts as 0, which empties the edit and
// disables OK.
void UpdateMax(Split& split) {
    const uint32_t quantity = ItemCliValidate(split.itemId) ? ItemCliGetQuantity(split.itemId) : 0;
    if (split.max != (int64_t)quantity) {
        split.max = quantity;
        CtlBtnSetText(FrameGetChild(split.frameId, GM_ITEM_SPLIT_CHILD_MAX),
                      TextCodeFormat(TEXT_MAX, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_END));
    }
    if (split.count > quantity) SetCount(split, quantity);
}

void CreateSplit(Split& split, const GmItemSplitParams& params) {
    const uint32_t f = split.frameId;
    FrameCreate(f, 0, GM_ITEM_SPLIT_CHILD_PROMPT, CtlTextProc, (void*)params.promptText, u"TxtPrompt");
    const uint32_t edit = FrameCreate(f, EDIT_STYLE, GM_ITEM_SPLIT_CHILD_EDIT, UiCtlEditProc, nullptr, u"EditValue");
    CtlSendMsg89(edit, EDIT_MAX_CHARS);
    const uint32_t spinner = FrameCreate(f, SPINNER_STYLE, GM_ITEM_SPLIT_CHILD_SPINNER, UiCtlScrollProc, nullptr, u"Spinner");
    // The spinner's own position is not read anywhere here; SplitNotify uses just its line steps,
    // so the smallest range will do.
    CtlScrollSetRange(spinner, 0, 1);
    Button(f, ITEM_OK_STYLE, GM_ITEM_SPLIT_CHILD_OK, params.okText, u"BtnOk");
    Button(f, ITEM_MAX_STYLE, GM_ITEM_SPLIT_CHILD_MAX, nullptr, u"BtnMax");
    Button(f, ITEM_CANCEL_STYLE, GM_ITEM_SPLIT_CHILD_CANCEL, TextCode(TEXT_CANCEL), u"BtnCancel");
    FrameApplyForm(f, u"GmItemSplit");
    FrameSubscribeMsg(f, UI_MSG_ITEM_CHANGED);
    FrameSubscribeMsg(f, UI_MSG_ITEM_REMOVED);
    // Comes after all the children are created, because it writes the Max button and may write the
    // edit and OK. It also replaces the -1 in max, which the check below relies on.
    UpdateMax(split);
    ASSERT_TEXT(split.max > 1, "(*data)->maxCount > 1");
    // The count is 1 already, but UpdateMax leaves a count within the maximum unwritten, so this
    // call is what first fills the edit and sets the OK button's state.
    SetCount(split, 1);
    FrameSetKeyFocus(edit);
}

// Takes what was typed as the new count, or puts the old one back if it is above the maximum. With
// a maximum of 20 and a count of 12, typing "125" brings back "12".
void SplitInput(Split& split) {
    const uint32_t edit = FrameGetChild(split.frameId, GM_ITEM_SPLIT_CHILD_EDIT);
    // The extra element holds the terminator and keeps the buffer from being empty when the edit
    // is.
    std::vector<char16_t> text(CtlQueryMsg87(edit) + 1, u'\0');
    CtlEditGetText(edit, (uint32_t)text.size(), text.data());
    const uint64_t value = GmItemSplitParseCount(text.data());
    // Compared before the value is narrowed: the parser's overflow result 0x100000000 would become
    // 0 as a 32-bit count. It still fits a signed 64-bit number, so the cast is exact.
    if ((int64_t)value > split.max) {
        SetCount(split, split.count);  // refused: the edit shows the count again
        return;
    }
    // Writing the parsed number back also tidies the text: "007" becomes "7" and "5x" becomes "5".
    SetCount(split, (uint32_t)value);
}

// Moves the count by one. A step that would land on 0 or pass the maximum is dropped: at 1 a step
// down leaves 1, and at 20 of 20 a step up leaves 20.
void SplitStep(Split& split, int32_t delta) {
    ASSERT_TEXT(delta == 1 || delta == -1, "MathAbs(delta) == 1");
    const int64_t next = (int64_t)split.count + delta;
    if (next != 0 && next <= split.max) SetCount(split, (uint32_t)next);
}

void SplitNotify(Split& split, const FrameNotifyMsg* n) {
    switch (n->childCode) {
    case GM_ITEM_SPLIT_CHILD_EDIT:
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) SplitInput(split);
        break;
    case GM_ITEM_SPLIT_CHILD_SPINNER:
        // The directions are crossed: the scroll control's line decrement raises the count and its
        // line increment lowers it.
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_DEC) SplitStep(split, 1);
        if (n->notifyId == CTL_SCROLL_NOTIFY_LINE_INC) SplitStep(split, -1);
        break;
    case GM_ITEM_SPLIT_CHILD_OK:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
            // The result lives on this stack frame, so the parent must copy what it needs before
            // its notification handler returns.
            GmItemSplitResult result = {split.itemId, split.count};
            FrameNotifyParent(split.frameId, GM_ITEM_SPLIT_NOTIFY_OK, &result, nullptr);
            // Destroyed after the notification, so the parent can still ask for the target with
            // GM_ITEM_SPLIT_MSG_GET_TARGET while it handles OK.
            FrameDestroy(split.frameId);
        }
        break;
    case GM_ITEM_SPLIT_CHILD_MAX:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
            // Fills in the whole stack without confirming it; the focus goes back to the edit so
            // the player can still change the number.
            SetCount(split, (uint32_t)split.max);
            FrameSetKeyFocus(FrameGetChild(split.frameId, GM_ITEM_SPLIT_CHILD_EDIT));
        }
        break;
    case GM_ITEM_SPLIT_CHILD_CANCEL:
        // Closes without a notification, so the parent hears nothing of a cancelled split.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameDestroy(split.frameId);
        break;
    default: break;
    }
}

// --- Gold split ---------------------------------------------------------------------------

class CGoldSplit : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points to the create parameter, which is itself a pointer to the params, hence the
        // double indirection.
        const GmGoldSplitParams* params = p1 ? *(const GmGoldSplitParams* const*)p1 : nullptr;
        ASSERT_TEXT(params, "msg.createParam");
        const uint32_t f = m_frameId;
        FrameCreate(f, 0, GM_GOLD_SPLIT_CHILD_PROMPT, CtlTextProc, (void*)params->promptText, u"TxtPrompt");
        // The dialog's own style decides which maximum the edit tracks. Deposit is tested first
        // and wins if both styles are set.
        const uint32_t style = FrameTestStyles(f, GOLD_EDIT_STYLE_DEPOSIT)    ? GOLD_EDIT_STYLE_DEPOSIT
                               : FrameTestStyles(f, GOLD_EDIT_STYLE_WITHDRAW) ? GOLD_EDIT_STYLE_WITHDRAW
                                                                              : GOLD_EDIT_STYLE_CARRIED;
        const uint32_t edit = FrameCreate(f, style, GM_GOLD_SPLIT_CHILD_EDIT, GmGoldEditProc, nullptr, u"GoldEdit");
        Button(f, GOLD_MAX_STYLE, GM_GOLD_SPLIT_CHILD_MAX, nullptr, u"BtnMax");
        const uint32_t ok = Button(f, GOLD_OK_STYLE, GM_GOLD_SPLIT_CHILD_OK, params->okText, u"BtnOk");
        // Stays disabled until the edit reports a non-zero value or Max is clicked.
        FrameEnable(ok, false);
        Button(f, GOLD_CANCEL_STYLE, GM_GOLD_SPLIT_CHILD_CANCEL, TextCode(TEXT_CANCEL), u"BtnCancel");
        FrameApplyForm(f, u"GmGoldSplit");
        // The edit told its maximum before the Max button existed: show it now.
        uint32_t max = 0;
        FrameSendMsg(edit, GOLD_EDIT_MSG_GET_MAX, nullptr, &max);
        ShowMax(max);
        // The focus goes to the gold field inside the gold edit, a grandchild of the dialog.
        FrameSetKeyFocus(FrameGetChild(edit, GOLD_EDIT_CHILD_EDIT_GOLD));
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uint32_t f = m_frameId;
        switch (n->childCode) {
        case GM_GOLD_SPLIT_CHILD_EDIT:
            // p1 carries the value itself and not an address, so the null test asks whether the
            // amount is non-zero.
            if (n->notifyId == GOLD_EDIT_NOTIFY_VALUE) FrameEnable(FrameGetChild(f, GM_GOLD_SPLIT_CHILD_OK), n->p1 != nullptr);
            if (n->notifyId == GOLD_EDIT_NOTIFY_MAX) ShowMax((uint32_t)(uintptr_t)n->p1);
            // The dialog closes as on Cancel, with no amount sent to the parent.
            if (n->notifyId == GOLD_EDIT_NOTIFY_BELOW_MIN) FrameDestroy(f);
            break;
        case GM_GOLD_SPLIT_CHILD_MAX:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
                FrameSendMsg(FrameGetChild(f, GM_GOLD_SPLIT_CHILD_EDIT), GOLD_EDIT_MSG_SET_TO_MAX, nullptr, nullptr);
                FrameEnable(FrameGetChild(f, GM_GOLD_SPLIT_CHILD_OK), true);
            }
            break;
        case GM_GOLD_SPLIT_CHILD_OK:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICK) {
                uint32_t amount = 0;
                // The dialog keeps no copy of the amount; the edit holds it, so it is read at the
                // click and before the frame is destroyed.
                FrameSendMsg(FrameGetChild(f, GM_GOLD_SPLIT_CHILD_EDIT), GOLD_EDIT_MSG_GET_VALUE, nullptr, &amount);
                FrameNotifyParent(f, GM_ITEM_SPLIT_NOTIFY_OK, (void*)(uintptr_t)amount, nullptr);
                FrameDestroy(f);
            }
            break;
        case GM_GOLD_SPLIT_CHILD_CANCEL:
            if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameDestroy(f);
            break;
        default: break;
        }
    }

private:
    void ShowMax(uint32_t max) {
        // The edit can report its maximum while OnCreate is still running and this button is not
        // there yet; the lookup then gives 0 and the report is skipped.
        if (uint32_t button = FrameGetChild(m_frameId, GM_GOLD_SPLIT_CHILD_MAX))
            CtlBtnSetText(button, TextCodeFormat(TEXT_MAX_GOLD, TEXT_PARAM_CODED1, ItemCliFormatValue(max, true),
                                                 TEXT_PARAM_END));
    }
};

}  // namespace

// Text must be non-null and end in a character that is not a digit, such as the terminator. "12x3"
// gives 12.
uint64_t GmItemSplitParseCount(const char16_t* text) {
    uint64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        value = value * 10 + (uint64_t)(*text - u'0');
        // Tested after each digit, so the value is below 2^32 before the next multiplication and
        // can't overflow 64 bits. 4294967295 is still returned as it is; 4294967296 gives the
        // overflow result.
        if (value > 0xFFFFFFFFull) return 0x100000000ull;
    }
    return value;
}

// Owns the Split through the frame's param slot, from create to destroy. Create, destroy and
// notifications without a Split or a payload go on to FrameDefProc; the other cases end here.
void GmItemSplitProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Split* split = GetSplit(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: SetClassBase(p1); return;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!split, "!*hdr.param");
        const GmItemSplitParams* params = p1 ? *(const GmItemSplitParams* const*)p1 : nullptr;
        ASSERT_TEXT(params, "param");
        ASSERT_TEXT(params->itemId, "param->itemId");
        // Stored in the slot before the children are created, so a message that arrives during
        // their creation finds it.
        split = new Split{hdr->frameId, params->itemId, 1, -1, {0, 0}};
        *hdr->param = (uintptr_t)split;
        CreateSplit(*split, *params);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete split;
        // Cleared so that later messages to this frame see no Split instead of a freed one.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY:
        if (split && p1) {
            SplitNotify(*split, (const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case GM_ITEM_SPLIT_MSG_GET_TARGET:
        ASSERT_TEXT(split, "ptr");
        ASSERT_TEXT(p2, "inventorySlot");
        *(GmItemSplitTarget*)p2 = split->target;
        return;
    case GM_ITEM_SPLIT_MSG_SET_TARGET:
        ASSERT_TEXT(split, "ptr");
        split->target = {(uintptr_t)p1, (uintptr_t)p2};
        return;
    case UI_MSG_ITEM_CHANGED:
        // The first word of the payload is the item id; changes to other items are ignored.
        if (split && p1 && *(const uint32_t*)p1 == split->itemId) UpdateMax(*split);
        return;
    case UI_MSG_ITEM_REMOVED:
        // Here the item id is the second word of the payload.
        if (split && p1 && ((const uint32_t*)p1)[1] == split->itemId) FrameDestroy(hdr->frameId);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Class creation is answered before UiCtlInstance sees it, to set the dialog base; CGoldSplit
// handles the rest.
void GmGoldSplitProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        SetClassBase(p1);
        return;
    }
    UiCtlInstance<CGoldSplit>(hdr, p1, p2);
}
