/*
 * Drives a trade window with frame messages, feeds it broadcasts as if they came from the trade
 * client, and compares its state, requests, enabled controls and children with expected values.
 * Kit creates the window under a harness parent, and its helpers click, drop, answer and read
 * back. The fakes and the call log are global, so a test sets fake values after building its Kit
 * and before the message that makes the window read them. Reading the log also empties it, which
 * ties the requests found to the actions since the previous read.
 */
#include "Game/Ui/Game/GmTrade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmTradeCart.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

// The trade window over the acting fakes' trade client: the requests it sends by protocol
// message number, and the answers the test gives as the trade client's notifications.

namespace {

// The item numbers show up in the expected requests, so A added to the cart is "(2,31,1)". All
// four items share one type; CUSTOM and FLAGGED differ only in what the constructor marks on them.
constexpr uint32_t PARTNER = 12, A = 31, B = 32, CUSTOM = 33, FLAGGED = 34;

// The harness is declared first and so is destroyed last, after the destructor body has destroyed
// the frames. The notify handler captures this, so a Kit must stay where it was built.
struct Kit {
    CFrameDriverHarness h;
    uint32_t parent = 0, trade = 0;
    // Closed and accepted notices in the order the parent heard them. Tests compare the whole
    // vector, so a repeated notice would fail them too.
    std::vector<uint32_t> notices;
    explicit Kit(uint32_t incoming = 0, const char16_t* partnerName = u"Mira") {
        FrameTestWaitingTexts();
        // The fakes outlive a Kit, so each one starts by clearing what the test before it left.
        // Anything a test writes to them before this point is lost.
        g_fakeUi = {};
        g_fakeGmItemReads = {};
        g_fakeGmView = {};
        FakeGmActionReset();
        g_fakeGmView.playerName = partnerName;
        for (uint32_t id : {A, B, CUSTOM, FLAGGED}) {
            ItemCliData data = {};
            data.type = 2;
            data.flags = id == FLAGGED ? GM_TRADE_WARN_FLAG : 0;
            g_fakeUi.items[id] = data;
        }
        g_fakeGmAction.items[CUSTOM].customized = true;
        // Registered before the window exists, so that a notice sent during creation would be kept
        // as well. Other notify ids are filtered out to keep the vector comparisons exact.
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == GM_TRADE_NOTIFY_CLOSED || n->notifyId == GM_TRADE_NOTIFY_ACCEPTED)
                notices.push_back(n->notifyId);
        });
        // Runs the harness proc numbered 0, the number the handler above was registered under,
        // which is how the window's notices to its parent reach it.
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        // This is a local whose address goes to the window, so the pointer is good only until the
        // constructor returns.
        GmTradeParams params = {incoming, PARTNER};
        trade = FrameCreate(parent, 0x141, 73, GmTradeProc, &params, u"DlgTrade");
        // Drops what creation logged, so the first Sent() holds only what the test itself caused.
        CallLogTake();
    }
    // The window may already be gone when a test closed it, so only the parent is checked and
    // destroyed, and a window still open goes with it.
    ~Kit() {
        if (FrameIsValid(parent)) FrameDestroy(parent);
        CallLogTake();
    }
    // Gives 0 for a piece that does not exist at the moment, which tests use to check that the
    // warning or the prompt's button is absent.
    uint32_t Child(uint32_t code) const { return FrameGetChild(trade, code); }
    void Click(uint32_t code) { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // Busy is cleared before the broadcast because the window can send its next queued request
    // while handling the answer: with two removals waiting, one DONE already produces "(5,31)".
    void Answer(bool ok) {
        g_fakeGmAction.trade.busy = 0;
        FrameBroadcastMsg(ok ? UI_MSG_TRADE_REQUEST_DONE : UI_MSG_TRADE_REQUEST_FAILED, nullptr, nullptr);
    }
    uint32_t PlayerCart() const { return Child(GM_TRADE_CHILD_CART_PLAYER); }
    // The player drops an item on the cart.
    void Drop(uint32_t item) {
        // The drop always goes to the slot at index 0, also when the cart holds an item already; a
        // second item dropped there is still sent as an addition of its own.
        const uint32_t slot = CtlFrameListGetItemFrameId(FrameGetChild(PlayerCart(), GM_TRADE_CART_CHILD_LIST), 0);
        FrameDragMsg m = {};
        m.value = DRAG_TYPE_ITEM;
        // Points at the parameter, so the dragged item is valid only during this call.
        m.data = &item;
        IFrame::FrameSendRecord(IFrame::FrameFromId(slot), FRAME_MSG_DROP, &m, nullptr);
    }
    // "state/transaction".
    std::string State() const {
        uint32_t words[2] = {};
        FrameSendMsg(trade, GM_TRADE_MSG_GET_STATE, nullptr, words);
        return std::to_string(words[0]) + "/" + std::to_string(words[1]);
    }
    // The enabled controls: Modify, Cancel, Accept, the Player's cart, the Gold edit.
    std::string Enabled() const {
        // The letters are added in a fixed order, so a plain string comparison checks both what is
        // enabled and what is not.
        std::string out;
        if (FrameIsEnabled(Child(GM_TRADE_CHILD_BTN_MODIFY))) out += "M";
        if (FrameIsEnabled(Child(GM_TRADE_CHILD_BTN_CANCEL))) out += "C";
        if (FrameIsEnabled(Child(GM_TRADE_CHILD_BTN_ACCEPT))) out += "A";
        // Starts as disabled, so a cart that does not answer the message leaves out the P instead
        // of passing as enabled.
        uint32_t disabled = 1;
        FrameSendMsg(PlayerCart(), GM_TRADE_CART_MSG_IS_DISABLED, nullptr, &disabled);
        if (!disabled) out += "P";
        if (FrameIsEnabled(Child(GM_TRADE_CHILD_GOLD_EDIT_PLAYER))) out += "G";
        return out;
    }
    uint32_t CartCount() const {
        uint32_t used = 0;
        FrameSendMsg(PlayerCart(), GM_TRADE_CART_MSG_GET_COUNT, nullptr, &used);
        return used;
    }
    // The requests sent since the last call.
    static std::string Sent() {
        // Takes the whole log but keeps only lines that begin with the nine letters "TradeSend":
        // "TradeSend(2,31,1)" becomes "(2,31,1) ". Sounds, chat lines and other calls are
        // discarded, so a test that wants them must call CallLogTake itself.
        std::string out;
        for (const std::string& line : CallLogTake())
            if (line.rfind("TradeSend", 0) == 0) out += line.substr(9) + " ";
        return out;
    }
    std::string Text(uint32_t code) const {
        Array<char16_t> coded;
        CtlTextGetCodedText(Child(code), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
};

// The first three are button clicks and DONE and FAILED settle the pending request. NOT_SENT is no
// event for the window: it changes the fake, and the change lasts for the rest of the sequence.
enum Action { MODIFY, ACCEPT, CANCEL, DONE, FAILED, PARTNER_SUBMITTED, PARTNER_CHANGED, FINALIZING, ADD, GONE, GOLD, NOT_SENT };

// arg is the item for ADD and GONE, the carried gold for GOLD and the fake's sent value for
// NOT_SENT; other actions ignore it. The three strings are compared after the action has run.
struct Step {
    Action action;
    uint32_t arg;
    const char* state;
    const char* sent;
    const char* enabled;
};

// Turns one table row into the click, broadcast or fake change it stands for. It checks nothing
// itself; the caller compares the results.
void RunStep(Kit& k, const Step& s) {
    switch (s.action) {
    case MODIFY: k.Click(GM_TRADE_CHILD_BTN_MODIFY); break;
    case ACCEPT: k.Click(GM_TRADE_CHILD_BTN_ACCEPT); break;
    case CANCEL: k.Click(GM_TRADE_CHILD_BTN_CANCEL); break;
    case DONE: k.Answer(true); break;
    case FAILED: k.Answer(false); break;
    case PARTNER_SUBMITTED: FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_SUBMITTED, nullptr, nullptr); break;
    case PARTNER_CHANGED: FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_CHANGED, nullptr, nullptr); break;
    case FINALIZING: FrameBroadcastMsg(UI_MSG_TRADE_FINALIZING, nullptr, nullptr); break;
    case ADD: k.Drop(s.arg); break;
    case GONE: {  // the item left the bags
        // The item number is the second word of the record.
        uint32_t removed[4] = {1, s.arg, 0, 0};
        FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, removed, nullptr);
        break;
    }
    case GOLD:  // the carried gold (the edit's tracked value) changed
        // Sent in the edit's name without changing the edit, with the amount itself carried in the
        // pointer argument.
        FrameNotifyParent(k.Child(GM_TRADE_CHILD_GOLD_EDIT_PLAYER), GOLD_EDIT_NOTIFY_VALUE, (void*)(uintptr_t)s.arg, nullptr);
        break;
    // With 0 the request is still logged, but it counts as not sent and the window settles it at
    // once without an answer.
    case NOT_SENT: g_fakeGmAction.trade.sent = s.arg; break;
    }
}

