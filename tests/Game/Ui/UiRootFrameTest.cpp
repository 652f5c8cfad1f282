#include "Game/Ui/UiRootInternal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextTestHooks.h"
#include "Game/Const/ConstFont.h"
#include "Game/Pref/Pref.h"
#include "Base/Rtl/Time.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDevice.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The root frame on the UI harness: the chat follows the game sessions, the window buttons
// act and show where the window has no frame, and the keys every screen has. The game root
// is taken away at once: its own tests drive it.

namespace {

using Calls = std::vector<std::string>;

class UiRootFrame : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();  // the buttons' coded labels, whichever test runs first
        g_fakeUiPrefs = {};
        root = FrameCreate(0, FRAME_STYLE_FILL, 0, UiRootProc, nullptr, u"Root");
        FrameDestroy(FrameGetChild(root, 2));
        h.Run(16);
    }
    void TearDown() override {
        if (root) FrameDestroy(root);
        CallLogTake();
        g_fakeUiPrefs = {};
    }
    // The chat's, the communication client's and the game connection's calls since the last look.
    static Calls Chat() {
        Calls chat;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Chat", 0) == 0 || call.rfind("Comm", 0) == 0 || call == "EndGameConnection")
                chat.push_back(call);
        return chat;
    }
    void Status(uint32_t inGame, uint32_t observing) {
        uint32_t status[2] = {inGame, observing};
        FrameBroadcastMsg(UI_MSG_GAME_STATUS, status, nullptr);
    }
    void Leave() {
        uint32_t leave[2] = {1, 0};
        FrameBroadcastMsg(UI_MSG_GAME_LEAVE, leave, nullptr);
    }

    CTestArchive files{TV_CONTENT_ARCHIVE};  // the shared cursors' art
    CFrameDriverHarness h;
    uint32_t root = 0;
};

// The root sets the six shared cursors from their archive files, each with its hot spot.
TEST_F(UiRootFrame, TheSixSharedCursorsComeFromTheArchive) {
    const IFrame::FrameCursorState& state = IFrame::FrCursorState();
    const uint32_t hotspots[FRAME_CURSORS][2] = {{0, 0}, {8, 0}, {16, 16}, {16, 16}, {16, 16}, {16, 16}};
    for (uint32_t i = 0; i < FRAME_CURSORS; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(state.sysArt[i].texture, nullptr);
        EXPECT_EQ(state.sysArt[i].hotspotX, hotspots[i][0]);
        EXPECT_EQ(state.sysArt[i].hotspotY, hotspots[i][1]);
    }
}

// The font table's fonts take their heights and files from the table (the archive holds the
// first file of each group), and the fifteen text styles their fonts, opaque colours and
// names.
TEST_F(UiRootFrame, FontsAndTextStylesComeFromTheTables) {
    UiRegisterFonts();
    for (uint32_t font : {0u, 3u}) {
        float lineHeight = 0;
        FrameFontGet(font, nullptr, &lineHeight, nullptr, nullptr);
        EXPECT_FLOAT_EQ(lineHeight, (float)ConstFontGet(font)->params[4]) << font;
    }
    // Font 0's glyphs come from its archive file, not the built-in font: a text measures
    // otherwise, and no file is reported missing.
    CLogCapture log;
    HGrFont font = nullptr, builtIn = GrFontCreateDefault();
    FrameFontGet(0, &font, nullptr, nullptr, nullptr);
    ASSERT_NE(font, nullptr);
    float width = 0, builtInWidth = 0;
    GrFontMeasureText(font, u"Torvane", 7, 1.0e6f, 14.0f, 0, nullptr, &width);
    GrFontMeasureText(builtIn, u"Torvane", 7, 1.0e6f, 14.0f, 0, nullptr, &builtInWidth);
    EXPECT_GT(width, 0.0f);
    EXPECT_NE(width, builtInWidth);
    EXPECT_FALSE(log.Contains("not found"));
    HandleClose(HandleOf(font));
    HandleClose(HandleOf(builtIn));
    const FrameTextStyle* header = FrameTextStyleGet(7);
    EXPECT_EQ(header->fontIndex, 3u);
    EXPECT_EQ(header->color, 0xFFFFF5DFu);
    EXPECT_EQ(FrameTextStyleFind(u"emphasis"), 1);
    EXPECT_EQ(FrameTextStyleGet(14)->color, 0xFF001547u);  // {0, 21, 71}, opaque
    FrameFontResetRegistry();
}

