// The trade window: prompt, offers, the transaction state machine and the revoke queue.
#include "Game/Ui/Game/GmTrade.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmTradeCart.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t TEXT_UNKNOWN_NAME = 3, TEXT_LIST_JOIN = 2, TEXT_LOG_JOIN = 9;
constexpr uint32_t TEXT_DECLINE = 19, TEXT_CANCEL = 24, TEXT_YES = 25, TEXT_NO = 26, TEXT_ACCEPT = 35;
constexpr uint32_t TEXT_TITLE = 1099, TEXT_LOG_PARTNER = 1100, TEXT_LOG_PLAYER = 1101, TEXT_CHANGE = 1102;
constexpr uint32_t TEXT_PARTNER_NOTICE = 1103, TEXT_PARTNER_OFFER = 1104, TEXT_PARTNER_CHANGING = 1105;
constexpr uint32_t TEXT_PLAYER_OFFER = 1106, TEXT_SUBMIT = 1107, TEXT_PROMPT = 1108, TEXT_VIEW = 1109;
constexpr uint32_t TEXT_WARN_CUSTOMIZED = 1110, TEXT_CLOSED = 1113, TEXT_WARN_MODIFIED = 40466;
constexpr uint32_t TEXT_PARTNER_PREPARING = 73528, TEXT_WARN_FLAGGED = 77619, TEXT_WARN_END = 77620;
// A marker for a button without a label: RefreshControls turns it into an empty string and does
// not look the text up.
constexpr uint32_t TEXT_NONE = 100298;
constexpr uint32_t CHAT_CHANNEL = 10;
constexpr uint32_t SOUND_CLOSED = 134907, SOUND_COMPLETED = 134909;
constexpr uint32_t NAME_FLAGS_PLAIN = 1, NAME_FLAGS_COUNTED = 1027, DATA_FLAG_STACKED = 0x80000;
// The changed flag is set by the partner's first change and stays for the rest of the trade, so a
// later submission shows the modified warning. The submitted flag comes and goes with each
// submission and change.
constexpr uint32_t FLAG_PARTNER_CHANGED = 0x1, FLAG_PARTNER_SUBMITTED = 0x2;
constexpr uint32_t WARNING_STYLE = 0x294030;
constexpr uint32_t REVOKE_GOLD = 0;  // a queue entry for gold dropping below the offer

// The state says where the trade stands, and the transaction names the one request still waiting
// for its answer. Start records a transaction; Settle applies its outcome to the state and clears
// it. The object lives from the frame's create message to its destroy message.
struct Trade {
    uint32_t frameId;
    uint32_t flags;
    uint32_t partnerCount;
    uint32_t partner;
    // Withdrawals waiting their turn, oldest first. The front entry stays in place while its
    // request runs, and Settle removes it.
    Array<uint32_t> revokeQueue{64};  // m_revokeQueue
    uint32_t state;                   // m_tradeState
    uint32_t transaction;             // m_tradeTransaction
};

// Shifts the rest down to keep the order. The queue must not be empty, because the unsigned count
// would wrap below zero.
void PopFront(Array<uint32_t>& queue) {
    for (uint32_t i = 1; i < queue.Count(); ++i) queue[i - 1] = queue[i];
    queue.SetCount(queue.Count() - 1);
}

Trade* GetTrade(const FrameMsgHdr* hdr) { return hdr->param ? (Trade*)*hdr->param : nullptr; }

uint32_t Child(const Trade& t, uint32_t code) { return FrameGetChild(t.frameId, code); }

// The partner's name, or a stand-in once the partner is no longer known.
const char16_t* PartnerName(const Trade& t) {
    // An empty name is treated like a missing one. Callers get null for both and choose their own
    // substitute.
    const char16_t* name = CharCliPlayerGetName(t.partner);
    return name && *name ? name : nullptr;
}