struct Sequence {
    const char* name;
    uint32_t ownGold;  // the offered gold the trade client holds
    std::vector<Step> steps;
};

}  // namespace

// Each step: what happens, then the state and pending transaction, the requests sent by
// message number and the enabled controls.
TEST(GmTrade, EventSequences) {
    // States: 1 editing, 2 submitted, 3 accepted, 4 finalising. Transactions: 0 none, 1 cancel, 2
    // accept, 3 taking the accept back, 4 add, 5 revoke, 6 submit, 7 change a submitted offer.
    // While one is pending no control is enabled. With 500 offered, carrying 600 does nothing, but
    // 100 no longer covers the offer and sends "(6)". Removing A and B from a submitted offer
    // first sends one "(6)"; each DONE then releases one revoke, "(5,31)" and after it "(5,32)".
    const Sequence sequences[] = {
        {"submit, accept, unaccept", 0, {
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {DONE, 0, "2/0", "", "MC"},
            {PARTNER_SUBMITTED, 0, "2/0", "", "MCA"},
            {ACCEPT, 0, "2/2", "(7) ", ""},
            {DONE, 0, "3/0", "", "MC"},
            {MODIFY, 0, "3/3", "(4) ", ""},
            {DONE, 0, "1/0", "", "MCPG"},
        }},
        {"a refused change keeps the offer submitted", 0, {
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {DONE, 0, "2/0", "", "MC"},
            {MODIFY, 0, "2/7", "(6) ", ""},
            {FAILED, 0, "2/0", "", "MC"},
            {MODIFY, 0, "2/7", "(6) ", ""},
            {DONE, 0, "1/0", "", "MCPG"},
        }},
        {"the partner changes an accepted trade", 0, {
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {DONE, 0, "2/0", "", "MC"},
            {PARTNER_SUBMITTED, 0, "2/0", "", "MCA"},
            {ACCEPT, 0, "2/2", "(7) ", ""},
            {DONE, 0, "3/0", "", "MC"},
            {PARTNER_CHANGED, 0, "2/0", "", "MC"},
            {PARTNER_SUBMITTED, 0, "2/0", "", "MCA"},
        }},
        {"finalising locks everything but cancel", 0, {
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {DONE, 0, "2/0", "", "MC"},
            {FINALIZING, 0, "4/0", "", "C"},
        }},
        {"a refused addition leaves the cart", 0, {
            {ADD, A, "1/4", "(2,31,1) ", ""},
            {FAILED, 0, "1/0", "", "MCPG"},
        }},
        {"two removals from a submitted offer: change, then one revoke per settled request", 0, {
            {ADD, A, "1/4", "(2,31,1) ", ""},
            {DONE, 0, "1/0", "", "MCPG"},
            {ADD, B, "1/4", "(2,32,1) ", ""},
            {DONE, 0, "1/0", "", "MCPG"},
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {DONE, 0, "2/0", "", "MC"},
            {GONE, A, "2/7", "(6) ", ""},
            {GONE, B, "2/7", "", ""},
            {DONE, 0, "1/5", "(5,31) ", ""},
            {DONE, 0, "1/5", "(5,32) ", ""},
            {DONE, 0, "1/0", "", "MCPG"},
        }},
        {"gold below the offer: change, and the queued 0 is dropped", 500, {
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {DONE, 0, "2/0", "", "MC"},
            {GOLD, 600, "2/0", "", "MC"},
            {GOLD, 100, "2/7", "(6) ", ""},
            {DONE, 0, "1/0", "", "MCPG"},
        }},
        {"cancel during a pending request keeps the window", 0, {
            {MODIFY, 0, "1/6", "(3,0) ", ""},
            {CANCEL, 0, "1/6", "", ""},
            {DONE, 0, "2/0", "", "MC"},
            {CANCEL, 0, "2/1", "(1) ", ""},
            {FAILED, 0, "2/0", "", "MC"},
        }},
        {"a request that was not sent settles as refused", 0, {
            {NOT_SENT, 0, "1/0", "", "MCPG"},
            {MODIFY, 0, "1/0", "(3,0) ", "MCPG"},
            {ADD, A, "1/0", "(2,31,1) ", "MCPG"},
        }},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.name);
        Kit k;
        // Has to follow the Kit, whose constructor resets the fake.
        g_fakeGmAction.trade.ownGold = seq.ownGold;
        EXPECT_EQ(k.State(), "1/0");
        EXPECT_EQ(k.Enabled(), "MCPG");
        for (size_t i = 0; i < seq.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& s = seq.steps[i];
            RunStep(k, s);
            // Stops here if the window is gone, since the checks below read it. None of these
            // sequences is meant to close it.
            ASSERT_TRUE(FrameIsValid(k.trade));
            EXPECT_EQ(k.State(), s.state);
            // Called once per step even when nothing is expected, so that a stray request is
            // blamed on the step that caused it.
            EXPECT_EQ(Kit::Sent(), s.sent);
            EXPECT_EQ(k.Enabled(), s.enabled);
        }
    }
}