TEST_F(UiRootFrame, TheChatFollowsTheSessionsAndTheGameView) {
    const uint32_t again = root;
    FrameDestroy(root);
    root = 0;
    CallLogTake();
    root = FrameCreate(0, FRAME_STYLE_FILL, 0, UiRootProc, nullptr, u"Root");
    EXPECT_NE(root, again);
    FrameDestroy(FrameGetChild(root, 2));
    EXPECT_EQ(Chat(), Calls{"ChatStart"});  // at creation

    Status(1, 0);  // a new session: the chat starts over, the kept texts go
    EXPECT_EQ(Chat(), (Calls{"CommFreeTexts", "ChatClear", "ChatStart"}));
    FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
    EXPECT_EQ(Chat(), Calls{"ChatOpen"});
    FrameBroadcastMsg(UI_MSG_VIEW_READY_AGAIN, nullptr, nullptr);  // heard once per stay
    EXPECT_EQ(Chat(), Calls{});
    Leave();  // the game server's connection ends with the game
    EXPECT_EQ(Chat(), (Calls{"ChatClose", "EndGameConnection"}));
    FrameBroadcastMsg(UI_MSG_VIEW_READY_AGAIN, nullptr, nullptr);  // heard again after leaving
    EXPECT_EQ(Chat(), Calls{"ChatOpen"});

    Status(0, 0);  // back to the login: no chat until the next session
    EXPECT_EQ(Chat(), (Calls{"CommFreeTexts", "ChatClear"}));
    Leave();
    FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);  // out of order: nothing opens
    EXPECT_EQ(Chat(), (Calls{"ChatClose", "EndGameConnection"}));
    Status(0, 1);  // an observer's session
    EXPECT_EQ(Chat(), (Calls{"CommFreeTexts", "ChatClear", "ChatStart"}));

    FrameDestroy(root);
    root = 0;
    EXPECT_EQ(Chat(), Calls{"ChatClear"});
}

// Every five minutes of a session the reminder looks at the time played: an hour after the
// last reminder it tells it in minutes, past two hours in hours.
TEST_F(UiRootFrame, ThePlayedTimeReminderComesHourly) {
    UiContextCreate();
    UiContext* context = UiContextGet();
    const uint32_t now = TimeGetMinutes();
    context->m_startMinute = now - 61;
    context->m_lastReminderMinute = now - 61;
    Status(1, 0);
    CallLogTake();
    h.Run(299000);
    EXPECT_EQ(Chat(), Calls{});
    h.Run(2000);
    EXPECT_EQ(Chat(), Calls{"CommShow 10 31476{61}"});
    EXPECT_GE(context->m_lastReminderMinute, now);
    h.Run(301000);  // not an hour since the last one
    EXPECT_EQ(Chat(), Calls{});
    context->m_startMinute = now - 181;
    context->m_lastReminderMinute = now - 60;
    h.Run(301000);
    EXPECT_EQ(Chat(), Calls{"CommShow 10 31477{3}"});
    Status(0, 0);  // the session ends: no more reminders
    CallLogTake();
    h.Run(301000);
    EXPECT_EQ(Chat(), Calls{});
    UiContextDestroy();
}

TEST_F(UiRootFrame, WindowButtonsShowOnlyWithoutAWindowFrame) {
    HGrDevice device = h.Device();
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 0);
    h.Resize(1000, 700);  // a layout pass of the root
    h.Run(16);
    const uint32_t buttons[] = {FrameGetChild(root, 4), FrameGetChild(root, 5), FrameGetChild(root, 6)};
    for (uint32_t button : buttons) {
        ASSERT_TRUE(button);
        EXPECT_FALSE(FrameIsShown(button));
    }
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_WINDOWED], 1u);  // the mode in use is remembered
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 2);
    h.Resize(1024, 768);
    h.Run(16);
    for (uint32_t button : buttons) EXPECT_TRUE(FrameIsShown(button));
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_SCREEN_BORDERLESS], 2u);
}

TEST_F(UiRootFrame, WindowButtonsQuitRestoreAndMinimise) {
    HGrDevice device = h.Device();
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 2);
    CallLogTake();
    FrameSendMsg(FrameGetChild(root, 6), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), Calls{"Minimize"});
    // Restore leaves the borderless style for a framed window.
    FrameSendMsg(FrameGetChild(root, 5), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS), 0u);
    EXPECT_EQ(GrDeviceGetMode(device), GR_MODE_WINDOWED);
    CallLogTake();
    FrameSendMsg(FrameGetChild(root, 4), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(CallLogTake(), Calls{"EventQuit"});
}

