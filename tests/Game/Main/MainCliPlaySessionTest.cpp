// A player's first minutes in the whole program (tests/support/GameSession.h): started with the
// switches "email", "password" and "character", the program logs in at the web gate and the
// authentication server through the real login frame (the territory's agreement accepted with
// Enter) and select screen (Enter plays the character); the game server answers the play with
// the test map, the loading screen gives way to the game view with its HUD, and the player
// walks with a key, selects the creature with a click, attacks it with a second click once it
// is a foe and a sword is in hand, and uses the first skill with its key.
// Afterwards the password is nowhere the run wrote: its log, its event recording, its folders
// and the credential store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/AgentText/AtFloat.h"
#include "Game/Ui/Game/AgentText/AtMonolog.h"
#include "Game/Ui/Game/AgentText/AtName.h"
#include "Game/Ui/Game/Compass/Compass.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmDmgMonitor.h"
#include "Game/Ui/Game/GmEffect.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmWeaponBar.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"
#include "Platform/Secret/Secret.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/FakeGameServerFight.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t AGENT_MSG_VALUE = 0x22;  // {agent, value}: a server value of an agent
constexpr uint32_t CHAR_CONTROL_TAKE = 0x1;
constexpr uint32_t CHAR_MSG_PLAYER_JOINED = 0x59;
constexpr uint32_t CHAR_MSG_SKILL_BAR = 0xda;  // {agent, skills, copies, fresh}
constexpr uint32_t CHAR_MSG_MOVE_DIRECTION = 0x3d;
constexpr uint32_t CHAR_MSG_USE_SKILL = 0x46;  // {skill, copy, target, announce}
constexpr uint32_t CHAR_MSG_ATTACK = 0x26;     // {target, announce}
constexpr uint32_t ALLEGIANCE_FOE = 3;
constexpr uint32_t CHAR_MSG_SKILL_RECHARGE = 0xe5;  // {agent, skill, copy, seconds}
constexpr uint32_t CHAR_MSG_TEXT_PIECE = 0x5d;  // {piece of coded text}
constexpr uint32_t CHAR_MSG_AGENT_SAYS = 0x5f;  // {agent, kind, -}: the pieces so far, said
constexpr uint32_t SPEECH_KIND_SAY = 1;
constexpr uint32_t CHAR_MSG_EFFECT_TIMED = 0x42;  // {agent, skill, value, buff id, seconds}
constexpr uint32_t HUD_EFFECTS = 77;              // the view's effects monitor of the player
constexpr uint32_t FIGHT_VALUE_CAUSE = 10;        // the skill the next damage comes from
constexpr uint32_t AUTH_LOGIN = 56, AUTH_PLAY = 41;
constexpr uint32_t WINDOW_W = 1024, WINDOW_H = 768;
constexpr float CREATURE_MIDDLE_Z = -160.0f;
// How far behind and above the player's character the camera stands (the vertical axis points
// down).
constexpr float CAMERA_BEHIND = 300.0f, CAMERA_ABOVE = -400.0f;

// The camera behind the character and above it, looking at the creature's middle: the creature
// stands in the middle of the window. As the game's own camera does, it keeps near the
// character under control: the views pick nothing nearer the camera than that character.
GameSessionCamera CreatureCameraBehind(const float player[3]) {
    const float dx = player[0] - GAME_SCENE_CREATURE_X, dy = player[1] - GAME_SCENE_CREATURE_Y;
    const float length = std::hypot(dx, dy);
    const float ux = length > 0.0f ? dx / length : 0.0f, uy = length > 0.0f ? dy / length : -1.0f;
    return {{player[0] + CAMERA_BEHIND * ux, player[1] + CAMERA_BEHIND * uy, player[2] + CAMERA_ABOVE},
            {GAME_SCENE_CREATURE_X, GAME_SCENE_CREATURE_Y, CREATURE_MIDDLE_Z},
            {0, 0, -1}};
}

