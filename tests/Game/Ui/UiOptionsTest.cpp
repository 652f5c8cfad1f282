/*
 * Drives UiOptionsProc with key, broadcast and button messages, then checks which child windows of
 * the root exist. A second frame, the bus, answers the class's question for the UI state from a
 * field the tests set, and notes each leave message it hears. Quits are read from the shared call
 * log and preference changes from the fake store, so those globals have to be reset or drained
 * between checks.
 */
#include "Game/Ui/UiOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The options class on a stand-in root whose UI state the test answers: which keys open
// the exit menu and the options window in which state, and what the menu's choices do.

namespace {

// The handlers set in SetUp capture this fixture and use state and leaves, so TearDown destroys
// the bus frame while both still exist.
class UiOptions : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        g_fakeUi = {};
        FrameKit::PlaceRoot();
        root = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        FramePushClass(root, UiOptionsProc, 0);
        bus = FrameCreate(0, 0, 8, CFrameHarness::Proc(1), nullptr, nullptr);
        FrameSubscribeMsg(bus, UI_MSG_GET_STATE);
        FrameSubscribeMsg(bus, UI_MSG_GAME_LEAVE);
        // Reads state at the moment of the question, so a test can change it midway and the next
        // message sees the new value.
        h.Frames().On(1, UI_MSG_GET_STATE, [this](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = state; });
        h.Frames().On(1, UI_MSG_GAME_LEAVE, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* leave = (const uint32_t*)p1;
            // Joins the two words into one string: {1, 0} is kept as "1,0".
            leaves.push_back(std::to_string(leave[0]) + "," + std::to_string(leave[1]));
        });
        // Drops whatever creating the frames logged, so a test counts its own calls only.
        CallLogTake();
    }
    void TearDown() override {
        FrameDestroy(root);
        FrameDestroy(bus);
        CallLogTake();
    }
    void Key(uint32_t key) {
        FrameKeyMsg msg = {key, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(root), FRAME_MSG_KEY_DOWN, &msg, nullptr);
    }
    // Gives 0 while the window is closed, as Menu does; the tests use that as their open or closed
    // check.
    uint32_t Options() const { return FrameGetChild(root, UI_ROOT_CHILD_OPTIONS); }
    uint32_t Menu() const { return FrameGetChild(root, UI_ROOT_CHILD_EXIT_MENU); }
    // The menu must be open, since the button is looked up as its child.
    void Press(uint32_t button) { FrameSendMsg(FrameGetChild(Menu(), button), CTL_BTN_MSG_CLICK, nullptr, nullptr); }

    CFrameDriverHarness h;
    uint32_t root = 0, bus = 0, state = UI_STATE_GAME;
    std::vector<std::string> leaves;
};

struct KeyCase {
    uint32_t state, key;
    bool menu;             // the exit menu opens (with the character-select button in the game)
    uint32_t optionsStyle; // 0: the options window stays closed
};
// In the game UI_KEY_OPTIONS gives 0x20 and UI_KEY_OPTIONS_GAME adds 0x2000 to it; at the login
// UI_KEY_OPTIONS adds 0x1000 instead.
constexpr KeyCase KEY_CASES[] = {
    {UI_STATE_LOGIN, UI_KEY_EXIT_MENU, false, 0},
    {UI_STATE_ACCOUNT_EDIT, UI_KEY_EXIT_MENU, false, 0},
    {UI_STATE_LOADING, UI_KEY_EXIT_MENU, false, 0},
    {UI_STATE_GAME_LEAVING, UI_KEY_EXIT_MENU, false, 0},
    {UI_STATE_CHAR_SELECT, UI_KEY_EXIT_MENU, true, 0},
    {UI_STATE_GAME, UI_KEY_EXIT_MENU, true, 0},
    {UI_STATE_LOADING, UI_KEY_OPTIONS, false, 0},
    {UI_STATE_NONE, UI_KEY_OPTIONS, false, 0},
    {UI_STATE_GAME, UI_KEY_OPTIONS, false, 0x20},
    {UI_STATE_GAME, UI_KEY_OPTIONS_GAME, false, 0x2020},
    {UI_STATE_LOGIN, UI_KEY_OPTIONS, false, 0x1020},
    {UI_STATE_CHAR_SELECT, UI_KEY_OPTIONS_GAME, false, 0},
};

}  // namespace