// A is kept and B refused, which leaves one item. The last drop gets no Answer, because a request
// that could not be sent has to clear itself out of the cart.
TEST(GmTrade, TheCartShowsOnlyWhatTheServerKept) {
    Kit k;
    k.Drop(A);
    k.Answer(true);
    k.Drop(B);
    k.Answer(false);
    EXPECT_EQ(k.CartCount(), 1u);
    // Not sent at all (the connection is gone): the addition is dropped too.
    g_fakeGmAction.trade.sent = 0;
    k.Drop(B);
    EXPECT_EQ(k.CartCount(), 1u);
}

// The first submission gives no warning, as there was nothing to change before it. A change hides
// the partner's cart behind the modifying text, and the next submission brings the cart back
// together with the warning.
TEST(GmTrade, PartnerChangesWarnOnceSubmittedAgain) {
    Kit k;
    FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_SUBMITTED, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(k.Child(GM_TRADE_CHILD_TXT_WARN_MODIFIED)));
    FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_CHANGED, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(k.Child(GM_TRADE_CHILD_TXT_PARTNER_MODIFYING)));
    EXPECT_FALSE(FrameIsShown(k.Child(GM_TRADE_CHILD_CART_PARTNER)));
    g_fakeGmAction.trade.partner = {{A, 2}, {B, 1}};
    g_fakeGmAction.trade.partnerGold = 700;
    FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_SUBMITTED, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(k.Child(GM_TRADE_CHILD_TXT_WARN_MODIFIED)));
    EXPECT_TRUE(FrameIsShown(k.Child(GM_TRADE_CHILD_CART_PARTNER)));
    uint32_t used = 0;
    FrameSendMsg(k.Child(GM_TRADE_CHILD_CART_PARTNER), GM_TRADE_CART_MSG_GET_COUNT, nullptr, &used);
    // The count is of entries, not pieces: two of A and one of B make 2, not 3.
    EXPECT_EQ(used, 2u);
}

