// Forming a party in the whole program against the scripted game server
// (tests/support/GameSession.h; FakeGameServerParty.h scripts the parties): in an outpost the
// leader types a name into the party window's invite box and clicks its add button, a real
// mouse click; the invitation reaches the server by name; the party the server then sends
// shows in the window's roster, and so does a party the leader invited; a click on the leave
// button reaches the server, and the player who left goes from the roster.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtInvite.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/FakeGameServerParty.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t PARTY = 4;
constexpr uint32_t ANN = 12;  // the second player
constexpr uint32_t INVITED = 7, BRANNOC = 13, KESTREL = 14;  // a party the leader invites
constexpr uint32_t CHAR_MSG_PLAYER_NAME = 0x58;  // {player, name}
constexpr uint32_t PARTY_SEND_INVITE_NAME = 0xa1, PARTY_SEND_LEAVE = 0xa2;
constexpr uint32_t OUTPOST = 0;

// The first frame of this class at or under `frame` (0: none). Game thread.
uint32_t FindUnder(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindUnder(child, proc)) return found;
    return 0;
}

uint32_t Formation() { return FindUnder(IFrame::FrameGetRoot()->msg.m_id, PtFormationProc); }
uint32_t Invite() {
    const uint32_t formation = Formation();
    return formation ? FindUnder(FrameGetChild(formation, PT_FORMATION_TARGET), PtInviteProc) : 0;
}
uint32_t Roster() {
    const uint32_t formation = Formation();
    return formation ? FindUnder(FrameGetChild(formation, PT_FORMATION_TARGET), PtRosterProc) : 0;
}
bool Listed(uint32_t player) {
    const uint32_t roster = Roster();
    return roster && CtlFrameListGetItemFrameId(FrameGetChild(roster, PT_ROSTER_LIST_PLAYERS), player);
}

bool Invited(uint32_t party) {
    const uint32_t roster = Roster();
    return roster && CtlFrameListGetItemFrameId(FrameGetChild(roster, PT_ROSTER_LIST_INVITES_OUT), party);
}

// A left click in the middle of a frame, as the window system sends it. Game thread.
void ClickOn(CGameSession& session, uint32_t frame) {
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(FrameIsVisible(frame));
    MathVec2 size{};
    FrameGetPlacement(frame, nullptr, &size, nullptr, nullptr);
    const MathVec2 middle = {size.x * 0.5f, size.y * 0.5f};
    MathVec2 at{}, screen{};
    FrameMapPoint(&at, frame, &middle, 0);
    FrameGetScreenSize(&screen);
    const float unit = FrameGetPixelUnit();
    // Frame units grow upwards from the bottom; the window's pixels downwards.
    SdlEvents::LeftClick(session.Window(), (int32_t)(at.x / unit), (int32_t)((screen.y - at.y) / unit));
}

void Type(CGameSession& session, const char* text) {
    ASSERT_TRUE(session.OnGame([&] {
        SdlEvents::Key(session.Window(), SDL_SCANCODE_A, SDLK_a, 0, true);
        SdlEvents::Text(session.Window(), text);
        SdlEvents::Key(session.Window(), SDL_SCANCODE_A, SDLK_a, 0, false);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

void RunPartyForming() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0, OUTPOST);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();

        // The player leads a party of one; the server names every player, the player too.
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {GAME_SCENE_PLAYER_ID, GAME_SESSION_CHARACTER}));
        ASSERT_TRUE(FakeGamePartyForm(server, PARTY, {GAME_SCENE_PLAYER_ID}));
        ASSERT_TRUE(FakeGamePartyOwn(server, PARTY, true));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return Listed(GAME_SCENE_PLAYER_ID) && Invite(); }))
            << "the party window shows no roster and invite box in the outpost";

        // A name typed into the invite box and the add button clicked: the server is asked
        // for that player by name.
        ASSERT_TRUE(session.OnGame([&] { ClickOn(session, FrameGetChild(Invite(), PT_INVITE_EDIT)); }));
        ASSERT_TRUE(session.WaitFrames(3));
        Type(session, "Ann");
        ASSERT_TRUE(session.OnGame([&] { ClickOn(session, FrameGetChild(Invite(), PT_INVITE_ADD)); }));
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(PARTY_SEND_INVITE_NAME, &sent)) << "the invitation never reached the server";
        ASSERT_EQ(sent.fields.size(), 1u) << FakeGameDescribe(sent.fields);
        EXPECT_EQ(sent.fields[0].text, u"Ann");

        // Ann accepted: the server sends her name and her place in the party.
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {ANN, u"Ann"}));
        ASSERT_TRUE(FakeGamePartyJoin(server, PARTY, ANN));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return Listed(ANN); })) << "the party the server sent does not show";

        // The leader invites a party of two: its entry shows among the outgoing invitations.
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {BRANNOC, u"Brannoc"}));
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {KESTREL, u"Kestrel"}));
        ASSERT_TRUE(FakeGamePartyForm(server, INVITED, {BRANNOC, KESTREL}));
        ASSERT_TRUE(FakeGamePartyInvited(server, INVITED));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return Invited(INVITED); })) << "the invitation does not show";

        // The leave button, shown now that the party has two players, asks the server.
        ASSERT_TRUE(session.WaitUntil([] {
            const uint32_t formation = Formation();
            return formation && FrameIsVisible(FrameGetChild(formation, PT_FORMATION_LEAVE));
        })) << "no leave button in a party of two";
        ASSERT_TRUE(session.OnGame([&] { ClickOn(session, FrameGetChild(Formation(), PT_FORMATION_LEAVE)); }));
        ASSERT_TRUE(server.RecvId(PARTY_SEND_LEAVE, &sent)) << "leaving never reached the server";
        EXPECT_TRUE(sent.fields.empty()) << FakeGameDescribe(sent.fields);
        ASSERT_TRUE(FakeGamePartyLeft(server, PARTY, ANN));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return !Listed(ANN) && Listed(GAME_SCENE_PLAYER_ID); }));

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

TEST(PtSession, TheLeaderInvitesByNameSeesThePartyAndLeavesIt) { EXPECT_IN_CHILD(RunPartyForming()); }

}  // namespace