const char16_t* WithPartner(const Trade& t, uint32_t textId) {
    const char16_t* name = PartnerName(t);
    if (name) return TextCodeFormat(textId, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    // The substitute is coded text, so it goes in as a coded parameter where a real name goes in
    // as a plain string.
    Array<char16_t> unknown(16);
    TextAppend(&unknown, TEXT_UNKNOWN_NAME);
    return TextCodeFormat(textId, TEXT_PARAM_CODED1, unknown.Ptr(), TEXT_PARAM_END);
}

// A missing child is ignored, which lets the same refresh code run for the prompt and for the
// opened trade, whose children differ.
void Enable(const Trade& t, uint32_t code, bool on) {
    if (const uint32_t f = Child(t, code)) FrameEnable(f, on);
}
void Show(const Trade& t, uint32_t code, bool on) {
    if (const uint32_t f = Child(t, code)) FrameShow(f, on);
}

uint32_t Button(uint32_t parent, uint32_t code, uint32_t textId, const char16_t* name) {
    const uint32_t button = FrameCreate(parent, 0, code, UiCtlBtnProc, (void*)TextCode(textId), name);
    FrameSubclass(button, UiCtlBtnProc, 1, 0);
    return button;
}

// Both sides must have submitted. Once the player has accepted, the state has moved on and this is
// false again.
bool AcceptAllowed(const Trade& t) { return t.state == TRADE_STATE_SUBMITTED && (t.flags & FLAG_PARTNER_SUBMITTED); }

void RefreshStatus(const Trade& t) {
    const uint32_t status = Child(t, GM_TRADE_CHILD_TXT_PARTNER_MODIFYING);
    // The status text is made by CreateTradeChildren, so callers must not come here while the
    // prompt is showing.
    ASSERT_TEXT(status, "statusFrame");
    const uint32_t textId = t.flags & FLAG_PARTNER_CHANGED ? TEXT_PARTNER_CHANGING : TEXT_PARTNER_PREPARING;
    const char16_t* name = PartnerName(t);
    // Declared outside the branch so that its buffer is still alive when the text is formatted
    // below.
    Array<char16_t> unknown(16);
    if (!name) {
        TextAppend(&unknown, TEXT_UNKNOWN_NAME);
    }
    CtlTextSetCodedText(status, name ? TextCodeFormat(textId, TEXT_PARAM_STR1, name, TEXT_PARAM_NUM1, t.partnerCount,
                                                      TEXT_PARAM_END)
                                     : TextCodeFormat(textId, TEXT_PARAM_CODED1, unknown.Ptr(), TEXT_PARAM_NUM1,
                                                      t.partnerCount, TEXT_PARAM_END));
}

// Switches between two views of the partner's side: the status line until they submit, then their
// gold and items. The contents are sent to the controls in both cases, hidden or not.
void RefreshPartnerOffer(const Trade& t) {
    ASSERT_TEXT(t.state != TRADE_STATE_NONE, "m_tradeState != TRADE_STATE_NONE");
    const bool submitted = (t.flags & FLAG_PARTNER_SUBMITTED) != 0;
    Show(t, GM_TRADE_CHILD_TXT_PARTNER_MODIFYING, !submitted);
    Show(t, GM_TRADE_CHILD_TXT_PARTNER_OFFER, submitted);
    Show(t, GM_TRADE_CHILD_GOLD_PARTNER, submitted);
    Show(t, GM_TRADE_CHILD_CART_PARTNER, submitted);
    // Needs both flags: an offer changed and then submitted again shows the warning, a first
    // submission does not.
    Show(t, GM_TRADE_CHILD_TXT_WARN_MODIFIED, submitted && (t.flags & FLAG_PARTNER_CHANGED));
    uint32_t gold = 0, count = 0;
    const TradeCliPair* pairs = nullptr;
    TradeCliGetPartnerOffer(&gold, &count, &pairs);
    FrameSendMsg(Child(t, GM_TRADE_CHILD_GOLD_PARTNER), GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)gold, nullptr);
    const uint32_t cart = Child(t, GM_TRADE_CHILD_CART_PARTNER);
    // The cart is emptied and filled again on each call, so repeated refreshes do not list an item
    // twice.
    FrameSendMsg(cart, GM_TRADE_CART_MSG_CLEAR, nullptr, nullptr);
    ASSERT_TEXT(!count || pairs, "partnerItems");
    for (uint32_t i = 0; i < count; ++i) {
        GmTradeCartItem item = {pairs[i].itemId, pairs[i].quantity};
        FrameSendMsg(cart, GM_TRADE_CART_MSG_ADD, &item, nullptr);
    }
}

// The state must already have left TRADE_STATE_NONE, because RefreshPartnerOffer asserts it. Both
// callers set TRADE_STATE_EDITING first.
void CreateTradeChildren(Trade& t) {
    const uint32_t f = t.frameId;
    Button(f, GM_TRADE_CHILD_BTN_MODIFY, TEXT_SUBMIT, u"BtnModify");
    Button(f, GM_TRADE_CHILD_BTN_CANCEL, TEXT_CANCEL, u"BtnCancel");
    Button(f, GM_TRADE_CHILD_BTN_ACCEPT, TEXT_ACCEPT, u"BtnAccept");
    FrameCreate(f, 0x20300, GM_TRADE_CHILD_TXT_PARTNER_OFFER, CtlTextProc, (void*)WithPartner(t, TEXT_PARTNER_OFFER),
                u"TxtPartnerOffer");
    FrameCreate(f, 0x80300, GM_TRADE_CHILD_GOLD_PARTNER, GmGoldProc, nullptr, u"GoldPartner");
    FrameCreate(f, 0x24300, GM_TRADE_CHILD_TXT_PARTNER_MODIFYING, CtlTextProc, nullptr, u"TxtPartnerModifying");
    const uint32_t warn = FrameCreate(f, 0x24300, GM_TRADE_CHILD_TXT_WARN_MODIFIED, CtlTextProc,
                                      (void*)TextCode(TEXT_WARN_MODIFIED), u"TxtWarnModified");
    const uint32_t red = 0xFFFC423B;
    FrameSendMsg(warn, CTL_TEXT_MSG_SET_COLOR, (void*)&red, nullptr);
    FrameCreate(f, 0x20300, GM_TRADE_CHILD_TXT_PLAYER_OFFER, CtlTextProc, (void*)TextCode(TEXT_PLAYER_OFFER),
                u"TxtPlayerOffer");
    FrameCreate(f, 0x4300, GM_TRADE_CHILD_GOLD_EDIT_PLAYER, GmGoldEditProc, nullptr, u"GoldEditPlayer");
    FrameCreate(f, 0x1300, GM_TRADE_CHILD_CART_PARTNER, GmTradeCartProc, nullptr, u"CartPartner");
    FrameCreate(f, 0x300, GM_TRADE_CHILD_CART_PLAYER, GmTradeCartProc, nullptr, u"CartPlayer");
    Enable(t, GM_TRADE_CHILD_BTN_ACCEPT, AcceptAllowed(t));
    // Comes after all the children are made, since it sends to the gold and cart controls without
    // testing that they exist.
    RefreshPartnerOffer(t);
    if (!(t.flags & FLAG_PARTNER_SUBMITTED)) RefreshStatus(t);
}

