// Forming a party in the whole program against the scripted game server
// (tests/support/GameSession.h; FakeGameServerParty.h scripts the parties): in an outpost the
// leader types a name into the party window's invite box and clicks its add button, a real
// mouse click; the invitation reaches the server by name; the party the server then sends
// shows in the window's roster, and so does a party the leader invited; a click on the leave
// button reaches the server, and the player who left goes from the roster. In a game map the
// party window's roster shows the player with two heroes and a henchman, in a picture against
// goldens/PartyRoster.png. In an outpost of a mission with a start button the server offers
// missions to choose from; the player picks one in the select mission dialog with the mouse and
// the server hears the choice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmSelectMission.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Party/PtInvite.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/FakeGameServerParty.h"
#include "support/FakeGameServerHeroes.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t PARTY = 4;
constexpr uint32_t ANN = 12;                                 // the second player
constexpr uint32_t INVITED = 7, BRANNOC = 13, KESTREL = 14;  // a party the leader invites
constexpr uint32_t CHAR_MSG_PLAYER_NAME = 0x58;              // {player, name}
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

// The party of a game map: the player leads it with two heroes of the account's pool and a
// henchman the server names; another party (Brannoc's, with Kestrel) invites it meanwhile,
// which a game map's roster does not list (only an outpost's join panel does). The window's
// picture, cut from the whole window's with a margin that keeps its title band and the art
// above it, against goldens/PartyRoster.png.
constexpr uint32_t HERO_A = 3, HERO_B = 4, HERO_A_AGENT = 40, HERO_B_AGENT = 41;
constexpr uint32_t HENCHMAN_AGENT = 42;
constexpr uint32_t INVITER = 8;
constexpr uint32_t PARTY_MSG_HENCHMAN = 0x1bf, PARTY_MSG_INVITED_BY = 0x1c5;
constexpr uint32_t CHAR_MSG_AGENT_NAME = 0x9b;     // {agent, coded name}
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;  // {player, agent, four words, name}
constexpr uint32_t NPC_ROW = 1;                    // the scene's creature's row
// The content fixtures' English texts (the window's title among them) are language 16's.
constexpr uint32_t ENGLISH = 16;

uint32_t PartyWindow() { return FindUnder(IFrame::FrameGetRoot()->msg.m_id, PtFrameProc); }

// The frames of this class at or under `frame`. Game thread.
uint32_t CountUnder(uint32_t frame, FrameProc proc) {
    uint32_t count = FrameHasClass(frame, proc) ? 1 : 0;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        count += CountUnder(child, proc);
    return count;
}

// The roster's entries of each kind: players, heroes, henchmen, invitations' parties.
std::vector<uint32_t> Entries() {
    const uint32_t window = PartyWindow();
    if (!window) return {};
    std::vector<uint32_t> counts;
    for (FrameProc proc : {PtPlayerProc, PtHeroProc, PtHenchmanProc, PtPartyEntryProc})
        counts.push_back(CountUnder(window, proc));
    return counts;
}

