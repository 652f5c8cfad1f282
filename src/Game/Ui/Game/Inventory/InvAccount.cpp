// The account storage window: its pages, the gold buttons and their dialogs, the layout.
#include "Game/Ui/Game/Inventory/InvAccount.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/Inventory/InvElementBag.h"

namespace {

// Runs the storage window: a page control over the storage bags, a gold display and two buttons
// that move gold between purse and storage. Creation builds the pages first, then the gold row and
// the buttons, and subscribes to the two gold messages, which set the button states again. Gold
// drags are turned into button clicks, so a drop and a click share one path through Deposit or
// Withdraw to MoveGold, directly or by way of an amount dialog. The window caches no gold totals
// and reads them from the item client whenever it needs them.
constexpr uint32_t BASE_PAGES = 4, BOUGHT_PAGES_MAX = 9;
// Tabs wrap into rows. Never the single-tab style: the window always has many pages, and
// leaving single-page mode would swap the classes of pages that already hold their state.
constexpr uint32_t PAGES_STYLE = 0x300 | CTL_PAGE_STYLE_WRAP;
constexpr uint32_t GOLD_STYLE = 0x300 | GOLD_STYLE_STORAGE;
constexpr uint32_t BUTTON_STYLE = 0x40300;
constexpr uint32_t PANE_STYLE_PLAIN = 0;
constexpr uint32_t TEXT_DEPOSIT = 796, TEXT_WITHDRAW = 799, TEXT_PAGE_TITLE = 18434;
constexpr uint32_t TEXT_DEPOSIT_PROMPT = 798, TEXT_DEPOSIT_OK = 797, TEXT_WITHDRAW_PROMPT = 801, TEXT_WITHDRAW_OK = 800;
constexpr uint32_t DIALOG_STYLE_DEPOSIT = 0x1000, DIALOG_STYLE_WITHDRAW = 0x2000;
constexpr uint32_t DRAG_ANSWER_GOLD = 5;
constexpr uint32_t PLACE_ROW = FRAME_PLACE_TOP | FRAME_PLACE_CENTER | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t PLACE_REST = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;
constexpr float GOLD_HEIGHT = 24.0f, BUTTON_MIN_WIDTH = 120.0f;

// The gold display's drag-end record: its fifth word is non-zero when the stored gold was
// dropped on a target.
constexpr uint32_t DRAG_END_DROPPED_WORD = 4;

// Allocated at FRAME_MSG_CREATE, reached through *hdr->param and freed at FRAME_MSG_DESTROY.
struct Window {
    uint32_t frameId;
    uint32_t extraPage;
};

Window* GetWindow(const FrameMsgHdr* hdr) { return hdr->param ? (Window*)*hdr->param : nullptr; }

// Children are looked up by code each time, so no stored id can go stale when a dialog is
// destroyed. Callers take zero as "no such child".
uint32_t Child(const Window& w, uint32_t code) { return FrameGetChild(w.frameId, code); }

// A button is live only while its source holds gold and its target has room: with 0 carried and
// 500 stored, Deposit is off. Deposit and Withdraw assert that something can move, so this has to
// run after every change of either total.
void SetButtons(const Window& w) {
    const uint32_t carried = ItemCliGetGold(), stored = ItemCliGetStorageGold();
    FrameEnable(Child(w, INV_ACCOUNT_CHILD_DEPOSIT), carried > 0 && stored < GOLD_STORAGE_MAX);
    FrameEnable(Child(w, INV_ACCOUNT_CHILD_WITHDRAW), stored > 0 && carried < GOLD_CARRIED_MAX);
}

// Positive amounts go into the storage; the server gets both new totals.
void MoveGold(int64_t amount) {
    // Signed 64-bit totals let an excessive amount show up as negative: 100 carried and an amount
    // of 150 give -50, where unsigned 32-bit arithmetic would wrap to a huge purse.
    const int64_t carried = (int64_t)ItemCliGetGold() - amount, stored = (int64_t)ItemCliGetStorageGold() + amount;
    if (carried < 0 || stored < 0) {
        LogMsgA(LOG_ERROR, "InvAccount: a move of %lld gold is more than there is", (long long)amount);
        return;
    }
    // Totals are sent, not the difference: depositing 30 with 100 carried and 20 stored sends 70
    // and 50. The buttons follow later, when the gold messages arrive.
    ItemCliMoveGold((uint32_t)carried, (uint32_t)stored);
}

// Only opens the dialog. The amount comes back later through OnNotify, where the dialog's child
// code tells deposit from withdrawal.
void AskAmount(const Window& w, uint32_t code, uint32_t style, uint32_t prompt, uint32_t ok) {
    // A dialog still open under this code goes first, so the code keeps naming one child. The
    // other direction has its own code and is left alone.
    if (uint32_t open = Child(w, code)) FrameDestroy(open);
    GmGoldSplitParams params = {TextCode(prompt), TextCode(ok)};
    const uint32_t dialog = FrameCreate(w.frameId, style, code, GmGoldSplitProc, &params, nullptr);
    FramePushClass(dialog, UiCtlDlgProc, 0);
}

// With a single piece to move there is nothing to ask, so it moves at once; otherwise the move
// waits for the dialog's OK. The maximum serves only this choice and is not handed to the dialog.
void Deposit(const Window& w) {
    const uint32_t most = GmGoldGetMaxDeposit();
    ASSERT_TEXT(most, "maxDeposit");
    if (most == 1) MoveGold(1);
    else AskAmount(w, INV_ACCOUNT_CHILD_DEPOSIT_DIALOG, DIALOG_STYLE_DEPOSIT, TEXT_DEPOSIT_PROMPT, TEXT_DEPOSIT_OK);
}

// The mirror of Deposit: a negative amount takes gold out of the storage.
void Withdraw(const Window& w) {
    const uint32_t most = GmGoldGetMaxWithdraw();
    ASSERT_TEXT(most, "maxWithdraw");
    if (most == 1) MoveGold(-1);
    else AskAmount(w, INV_ACCOUNT_CHILD_WITHDRAW_DIALOG, DIALOG_STYLE_WITHDRAW, TEXT_WITHDRAW_PROMPT, TEXT_WITHDRAW_OK);
}

// A page's code is its index and its bag slot is the index plus 7, so page 0 is slot 7 and page 13
// is slot 20. The codes must stay fixed, because the remembered page is stored as one.
void AddPages(const Window& w, const InvAccountParams& params) {
    const uint32_t count = ItemCliGetStorageBagCount();
    ASSERT_TEXT(count >= 1, "bagCount");
    // Only a single bag in mode 0 gets the plain style and a text label; otherwise the label is
    // null and the pane has no caption.
    const uint32_t paneStyle = params.mode == 0 && count <= 1 ? PANE_STYLE_PLAIN : INV_BAG_STYLE_NO_CAPTION;
    const char16_t* label = paneStyle == PANE_STYLE_PLAIN ? TextCode(TEXT_PAGE_TITLE) : nullptr;
    const uint32_t usable = InvAccountGetUsablePages(w.extraPage);
    const uint32_t remembered = PrGetValue(INV_ACCOUNT_PREF_PAGE);
    const uint32_t pages = Child(w, INV_ACCOUNT_CHILD_PAGES);
    uint32_t page = 0;
    for (; page < std::min(count, INV_ACCOUNT_PAGES); ++page) {
        const uint32_t bagSlot = page + INV_ACCOUNT_FIRST_BAG;
        // A bag slot without positions leaves a gap in the page codes: the placeholder loop
        // carries on from the final index and does not go back to fill it.
        if (!ItemCliInventoryGetBagSlotCount(bagSlot)) continue;
        CtlPageItem item = {label, paneStyle, (int32_t)page, InvBagProc, (void*)(uintptr_t)bagSlot};
        CtlPageAddPage(pages, &item);
        // Indexes from the usable count upward are disabled: with four usable pages, page 4 is the
        // first.
        if (page >= usable) FrameSendMsg(pages, CTL_PAGE_MSG_DISABLE_TAB, (void*)(uintptr_t)page, nullptr);
        // The page can be selected only once it has been added. If the preference matches no added
        // page, nothing is selected here.
        if (page == remembered) FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)page, nullptr);
    }
    // Pages the account cannot have show as placeholders that never open.
    for (; page < INV_ACCOUNT_PAGES; ++page) {
        CtlPageItem item = {label, paneStyle, (int32_t)page, InvBagProc, nullptr};
        CtlPageAddPage(pages, &item);
        FrameSendMsg(pages, CTL_PAGE_MSG_DISABLE_TAB, (void*)(uintptr_t)page, nullptr);
    }
    if (params.mode == 0) return;
    CtlPageItem item = {nullptr, INV_BAG_STYLE_NO_CAPTION, (int32_t)INV_ACCOUNT_PAGE_MATERIALS, InvElementBagProc,
                        (void*)(uintptr_t)INV_ACCOUNT_BAG_MATERIALS};
    CtlPageAddPage(pages, &item);
    if (remembered == INV_ACCOUNT_PAGE_MATERIALS)
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)INV_ACCOUNT_PAGE_MATERIALS, nullptr);
}

