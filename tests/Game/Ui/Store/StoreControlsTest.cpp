/*
 * Checks the controls at two levels. The choice of a tab's strip and image and the place of the
 * flying picture are plain functions, compared with tables of inputs and results. The tab button
 * and the badge are created as real frames, sent messages, and judged by their child text, their
 * notifications to the parent, the call log and their desired size.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreStart.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"

// The store's shared controls: the tab button's art and selection, the badge, the flying
// picture's path.

TEST(StoreTab, StyleChoosesTheStripAndStateTheImage) {
    struct StripCase {
        uint32_t style, strip;
    };
    // Each of the five style bits picks its own strip. A style with none of them falls back to
    // strip 0, and with 0x1000 and 0x4000 both set, 0x1000 wins.
    const StripCase strips[] = {{0x1000, 0}, {0x10000, 4}, {0x4000, 2},         {0x2000, 1},
                                {0x8000, 3}, {0, 0},       {0x1000 | 0x4000, 0}};
    for (const StripCase& c : strips) EXPECT_EQ(StoreTabStrip(c.style), c.strip) << std::hex << c.style;
    struct ImageCase {
        uint32_t style;
        bool enabled, hot, selected;
        uint32_t image;
    };
    // Pointing at the tab beats selection (image 1 over 2), and a disabled tab shows image 0
    // whatever else holds. Style 0x4000 has no selected look, so it stays at image 0 where 0x1000
    // and 0x10000 give 2.
    const ImageCase images[] = {
        {0x1000, true, false, false, 0}, {0x1000, true, true, true, 1},  {0x1000, true, false, true, 2},
        {0x10000, true, false, true, 2}, {0x4000, true, false, true, 0}, {0x1000, false, true, true, 0},
    };
    for (const ImageCase& c : images) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.enabled << c.hot << c.selected);
        EXPECT_EQ(StoreTabImage(c.style, c.enabled, c.hot, c.selected), c.image);
    }
}

TEST(StoreTab, EachClickSelectsAndNotifiesWithTheStoreClick) {
    CFrameHarness frames;
    FrameTestWaitingTexts();
    frames.LogOnly({0xFFFF});  // no message has this id: the fakes' calls alone
    const uint32_t parent = FrameCreate(1, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t clicks = 0;
    // Counts only the tab's click notification; other notifications reaching the parent add 0.
    frames.On(0, FRAME_MSG_NOTIFY, [&clicks](const FrameMsgHdr*, void* p1, void*) {
        clicks += ((const FrameNotifyMsg*)p1)->notifyId == STORE_TAB_NOTIFY_CLICK;
    });
    const uint32_t tab =
        FrameCreate(parent, STORE_TAB_STYLE_BIG, 3, StoreTabButtonProc, (void*)TextCode(38536), nullptr);
    Array<char16_t> coded;
    CtlTextGetCodedText(FrameGetChild(tab, 0), &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), "38536{}");
    // Clears what creating the tab logged, so that the log below holds the two clicks alone.
    CallLogTake();
    FrameSendMsg(tab, STORE_TAB_MSG_CLICK, nullptr, nullptr);
    // The tab is already selected by now, but a repeated click must still sound and notify.
    FrameSendMsg(tab, STORE_TAB_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(clicks, 2u);
    EXPECT_EQ(CallLogText(CallLogTake()), "Click\nClick\n");
    FrameSendMsg(tab, STORE_TAB_MSG_GLOW, (void*)1, nullptr);  // on and off again leaves no model behind
    FrameSendMsg(tab, STORE_TAB_MSG_GLOW, nullptr, nullptr);
}

TEST(StoreBadge, TextByParameterAndASquareSize) {
    CFrameHarness frames;
    FrameTestWaitingTexts();
    for (uintptr_t sale : {0u, 1u}) {
        SCOPED_TRACE(sale);
        // The flag serves twice: as the child code, which keeps the two badges apart under one
        // parent, and as the creation parameter that picks the text.
        const uint32_t badge = FrameCreate(1, 0, (uint32_t)sale, StoreBadgeProc, (void*)sale, nullptr);
        Array<char16_t> coded;
        CtlTextGetCodedText(FrameGetChild(badge, 0), &coded);
        EXPECT_EQ(FrameTestReadableText(coded.Ptr()), sale ? "80522{}" : "88096{}");
        // Far more room is offered than needed, to show that the badge keeps to 128 by 128 instead
        // of filling it.
        MathVec2 size = {}, offered = {1000.0f, 1000.0f};
        FrameGetDesiredSize(&size, badge, &offered);
        EXPECT_EQ(size.x, 128.0f);
        EXPECT_EQ(size.y, 128.0f);
    }
}

TEST(StoreFlying, ThePictureLoopsOnceAndLandsInTheCart) {
    const StoreFlyingRecord r = {200559, 100.0f, 200.0f, 64.0f, 32.0f, 500.0f, 20.0f, 0, 16.0f};
    struct PathCase {
        float t;
        StoreFlyingPlace at;
    };
    // Position and size run in a straight line from start to end, with the loop added to the
    // position. At 0.25 the line gives x = 100 + 400 * 0.25 = 200 and y = 200 - 180 * 0.25 = 155,
    // and the loop shifts that by -32 and +16. The width is 64 - 48 * 0.25 = 52. At 0, 0.5 and 1
    // the loop adds nothing.
    const PathCase path[] = {
        {0.0f, {100.0f, 200.0f, 64.0f, 32.0f}},
        {0.25f, {200.0f - 32.0f, 155.0f + 16.0f, 52.0f, 28.0f}},  // a quarter loop: left and up
        {0.5f, {300.0f, 110.0f, 40.0f, 24.0f}},
        {1.0f, {500.0f, 20.0f, 16.0f, 16.0f}},
    };
    for (const PathCase& c : path) {
        SCOPED_TRACE(c.t);
        const StoreFlyingPlace at = StoreFlyingAt(r, c.t);
        EXPECT_NEAR(at.x, c.at.x, 0.01f);
        EXPECT_NEAR(at.y, c.at.y, 0.01f);
        EXPECT_NEAR(at.w, c.at.w, 0.01f);
        EXPECT_NEAR(at.h, c.at.h, 0.01f);
    }
}