void DrawTheRoster() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    // The world around the window is in the picture: it moves only by the script's steps,
    // from the map's entry on, so a loaded machine draws the same ground and agents.
    session.FixClock();
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        // The texts made from now on are English, the party window's title among them.
        ASSERT_TRUE(session.OnGame([] {
            TextSetLanguageFiles(ENGLISH, CONST_TEXT_FILES, ConstTextGetFileIds(ENGLISH));
            TextSetLanguage(ENGLISH);
        }));
        FakeGameSessionServer& server = session.Server();
        // The heroes and the henchman stand beside the player, named as the server names
        // agents (coded text 8, its one string, with the name), before they join.
        const struct {
            uint32_t agent;
            const char16_t* name;
        } named[] = {{HERO_A_AGENT, u"Ysolde"}, {HERO_B_AGENT, u"Corwen"}, {HENCHMAN_AGENT, u"Aldric"}};
        for (uint32_t i = 0; i < 3; ++i) {
            ASSERT_TRUE(server.Send(
                0x20, GameSceneCharacter(named[i].agent, CHAR_CLASS_MONSTER_BASE + NPC_ROW, -100.0f * i, -2000.0f)));
            const std::u16string coded = std::u16string(u"\x0108\x0107") + named[i].name + u"\x0001";
            ASSERT_TRUE(server.Send(CHAR_MSG_AGENT_NAME, {named[i].agent, coded}));
        }
        // The player, on its character, leads a party of its own, present, with two heroes of
        // the account's pool and the henchman.
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_JOINED, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u,
                                                         GAME_SESSION_CHARACTER}));
        ASSERT_TRUE(FakeGamePartyForm(server, PARTY, {GAME_SCENE_PLAYER_ID}));
        ASSERT_TRUE(FakeGamePartyOwn(server, PARTY, true));
        ASSERT_TRUE(FakeGameHeroesJoin(server, PARTY, GAME_SCENE_PLAYER_ID, HERO_A, HERO_A_AGENT));
        ASSERT_TRUE(FakeGameHeroesJoin(server, PARTY, GAME_SCENE_PLAYER_ID, HERO_B, HERO_B_AGENT));
        ASSERT_TRUE(server.Send(PARTY_MSG_HENCHMAN, {PARTY, HENCHMAN_AGENT, u"Aldric", 1u, 20u}));
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {BRANNOC, u"Brannoc"}));
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {KESTREL, u"Kestrel"}));
        ASSERT_TRUE(FakeGamePartyForm(server, INVITER, {BRANNOC, KESTREL}));
        ASSERT_TRUE(server.Send(PARTY_MSG_INVITED_BY, {INVITER}));
        ASSERT_TRUE(server.Sync());
        const std::vector<uint32_t> want = {1, 2, 1, 0};
        EXPECT_TRUE(session.WaitUntil([&] { return Entries() == want; }))
            << "the roster does not show the player, the heroes and the henchman alone";
        uint32_t window = 0;
        MathRect outer{};
        float unit = 1, screenH = 0;
        ASSERT_TRUE(session.OnGame([&] {
            window = PartyWindow();
            if (!window) return;
            EXPECT_TRUE(FrameIsVisible(window));
            EXPECT_EQ(Entries(), want);
            outer = IFrame::FrameFromId(window)->rect.m_outer;
            unit = FrameGetPixelUnit();
            MathVec2 screen{};
            FrameGetScreenSize(&screen);
            screenH = screen.y;
        }));
        ASSERT_NE(window, 0u) << "no party window";
        ASSERT_TRUE(session.OnGame(CGameSession::FinishArt));
        ASSERT_TRUE(session.Advance(GAME_SESSION_STEP_MS * 5));
        ASSERT_TRUE(session.OnGame(CGameSession::FinishArt));
        constexpr uint32_t W = 1024, H = 768;
        std::vector<uint32_t> argb;
        ASSERT_TRUE(session.DrawWorld(GAME_SCENE_CAMERA, W, H, &argb));
        // The window alone: what the map shows around it does not follow from the script.
        // Frame units grow upwards from the bottom; the window's pixels downwards.
        const int32_t x0 = std::max(0, (int32_t)(outer.x0 / unit));
        const int32_t x1 = std::min((int32_t)W, (int32_t)(outer.x1 / unit + 0.5f));
        const int32_t y0 = std::max(0, (int32_t)((screenH - outer.y1) / unit));
        const int32_t y1 =
            std::min((int32_t)H, (int32_t)((screenH - outer.y0) / unit + 0.5f));
        ASSERT_LT(x0, x1);
        ASSERT_LT(y0, y1);
        std::vector<uint32_t> cut;
        for (int32_t y = y0; y < y1; ++y) cut.insert(cut.end(), argb.begin() + y * W + x0, argb.begin() + y * W + x1);
        Golden::ExpectMatches(cut, x1 - x0, y1 - y0, std::string(TV_GOLDEN_DIR) + "/PartyRoster.png", {3, 1, 48});

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

TEST(PtSession, TheRosterOfAGameMapWithHeroesAndAHenchman) { EXPECT_IN_CHILD(DrawTheRoster()); }