// Skills the character can hold on its bar: first one it uses on itself with the plain use
// request (the bar's key 1), then the next two rows of a kind a bar holds.
std::vector<uint32_t> BarSkills() {
    std::vector<uint32_t> skills;
    for (uint32_t s = 1; s < SKILLS && skills.empty(); ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if (!row->target && row->type != 0 && row->type != 14 && row->type != 17 && !ConstSkillIsTypeSpecial(row->type) &&
            row->recharge && row->recharge != SKILL_RECHARGE_NONE)
            skills.push_back(s);
    }
    for (uint32_t s = 1; s < SKILLS && !skills.empty() && skills.size() < 3; ++s)
        if (s != skills[0] && ConstSkillGet(s)->type != 0 && !ConstSkillIsTypeSpecial(ConstSkillGet(s)->type))
            skills.push_back(s);
    return skills;
}

// The first frame of this class at or under `frame` (0: none). Game thread.
uint32_t FindUnder(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindUnder(child, proc)) return found;
    return 0;
}

uint32_t View() { return FindUnder(IFrame::FrameGetRoot()->msg.m_id, GmViewProc); }

uint32_t Count(const FakeGameSessionServer& server, uint32_t id) {
    uint32_t count = 0;
    for (const FakeGameMessage& m : server.Log()) count += m.id == id;
    return count;
}

// The HUD's pieces the player sees, by the class that draws each.
void ExpectTheHud(CGameSession& session) {
    struct Piece {
        const char* name;
        FrameProc proc;
    };
    const Piece PIECES[] = {
        {"skill bar", GmSkBarProc}, {"weapon bar", GmWeaponBarProc},   {"compass", CompassProc},
        {"status bars", GmAgentStatusProc}, {"effects monitor", GmEffectProc}, {"chat", GmChatProc},
    };
    for (const Piece& piece : PIECES) {
        bool found = false;
        ASSERT_TRUE(session.OnGame([&] { found = View() && FindUnder(View(), piece.proc); }));
        EXPECT_TRUE(found) << piece.name;
    }
}