// Customised items and items of the warning flag are listed; only the confirming button
// sends the accept.
TEST(GmTrade, TheAcceptWarning) {
    // One case per reason: plain items pass, CUSTOM warns through its customized mark even beside
    // a plain item, and FLAGGED warns through its flag alone.
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> partner;
        bool warns;
    } cases[] = {
        {{{A, 1}, {B, 1}}, false},
        {{{A, 1}, {CUSTOM, 1}}, true},
        {{{FLAGGED, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner.back().first);
        Kit k;
        g_fakeGmAction.trade.partner = c.partner;
        // Accept is enabled only once both sides have submitted, so the player's own offer is
        // submitted and settled before the partner's arrives.
        k.Click(GM_TRADE_CHILD_BTN_MODIFY);
        k.Answer(true);
        FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_SUBMITTED, nullptr, nullptr);
        // Throws away the submit's "(3,0)", so the checks below see only what the Accept click
        // sends.
        Kit::Sent();
        k.Click(GM_TRADE_CHILD_BTN_ACCEPT);
        if (!c.warns) {
            EXPECT_EQ(Kit::Sent(), "(7) ");
            EXPECT_EQ(k.Child(GM_TRADE_CHILD_WARNING), 0u);
            continue;
        }
        EXPECT_EQ(Kit::Sent(), "");
        ASSERT_NE(k.Child(GM_TRADE_CHILD_WARNING), 0u);
        // The refusal is tried first: nothing may be sent by it, and the trade must still be open
        // to a later confirmation.
        FrameNotifyParent(k.Child(GM_TRADE_CHILD_WARNING), DLG_MSG_NOTIFY_NO, nullptr, nullptr);
        EXPECT_EQ(Kit::Sent(), "");
        FrameNotifyParent(k.Child(GM_TRADE_CHILD_WARNING), DLG_MSG_NOTIFY_YES, nullptr, nullptr);
        EXPECT_EQ(Kit::Sent(), "(7) ");
        EXPECT_EQ(k.State(), "2/2");
    }
}