TEST_F(UiOptions, KeysByUiState) {
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " key " << c.key);
        state = c.state;
        Key(c.key);
        EXPECT_EQ(Menu() != 0, c.menu);
        if (Menu()) {
            EXPECT_EQ(FrameGetChild(Menu(), UI_EXIT_MENU_CHAR_SELECT) != 0, c.state == UI_STATE_GAME);
            for (uint32_t b : {UI_EXIT_MENU_CLOSE, UI_EXIT_MENU_LOG_OUT, UI_EXIT_MENU_QUIT})
                EXPECT_NE(FrameGetChild(Menu(), b), 0u) << b;
            FrameDestroy(Menu());
        }
        EXPECT_EQ(Options() != 0, c.optionsStyle != 0);
        if (Options()) {
            // Tests the bits listed in the row; other style bits do not fail it.
            EXPECT_TRUE(FrameTestStyles(Options(), c.optionsStyle) == c.optionsStyle);
            EXPECT_TRUE(FrameHasClass(Options(), UiCtlDlgProc));
            FrameDestroy(Options());
        }
    }
}

// The options key toggles the window; the bus's toggle acts as the key, and the start of a
// map load closes both windows.
TEST_F(UiOptions, OptionsToggleAndMapLoadCloses) {
    Key(UI_KEY_OPTIONS);
    EXPECT_NE(Options(), 0u);
    Key(UI_KEY_OPTIONS);
    EXPECT_EQ(Options(), 0u);
    FrameBroadcastMsg(UI_MSG_TOGGLE_OPTIONS, nullptr, nullptr);
    EXPECT_NE(Options(), 0u);
    FrameBroadcastMsg(UI_MSG_OPEN_EXIT_MENU, nullptr, nullptr);
    EXPECT_NE(Menu(), 0u);
    uint32_t load[3] = {};
    FrameBroadcastMsg(UI_MSG_MAP_LOAD_BEGIN, load, nullptr);
    EXPECT_EQ(Options(), 0u);
    EXPECT_EQ(Menu(), 0u);
}

// The menu's buttons: close, back to character select, log out (the automatic login
// forgotten) and quit; leaving closes the options window too.
TEST_F(UiOptions, ExitMenuChoices) {
    struct Choice {
        uint32_t button;
        const char* leave;  // null: no leave
        bool quits;
    };
    const Choice choices[] = {
        {UI_EXIT_MENU_CLOSE, nullptr, false},
        {UI_EXIT_MENU_CHAR_SELECT, "1,1", false},
        {UI_EXIT_MENU_LOG_OUT, "1,0", false},
        {UI_EXIT_MENU_QUIT, nullptr, true},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.button);
        leaves.clear();
        // Seeded anew each round with non-zero values, because logging out sets both to 0: the
        // quit round after it would otherwise find 0 where it expects 2 and 1.
        g_fakeUiPrefs.values[42] = 2;
        g_fakeUiPrefs.flags[104] = 1;
        Key(UI_KEY_OPTIONS);
        Key(UI_KEY_EXIT_MENU);
        ASSERT_NE(Menu(), 0u);
        Press(c.button);
        // Taking the log also empties it, so the quit count covers this round alone.
        const std::vector<std::string> calls = CallLogTake();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "EventQuit") == 1, c.quits);
        EXPECT_EQ(leaves, c.leave ? std::vector<std::string>{c.leave} : std::vector<std::string>{});
        EXPECT_EQ(Options() == 0, c.leave != nullptr);
        // Quitting is the one choice that leaves the menu open.
        EXPECT_EQ(Menu() == 0, !c.quits);
        const bool loggedOut = c.button == UI_EXIT_MENU_LOG_OUT;
        EXPECT_EQ(g_fakeUiPrefs.values[42], loggedOut ? 0u : 2u);
        EXPECT_EQ(g_fakeUiPrefs.flags[104], loggedOut ? 0u : 1u);
        if (Menu()) FrameDestroy(Menu());
        // After the close choice the options window is still open; left there, the next round's
        // options key would toggle it shut instead of opening it.
        if (Options()) FrameDestroy(Options());
    }
}

// While the game is being left the menu's choices do nothing.
TEST_F(UiOptions, ChoicesIgnoredWhileLeaving) {
    // Opened while the state is still the game, since in UI_STATE_GAME_LEAVING the key opens no
    // menu.
    Key(UI_KEY_EXIT_MENU);
    state = UI_STATE_GAME_LEAVING;
    Press(UI_EXIT_MENU_QUIT);
    // Finds its button only if the quit press before it left the menu open.
    Press(UI_EXIT_MENU_LOG_OUT);
    EXPECT_TRUE(leaves.empty());
    EXPECT_NE(Menu(), 0u);
    const std::vector<std::string> calls = CallLogTake();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EventQuit"), 0);
}
