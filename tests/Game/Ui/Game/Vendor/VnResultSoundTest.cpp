/*
 * Takes a table of three pages through one round trip: create the page from a hand-built record
 * over the fake reads, click the button that sends, then broadcast that the same transaction kind
 * is done. The call log is drained between steps, so the final comparison sees just what the
 * settlement caused.
 */
#include "Game/Ui/Game/Vendor/VnReads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnCustomize.h"
#include "Game/Ui/Game/Vendor/VnSell.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "VnTestKit.h"

// Each page's own sound when the server settles its transaction: a purchase, a sale and a
// customisation sound different.

namespace {

constexpr uint32_t OWNER = 1, CLOAK = 40, GOODS = 41;

struct SoundCase {
    const char* page;
    uint32_t kind;
    FrameProc proc;
    uint32_t button;  // the page's child that sends the transaction
    uint32_t sound;
};
const SoundCase SOUND_CASES[] = {
    {"buy", CHAR_TRANSACTION_BUY, VnBuyProc, VN_BUY_CHILD_BUY, 144759},
    {"sell", CHAR_TRANSACTION_SELL, VnSellProc, VN_SELL_CHILD_SELL, 144761},
    {"customize", CHAR_TRANSACTION_CUSTOMIZE, VnCustomizeProc, VN_CUSTOMIZE_CHILD_CUSTOMIZE, 144762},
};

}  // namespace

TEST(VnResultSound, EachPagePlaysItsOwnSoundOnSuccess) {
    for (const SoundCase& c : SOUND_CASES) {
        SCOPED_TRACE(c.page);
        VnTestKit k;
        g_fakeVn.owner = OWNER;
        g_fakeVn.gold = 1000;
        // The only item in the bag, so it has to serve both the sell page and, through its flag,
        // the customize page.
        g_fakeVn.items[CLOAK] = {.value = 10, .dataFlags = VN_CUSTOMIZE_TYPE_FLAG};
        g_fakeVn.items[GOODS] = {.value = 5};
        g_fakeVn.bags[0] = {CLOAK};
        g_fakeVn.bagItems[0] = 100;
        g_fakeVn.bagShown[0] = true;
        // Every page reads its own words of the one record: the buy page its goods.
        uint32_t goods = GOODS;
        const float factor = 1.0f;
        CharCliNoteCombat record = {c.kind, 9, 100, 1, {}, &goods, nullptr, 0};
        if (c.kind == CHAR_TRANSACTION_BUY) {
            record.value = 0;
            // Copies the float's bits unconverted; assigning 1.0f to an integer word would store 1
            // instead.
            std::memcpy(&record.words[0], &factor, sizeof(factor));
            record.words[1] = 1;
        }
        const uint32_t page = FrameCreate(0, 0, 4, c.proc, &record, nullptr);
        CallLogTake();
        FrameNotifyParent(FrameGetChild(page, c.button), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
        // The click must really send before the page is settled. The comma ends the number, so a
        // kind of 1 could not match "Transaction(11,".
        ASSERT_NE(CallLogText(CallLogTake()).find("Transaction(" + std::to_string(c.kind) + ","), std::string::npos);
        const uint32_t done[] = {c.kind};
        FrameBroadcastMsg(UI_MSG_VENDOR_TRANSACTION_DONE, (void*)done, nullptr);
        // Whole-log equality also fails on a second sound or another logged call.
        EXPECT_EQ(CallLogText(CallLogTake()), "Sound(" + std::to_string(c.sound) + ")\n");
        FrameDestroy(page);
    }
}