TEST(GmTrade, AnIncomingRequestPromptsFirst) {
    Kit k(1);
    // Starts at 1 so that reading 0 proves the window answered.
    uint32_t trading = 1;
    FrameSendMsg(k.trade, GM_TRADE_MSG_IS_TRADING, nullptr, &trading);
    EXPECT_EQ(trading, 0u);
    EXPECT_NE(k.Child(GM_TRADE_CHILD_BTN_VIEW), 0u);
    EXPECT_EQ(k.Child(GM_TRADE_CHILD_BTN_MODIFY), 0u);
    // Viewing replaces the prompt with the trade pieces in the same window and tells the parent,
    // without waiting for an answer.
    FrameSendMsg(k.trade, GM_TRADE_MSG_VIEW, nullptr, nullptr);
    EXPECT_EQ(k.State(), "1/0");
    EXPECT_EQ(k.Child(GM_TRADE_CHILD_BTN_VIEW), 0u);
    EXPECT_EQ(k.Enabled(), "MCPG");
    EXPECT_EQ(k.notices, std::vector<uint32_t>{GM_TRADE_NOTIFY_ACCEPTED});
}

TEST(GmTrade, CancellingClosesOnTheServersWord) {
    Kit k;
    k.Click(GM_TRADE_CHILD_BTN_CANCEL);
    EXPECT_EQ(Kit::Sent(), "(1) ");
    EXPECT_TRUE(FrameIsValid(k.trade));
    k.Answer(true);
    EXPECT_FALSE(FrameIsValid(k.trade));
    EXPECT_EQ(k.notices, std::vector<uint32_t>{GM_TRADE_NOTIFY_CLOSED});
    // The Sent() above emptied the log, so these entries come from the answer that closed the
    // window. They are searched for one by one, which leaves room for other calls between them.
    const std::vector<std::string> calls = CallLogTake();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "TradePartner()"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CommShow 10 1113{}"), calls.end());
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Sound(134907,", 0) == 0; }),
              calls.end());
}

TEST(GmTrade, ACompletedExchangeIsLogged) {
    Kit k;
    g_fakeGmAction.trade.partner = {{A, 1}};
    // Both offers are put in the fake before the broadcast, since the window is gone when it
    // returns and the summary has been written by then.
    g_fakeGmAction.trade.ownGold = 250;
    FrameBroadcastMsg(UI_MSG_TRADE_COMPLETED, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(k.trade));
    // What the partner gave (an item), then what the player gave (gold); the sound's stream
    // is left out.
    std::string log;
    for (const std::string& line : CallLogTake()) {
        if (line.rfind("CommShow", 0) == 0) log += line + "\n";
        // Cuts the line at its first comma, so "Sound(134909,..." is kept as "Sound(134909".
        if (line.rfind("Sound", 0) == 0) log += line.substr(0, line.find(',')) + "\n";
    }
    EXPECT_EQ(log, "CommShow 10 1100{\"Mira\",5031{}}\nCommShow 10 1101{\"Mira\",2498{250}}\nSound(134909\n");
}