void Create(Window& w, const InvAccountParams& params) {
    const uint32_t pages = FrameCreate(w.frameId, PAGES_STYLE, INV_ACCOUNT_CHILD_PAGES, CtlPageProc, nullptr, nullptr);
    FramePushClass(pages, UiCtlPagesProc, 0);
    // Must be pushed before AddPages: this class supplies the tab class and answers the questions
    // each new tab asks. The extra page flag travels as class flag bit 0.
    FramePushClass(pages, InvAccountPagesProc, w.extraPage);
    AddPages(w, params);
    FrameCreate(w.frameId, GOLD_STYLE, INV_ACCOUNT_CHILD_GOLD, GmGoldProc, nullptr, nullptr);
    FrameCreate(w.frameId, BUTTON_STYLE, INV_ACCOUNT_CHILD_DEPOSIT, UiCtlBtnProc, (void*)TextCode(TEXT_DEPOSIT), nullptr);
    FrameCreate(w.frameId, BUTTON_STYLE, INV_ACCOUNT_CHILD_WITHDRAW, UiCtlBtnProc, (void*)TextCode(TEXT_WITHDRAW), nullptr);
    FrameSetMouseFlags(w.frameId, 8, 0);
    for (uint32_t msg : {UI_MSG_GOLD_CARRIED, UI_MSG_GOLD_STORAGE}) FrameSubscribeMsg(w.frameId, msg);
    // The gold messages report later changes only, so the first state is set here, once both
    // buttons exist.
    SetButtons(w);
}

