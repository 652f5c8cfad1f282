// The trade window drawn by the real OpenGL ES 3 device headless, in the game dialog class, with
// both offers: the partner's submitted gold and two items, the player's item the server kept;
// the trade client and items as the acting fakes' knobs, no string files (goldens/README.md
// says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Game/GmTrade.h"
#include "Game/Ui/Game/GmTradeCart.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t WINDOW_W = 400, WINDOW_H = 520;
constexpr uint32_t PICTURE_W = 200, PICTURE_H = 260;  // the window box-scaled by 2
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t PARTNER = 12, OWN = 31, GIVEN = 32, STACK = 33;

}  // namespace

TEST(GmTradeGolden, BothOffers) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            g_fakeUi = {};
            g_fakeGmItemReads = {};
            g_fakeGmView = {};
            FakeGmActionReset();
            FakeUiRegisterTextFilesOnce();
            g_fakeGmView.playerName = u"Mira";
            for (uint32_t item : {OWN, GIVEN, STACK}) {
                ItemCliData data = {};
                data.type = 2;
                data.fileId = 0x1101;  // an archive texture: no placeholder
                g_fakeUi.items[item] = data;
            }
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const GmTradeParams params = {0, PARTNER};
            // As the game view makes its dialog: style 0x20, the dialog class of its row without the pin.
            const uint32_t trade = FrameCreate(parent, 0x20, 73, GmTradeProc, (void*)&params, u"DlgTrade");
            FramePushClass(trade, UiCtlDlgProc, 0x141 & ~UI_CTL_DLG_PIN);
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)WINDOW_W, (float)WINDOW_H};
            FrameSetRect(trade, &off, &size);
            // The player's item goes in and the server keeps it.
            const uint32_t cart = FrameGetChild(trade, GM_TRADE_CHILD_CART_PLAYER);
            uint32_t item = OWN;
            FrameDragMsg drop = {};
            drop.value = DRAG_TYPE_ITEM;
            drop.data = &item;
            const uint32_t slot = CtlFrameListGetItemFrameId(FrameGetChild(cart, GM_TRADE_CART_CHILD_LIST), 0);
            IFrame::FrameSendRecord(IFrame::FrameFromId(slot), FRAME_MSG_DROP, &drop, nullptr);
            g_fakeGmAction.trade.busy = 0;
            FrameBroadcastMsg(UI_MSG_TRADE_REQUEST_DONE, nullptr, nullptr);
            // The partner submits 700 gold, one item and a stack of five.
            g_fakeGmAction.trade.partner = {{GIVEN, 1}, {STACK, 5}};
            g_fakeGmAction.trade.partnerGold = 700;
            FrameBroadcastMsg(UI_MSG_TRADE_PARTNER_SUBMITTED, nullptr, nullptr);
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                if (i % 5 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, WINDOW_W, WINDOW_H),
                                     WINDOW_W, WINDOW_H, 2);
            FrameDestroy(parent);
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/GmTrade.png", {3, 1, 64});
    });
}
