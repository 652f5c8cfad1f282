// The game view's windows that the program's start hands the view (the attribute window, the
// feat board and the friends list) in the whole program against the scripted game server
// (tests/support/GameSession.h): each opens through its row over the real clients, stays, and
// closes with nothing logged as an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmView.h"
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

}  // namespace

TEST(GmViewWindowsSession, TheWindowsGivenAtTheStartOpenOverTheRealClients) { EXPECT_IN_CHILD(RunWindows()); }