void CreatePrompt(Trade& t) {
    FrameCreate(t.frameId, 0x40300, GM_TRADE_CHILD_TXT_PROMPT, CtlTextProc, (void*)WithPartner(t, TEXT_PROMPT),
                u"TxtPrompt");
    Button(t.frameId, GM_TRADE_CHILD_BTN_VIEW, TEXT_VIEW, u"BtnView");
    Button(t.frameId, GM_TRADE_CHILD_BTN_DECLINE, TEXT_DECLINE, u"BtnDecline");
}

// Derives labels and enabled controls from the state alone. Call it only when no request is
// running, as it would undo the lock Start puts on the controls.
void RefreshControls(const Trade& t) {
    const uint32_t textId = t.state == TRADE_STATE_EDITING                                       ? TEXT_SUBMIT
                            : t.state == TRADE_STATE_SUBMITTED || t.state == TRADE_STATE_ACCEPTED ? TEXT_CHANGE
                                                                                                  : TEXT_NONE;
    if (const uint32_t modify = Child(t, GM_TRADE_CHILD_BTN_MODIFY))
        FrameSendMsg(modify, CTL_BTN_MSG_SET_CODED_TEXT, (void*)(textId == TEXT_NONE ? u"" : TextCode(textId)), nullptr);
    const bool editing = t.state == TRADE_STATE_EDITING;
    // The player's items and gold can be edited only in the editing state; a submitted offer has
    // to be reopened first.
    if (const uint32_t cart = Child(t, GM_TRADE_CHILD_CART_PLAYER))
        FrameSendMsg(cart, GM_TRADE_CART_MSG_DISABLE, (void*)(uintptr_t)!editing, nullptr);
    Enable(t, GM_TRADE_CHILD_GOLD_EDIT_PLAYER, editing);
    Enable(t, GM_TRADE_CHILD_BTN_CANCEL, true);
    // Finalising leaves nothing to submit, change or unaccept: only the cancel stays.
    Enable(t, GM_TRADE_CHILD_BTN_MODIFY, t.state != TRADE_STATE_FINALIZING);
    Enable(t, GM_TRADE_CHILD_BTN_ACCEPT, AcceptAllowed(t));
    Enable(t, GM_TRADE_CHILD_BTN_VIEW, true);
    Enable(t, GM_TRADE_CHILD_BTN_DECLINE, true);
}

// Declared ahead because the calls form a circle: Start may settle, Settle may process the queue,
// and the queue may start a request.
void Settle(Trade& t, bool success, bool processQueue = true);

// Records the transaction and locks the controls; a request the trade client did not send
// (the connection is gone, or it is busy after all) settles at once as refused.
void Start(Trade& t, uint32_t transaction, uint32_t sent) {
    // The request itself was made while the argument for sent was being evaluated, so callers must
    // be sure beforehand that no other transaction is open.
    ASSERT_TEXT(t.transaction == TRADE_TRANSACT_NONE, "m_tradeTransaction == TRADE_TRANSACT_NONE");
    t.transaction = transaction;
    // The prompt and the opened trade have different controls, so each locks its own. Settle
    // unlocks them again through RefreshControls.
    if (t.state != TRADE_STATE_NONE) {
        if (const uint32_t cart = Child(t, GM_TRADE_CHILD_CART_PLAYER))
            FrameSendMsg(cart, GM_TRADE_CART_MSG_DISABLE, (void*)1, nullptr);
        Enable(t, GM_TRADE_CHILD_GOLD_EDIT_PLAYER, false);
        Enable(t, GM_TRADE_CHILD_BTN_ACCEPT, false);
        Enable(t, GM_TRADE_CHILD_BTN_CANCEL, false);
        Enable(t, GM_TRADE_CHILD_BTN_MODIFY, false);
    } else {
        Enable(t, GM_TRADE_CHILD_BTN_VIEW, false);
        Enable(t, GM_TRADE_CHILD_BTN_DECLINE, false);
    }
    if (!sent) {
        LogMsg(LOG_ERROR, u"GmTrade: transaction %u was not sent; settled as refused", transaction);
        // Not retried from the queue now: the same request would fail the same way.
        Settle(t, false, false);
    }
}

