#include "Game/Ui/Game/Vendor/VnFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnCollect.h"
#include "Game/Ui/Game/Vendor/VnCraft.h"
#include "Game/Ui/Game/Vendor/VnPrice.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnTradeBuy.h"
#include "Game/Ui/Game/Vendor/VnTradeSell.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"

// The vendor frame's tabs, the transaction results' rule and error texts, the quantity
// control and the merchant's prices.

namespace {

struct Kit {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    std::vector<std::pair<uint32_t, uint32_t>> notices;  // {notify id, p1}
    Kit() {
        FrameTestWaitingTexts();
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId >= 7) notices.push_back({n->notifyId, (uint32_t)(uintptr_t)n->p1});
        });
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        CallLogTake();
    }
    ~Kit() {
        if (FrameIsValid(parent)) FrameDestroy(parent);
        CallLogTake();
    }
};

}  // namespace

TEST(VnTransaction, ErrorTexts) {
    struct Case {
        uint32_t kind, code, text;
    } cases[] = {
        {0, 2, 58770}, {8, 2, 1033}, {1, 2, 1084}, {11, 2, 1084},            // code 2 by kind
        {1, 4, 1084},  {1, 13, 1084}, {1, 16, 1084}, {1, 0, 1084}, {1, 20, 1084}, {1, 0xFFFFFFFF, 1084},  // generic
        {1, 1, 58771}, {1, 3, 1083}, {1, 5, 1085},  {1, 9, 1087}, {1, 14, 1034}, {1, 19, 1093},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.code));
        EXPECT_EQ(VnGetTransactionErrorText(c.kind, c.code), c.text);
    }
}