// The pointer's press and release at a window pixel, as SDL hands them on.
void Click(CGameSession& session, int32_t x, int32_t y) {
    ASSERT_TRUE(session.OnGame([&] {
        const uint32_t window = WindowTestSdlWindowId(session.Window());
        SDL_Event e = {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        for (bool down : {true, false}) {
            e = {};
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = window;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
    }));
}

void PlayALittle(CGameSession& session, const std::vector<uint32_t>& skills) {
    FakeGameSessionServer& server = session.Server();
    ASSERT_TRUE(server.Send(CHAR_MSG_PLAYER_JOINED, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
    ASSERT_TRUE(server.Send(AGENT_MSG_VALUE, {GAME_SCENE_PLAYER_AGENT, CHAR_CONTROL_TAKE}));
    ASSERT_TRUE(server.Send(CHAR_MSG_SKILL_BAR, {GAME_SCENE_PLAYER_AGENT, FakeGameWords({skills[0], skills[1], skills[2]}),
                                                 FakeGameWords({0u, 0u, 0u}), 1u}));
    ASSERT_TRUE(server.Sync());
    ASSERT_TRUE(session.WaitFrames(5));
    ExpectTheHud(session);
    for (uint32_t slot = 0; slot < skills.size(); ++slot) {
        uint32_t onBar = 0, copy = 0;
        ASSERT_TRUE(session.OnGame([&] { CharCliSkillBarGetSlot(GAME_SCENE_PLAYER_AGENT, slot, &onBar, &copy); }));
        EXPECT_EQ(onBar, skills[slot]) << "slot " << slot;
    }

    // A key walks the character, the view's camera following it: its move request reaches
    // the server.
    ASSERT_TRUE(session.OnGame([&] { session.FreeCamera(); }));
    ASSERT_TRUE(session.WaitFrames(10));
    float before[3] = {}, after[3] = {};
    ASSERT_TRUE(session.OnGame([&] { AvGetPosition(GAME_SCENE_PLAYER_AGENT, before); }));
    ASSERT_TRUE(session.OnGame([&] { SdlEvents::Key(session.Window(), SDL_SCANCODE_W, SDLK_w, 0, true); }));
    EXPECT_TRUE(GameSceneTickUntil(session, [&] {
        AvGetPosition(GAME_SCENE_PLAYER_AGENT, after);
        return std::hypot(after[0] - before[0], after[1] - before[1]) > 20.0f;
    })) << "the character did not walk";
    ASSERT_TRUE(session.OnGame([&] { SdlEvents::Key(session.Window(), SDL_SCANCODE_W, SDLK_w, 0, false); }));
    ASSERT_TRUE(session.WaitFrames(3));
    ASSERT_TRUE(server.Sync());
    EXPECT_GE(Count(server, CHAR_MSG_MOVE_DIRECTION), 1u);

    // A click on the creature selects it, and its name tag stands over it.
    float player[3] = {};
    ASSERT_TRUE(session.OnGame([&] { AvGetPosition(GAME_SCENE_PLAYER_AGENT, player); }));
    session.SetCamera(CreatureCameraBehind(player));
    ASSERT_TRUE(session.WaitFrames(3));
    const int32_t x = WINDOW_W / 2, y = WINDOW_H / 2;
    Click(session, x, y);
    EXPECT_TRUE(session.WaitUntil([] { return AvSelectGetManual() == GAME_SCENE_CREATURE_AGENT; }))
        << "the click at " << x << ", " << y << " selected agent " << AvSelectGetManual();
    bool tagged = false;
    ASSERT_TRUE(session.OnGame([&] {
        uint32_t code = 0;
        const uint32_t view = View();
        const uint32_t tag = view && GmViewAgentCode(GM_VIEW_RANGE_NAME_TAG, GAME_SCENE_CREATURE_AGENT, &code)
                                 ? FrameGetChild(view, code)
                                 : 0;
        tagged = tag && FrameHasClass(tag, AtNameProc);
    }));
    EXPECT_TRUE(tagged) << "no name tag over the creature";
    EXPECT_EQ(Count(server, CHAR_MSG_ATTACK), 0u) << "the selecting click attacked a creature of the player's side";

    // Once the creature is a foe and the server has put a sword in the player's hand, a second
    // click on it attacks it. (No message the client reads carries an agent's side yet: the
    // script sets the creature's view to the foes' side, as that message will.)
    ASSERT_TRUE(session.OnGame([] { AvCharSetAllegiance(GAME_SCENE_CREATURE_AGENT, ALLEGIANCE_FOE); }));
    GameSceneEquipWeapon(session);
    if (testing::Test::HasFatalFailure()) return;
    Click(session, x, y);
    ASSERT_TRUE(session.WaitFrames(3));
    ASSERT_TRUE(server.Sync());
    const auto attack = std::find_if(server.Log().begin(), server.Log().end(),
                                     [](const FakeGameMessage& m) { return m.id == CHAR_MSG_ATTACK; });
    std::string sent;
    for (const FakeGameMessage& m : server.Log()) sent += " " + std::to_string(m.id);
    ASSERT_NE(attack, server.Log().end()) << "the second click sent no attack; the client sent" << sent;
    ASSERT_GE(attack->fields.size(), 2u);
    EXPECT_EQ(attack->fields[0].number, GAME_SCENE_CREATURE_AGENT);
    EXPECT_EQ(attack->fields[1].number, 0u);  // not announced

    // The player's blow on the creature rises over it as a number, and what the creature says
    // stands over it in a bubble.
    ASSERT_TRUE(
        FakeGameFightFloat(server, FIGHT_FLOAT_DAMAGE, GAME_SCENE_CREATURE_AGENT, GAME_SCENE_PLAYER_AGENT, -0.25f));
    ASSERT_TRUE(server.Send(CHAR_MSG_TEXT_PIECE, {u"\x0108\x0107" u"Grunt!\x0001"}));
    ASSERT_TRUE(server.Send(CHAR_MSG_AGENT_SAYS, {GAME_SCENE_CREATURE_AGENT, SPEECH_KIND_SAY, u""}));
    ASSERT_TRUE(server.Sync());
    bool rose = false, said = false;
    EXPECT_TRUE(GameSceneTickUntil(session, [&] {
        uint32_t code = 0;
        const uint32_t view = View();
        rose = rose || (view && FindUnder(view, AtModelNumberProc));
        const uint32_t bubble = view && GmViewAgentCode(GM_VIEW_RANGE_SPEECH, GAME_SCENE_CREATURE_AGENT, &code)
                                    ? FrameGetChild(view, code)
                                    : 0;
        said = said || (bubble && FrameHasClass(bubble, AtMonologProc));
        return rose && said;
    })) << "rising number " << rose << ", speech bubble " << said;

    // A timed effect the server puts on the player shows on the player's effects monitor, and
    // the creature's hit on the player with a skill as a line of the damage monitor.
    constexpr uint32_t BUFF_ID = 31;
    ASSERT_TRUE(server.Send(CHAR_MSG_EFFECT_TIMED, {GAME_SCENE_PLAYER_AGENT, skills[1], 1u, BUFF_ID, 20.0f}));
    ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_CAUSE, GAME_SCENE_PLAYER_AGENT, skills[2]));
    ASSERT_TRUE(
        FakeGameFightFloat(server, FIGHT_FLOAT_DAMAGE, GAME_SCENE_PLAYER_AGENT, GAME_SCENE_CREATURE_AGENT, -0.1f));
    ASSERT_TRUE(server.Sync());
    bool effect = false, hit = false;
    EXPECT_TRUE(GameSceneTickUntil(session, [&] {
        const uint32_t view = View();
        const uint32_t monitor = view ? FrameGetChild(view, HUD_EFFECTS) : 0;
        effect = effect || (monitor && FrameGetChild(monitor, CTL_EFFECT_SKILL_FIRST + skills[1]));
        hit = hit || (view && FindUnder(view, GmDmgEntryProc));
        return effect && hit;
    })) << "effect icon of skill " << skills[1] << ": " << effect << ", damage line of skill " << skills[2] << ": "
        << hit;

    // Skill key 1 uses the bar's first skill.
    ASSERT_TRUE(session.OnGame([&] {
        SdlEvents::Key(session.Window(), SDL_SCANCODE_1, SDLK_1, 0, true);
        SdlEvents::Key(session.Window(), SDL_SCANCODE_1, SDLK_1, 0, false);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
    ASSERT_TRUE(server.Sync());
    const auto use = std::find_if(server.Log().begin(), server.Log().end(),
                                  [](const FakeGameMessage& m) { return m.id == CHAR_MSG_USE_SKILL; });
    ASSERT_NE(use, server.Log().end()) << "no skill use reached the server";
    ASSERT_GE(use->fields.size(), 2u);
    EXPECT_EQ(use->fields[0].number, skills[0]);

    // The server starts the skill's recharge: the bar's first slot shows its sweep.
    const uint32_t copy = use->fields[1].number;
    ASSERT_TRUE(server.Send(CHAR_MSG_SKILL_RECHARGE, {GAME_SCENE_PLAYER_AGENT, skills[0], copy, 20u}));
    ASSERT_TRUE(server.Sync());
    EXPECT_TRUE(GameSceneTickUntil(session, [&] {
        const uint32_t view = View();
        const uint32_t bar = view ? FindUnder(view, GmSkBarProc) : 0;
        const uint32_t slot = bar ? FrameGetChild(bar, 0) : 0;
        const uint32_t image = slot ? FrameGetChild(slot, GM_SK_SLOT_CHILD_IMAGE) : 0;
        return image && FrameGetChild(image, GM_CTL_SK_IMAGE_CHILD_RECHARGE);
    })) << "no recharge sweep on the bar's first slot";
}

// The server's two message boxes, each through the party client that hears its message: a
// notice (0x1d4) opens the game root's message box, whose OK closes it; a request's detail
// (0x1e6) opens the box that asks whether to travel again, whose No closes it.
void AnswerTheServersMessages(CGameSession& session) {
    FakeGameSessionServer& server = session.Server();
    auto open = [](uint32_t code) {
        const uint32_t game = FindUnder(IFrame::FrameGetRoot()->msg.m_id, UiGameProc);
        const uint32_t box = game ? FrameGetChild(game, code) : 0;
        return box && !FrameIsDestroying(box) ? box : 0u;
    };
    struct Box {
        uint32_t msg;
        FakeGameFields fields;
        uint32_t code, answer;
    };
    const Box BOXES[] = {
        {0x1d4, {u"\x0108\x0107" u"The district closes soon.\x0001"}, UI_GAME_CHILD_MESSAGE, DLG_MSG_CODE_BTN_OK},
        {0x1e6, {0u}, UI_GAME_CHILD_MESSAGE_TRAVEL, DLG_MSG_CODE_BTN_NO},
    };
    for (const Box& b : BOXES) {
        SCOPED_TRACE(b.msg);
        ASSERT_TRUE(server.Send(b.msg, b.fields));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(GameSceneTickUntil(session, [&] { return open(b.code) != 0; })) << "no box opened";
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t button = open(b.code) ? FrameGetChild(open(b.code), b.answer) : 0;
            if (button) FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        }));
        EXPECT_TRUE(GameSceneTickUntil(session, [&] { return open(b.code) == 0; })) << "the answer left the box open";
    }
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The password as UTF-8 or as the program's 16-bit text in memory (UTF-16LE).
bool HoldsThePassword(const std::string& bytes) {
    const std::string utf8 = GAME_SESSION_PASSWORD;
    std::string utf16;
    for (char c : utf8) utf16 += std::string{c, '\0'};
    return bytes.find(utf8) != std::string::npos || bytes.find(utf16) != std::string::npos;
}

void RunFirstMinutes() {
    const std::vector<uint32_t> skills = BarSkills();
    ASSERT_EQ(skills.size(), 3u);
    CGameSession session(TV_CONTENT_ARCHIVE);
    const std::string recording = session.Folder().Path("events.rec");
    session.KeepLog();
    session.RecordEvents(recording);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        PlayALittle(session, skills);
        if (testing::Test::HasFatalFailure()) return;
        AnswerTheServersMessages(session);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(session.Server().WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});

    // The screens the player went through, and what the servers heard of them.
    const std::vector<uint32_t> states = session.UiStates();
    const std::vector<uint32_t> road = {UI_STATE_LOGIN, UI_STATE_CHAR_SELECT, UI_STATE_LOADING, UI_STATE_GAME};
    auto at = states.begin();
    for (uint32_t state : road) at = std::find(at, states.end(), state);
    EXPECT_NE(at, states.end()) << "the states did not pass login, select, loading and game in turn";
    std::vector<std::string> paths;
    for (const FakeWebRequest& request : session.Gate().Requests()) paths.push_back(request.path);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/Spawned/WebGate/users/login.xml"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "/Spawned/WebGate/my_account/token.xml"), paths.end());
    const std::vector<uint32_t> heard = session.Server().Auth().Received();
    EXPECT_NE(std::find(heard.begin(), heard.end(), AUTH_LOGIN), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), AUTH_PLAY), heard.end());

    // The password is nowhere the run wrote. The login did not ask to keep it, so the one an
    // earlier run saved is gone from the credential store too.
    const std::vector<std::string> lines = session.LogLines();
    EXPECT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_FALSE(HoldsThePassword(line)) << line;
    ASSERT_TRUE(std::filesystem::exists(recording));
    EXPECT_GT(std::filesystem::file_size(recording), 0u);
    uint32_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(session.Folder().Path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        EXPECT_FALSE(HoldsThePassword(ReadAll(entry.path()))) << entry.path();
    }
    EXPECT_GT(files, 2u);
    SecretLogin stored;
    EXPECT_EQ(SecretRead(GAME_SESSION_STORE_TARGET, &stored), (uint32_t)SECRET_NOT_FOUND);
}