void OnNotify(const Window& w, const FrameNotifyMsg& n) {
    switch (n.childCode) {
    case INV_ACCOUNT_CHILD_PAGES:
        if (n.notifyId == CTL_PAGE_NOTIFY_SELECTED) PrSetValue(INV_ACCOUNT_PREF_PAGE, (uint32_t)(uintptr_t)n.p1);
        return;
    case INV_ACCOUNT_CHILD_GOLD:
        // Dropping the stored gold on a target counts as pressing Withdraw; a null record or a
        // zero word does nothing.
        if (n.notifyId == GOLD_NOTIFY_DRAG_END && n.p1 && ((const uint32_t*)n.p1)[DRAG_END_DROPPED_WORD])
            FrameSendMsg(Child(w, INV_ACCOUNT_CHILD_WITHDRAW), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        return;
    case INV_ACCOUNT_CHILD_DEPOSIT:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Deposit(w);
        return;
    case INV_ACCOUNT_CHILD_WITHDRAW:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Withdraw(w);
        return;
    case INV_ACCOUNT_CHILD_DEPOSIT_DIALOG:
    case INV_ACCOUNT_CHILD_WITHDRAW_DIALOG: {
        if (n.notifyId != GM_ITEM_SPLIT_NOTIFY_OK) return;
        // Narrowing to unsigned 32 bits before widening keeps large amounts positive, and the
        // signed type allows the negation below.
        const int64_t amount = (int64_t)(uint32_t)(uintptr_t)n.p1;
        MoveGold(n.childCode == INV_ACCOUNT_CHILD_DEPOSIT_DIALOG ? amount : -amount);
        return;
    }
    default: return;
    }
}

// Layout and measure walk the same steps; measure only adds up.
MathVec2 Place(const Window& w, float width, float height, bool measure) {
    MathRect r = {0.0f, 0.0f, width, height};
    MathVec2 occupied = {};
    const float font = FrameGetFontHeight(w.frameId);
    FrameMarginsParams gold = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, GOLD_HEIGHT, 0, 0, 0, 0};
    FrameMarginsParams deposit = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0.0f, 0, 0, 0, 0};
    // Each child needs its own record, since placing can write its result back into it.
    FrameMarginsParams withdraw = deposit;
    auto put = [&](uint32_t code, uint32_t placement, FrameMarginsParams* p) {
        const uint32_t child = Child(w, code);
        if (!child) return;
        if (measure) FrameMeasureMargins(child, placement, &r, &occupied, p);
        else FrameSetMargins(child, placement, &r, p);
    };
    auto inset = [&](float by) {
        if (measure) FrameInsetMarginsMeasure(by, FRAME_PLACE_TOP, &r, &occupied);
        else FrameInsetMargins(by, FRAME_PLACE_TOP, &r);
    };
    put(INV_ACCOUNT_CHILD_GOLD, PLACE_ROW, &gold);
    inset(font / 2.0f);
    put(INV_ACCOUNT_CHILD_DEPOSIT, PLACE_ROW, &deposit);
    put(INV_ACCOUNT_CHILD_WITHDRAW, PLACE_ROW, &withdraw);
    inset(font);
    // Measuring counts the pages at their own height, while layout gives them all that is left.
    // Filling during a measure would claim the whole available height.
    put(INV_ACCOUNT_CHILD_PAGES, measure ? PLACE_ROW : PLACE_REST, nullptr);
    return occupied;
}

}  // namespace