// Takes one step towards the oldest withdrawal and lets Settle call it again for the next. For an
// item removed from a submitted offer it first starts TRADE_TRANSACT_CHANGE; once that has led
// back to editing, it starts TRADE_TRANSACT_REVOKE_ITEM. An accepted trade goes through
// TRADE_TRANSACT_UNACCEPT instead.
void ProcessQueue(Trade& t) {
    if (!t.revokeQueue.Count() || TradeCliIsBusy()) return;
    switch (t.state) {
    case TRADE_STATE_EDITING:
        while (t.revokeQueue.Count() && t.revokeQueue[0] == REVOKE_GOLD) PopFront(t.revokeQueue);
        if (t.revokeQueue.Count()) Start(t, TRADE_TRANSACT_REVOKE_ITEM, TradeCliRemoveItem(t.revokeQueue[0]));
        break;
    case TRADE_STATE_SUBMITTED: Start(t, TRADE_TRANSACT_CHANGE, TradeCliWithdraw()); break;
    // The recorded transaction tells Settle how to read the answer, and its name differs from the
    // client call's. TradeCliAccept goes with unaccepting, TradeCliSubmit with accepting,
    // TradeCliSetAmount with submitting and TradeCliCanTrade with cancelling.
    case TRADE_STATE_ACCEPTED: Start(t, TRADE_TRANSACT_UNACCEPT, TradeCliAccept()); break;
    case TRADE_STATE_FINALIZING:
        // The server began finalising while these withdrawals waited for an earlier answer:
        // the offer can no longer be reopened, so they are settled as not made.
        for (uint32_t i = 0; i < t.revokeQueue.Count(); ++i)
            LogMsg(LOG_ERROR, u"GmTrade: withdrawal of item %u dropped, the trade is finalising", t.revokeQueue[i]);
        t.revokeQueue.SetCount(0);
        break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_tradeState'");
    }
}

void Close(Trade& t, bool begun) {
    // A trade still at the prompt has not set the partner name or told the parent that it was
    // accepted, so there is nothing to undo.
    if (begun) {
        TradeCliSetPartnerName(nullptr);
        FrameNotifyParent(t.frameId, GM_TRADE_NOTIFY_CLOSED, nullptr, nullptr);
    }
    CommCliShowCodedMessage(CHAT_CHANNEL, TextCode(TEXT_CLOSED));
    // The destroy message makes GmTradeProc delete the Trade, so t must be treated as gone after
    // this line.
    FrameDestroy(t.frameId);
    UiPlaySound(UiArtPath(SOUND_CLOSED).path, false);
}

// Applies the answer to the open transaction. A refusal mostly leaves the state as it was, and the
// controls are then refreshed to match it.
void Settle(Trade& t, bool success, bool processQueue) {
    // An answer that belongs to no transaction of this window is ignored.
    if (t.transaction == TRADE_TRANSACT_NONE) return;
    // Kept because a successful cancel overwrites the state, and Close has to know whether the
    // trade had gone past the prompt.
    const uint32_t before = t.state;
    switch (t.transaction) {
    case TRADE_TRANSACT_CANCEL:
        if (success) t.state = TRADE_STATE_CLOSING;
        break;
    case TRADE_TRANSACT_ACCEPT:
        if (success) t.state = TRADE_STATE_ACCEPTED;
        break;
    case TRADE_TRANSACT_ADD_ITEM:
        // The cart already shows the item when the request goes out, so the answer either confirms
        // that entry or takes it off again.
        if (const uint32_t cart = Child(t, GM_TRADE_CHILD_CART_PLAYER))
            FrameSendMsg(cart, success ? GM_TRADE_CART_MSG_CONFIRM : GM_TRADE_CART_MSG_DROP_LAST, nullptr, nullptr);
        break;
    case TRADE_TRANSACT_REVOKE_ITEM:
        ASSERT_TEXT(t.revokeQueue.Count(), "m_revokeQueue.Count()");
        // Removed on refusal too, so a withdrawal that was turned down is not sent again without
        // end.
        PopFront(t.revokeQueue);
        break;
    case TRADE_TRANSACT_SUBMIT:
        if (success) t.state = TRADE_STATE_SUBMITTED;
        break;
    case TRADE_TRANSACT_UNACCEPT:
    case TRADE_TRANSACT_CHANGE:
        // Unaccepting goes straight back to editing and does not stop at the submitted state.
        if (success) t.state = TRADE_STATE_EDITING;
        break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_tradeTransaction'");
    }
    // Must be cleared before the queue is processed, because Start asserts that no transaction is
    // open.
    t.transaction = TRADE_TRANSACT_NONE;
    if (t.state == TRADE_STATE_CLOSING) {
        Close(t, before != TRADE_STATE_NONE);
        // Close has destroyed the frame, so t must not be touched any more.
        return;
    }
    if (processQueue) {
        ProcessQueue(t);
        // The queue has started another request and locked the controls, and a refresh now would
        // unlock them. With one item queued on a submitted offer, the answer to the change stops
        // here while the removal runs; the answer to the removal empties the queue and reaches the
        // refresh.
        if (t.revokeQueue.Count() && t.transaction != TRADE_TRANSACT_NONE) return;
    }
    RefreshControls(t);
}