TEST_F(UiRootFrame, KeysHideTheInterfaceAndShowTheNetworkGraph) {
    ASSERT_TRUE(FrameAreHideablesShown());
    CallLogTake();
    h.Post(EVENT_KEY_DOWN, {72, 0, EVENT_MOD_CTRL});  // without Shift: not the key
    h.Post(EVENT_KEY_UP, {72, 0, EVENT_MOD_CTRL});
    EXPECT_TRUE(FrameAreHideablesShown());
    EXPECT_EQ(CallLogTake(), Calls{});
    // The world's views hide with the interface and come back with it.
    h.Post(EVENT_KEY_DOWN, {72, 0, EVENT_MOD_CTRL | EVENT_MOD_SHIFT});
    h.Post(EVENT_KEY_UP, {72, 0, EVENT_MOD_CTRL | EVENT_MOD_SHIFT});
    EXPECT_FALSE(FrameAreHideablesShown());
    EXPECT_EQ(CallLogTake(), Calls{"AvSuspendAll"});
    h.Post(EVENT_KEY_DOWN, {72, 0, EVENT_MOD_CTRL | EVENT_MOD_SHIFT});
    h.Post(EVENT_KEY_UP, {72, 0, EVENT_MOD_CTRL | EVENT_MOD_SHIFT});
    EXPECT_TRUE(FrameAreHideablesShown());
    EXPECT_EQ(CallLogTake(), Calls{"AvResumeAll"});

    h.Post(EVENT_KEY_DOWN, {41, 0, EVENT_MOD_SHIFT});
    h.Post(EVENT_KEY_UP, {41, 0, EVENT_MOD_SHIFT});
    EXPECT_EQ(GrDeviceGetDebugMode(h.Device()), 1u);
    h.Run(16);  // the graph's first sample
    h.Post(EVENT_KEY_DOWN, {41, 0, EVENT_MOD_SHIFT});
    h.Post(EVENT_KEY_UP, {41, 0, EVENT_MOD_SHIFT});
    EXPECT_EQ(GrDeviceGetDebugMode(h.Device()), 0u);
}

// Until the game view reports in, the root does the interface's frame work: the downloads go
// on (their batched requests leave only here) and the coded texts' scratch is given back; the
// view takes the duty over, and hands it back as the player leaves.
TEST_F(UiRootFrame, TheRootDoesTheFrameWorkUntilTheGameViewTakesOver) {
    g_fakeGmView = {};
    TextCode(1);  // a scratch text the frame's end gives back
    EXPECT_GT(TextTestGetScratchCounts().used, 0u);
    h.Run(16);
    EXPECT_EQ(TextTestGetScratchCounts().used, 0u);
    EXPECT_EQ(g_fakeGmView.downloadUpdates, 1u);

    Status(1, 0);
    FrameBroadcastMsg(UI_MSG_VIEW_READY, nullptr, nullptr);
    h.Run(16);
    EXPECT_EQ(g_fakeGmView.downloadUpdates, 1u);  // the view's now
    Leave();
    h.Run(16);
    EXPECT_EQ(g_fakeGmView.downloadUpdates, 2u);
    g_fakeGmView = {};
}

// The rating notice shows once an hour, only for the territory that asks for it and while its
// preference is on; it fades out by itself a few seconds later.
TEST_F(UiRootFrame, TheRatingNoticeComesHourlyWhereItIsRequired) {
    const struct {
        uint32_t territory;
        bool on;
        bool shown;
    } cases[] = {{1, true, true}, {1, false, false}, {0, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.territory * 10 + c.on);
        g_fakeUi.accountTerritory = c.territory;
        g_fakeUiPrefs.flags[18] = c.on;
        FrameBroadcastMsg(0x10000147, nullptr, nullptr);  // the session's start
        h.Run(1100);
        const uint32_t notice = FrameGetChild(root, 7);
        EXPECT_EQ(notice != 0, c.shown);
        if (notice) {
            EXPECT_TRUE(FrameHasClass(notice, UiRatingProc));
        }
        h.Run(3600);  // shown for three and a half seconds, then a quarter second's fade
        h.Run(300);
        h.Run(16);
        EXPECT_EQ(FrameGetChild(root, 7), 0u);
        h.Run(3600000);  // an hour on: again
        EXPECT_EQ(FrameGetChild(root, 7) != 0, c.shown);
        FrameBroadcastMsg(0x10000148, nullptr, nullptr);  // the session's end stops it
        h.Run(4000);
        h.Run(16);
        h.Run(3600000);
        EXPECT_EQ(FrameGetChild(root, 7), 0u);
    }
    g_fakeUi = {};
}

}  // namespace
