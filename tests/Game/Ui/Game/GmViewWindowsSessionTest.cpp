// The game view's windows that the program's start hands the view (the attribute window, the
// feat board and the friends list) in the whole program against the scripted game server
// (tests/support/GameSession.h): each opens through its row over the real clients, stays, and
// closes with nothing logged as an error; and the quest log over a quest the server sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/Quest/QuestList.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"
#include "Game/Ui/Game/Quest/QuestLog.h"
#include "Game/Ui/UiScreens.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

// Game thread: the game view's frame, found by its class under the root.
uint32_t FindView(uint32_t frame) {
    if (FrameHasClass(frame, GmViewProc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t view = FindView(child)) return view;
    return 0;
}

void RunWindows() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
        const uint32_t DIALOGS[] = {GM_VIEW_DLG_ATTRIBUTES, GM_VIEW_DLG_FEAT_BOARD, GM_VIEW_DLG_FRIENDS};
        for (uint32_t index : DIALOGS) {
            SCOPED_TRACE(index);
            bool opened = false;
            ASSERT_TRUE(session.OnGame([&] {
                const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
                opened = view && GmViewDialogOpen(view, index, true, nullptr) != 0;
            }));
            EXPECT_TRUE(opened);
            ASSERT_TRUE(session.WaitFrames(5));
            bool stayed = false;
            ASSERT_TRUE(session.OnGame([&] {
                const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
                stayed = view && FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index) != 0;
                if (view) GmViewDialogOpen(view, index, false, nullptr);
            }));
            EXPECT_TRUE(stayed);
            ASSERT_TRUE(session.WaitFrames(2));
        }
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(session.Server().WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

// A quest the server sends shows in the quest log the quest key opens; picking it there makes
// it the active quest, which the server hears (0x14 {quest, no marker}); the log closes.
void RunQuestLog() {
    constexpr uint32_t QUEST = 12, QUEST_LOG = 40, KEY_QUEST_LOG = 142;
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        // The quest's texts as the server codes them: text ids of the string files.
        std::u16string name, other;
        ASSERT_TRUE(session.OnGame([&] {
            name = TextCode(1234);
            other = TextCode(1235);
        }));
        ASSERT_TRUE(server.Send(0x50, {QUEST, 0u, name, other, other, 0u}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(2));
        bool opened = false, listed = false;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
            if (!view) return;
            const FrameKeyMsg key = {KEY_QUEST_LOG, 0, 0};
            GmViewKeyCommand(view, &key);
            const uint32_t log = FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + QUEST_LOG);
            opened = log != 0;
            if (!log) return;
            const QuestTag tag = {QUEST_TYPE_CHALLENGE, QUEST};
            // The list holds the quest: it can be selected there.
            const uint32_t list = CtlViewGetPage(FrameGetChild(log, QUEST_LOG_CHILD_LIST));
            FrameSendMsg(list, QUEST_LIST_MSG_SELECT, (void*)&tag, nullptr);
            QuestTag selected = QUEST_TAG_NONE;
            FrameSendMsg(list, QUEST_LIST_MSG_GET_SELECTED, nullptr, &selected);
            listed = QuestTagEqual(selected, tag);
            FrameNotifyParent(FrameGetChild(log, QUEST_LOG_CHILD_LIST), QUEST_LIST_NOTIFY_PICKED, (void*)&tag, nullptr);
        }));
        ASSERT_TRUE(opened);
        EXPECT_TRUE(listed);
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(server.Sync());
        FakeGameMessage active;
        ASSERT_TRUE(server.RecvId(0x14, &active));
        ASSERT_EQ(active.fields.size(), 2u);
        EXPECT_EQ(active.fields[0].number, QUEST);
        EXPECT_EQ(active.fields[1].number, 1u);
        bool closed = false;
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
            if (!view) return;
            const FrameKeyMsg key = {KEY_QUEST_LOG, 0, 0};
            GmViewKeyCommand(view, &key);
        }));
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
            closed = view && !FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + QUEST_LOG);
        }));
        EXPECT_TRUE(closed);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(GmViewWindowsSession, TheWindowsGivenAtTheStartOpenOverTheRealClients) { EXPECT_IN_CHILD(RunWindows()); }

TEST(GmViewWindowsSession, TheQuestKeyOpensTheLogWhereAPickMakesTheQuestActive) { EXPECT_IN_CHILD(RunQuestLog()); }