void AppendName(Array<char16_t>& list, const TradeCliPair& pair, uint32_t joinText) {
    if (!ItemCliValidate(pair.itemId)) {
        LogMsg(LOG_ERROR, u"GmTrade: offered item %u is unknown, left out of the trade's summary", pair.itemId);
        return;
    }
    // The separator is added only between entries and after the validity test, so an item left out
    // leaves no stray separator.
    if (list.Count()) TextAppend(&list, joinText);
    // The quantity is named only for items whose data carries the stacked flag; for others 0 is
    // passed.
    const bool counted = ItemCliGetData(pair.itemId)->flags & DATA_FLAG_STACKED;
    const ItemCliNameRef ref = {pair.itemId, counted ? NAME_FLAGS_COUNTED : NAME_FLAGS_PLAIN, counted ? pair.quantity : 0};
    TextAppendCoded(&list, ItemCliGetName(ref));
}

void LogOffer(const Trade& t, uint32_t textId, bool partner) {
    uint32_t gold = 0, count = 0;
    const TradeCliPair* pairs = nullptr;
    if (partner)
        TradeCliGetPartnerOffer(&gold, &count, &pairs);
    else
        TradeCliGetOwnOffer(&gold, &count, &pairs);
    // A side that offered nothing gets no line in the chat.
    if (!count && !gold) return;
    Array<char16_t> list(64);
    for (uint32_t i = 0; i < count && pairs; ++i) AppendName(list, pairs[i], TEXT_LOG_JOIN);
    // Gold comes last in the list and needs a separator only when an item precedes it.
    if (gold) {
        if (list.Count()) TextAppend(&list, TEXT_LOG_JOIN);
        TextAppendCoded(&list, ItemCliFormatValue(gold, false));
    }
    if (!list.Count()) return;  // every item offered was unknown
    const char16_t* name = PartnerName(t);
    CommCliShowCodedMessage(CHAT_CHANNEL, TextCodeFormat(textId, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_CODED1,
                                                         list.Ptr(), TEXT_PARAM_END));
}

// Sorts the partner's items into two warning lists before accepting. With both lists empty the
// accept request starts at once; otherwise a message box asks, and its Yes starts the same request
// from OnNotify.
void AcceptCheck(Trade& t) {
    uint32_t gold = 0, count = 0;
    const TradeCliPair* pairs = nullptr;
    TradeCliGetPartnerOffer(&gold, &count, &pairs);
    Array<char16_t> customized(32), flagged(32);
    for (uint32_t i = 0; i < count && pairs; ++i) {
        const uint32_t item = pairs[i].itemId;
        if (!ItemCliValidate(item)) continue;
        // The flag is tested first, so an item that is both flagged and customized is listed once,
        // among the flagged ones.
        Array<char16_t>* list = ItemCliGetData(item)->flags & GM_TRADE_WARN_FLAG ? &flagged
                                : ItemCliIsCustomized(item)                    ? &customized
                                                                               : nullptr;
        if (!list) continue;
        if (list->Count()) TextAppend(list, TEXT_LIST_JOIN);
        TextAppendCoded(list, ItemCliGetName({item, NAME_FLAGS_PLAIN, 0}));
    }
    if (!customized.Count() && !flagged.Count()) {
        Start(t, TRADE_TRANSACT_ACCEPT, TradeCliSubmit());
        return;
    }
    Array<char16_t> warning(128);
    if (customized.Count()) {
        TextAppendFormat(&warning, TEXT_WARN_CUSTOMIZED, TEXT_PARAM_CODED1, customized.Ptr(), TEXT_PARAM_END);
        // TEXT_LIST_JOIN is added twice to set this paragraph apart from what follows; the flagged
        // paragraph ends the same way.
        TextAppend(&warning, TEXT_LIST_JOIN);
        TextAppend(&warning, TEXT_LIST_JOIN);
    }
    if (flagged.Count()) {
        TextAppendFormat(&warning, TEXT_WARN_FLAGGED, TEXT_PARAM_CODED1, flagged.Ptr(), TEXT_PARAM_END);
        TextAppend(&warning, TEXT_LIST_JOIN);
        TextAppend(&warning, TEXT_LIST_JOIN);
    }
    TextAppend(&warning, TEXT_WARN_END);
    // A warning still open is replaced, so one box at most holds this child code, by which
    // OnNotify recognises the answer.
    if (const uint32_t old = Child(t, GM_TRADE_CHILD_WARNING)) FrameDestroy(old);
    const uint32_t box = FrameCreate(t.frameId, WARNING_STYLE, GM_TRADE_CHILD_WARNING, UiCtlMsgBoxProc,
                                     (void*)warning.Ptr(), u"Warning");
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
    FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
}