uint32_t InvAccountGetUsablePages(uint32_t extraPage) {
    // Without purchases or the extra page this gives 4; with nine or more bought and the extra
    // page it gives 4 + 9 + 1 = 14, exactly INV_ACCOUNT_PAGES.
    return BASE_PAGES + std::min(AcctCliFeatureGetTotal(INV_ACCOUNT_FEATURE_PAGES), BOUGHT_PAGES_MAX) + (extraPage ? 1 : 0);
}

void InvAccountProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Window* w = GetWindow(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!w, "!*hdr.param");
        // The create parameter is reached through two pointers: p1 points to a place that holds
        // the caller's InvAccountParams pointer.
        const InvAccountParams* params = p1 ? *(const InvAccountParams* const*)p1 : nullptr;
        ASSERT_TEXT(params, "msg.createParam");
        // Reduced to 0 or 1 because InvAccountPagesProc reads only bit 0; a raw value of 2 would
        // count as no extra page there.
        w = new Window{hdr->frameId, params->extraPage ? 1u : 0u};
        *hdr->param = (uintptr_t)w;
        Create(*w, *params);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete w;
        // Clearing the pointer makes any later message find no window instead of freed memory.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_DRAG_OVER: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (m && m->resultOut)
            *m->resultOut = m->value == DRAG_TYPE_GOLD_CARRIED && GmGoldGetMaxDeposit() > 0 ? (int32_t)DRAG_ANSWER_GOLD : 0;
        return;
    }
    case FRAME_MSG_DROP: {
        const FrameDragMsg* m = (const FrameDragMsg*)p1;
        if (w && m && m->value == DRAG_TYPE_GOLD_CARRIED)
            FrameSendMsg(Child(*w, INV_ACCOUNT_CHILD_DEPOSIT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        return;
    }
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
        if (w && m && m->result) {
            *m->result = Place(*w, m->availW, m->availH > 0.0f ? m->availH : 1.0e6f, true);
            return;
        }
        break;
    }
    case UI_MSG_GOLD_CARRIED:
    case UI_MSG_GOLD_STORAGE:
        if (w) SetButtons(*w);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
