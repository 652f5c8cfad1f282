/*
 * Asks for an amount in a child dialog of the view and turns the answer into a drop or a move.
 * Asking and acting are separate steps: the asking functions only create the dialog under a fixed
 * child code, and ItemAmountNote later recognises the answer by that code. No state is kept here
 * in between. A stack answer brings its own item and count, while the destination of a move stays
 * with the dialog, set right after creation and read back on the answer.
 */
#include <cstdint>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/Item/GmItem.h"

// The view's amount dialogs: gold or part of a stack dropped on the world, and part of a
// stack moved to a bag's slot. Their answers name what to drop or move; the item may have
// gone while the dialog was open, and the stack dialog closes itself when it does.

namespace {

constexpr uint32_t CHILD_GOLD_DROP = 116, CHILD_DROP_COUNT = 117, CHILD_MOVE_COUNT = 118;
constexpr uint32_t DROP_COUNT_STYLE = 48;
constexpr uint32_t TEXT_GOLD_DROP_PROMPT = 809, TEXT_GOLD_DROP_OK = 808;
constexpr uint32_t TEXT_DROP_COUNT_OK = 806, TEXT_DROP_COUNT_PROMPT = 807;
constexpr uint32_t TEXT_MOVE_COUNT_OK = 32942, TEXT_MOVE_COUNT_PROMPT = 32945;

// Clears the child code before a new dialog takes it. The three codes differ, so asking about gold
// leaves an open stack dialog alone.
void Replace(uint32_t view, uint32_t code) {
    if (const uint32_t open = FrameGetChild(view, code)) FrameDestroy(open);
}

uint32_t AskCount(uint32_t view, uint32_t code, uint32_t style, uint32_t item, uint32_t ok, uint32_t prompt) {
    Replace(view, code);
    // A local: its address is good only until this function returns.
    const GmItemSplitParams params = {item, TextCode(ok), TextCode(prompt)};
    const uint32_t dialog = FrameCreate(view, style, code, GmItemSplitProc, (void*)&params, u"ItemSplit");
    FramePushClass(dialog, UiCtlDlgProc, 0);
    return dialog;
}

// A stack answer naming no item, or one that has gone meanwhile, does nothing.
const GmItemSplitResult* StackAnswer(const FrameNotifyMsg* n) {
    // For the stack dialogs p1 points to a record; the gold dialog puts the amount itself in p1.
    const GmItemSplitResult* r = (const GmItemSplitResult*)n->p1;
    // The null test comes first because the others read the record. A count of 0 is refused here
    // too.
    if (!r || !r->itemId || !r->count || !ItemCliValidate(r->itemId)) {
        LogMsg(LOG_DEBUG, u"GmView: a stack amount for item %u answered after it went; nothing done",
               r ? r->itemId : 0);
        return nullptr;
    }
    return r;
}

}  // namespace

void GmViewAskGoldDrop(uint32_t view) {
    Replace(view, CHILD_GOLD_DROP);
    const GmGoldSplitParams params = {TextCode(TEXT_GOLD_DROP_PROMPT), TextCode(TEXT_GOLD_DROP_OK)};
    const uint32_t dialog = FrameCreate(view, 0, CHILD_GOLD_DROP, GmGoldSplitProc, (void*)&params, u"GoldSplit");
    FramePushClass(dialog, UiCtlDlgProc, 0);
}

void GmViewAskDropCount(uint32_t view, uint32_t item) {
    AskCount(view, CHILD_DROP_COUNT, DROP_COUNT_STYLE, item, TEXT_DROP_COUNT_OK, TEXT_DROP_COUNT_PROMPT);
}

void GmViewItemQuantity(uint32_t view, uint32_t item, uint32_t bag, uint32_t slot) {
    const uint32_t dialog = AskCount(view, CHILD_MOVE_COUNT, 0, item, TEXT_MOVE_COUNT_OK, TEXT_MOVE_COUNT_PROMPT);
    // Bag and slot travel as the two message parameters and come back as target.a and target.b.
    FrameSendMsg(dialog, GM_ITEM_SPLIT_MSG_SET_TARGET, (void*)(uintptr_t)bag, (void*)(uintptr_t)slot);
}

// True for any notification from the three child codes, even one that is not OK and so changes
// nothing.
bool IGmView::ItemAmountNote(uint32_t view, const FrameNotifyMsg* n) {
    (void)view;
    switch (n->childCode) {
        case CHILD_GOLD_DROP:
            if (n->notifyId != GM_ITEM_SPLIT_NOTIFY_OK) return true;
            if (const uint32_t amount = (uint32_t)(uintptr_t)n->p1) CharCliDropGold(amount);
            else LogMsg(LOG_DEBUG, u"GmView: a gold drop of 0 answered; nothing dropped");
            return true;
        case CHILD_DROP_COUNT:
            if (n->notifyId != GM_ITEM_SPLIT_NOTIFY_OK) return true;
            if (const GmItemSplitResult* r = StackAnswer(n)) CharCliDropItemCount(r->itemId, r->count);
            return true;
        case CHILD_MOVE_COUNT: {
            if (n->notifyId != GM_ITEM_SPLIT_NOTIFY_OK) return true;
            const GmItemSplitResult* r = StackAnswer(n);
            if (!r) return true;
            GmItemSplitTarget target = {};
            // Asked of the frame that sent the notification, and only once the item is known to
            // exist still.
            FrameSendMsg(n->frameId, GM_ITEM_SPLIT_MSG_GET_TARGET, nullptr, &target);
            GmItemMove(r->itemId, r->count, (uint32_t)target.a, (uint32_t)target.b);
            return true;
        }
        default: return false;
    }
}