// One button with three meanings: it submits while editing, reopens a submitted offer and takes
// back an acceptance. The label set by RefreshControls follows the same states.
void Modify(Trade& t) {
    if (TradeCliIsBusy()) return;
    switch (t.state) {
    case TRADE_STATE_FINALIZING:
        // The button is disabled then; a click that still comes changes nothing.
        LogMsg(LOG_ERROR, u"GmTrade: Modify ignored, the trade is finalising");
        break;
    case TRADE_STATE_EDITING: {
        uint32_t gold = 0;
        // The amount is read at the moment of submitting, so gold typed while editing needs no
        // request of its own. It stays 0 if the control gives no answer.
        FrameSendMsg(Child(t, GM_TRADE_CHILD_GOLD_EDIT_PLAYER), GOLD_EDIT_MSG_GET_VALUE, nullptr, &gold);
        Start(t, TRADE_TRANSACT_SUBMIT, TradeCliSetAmount(gold));
        break;
    }
    case TRADE_STATE_SUBMITTED: Start(t, TRADE_TRANSACT_CHANGE, TradeCliWithdraw()); break;
    case TRADE_STATE_ACCEPTED: Start(t, TRADE_TRANSACT_UNACCEPT, TradeCliAccept()); break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_tradeState'");
    }
}

// Turns the prompt into the opened trade within the same frame. What the partner did meanwhile is
// already in the flags and the partner count, so the new controls start from that.
void View(Trade& t) {
    ASSERT_TEXT(t.state == TRADE_STATE_NONE, "m_tradeState == TRADE_STATE_NONE");
    t.state = TRADE_STATE_EDITING;
    // Removes the prompt's children by walking their codes, so the text and both buttons must keep
    // codes within this range and no trade control may use one of them.
    for (uint32_t code = GM_TRADE_CHILD_TXT_PROMPT; code <= GM_TRADE_CHILD_BTN_VIEW; ++code)
        if (const uint32_t f = Child(t, code)) FrameDestroy(f);
    CreateTradeChildren(t);
    TradeCliSetPartnerName(PartnerName(t));
    // Sent only when an incoming trade is opened; a trade that starts without the prompt does not
    // report this to the parent.
    FrameNotifyParent(t.frameId, GM_TRADE_NOTIFY_ACCEPTED, nullptr, nullptr);
}

void OnNotify(Trade& t, const FrameNotifyMsg* n) {
    // Only the cart's notifications carry an item here. The gold edit puts a number in the same
    // field, so the pointer must not be followed before the child code is known.
    const GmTradeCartItem* item = (const GmTradeCartItem*)n->p1;
    switch (n->childCode) {
    case GM_TRADE_CHILD_BTN_MODIFY:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) Modify(t);
        break;
    case GM_TRADE_CHILD_BTN_CANCEL:
    case GM_TRADE_CHILD_BTN_DECLINE:
        // The window does not go away here: the close query in GmTradeProc starts the cancel
        // request, and Close destroys the frame once that succeeds.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameClose(t.frameId);
        break;
    case GM_TRADE_CHILD_BTN_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK && !TradeCliIsBusy()) AcceptCheck(t);
        break;
    case GM_TRADE_CHILD_BTN_VIEW:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICK) View(t);
        break;
    case GM_TRADE_CHILD_CART_PLAYER:
        if (n->notifyId == GM_TRADE_CART_NOTIFY_ADDED && item) {
            if (TradeCliIsBusy() || t.transaction != TRADE_TRANSACT_NONE) {
                // The cart added the item before notifying, so when no request can be made the
                // entry has to be taken out again.
                FrameSendMsg(Child(t, GM_TRADE_CHILD_CART_PLAYER), GM_TRADE_CART_MSG_DROP_LAST, nullptr, nullptr);
                break;
            }
            Start(t, TRADE_TRANSACT_ADD_ITEM, TradeCliOfferItem(item->itemId, item->quantity));
        } else if (n->notifyId == GM_TRADE_CART_NOTIFY_REMOVED && item) {
            if (t.state == TRADE_STATE_FINALIZING) break;
            // Queued instead of sent, because a request may be running or the offer may have to be
            // reopened first.
            t.revokeQueue.Add(item->itemId);
            ProcessQueue(t);
        }
        break;
    case GM_TRADE_CHILD_GOLD_EDIT_PLAYER:
        if (n->notifyId == GOLD_EDIT_NOTIFY_VALUE) {
            // While editing, the amount goes out with the next submission. With withdrawals
            // already queued, the offer is on its way to being reopened, so another entry would
            // add nothing.
            if (t.state == TRADE_STATE_EDITING || t.state == TRADE_STATE_FINALIZING || t.revokeQueue.Count()) break;
            uint32_t gold = 0, count = 0;
            const TradeCliPair* pairs = nullptr;
            TradeCliGetOwnOffer(&gold, &count, &pairs);
            // Only a drop below the offered amount reopens the offer: with 500 offered, a value of
            // 400 is queued, while 600 leaves the submitted offer standing.
            if ((uint32_t)(uintptr_t)n->p1 < gold) {
                t.revokeQueue.Add(REVOKE_GOLD);
                ProcessQueue(t);
            }
        }
        break;
    case GM_TRADE_CHILD_WARNING:
        // Tested again because a request may have started while the warning was open.
        if (n->notifyId == DLG_MSG_NOTIFY_YES && t.transaction == TRADE_TRANSACT_NONE && !TradeCliIsBusy())
            Start(t, TRADE_TRANSACT_ACCEPT, TradeCliSubmit());
        break;
    default: break;
    }
}

