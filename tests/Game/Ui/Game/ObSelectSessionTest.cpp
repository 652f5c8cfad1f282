// Observing in the whole program against the scripted game server (tests/support/GameSession.h):
// the observe key opens the selection window, which asks the server for its list; the two
// matches the server lists show there; Observe asks for the chosen one and stays disabled
// until the server answers with the instance loaded as observer; the program then leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/Observe/ObGameList.h"
#include "Game/Ui/Game/Observe/ObGameSelect.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t KEY_OBSERVE = 194;
constexpr uint32_t DLG_OBSERVE_SELECT = 26;  // the view's "ObserveSelect" row
constexpr uint32_t GAME_RED_BLUE = 0x501, GAME_GOLD_IRON = 0x502;

uint32_t FindView(uint32_t frame) {
    if (FrameHasClass(frame, GmViewProc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t view = FindView(child)) return view;
    return 0;
}

// Game thread: the selection window, 0 while it is closed.
uint32_t SelectWindow() {
    const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
    return view ? FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + DLG_OBSERVE_SELECT) : 0;
}

// A team of 0x19d: flags, six bytes, a u16, a byte and the name.
FakeGameFields Team(uint32_t flags, uint32_t base, const char16_t* name) {
    return {flags, base, base + 1, base + 2, base + 3, base + 4, base + 5, 0x1234u, base + 6, name};
}

void RunObserve() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        // Matches are observed from an outpost: the key's menu item is there only.
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();

        bool opened = false;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
            if (!view) return;
            const FrameKeyMsg key = {KEY_OBSERVE, 0, 0};
            GmViewKeyCommand(view, &key);
            opened = SelectWindow() != 0;
        }));
        ASSERT_TRUE(opened);
        FakeGameMessage asked;
        ASSERT_TRUE(server.RecvId(0x8f, &asked));  // the window asks for the list

        // The event ids (fields a) put both matches in one category.
        ASSERT_TRUE(server.Send(0x19d, {GAME_RED_BLUE, 1u, 2u, 1u, 0u, 0u,
                                        FakeGameItems({Team(0x1, 10, u"Red"), Team(0x0, 20, u"Blue")})}));
        ASSERT_TRUE(server.Send(0x19d, {GAME_GOLD_IRON, 1u, 2u, 1u, 0u, 0u,
                                        FakeGameItems({Team(0x1, 30, u"Gold"), Team(0x0, 40, u"Iron")})}));
        ASSERT_TRUE(server.Send(0x19e, {}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(2));

        std::vector<uint32_t> keys;
        bool enabledBefore = false, disabledAfter = false;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t window = SelectWindow();
            if (!window) return;
            const uint32_t list = FrameGetChild(window, OB_SELECT_CHILD_LIST);
            Array<uint32_t> listed(8);
            FrameSendMsg(list, OB_GAME_LIST_MSG_GET_KEYS, (void*)(uintptr_t)OB_GAME_KEYS_ALL, &listed);
            keys.assign(listed.Ptr(), listed.Ptr() + listed.Count());
            std::sort(keys.begin(), keys.end());
            // The player picks the second match and observes it.
            FrameNotifyParent(list, OB_GAME_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)GAME_GOLD_IRON, nullptr);
            const uint32_t observe = FrameGetChild(window, OB_SELECT_CHILD_OBSERVE);
            enabledBefore = FrameIsEnabled(observe);
            FrameSendMsg(observe, CTL_BTN_MSG_CLICK, nullptr, nullptr);
            disabledAfter = !FrameIsEnabled(observe);
        }));
        EXPECT_EQ(keys, (std::vector<uint32_t>{GAME_RED_BLUE, GAME_GOLD_IRON}));
        EXPECT_TRUE(enabledBefore);
        EXPECT_TRUE(disabledAfter);
        FakeGameMessage observe;
        ASSERT_TRUE(server.RecvId(0x8e, &observe));
        ASSERT_EQ(observe.fields.size(), 1u);
        EXPECT_EQ(observe.fields[0].number, GAME_GOLD_IRON);

        // The server's answer: the observed instance loads, the observer byte set.
        ASSERT_TRUE(server.Send(0x1a4, {GAME_SCENE_PLAYER_ID, mission, 1u, 2u, 1u, 1u,
                                        (uint32_t)TvContent::MAP_TEST_MAP, 0u, 0u, 0u, 64u, 0u, u"Thorn",
                                        FakeGameBytes(std::string(8, '\0'))}));
        ASSERT_TRUE(server.Sync());
        bool observer = false, enabledAgain = false, stillOpen = false;
        ASSERT_TRUE(session.OnGame([&] {
            observer = MissionCliIsObserver();
            const uint32_t window = SelectWindow();
            stillOpen = window != 0;
            enabledAgain = window && FrameIsEnabled(FrameGetChild(window, OB_SELECT_CHILD_OBSERVE));
        }));
        EXPECT_TRUE(observer);
        EXPECT_TRUE(stillOpen);  // the load keeps the view and its windows
        EXPECT_TRUE(enabledAgain);
        // The languages went with the connection's first load, and the view that stays needs no
        // instance lists: the client's ready answers.
        ASSERT_TRUE(server.Send(0x199, {GAME_SCENE_PLAYER_ID, mission, 1u, 2u, 1u, 1u}));
        ASSERT_TRUE(server.Send(0x189, {}));
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(0x89, &sent));  // the observed instance is loaded
        ASSERT_TRUE(session.Advance(5 * GAME_SESSION_STEP_MS));
        bool viewed = false;
        ASSERT_TRUE(session.WaitUntil([&] {
            viewed = FindView(IFrame::FrameGetRoot()->msg.m_id) != 0 && MissionCliIsObserver();
            return viewed;
        }));
        EXPECT_TRUE(viewed);

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(ObSelectSession, AListedMatchIsObservedAndTheAnswerEnablesObserveAgain) { EXPECT_IN_CHILD(RunObserve()); }