// A page takes a result of its own kind, and only while its request is pending.
TEST(VnTransaction, AResultIsTakenByKindWhilePending) {
    struct Case {
        uint32_t resultKind;
        bool pending, taken;
    } cases[] = {{1, true, true}, {11, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        bool pending = c.pending;
        const uint32_t payload[2] = {c.resultKind, 3};
        EXPECT_EQ(VnTakeResult(payload, CHAR_TRANSACTION_BUY, &pending), c.taken);
        EXPECT_EQ(pending, c.pending && !c.taken);
    }
}

TEST(VnTransaction, ASecondFailureReplacesTheBox) {
    Kit k;
    const uint32_t failure[2] = {1, 3};
    VnShowTransactionError(k.parent, 7, failure);
    const uint32_t first = FrameGetChild(k.parent, 7);
    ASSERT_NE(first, 0u);
    VnShowTransactionError(k.parent, 7, failure);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_NE(FrameGetChild(k.parent, 7), 0u);
}

TEST(VnQuantity, Clamp) {
    struct Case {
        uint32_t value, step, maximum, result;
    } cases[] = {
        {7, 5, 3, 3},    // a maximum below the step wins, though no multiple of it
        {1, 1, 0, 0},    // maximum 0
        {25, 1, 10, 10},
        {0, 1, 10, 1},   // letters parse to 0 and clamp up to the step
        {13, 5, 100, 10},
        {2, 5, 100, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VnQuantityClamp(c.value, c.step, c.maximum), c.result);
    }
    EXPECT_EQ(VnQuantityParse(u"25"), 25u);
    EXPECT_EQ(VnQuantityParse(u"abc"), 0u);
    EXPECT_EQ(VnQuantityParse(u"99999999999"), 0xFFFFFFFFu);
    EXPECT_EQ(VnQuantityStep(0xFFFFFFF0u, true, 0x20, 0xFFFFFFFFu), 0xFFFFFFE0u);  // wraps: the maximum, clamped to a multiple
    EXPECT_EQ(VnQuantityStep(3, false, 5, 100), 5u);                               // below 0: the step
}

TEST(VnQuantity, TheUsersChangesAreTold) {
    Kit k;
    VnQuantityParams params = {1, 10, 4};
    const uint32_t q = FrameCreate(k.parent, 0, 5, VnQuantityProc, &params, u"Quantity");
    EXPECT_EQ(VnQuantityGetValue(q), 4u);
    const uint32_t edit = FrameGetChild(q, VN_QUANTITY_CHILD_EDIT);
    CtlEditSetText(edit, u"25");
    FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    EXPECT_EQ(VnQuantityGetValue(q), 10u);
    ASSERT_EQ(k.notices.size(), 1u);
    EXPECT_EQ(k.notices[0], (std::pair<uint32_t, uint32_t>{VN_QUANTITY_NOTIFY_VALUE, 10}));
    char16_t shown[16] = {};
    CtlEditGetText(edit, 16, shown);
    EXPECT_EQ(std::u16string(shown), u"25");  // until the edit loses the focus
    FrameNotifyParent(edit, CTL_EDIT_NOTIFY_FOCUS_LOST, nullptr, nullptr);
    CtlEditGetText(edit, 16, shown);
    EXPECT_EQ(std::u16string(shown), u"10");
    // The spinner at the maximum does nothing; down steps and tells.
    const uint32_t spinner = FrameGetChild(q, VN_QUANTITY_CHILD_SPINNER);
    FrameNotifyParent(spinner, CTL_SCROLL_NOTIFY_LINE_DEC, nullptr, nullptr);
    EXPECT_EQ(k.notices.size(), 1u);
    FrameNotifyParent(spinner, CTL_SCROLL_NOTIFY_LINE_INC, nullptr, nullptr);
    EXPECT_EQ(VnQuantityGetValue(q), 9u);
    EXPECT_EQ(k.notices.size(), 2u);
    // The parent's settings are not told back.
    VnQuantitySetMax(q, 3);
    EXPECT_EQ(VnQuantityGetValue(q), 3u);
    EXPECT_EQ(k.notices.size(), 2u);
}

TEST(VnPrice, BuyPrices) {
    // Value 0 costs nothing: the cap alone limits, and it is always affordable.
    EXPECT_EQ(VnBuyUnitPrice(0, 1.5f), 0u);
    EXPECT_EQ(VnBuyMaxQuantity(0, 0, 0), 10u);
    EXPECT_EQ(VnBuyMaxQuantity(0, 0, 0x80000), 250u);
    uint32_t total = 99;
    EXPECT_TRUE(VnBuyAffordable(0, 10, 0, &total));
    EXPECT_EQ(total, 0u);
    // Less gold than one unit: one at most, and not affordable.
    EXPECT_EQ(VnBuyUnitPrice(50, 1.0f), 100u);
    EXPECT_EQ(VnBuyMaxQuantity(100, 99, 0), 1u);
    EXPECT_FALSE(VnBuyAffordable(100, 1, 99, &total));
    EXPECT_EQ(VnBuyMaxQuantity(100, 100000, 0), 10u);
    EXPECT_EQ(VnBuyMaxQuantity(100, 100000, 0x80000), 250u);
    EXPECT_EQ(VnBuyMaxQuantity(100, 450, 0x80000), 4u);
    // A factor the server got wrong prices as 1.0; one just above -0.5 rounds to nothing.
    EXPECT_EQ(VnBuyUnitPrice(50, std::numeric_limits<float>::quiet_NaN()), 100u);
    EXPECT_EQ(VnBuyUnitPrice(50, -3.0f), 100u);
    EXPECT_EQ(VnBuyUnitPrice(1, -0.2f), 0u);
    // An infinite factor: value 0 still costs nothing (no NaN reaches an integer), any other
    // value the most there is.
    {
        CLogCapture log;
        EXPECT_EQ(VnBuyUnitPrice(0, std::numeric_limits<float>::infinity()), 0u);
        EXPECT_TRUE(log.Contains("VnPrice: value 0 at price factor"));
    }
    EXPECT_EQ(VnBuyUnitPrice(1, std::numeric_limits<float>::infinity()), VN_PRICE_MAX);
    // Totals past 32 bits are never affordable, never cut short.
    const uint64_t dear = VnBuyUnitPrice(0xFFFFFFFFu, 1000.0f);
    EXPECT_EQ(dear, VN_PRICE_MAX);
    EXPECT_FALSE(VnBuyAffordable(dear, 250, 0xFFFFFFFFu, &total));
    EXPECT_FALSE(VnBuyAffordable(0x80000000u, 2, 0xFFFFFFFFu, &total));
    EXPECT_TRUE(VnBuyAffordable(250, 4, 1000, &total));
    EXPECT_EQ(total, 1000u);
}

// Tabs in the order the offers came; kinds without a page open nothing; a page's Exit
// closes the whole frame.
TEST(VnFrame, TabsByOfferAndExit) {
    Kit k;
    const uint32_t vendor = FrameCreate(k.parent, 0x159, 74, VnFrameProc, nullptr, u"Vendor");
    const uint32_t pages = FrameGetChild(vendor, VN_FRAME_CHILD_PAGES);
    for (uint32_t kind : {1u, 11u, 7u, 17u, 0xFFFFFFFFu, 1u}) {
        CharCliNoteCombat record = {kind, 5, 0, 0, {}, nullptr, nullptr, 0};  // as the character client posts it
        FrameSendMsg(vendor, VN_FRAME_MSG_ADD, &record, nullptr);
    }
    for (int32_t code = 0; code < 3; ++code) EXPECT_NE(CtlPageGetPageFrame(pages, code), 0u) << code;
    EXPECT_EQ(CtlPageGetPageFrame(pages, 3), 0u);
    FrameProc page = nullptr;
    uint32_t title = 0;
    EXPECT_TRUE(VnFrameGetPage(CHAR_TRANSACTION_SELL, &page, &title));
    EXPECT_EQ(title, 1045u);
    EXPECT_FALSE(VnFrameGetPage(CHAR_TRANSACTION_GUILD_NO_PAGE, &page, &title));
    FrameNotifyParent(CtlPageGetPageFrame(pages, 1), VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(vendor));
}

// Service kind 10 as each character message can post it: only the pairs form (0xCB) holds
// {skill, flag} pairs. 0xC5 and 0xCA put float bits in words[0], 0xC7 a count of its own words;
// such an offer is logged and opens no trainer page, and the pairs form still opens one.
TEST(VnFrame, ASkillTrainerPageOpensOnlyForThePairsForm) {
    Kit k;
    const uint32_t vendor = FrameCreate(k.parent, 0x159, 74, VnFrameProc, nullptr, u"Vendor");
    const uint32_t pages = FrameGetChild(vendor, VN_FRAME_CHILD_PAGES);
    const uint32_t words[16] = {};
    const uint32_t oneFloat = 0x3F800000;  // 1.0f
    struct Case {
        const char* name;
        CharCliNoteCombat record;
    };
    const Case cases[] = {
        {"0xC5", {CHAR_TRANSACTION_LEARN_SKILL, 5, 0, 0, {oneFloat, 15}, words + 1, u"", 0}},
        {"0xC7", {CHAR_TRANSACTION_LEARN_SKILL, 5, 7, 0, {16}, words, nullptr, 0}},
        {"0xCA", {CHAR_TRANSACTION_LEARN_SKILL, 5, 0, 0, {oneFloat, 16}, words, nullptr, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLogCapture log;
        FrameSendMsg(vendor, VN_FRAME_MSG_ADD, (void*)&c.record, nullptr);
        EXPECT_TRUE(log.Contains("VnLearnSkill: a kind 10 offer without skill pairs"));
        EXPECT_EQ(CtlPageGetPageFrame(pages, 0), 0u);
    }
    const uint32_t pairs[2] = {0, 0};
    CharCliNoteCombat offer = {CHAR_TRANSACTION_LEARN_SKILL, 5, 0, 0, {0}, pairs, nullptr, 0, CHAR_COMBAT_FORM_PAIRS};
    FrameSendMsg(vendor, VN_FRAME_MSG_ADD, &offer, nullptr);
    EXPECT_NE(CtlPageGetPageFrame(pages, 0), 0u);
}

// The trader's, collector's and crafter's services open their own pages under their titles.
TEST(VnFrame, TradersCollectorsAndCraftersHavePages) {
    const struct {
        uint32_t kind;
        FrameProc page;
        uint32_t title;
    } rows[] = {
        {CHAR_TRANSACTION_COLLECT, VnCollectProc, 968},
        {CHAR_TRANSACTION_CRAFT, VnCraftProc, 972},
        {CHAR_TRANSACTION_TRADE_BUY, VnTradeBuyProc, 1049},
        {CHAR_TRANSACTION_TRADE_SELL, VnTradeSellProc, 1056},
    };
    for (const auto& row : rows) {
        FrameProc page = nullptr;
        uint32_t title = 0;
        ASSERT_TRUE(VnFrameGetPage(row.kind, &page, &title)) << row.kind;
        EXPECT_EQ(page, row.page) << row.kind;
        EXPECT_EQ(title, row.title);
    }
}