// The missions the server offers for the party to choose from, and the foe options beside
// them: {value, name text, description text}, the texts the offered missions' own.
constexpr uint32_t PARTY_MSG_FORMATIONS = 0x1d7;  // {ids as halves, rows of three words}
constexpr uint32_t PARTY_SEND_MISSION = 0xa6;     // {mission, foe value, 0}
constexpr uint32_t OFFERED_A = 5, OFFERED_B = 8;
constexpr uint32_t FOE_A = 700, FOE_B = 701;

uint32_t SelectDialog() { return FindUnder(IFrame::FrameGetRoot()->msg.m_id, SelectMission); }

void ChooseAMission() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    // The party window offers its start button only in a mission of a kind that has one; the
    // server sends the character to the outpost of such a mission of the table (kind 8), one
    // whose compass terrain image the archive holds.
    constexpr uint32_t MISSION_WITH_START = 2;
    const int code = session.Run([&] {
        GameSceneEnterMap(session, MISSION_WITH_START, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0, OUTPOST);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        bool enterButton = false;
        ASSERT_TRUE(session.OnGame([&] { enterButton = PtIsEnterButtonMission(); }));
        ASSERT_TRUE(enterButton) << "mission " << MISSION_WITH_START << " has no start button";

        // The player leads a party of one.
        ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {GAME_SCENE_PLAYER_ID, GAME_SESSION_CHARACTER}));
        ASSERT_TRUE(FakeGamePartyForm(server, PARTY, {GAME_SCENE_PLAYER_ID}));
        ASSERT_TRUE(FakeGamePartyOwn(server, PARTY, true));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitUntil([] {
            const uint32_t formation = Formation();
            return formation && FrameGetChild(formation, PT_FORMATION_START) && Listed(GAME_SCENE_PLAYER_ID);
        })) << "the party window shows no start button";

        // The server offers two missions and two foe options: the dialog lists them.
        const uint32_t nameA = ConstMissionGetClientData(OFFERED_A)->nameText;
        const uint32_t nameB = ConstMissionGetClientData(OFFERED_B)->nameText;
        ASSERT_TRUE(server.Send(PARTY_MSG_FORMATIONS,
                                {FakeGameHalves({OFFERED_A, OFFERED_B}),
                                 FakeGameItems({{FOE_A, nameA, nameA + 1}, {FOE_B, nameB, nameB + 1}})}));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitUntil([] {
            const uint32_t dialog = SelectDialog();
            return dialog && FrameIsVisible(dialog);
        })) << "the offer opened no select mission dialog";
        ASSERT_TRUE(session.WaitFrames(3));

        // The player clicks the second mission, picks the second foe option and accepts.
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t list = FrameGetChild(SelectDialog(), GM_SELECT_MISSION_CHILD_LIST);
            const uint32_t entry = CtlFrameListGetItemFrameId(list, OFFERED_B);
            ClickOn(session, entry);
        }));
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t foes = FrameGetChild(SelectDialog(), GM_SELECT_MISSION_CHILD_FOES);
            CtlSendMsg96(FrameGetChild(foes, GM_SELECT_MISSION_FOE_CHILD_DROP), 2);
        }));
        ASSERT_TRUE(session.WaitFrames(3));
        ASSERT_TRUE(session.OnGame([&] { ClickOn(session, FrameGetChild(SelectDialog(), GM_SELECT_MISSION_CHILD_ACCEPT)); }));
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(PARTY_SEND_MISSION, &sent)) << "the choice never reached the server";
        ASSERT_EQ(sent.fields.size(), 3u) << FakeGameDescribe(sent.fields);
        EXPECT_EQ(sent.fields[0].number, OFFERED_B);
        EXPECT_EQ(sent.fields[1].number, FOE_B);
        EXPECT_EQ(sent.fields[2].number, 0u);
        EXPECT_TRUE(session.WaitUntil([] { return !SelectDialog(); })) << "the dialog stays after the choice";

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

TEST(PtSession, TheServerOffersMissionsAndHearsThePlayersChoice) { EXPECT_IN_CHILD(ChooseAMission()); }

}  // namespace