void OnTradeMsg(Trade& t, uint32_t msg, const void* p1) {
    // Taken before any case changes the state. At the prompt the trade's controls do not exist
    // yet, so several cases record what happened and stop.
    const bool prompt = t.state == TRADE_STATE_NONE;
    switch (msg) {
    case UI_MSG_TRADE_ENDED: Close(t, !prompt); break;
    case UI_MSG_TRADE_PARTNER_SUBMITTED:
        t.flags |= FLAG_PARTNER_SUBMITTED;
        if (prompt) break;
        // While a request runs the button stays locked; Settle enables it later if it is allowed
        // then.
        if (t.state == TRADE_STATE_SUBMITTED && t.transaction == TRADE_TRANSACT_NONE)
            Enable(t, GM_TRADE_CHILD_BTN_ACCEPT, true);
        RefreshPartnerOffer(t);
        break;
    case UI_MSG_TRADE_COMPLETED:
        // The offers are logged first, while the window and the partner's name are still there to
        // read from.
        LogOffer(t, TEXT_LOG_PARTNER, true);
        LogOffer(t, TEXT_LOG_PLAYER, false);
        TradeCliSetPartnerName(nullptr);
        FrameNotifyParent(t.frameId, GM_TRADE_NOTIFY_CLOSED, nullptr, nullptr);
        // As in Close, t must be treated as gone once the frame is destroyed.
        FrameDestroy(t.frameId);
        UiPlaySound(UiArtPath(SOUND_COMPLETED).path, false);
        break;
    case UI_MSG_TRADE_PARTNER_NOTICE: CommCliShowCodedMessage(CHAT_CHANNEL, WithPartner(t, TEXT_PARTNER_NOTICE)); break;
    case UI_MSG_TRADE_PARTNER_CHANGED:
        t.flags = (t.flags & ~FLAG_PARTNER_SUBMITTED) | FLAG_PARTNER_CHANGED;
        if (prompt) break;
        // A change by the partner cancels the player's acceptance, but the player's own submitted
        // offer still stands.
        if (t.state == TRADE_STATE_ACCEPTED) t.state = TRADE_STATE_SUBMITTED;
        RefreshPartnerOffer(t);
        // Done even while a request runs: the refresh below is skipped then, and the partner's
        // offer can no longer be accepted as it was.
        Enable(t, GM_TRADE_CHILD_BTN_ACCEPT, false);
        if (t.transaction == TRADE_TRANSACT_NONE) RefreshControls(t);
        RefreshStatus(t);
        break;
    case UI_MSG_TRADE_FINALIZING:
        // Finalising follows an opened trade only: the prompt keeps waiting for View or Decline.
        if (prompt) {
            LogMsg(LOG_ERROR, u"GmTrade: finalising dropped, the trade with player %u was not viewed yet",
                   t.partner);
            break;
        }
        t.state = TRADE_STATE_FINALIZING;
        if (const uint32_t cart = Child(t, GM_TRADE_CHILD_CART_PLAYER))
            FrameSendMsg(cart, GM_TRADE_CART_MSG_LOCK, (void*)1, nullptr);
        if (const uint32_t gold = Child(t, GM_TRADE_CHILD_GOLD_EDIT_PLAYER))
            FrameSendMsg(gold, GOLD_EDIT_MSG_TRACK, nullptr, nullptr);
        // With a request still open the refresh is left to Settle, which runs it when the answer
        // arrives.
        if (t.transaction == TRADE_TRANSACT_NONE) RefreshControls(t);
        break;
    case UI_MSG_TRADE_PARTNER_COUNT:
        // A message without data counts as zero items.
        t.partnerCount = p1 ? *(const uint32_t*)p1 : 0;
        if (!prompt && !(t.flags & FLAG_PARTNER_SUBMITTED)) RefreshStatus(t);
        break;
    case UI_MSG_TRADE_REQUEST_FAILED: Settle(t, false); break;
    case UI_MSG_TRADE_REQUEST_DONE: Settle(t, true); break;
    default: break;
    }
}