// The player's screenshot key (Print Screen) writes the window's next frame, world and HUD,
// as a JPEG file into "Screens" in the user-data folder. The scene is the session's golden
// one (GAME_SCENE_CAMERA on the fixed clock, the terrain built and the art in); the file,
// box-scaled to 256 wide, against goldens/Screenshot.png (its README says how it was made).
constexpr uint32_t SHOT_SCALE = WINDOW_W / 256;
constexpr Golden::Tolerance SHOT_TOLERANCE = {12, 1, 64};

std::vector<std::filesystem::path> Screenshots(const CTempDir& folder) {
    std::vector<std::filesystem::path> shots;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "Screens") shots.push_back(entry.path());
    return shots;
}

void TakeTheScreenshot() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    session.FixClock();
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    std::vector<std::filesystem::path> shots;
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        session.SetCamera(GAME_SCENE_CAMERA);
        ASSERT_TRUE(session.WaitUntil([] {
            MapData* map = MapGetCurrent();
            return map && (!map->terrain || !map->terrain->tasks.total);
        })) << "the terrain did not finish building";
        ASSERT_TRUE(session.OnGame(CGameSession::FinishArt));
        ASSERT_TRUE(session.Advance(1000));
        ASSERT_TRUE(session.OnGame(CGameSession::FinishArt));
        EXPECT_TRUE(Screenshots(session.Folder()).empty());
        ASSERT_TRUE(session.OnGame([&] {
            SdlEvents::Key(session.Window(), SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, true);
            SdlEvents::Key(session.Window(), SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, false);
        }));
        EXPECT_TRUE(session.WaitUntil([&] { return !(shots = Screenshots(session.Folder())).empty(); }))
            << "no screenshot was written";
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(session.Server().WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].filename(), "tv001.jpg");
    const std::string bytes = ReadAll(shots[0]);
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory((const stbi_uc*)bytes.data(), (int)bytes.size(), &w, &h, &channels, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    std::vector<uint32_t> argb((size_t)w * h);
    for (size_t p = 0; p < argb.size(); ++p) {
        const stbi_uc* px = pixels + 4 * p;
        argb[p] = 0xFF000000u | (uint32_t)px[0] << 16 | (uint32_t)px[1] << 8 | px[2];
    }
    stbi_image_free(pixels);
    ASSERT_EQ(w, (int)WINDOW_W);
    ASSERT_EQ(h, (int)WINDOW_H);
    const std::vector<uint32_t> small = Golden::BoxScale(argb, WINDOW_W, WINDOW_H, SHOT_SCALE);
    Golden::ExpectMatches(small, WINDOW_W / SHOT_SCALE, WINDOW_H / SHOT_SCALE,
                          std::string(TV_GOLDEN_DIR) + "/Screenshot.png", SHOT_TOLERANCE);
}

}  // namespace

TEST(MainCliPlaySession, TheScreenshotKeyWritesTheViewAsItShouldLook) { EXPECT_IN_CHILD(TakeTheScreenshot()); }

TEST(MainCliPlaySession, LogsInThroughTheScreensPlaysALittleAndKeepsThePasswordNowhere) {
    EXPECT_IN_CHILD(RunFirstMinutes());
}