// A partner no longer known is named by the stand-in text.
TEST(GmTrade, AnUnknownPartner) {
    {
        // The inner block destroys this Kit before the next one is built, because both use the
        // same global fakes. With an empty name the text gets the nested text 3 where a known
        // partner has the quoted name.
        Kit k(0, u"");
        EXPECT_EQ(k.Text(GM_TRADE_CHILD_TXT_PARTNER_OFFER), "1104{3{}}");
    }
    Kit known;
    EXPECT_EQ(known.Text(GM_TRADE_CHILD_TXT_PARTNER_OFFER), "1104{\"Mira\"}");
}

// Laid out in its client area, every piece of the trade has room, and the buttons stand along
// the bottom: Cancel, Modify, then Accept at the right. A cart's slots flow in rows of 52 x 64.
TEST(GmTrade, ThePiecesAreLaidOutInOneColumn) {
    Kit k;
    const MathVec2 at = {0.0f, 0.0f}, size = {400.0f, 520.0f};
    FrameSetRect(k.trade, &at, &size);
    // Runs the driver once after the resize so that the pieces are laid out before their places
    // are read.
    k.h.Run(16);
    struct Placed {
        MathVec2 at, size;
    };
    // The parent size and anchors are filled in only because the call returns them; the checks
    // need just position and size.
    auto placed = [&](uint32_t code) {
        Placed p{};
        MathVec2 parent{};
        uint32_t anchors = 0;
        FrameGetPlacement(k.Child(code), &p.at, &p.size, &parent, &anchors);
        return p;
    };
    for (uint32_t code : {GM_TRADE_CHILD_TXT_PARTNER_OFFER, GM_TRADE_CHILD_GOLD_PARTNER, GM_TRADE_CHILD_CART_PARTNER,
                          GM_TRADE_CHILD_TXT_PLAYER_OFFER, GM_TRADE_CHILD_GOLD_EDIT_PLAYER, GM_TRADE_CHILD_CART_PLAYER,
                          GM_TRADE_CHILD_BTN_CANCEL, GM_TRADE_CHILD_BTN_MODIFY, GM_TRADE_CHILD_BTN_ACCEPT}) {
        SCOPED_TRACE(code);
        EXPECT_GT(placed(code).size.x, 0.0f);
        EXPECT_GT(placed(code).size.y, 0.0f);
    }
    EXPECT_LT(placed(GM_TRADE_CHILD_BTN_CANCEL).at.x, placed(GM_TRADE_CHILD_BTN_MODIFY).at.x);
    EXPECT_LT(placed(GM_TRADE_CHILD_BTN_MODIFY).at.x, placed(GM_TRADE_CHILD_BTN_ACCEPT).at.x);
    EXPECT_LT(placed(GM_TRADE_CHILD_TXT_PARTNER_OFFER).at.x, placed(GM_TRADE_CHILD_GOLD_PARTNER).at.x);
    const uint32_t slots = FrameGetChild(k.PlayerCart(), GM_TRADE_CART_CHILD_LIST);
    MathVec2 first{}, firstSize{}, last{}, lastSize{}, parent{};
    uint32_t anchors = 0;
    FrameGetPlacement(CtlFrameListGetItemFrameId(slots, 0), &first, &firstSize, &parent, &anchors);
    // Despite its name, last is the second slot. It starts exactly one slot width, 52, after the
    // first and at the same height, so slots in a row have no gap between them.
    FrameGetPlacement(CtlFrameListGetItemFrameId(slots, 1), &last, &lastSize, &parent, &anchors);
    EXPECT_EQ(firstSize.x, 52.0f);
    EXPECT_EQ(firstSize.y, 64.0f);
    EXPECT_EQ(last.x, first.x + 52.0f);  // the next slot of the row
    EXPECT_EQ(last.y, first.y);
}