// Keep in step with the range test in GmTradeProc, which passes on ids from UI_MSG_TRADE_ENDED to
// UI_MSG_TRADE_REQUEST_DONE.
const uint32_t SUBSCRIBED[] = {UI_MSG_TRADE_ENDED,          UI_MSG_TRADE_PARTNER_SUBMITTED, UI_MSG_TRADE_COMPLETED,
                               UI_MSG_TRADE_PARTNER_NOTICE, UI_MSG_TRADE_PARTNER_CHANGED,   UI_MSG_TRADE_FINALIZING,
                               UI_MSG_TRADE_PARTNER_COUNT,  UI_MSG_TRADE_REQUEST_FAILED,    UI_MSG_TRADE_REQUEST_DONE};

void Create(Trade& t, const GmTradeParams& params) {
    t.partner = params.partnerPlayer;
    for (uint32_t msg : SUBSCRIBED) FrameSubscribeMsg(t.frameId, msg);
    // An incoming request shows the prompt and waits for View. A trade the player began goes
    // straight to editing, with the state set before the controls are made.
    if (params.incoming) {
        t.state = TRADE_STATE_NONE;
        CreatePrompt(t);
    } else {
        t.state = TRADE_STATE_EDITING;
        TradeCliSetPartnerName(PartnerName(t));
        CreateTradeChildren(t);
    }
    FrameSetTitle(t.frameId, WithPartner(t, TEXT_TITLE));
}

}  // namespace

void GmTradeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Trade* t = GetTrade(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!t, "!*hdr.param");
        const GmTradeParams* params = p1 ? *(const GmTradeParams* const*)p1 : nullptr;
        ASSERT_TEXT(params, "msg.createParam");
        t = new Trade{hdr->frameId, 0, 0, 0, {}, TRADE_STATE_NONE, TRADE_TRANSACT_NONE};
        *hdr->param = (uintptr_t)t;
        Create(*t, *params);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete t;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CLOSE_QUERY:
        if (!t) break;
        // The reply is written whether or not a cancel starts. If the cancel cannot be sent, Start
        // settles it as refused and the window stays open.
        if (p2) *(uint32_t*)p2 = 1;
        // A close while a request runs waits: the player has to ask again.
        if (!TradeCliIsBusy() && t->transaction == TRADE_TRANSACT_NONE) Start(*t, TRADE_TRANSACT_CANCEL, TradeCliCanTrade());
        return;
    case FRAME_MSG_NOTIFY:
        if (t && p1) {
            OnNotify(*t, (const FrameNotifyMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        // The same function places and measures; its last argument chooses which, so the two
        // cannot drift apart.
        if (t && m) GmTradePlace(hdr->frameId, m->clientW, m->clientH, false);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (t && m && m->result) {
            *m->result = GmTradePlace(hdr->frameId, m->availW, m->availH, true);
            return;
        }
        break;
    }
    case GM_TRADE_MSG_VIEW:
        // Opens the trade by clicking the button, so it takes the same path as the player. Once
        // the trade is open the button is gone and the message does nothing, which keeps the state
        // assertion in View from failing.
        if (t && FrameGetChild(hdr->frameId, GM_TRADE_CHILD_BTN_VIEW))
            FrameSendMsg(FrameGetChild(hdr->frameId, GM_TRADE_CHILD_BTN_VIEW), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        return;
    case GM_TRADE_MSG_IS_TRADING:
        ASSERT_TEXT(t, "ptr");
        if (p2) *(uint32_t*)p2 = t->state != TRADE_STATE_NONE;
        return;
    case GM_TRADE_MSG_GET_PARTNER:
        ASSERT_TEXT(t, "ptr");
        if (p2) *(uint32_t*)p2 = t->partner;
        return;
    case GM_TRADE_MSG_GET_STATE:
        ASSERT_TEXT(t, "ptr");
        if (p2) {
            ((uint32_t*)p2)[0] = t->state;
            ((uint32_t*)p2)[1] = t->transaction;
        }
        return;
    default:
        // Relies on the trade messages having ids in one unbroken run with these two at its ends.
        if (t && hdr->msgId >= UI_MSG_TRADE_ENDED && hdr->msgId <= UI_MSG_TRADE_REQUEST_DONE) {
            OnTradeMsg(*t, hdr->msgId, p1);
            // Leaves at once because OnTradeMsg may have destroyed the frame and deleted t.
            return;
        }
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
