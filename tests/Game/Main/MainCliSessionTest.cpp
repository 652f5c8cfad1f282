// The whole program in one session against the scripted game server, headless, through the
// real modules (tests/support/GameSession.h): the mission request is answered with an instance
// load of the test map, which the game root loads from the data archive with its terrain,
// props, zones, path and sight, and the ready message goes out; the server's player character
// and creature appear as character views and its gadget as a gadget view, the creature walks
// the path finder's path, the player's own move request goes out and is answered, the
// characters post their name labels, the player's blow raises its impact ghost, the world is
// drawn into a golden image and the map's ambient sound is heard through OpenAL's loopback
// device; the session then ends by the server closing the connection, or by the player closing
// the game window, each through the normal shutdown, and the game root lets the map go.
#include "Game/Main/MainCli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/AgentView/AvView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Ui.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "TvContentIds.h"
#include "support/AudioMeasure.h"
#include "support/FakeGameServerFight.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/ModelFilesMade.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t PLAYER_ID = GAME_SCENE_PLAYER_ID;

// The mission request, its connection and the instance load of the test map, up to the ready
// message; the map is up with each of its parts.
void EnterTheTestMap(CGameSession& session, uint32_t mission) {
    GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(session.MapLoads(), 1u);

    // After a few frames from a camera over the map's middle: its parts are up and update.
    bool whole = false;
    uint32_t missionId = 0, playerId = 0, frames = 0, mapArea = 0, mapKind = 0;
    int32_t musicZone = 0, musicMode = -1;
    ASSERT_TRUE(session.OnGame([&] {
        mapArea = MapGetId();
        mapKind = MissionCliGetMap();
        musicZone = SndGetMusicZone();
        musicMode = SndGetMusicMode();
        MapData* map = MapGetCurrent();
        whole = map && map->terrain && map->props && map->zones && map->path && map->sight && map->environment &&
                map->water && map->sound;
        frames = map ? map->frameCount : 0;
        missionId = MissionCliGetMissionId();
        playerId = MissionCliGetPlayerId();
    }));
    EXPECT_TRUE(whole);
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(missionId, mission);
    EXPECT_EQ(playerId, PLAYER_ID);
    // The mission is the map's area for the map and the music; an outpost plays mode 1.
    EXPECT_EQ(mapArea, mission);
    EXPECT_EQ(musicZone, (int32_t)mission);
    EXPECT_EQ(musicMode, mapKind == MISSION_MAP_OUTPOST ? 1 : 0);
    uint32_t state = 0;
    ASSERT_TRUE(session.OnGame([&] { state = UiGetState(); }));
    EXPECT_EQ(state, (uint32_t)UI_STATE_GAME) << "the game view shows the map";
}

constexpr uint32_t PLAYER_AGENT = GAME_SCENE_PLAYER_AGENT, CREATURE_AGENT = GAME_SCENE_CREATURE_AGENT,
                   ITEM_AGENT = GAME_SCENE_ITEM_AGENT, GADGET_AGENT = GAME_SCENE_GADGET_AGENT;
constexpr uint32_t ITEM_ID = GAME_SCENE_ITEM_ID;

// The agents move on the game's clock, their views on the world's, which the script holds:
// once the agent has arrived, a set time of the world's brings its view to it, the same
// time whatever the machine's speed.
constexpr uint32_t VIEW_CATCH_UP_MS = 500;
// Where the creature looks once it stands (unit vector; north-north-east, along its last leg).
constexpr float CREATURE_FINAL_FACING[2] = {0.5223f, 0.8528f};
void ExpectTheViewAt(CGameSession& session, uint32_t agent, float x, float y) {
    ASSERT_TRUE(session.Advance(VIEW_CATCH_UP_MS));
    float at[3] = {};
    ASSERT_TRUE(session.OnGame([&] { AvGetPosition(agent, at); }));
    EXPECT_LE(std::hypot(at[0] - x, at[1] - y), 5.0f) << "the view did not follow agent " << agent;
}

// The server creates the player's character, a creature, an item on the ground and a gadget;
// they appear as two character views, an item view and a gadget view of the gadget's kind.
// The creature then walks, moved by the server from knot to knot of the path the map's path
// finder gives round the wall, while the server's clock runs; its view follows it.
void MeetTheAgents(CGameSession& session) {
    FakeGameSessionServer& server = session.Server();
    GameSceneCreateAgents(session);
    if (testing::Test::HasFatalFailure()) return;
    const MapPoint from = {GAME_SCENE_CREATURE_X, GAME_SCENE_CREATURE_Y, 0, 0},
                   to = {GAME_SCENE_CREATURE_GOAL_X, GAME_SCENE_CREATURE_GOAL_Y, 0, 0};
    uint32_t types[3] = {}, itemId = 0, gadgetKind = 0;
    uint32_t knots = 0;
    MapPoint path[16];
    ASSERT_TRUE(session.OnGame([&] {
        types[0] = AvGetType(PLAYER_AGENT);
        types[1] = AvGetType(CREATURE_AGENT);
        itemId = AvItemGetItemId(ITEM_AGENT);
        types[2] = AvGetType(GADGET_AGENT);
        if (types[2] == AV_TYPE_GADGET) gadgetKind = AvGadgetGetKind(GADGET_AGENT);
        MapQueryPath(from, to, 100000.0f, 16, &knots, path);
    }));
    EXPECT_EQ(types[0], 219u);  // character views
    EXPECT_EQ(types[1], 219u);
    EXPECT_EQ(itemId, ITEM_ID);  // the item's view
    EXPECT_EQ(types[2], AV_TYPE_GADGET);
    EXPECT_EQ(gadgetKind, GAME_SCENE_GADGET_KIND);
    ASSERT_GE(knots, 2u) << "the wall lies between the two points";

    for (uint32_t k = 0; k < knots; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(server.Send(0x29, {CREATURE_AGENT, path[k].x, path[k].y, path[k].plane, 0u}));
        float distance = 1e9f;
        for (uint32_t tick = 0; tick < 200 && distance > 5.0f; ++tick) {
            ASSERT_TRUE(server.Send(0x1e, {100u}));
            ASSERT_TRUE(server.Sync());
            AgentPoint at = {};
            ASSERT_TRUE(session.OnGame([&] { AgentGetPosition(&at, CREATURE_AGENT); }));
            distance = std::hypot(at.x - path[k].x, at.y - path[k].y);
        }
        EXPECT_LE(distance, 5.0f) << "the creature did not reach the knot";
    }
    // The facing a walk ends with is the client's prediction's, which moves on the frames'
    // own times: the server sets where the creature looks, so the picture does not depend on
    // how fast the machine ran.
    // Facing code 1: the vector as given.
    ASSERT_TRUE(server.Send(0x25, {CREATURE_AGENT, CREATURE_FINAL_FACING[0], CREATURE_FINAL_FACING[1], 1u}));
    ASSERT_TRUE(server.Sync());
    ExpectTheViewAt(session, CREATURE_AGENT, path[knots - 1].x, path[knots - 1].y);
}

// The server hands the player its character; the player asks to walk to a point: the client's
// move request goes out, the server answers with the move, and the character's view gets there.
void MoveThePlayer(CGameSession& session) {
    FakeGameSessionServer& server = session.Server();
    ASSERT_TRUE(server.Send(0x22, {PLAYER_AGENT, 1u}));  // control of the agent: the player's
    ASSERT_TRUE(server.Sync());
    const AgentPoint goal = {200.0f, -1700.0f, 0, 0};
    ASSERT_TRUE(session.OnGame([&] { CharCliMoveToPoint(goal); }));
    FakeGameMessage request;
    ASSERT_TRUE(server.RecvId(0x3e, &request));
    EXPECT_EQ(request.Float(0), goal.x);
    EXPECT_EQ(request.Float(1), goal.y);
    ASSERT_TRUE(server.Send(0x29, {PLAYER_AGENT, goal.x, goal.y, 0u, 0u}));
    float distance = 1e9f;
    for (uint32_t tick = 0; tick < 200 && distance > 5.0f; ++tick) {
        ASSERT_TRUE(server.Send(0x1e, {100u}));
        ASSERT_TRUE(server.Sync());
        AgentPoint at = {};
        ASSERT_TRUE(session.OnGame([&] { AgentGetPosition(&at, PLAYER_AGENT); }));
        distance = std::hypot(at.x - goal.x, at.y - goal.y);
    }
    EXPECT_LE(distance, 5.0f) << "the player did not reach the point";
    ExpectTheViewAt(session, PLAYER_AGENT, goal.x, goal.y);
}

// The characters' views post their name labels once labels are asked for, each with the name
// the character client gives.
std::vector<std::pair<uint32_t, std::u16string>> s_labels;

void RecordLabel(const FrameMsgHdr* hdr, void* p1, void*) {
    if (hdr->msgId != AV_NOTIFY_LABEL_ADDED) return;
    const IAgentView::LabelNote* note = (const IAgentView::LabelNote*)p1;
    s_labels.push_back({note->agent, note->text});
}

void PostTheLabels(CGameSession& session) {
    std::u16string names[2];
    ASSERT_TRUE(session.OnGame([&] {
        s_labels.clear();
        uint32_t recorder = FrameCreate(0, 0, 0, RecordLabel, nullptr, nullptr);
        FrameSubscribeMsg(recorder, AV_NOTIFY_LABEL_ADDED);
        AvSetLabelFilterA(AV_TYPE_CHAR);
        AvSetLabelFilterA(0);
        FrameDestroy(recorder);
        names[0] = CharCliAgentGetName(PLAYER_AGENT);
        names[1] = CharCliAgentGetName(CREATURE_AGENT);
    }));
    ASSERT_EQ(s_labels.size(), 2u);
    EXPECT_EQ(s_labels[0], (std::pair<uint32_t, std::u16string>{PLAYER_AGENT, names[0]}));
    EXPECT_EQ(s_labels[1], (std::pair<uint32_t, std::u16string>{CREATURE_AGENT, names[1]}));
}

// The player strikes the creature: the server tells the player's attack speed, then its attack,
// the blow and the damage. The blow lands as the attack's timing says, on the world's clock,
// and there the creature's view queues the ghost of its impact, made from its model file then
// and not before (a ghost may live only within one frame, so the files of the models made are
// what the test reads).
constexpr uint32_t BEFORE_THE_BLOW_MS = 300, AFTER_THE_BLOW_MS = 1000;

void StrikeTheCreature(CGameSession& session) {
    FakeGameSessionServer& server = session.Server();
    const uint32_t impact = AvCharImpactGhostFile(0);
    uint32_t pending = 0;
    ASSERT_TRUE(session.OnGame([&] {
        ModelFilesMadeTake();
        pending = AvCharPendingGhostCount();
    }));
    ASSERT_TRUE(server.Send(0x35, {PLAYER_AGENT, 1.0f, 1.0f}));
    ASSERT_TRUE(FakeGameFightValueFrom(server, FIGHT_VALUE_ATTACK, PLAYER_AGENT, CREATURE_AGENT, 0));
    ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_HIT, PLAYER_AGENT, 0));
    ASSERT_TRUE(FakeGameFightFloat(server, FIGHT_FLOAT_DAMAGE, CREATURE_AGENT, PLAYER_AGENT, -0.25f));
    ASSERT_TRUE(server.Sync());
    // The impact ghosts made, and those waiting for their file, so far.
    uint32_t made = 0;
    auto impacts = [&] {
        uint32_t waiting = 0;
        EXPECT_TRUE(session.OnGame([&] {
            const std::vector<uint32_t> files = ModelFilesMadeTake();
            made += (uint32_t)std::count(files.begin(), files.end(), impact);
            waiting = AvCharPendingGhostCount() - pending;
        }));
        return made + waiting;
    };
    ASSERT_TRUE(session.Advance(BEFORE_THE_BLOW_MS));
    EXPECT_EQ(impacts(), 0u) << "an impact before the blow";
    ASSERT_TRUE(session.Advance(AFTER_THE_BLOW_MS - BEFORE_THE_BLOW_MS));
    EXPECT_EQ(impacts(), 1u) << "the blow queued no impact ghost";
}

// The world from a fixed camera in the south of the map, looking north, once the terrain has
// built and the art has come in, and the game's fixed clock has then moved a set time on
// (everything that moves with time is where that time puts it, whatever the machine's
// speed), drawn without advancing the map: the cloud layers, the
// plateau and its barrels, the zones' plants, the creature north of the wall with its selection
// ring and health bar, the player and the sword at its feet, the server's crate (a gadget) in
// front on the right, the basin's water on the right and the water beyond the map's north edge. The window's picture, averaged 2 x 2 into 512 x 384,
// against goldens/Session.png (its README says how it was made).
constexpr uint32_t PICTURE_ADVANCE_MS = 1000;

void DrawTheWorld(CGameSession& session) {
    constexpr uint32_t W = 1024, H = 768, SCALE = 2;
    const GameSessionCamera camera = GAME_SCENE_CAMERA;
    session.SetCamera(camera);
    // The player picks the creature: its selection ring shows.
    ASSERT_TRUE(session.OnGame([] { AvSelectSetManual(CREATURE_AGENT); }));
    ASSERT_TRUE(session.WaitUntil([] {
        MapData* map = MapGetCurrent();
        return map && (!map->terrain || !map->terrain->tasks.total);
    })) << "the terrain did not finish building";
    ASSERT_TRUE(session.OnGame(CGameSession::FinishArt));
    ASSERT_TRUE(session.Advance(PICTURE_ADVANCE_MS));
    ASSERT_TRUE(session.OnGame(CGameSession::FinishArt));  // what the advance asked for
    std::vector<uint32_t> argb;
    ASSERT_TRUE(session.DrawWorld(camera, W, H, &argb));
    std::vector<uint32_t> small((W / SCALE) * (H / SCALE));
    for (uint32_t y = 0; y < H / SCALE; ++y)
        for (uint32_t x = 0; x < W / SCALE; ++x) {
            uint32_t sum[4] = {};
            for (uint32_t dy = 0; dy < SCALE; ++dy)
                for (uint32_t dx = 0; dx < SCALE; ++dx) {
                    const uint32_t p = argb[(y * SCALE + dy) * W + x * SCALE + dx];
                    for (uint32_t c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t out = 0;
            for (uint32_t c = 0; c < 4; ++c) out |= (sum[c] / (SCALE * SCALE)) << (8 * c);
            small[y * (W / SCALE) + x] = out;
        }
    Golden::ExpectMatches(small, W / SCALE, H / SCALE, std::string(TV_GOLDEN_DIR) + "/Session.png", {3, 1, 48});
}

// The map's ambient sound at the listener, through OpenAL's loopback device. The test map
// plays the chime as its default and the surf as its nearest default; its first region
// blends the hum in round (-1500, 1500), all of it within 300 units and none past 900. The
// listener (the camera's target) stands 519.6 units from that middle, where the region
// weighs (900^2 - 519.6^2) / (900^2 - 300^2) = 0.75: the hum takes 0.75 of the blend, the
// chime the 0.25 left, and the surf plays whole: the surf is heard four times as loud as
// the chime, and the hum three times, less its tone's own lower level.
constexpr double SOUND_RATE = 44100;
// The archive's tones sit at (line + 0.5) x 44100 / 1152 Hz: chime line 26, surf 14, hum 6.
constexpr double CHIME_HZ = 26.5 * SOUND_RATE / 1152;
constexpr double SURF_HZ = 14.5 * SOUND_RATE / 1152;
constexpr double HUM_HZ = 6.5 * SOUND_RATE / 1152;

// The amplitude of one frequency in the left channel.
double Amplitude(const std::vector<int16_t>& stereo, double hz) {
    return AudioToneAmplitude(stereo.data(), stereo.size() / 2, 2, 0, hz, SOUND_RATE, 1.0 / 32768.0);
}

void HearTheAmbientSound(CGameSession& session) {
    const float listener[2] = {-1500.0f, 1500.0f - 519.6f};
    const uint32_t decoded = SndDecodeTestResultCount();
    session.SetCamera({{listener[0], listener[1] - 2000, -1500}, {listener[0], listener[1], -128}, {0, 0, -1}});
    // The hum's start: its file decodes on the sound system's thread, and a later frame's
    // update hands it to the device.
    ASSERT_TRUE(SndDecodeTestWaitResults(decoded + 1, 60000));
    ASSERT_TRUE(session.WaitFrames(5));
    // Ten blocks (0.23 s) from the second block the chime is heard in (the mix advances only
    // as it is rendered here, so the sounds started meanwhile wait and come in together after
    // the output's buffers; the hum, the shortest, lasts 0.29 s).
    std::vector<int16_t> heard, block(1024 * 2);
    bool onset = false;
    for (int i = 0; i < 48 && heard.size() < 10 * block.size(); ++i) {
        ASSERT_TRUE(session.WaitFrames(1));
        ASSERT_TRUE(session.RenderSound(1024, block.data()));
        if (onset) heard.insert(heard.end(), block.begin(), block.end());
        onset = onset || Amplitude(block, CHIME_HZ) > 0.002;
    }
    ASSERT_EQ(heard.size(), 10 * block.size()) << "the chime was not heard";
    const double chime = Amplitude(heard, CHIME_HZ), surf = Amplitude(heard, SURF_HZ), hum = Amplitude(heard, HUM_HZ);
    EXPECT_NEAR(surf / chime, 4.0, 0.4);
    // The hum's tone is coded four gain steps below the others: half their amplitude.
    EXPECT_NEAR(hum / chime, 3.0 * 0.5, 0.2);
    // Nothing else of note: a frequency between the tones is quiet.
    EXPECT_LT(Amplitude(heard, 780.0), chime / 5);
}

// The server moves the player, within the instance, to the test map again at a point that is no
// number (x) and one far off the map (y): the game root leaves the map (its agents' views go
// with it) and loads it again, the mission client tells the server the map was taken, and the
// map is whole as before.
void MoveToTheMapAgain(CGameSession& session) {
    FakeGameSessionServer& server = session.Server();
    constexpr uint32_t NAN_BITS = 0x7FC00000, FAR_BITS = 0x7149F2CA;  // 1e30
    ASSERT_TRUE(server.Send(0x195, {(uint32_t)TvContent::MAP_TEST_MAP, NAN_BITS, FAR_BITS, 0u, 64u, 0u,
                                    FakeGameBytes(std::string(8, '\0'))}));
    FakeGameMessage accepted;
    ASSERT_TRUE(server.RecvId(0x90, &accepted));
    EXPECT_EQ(session.MapLoads(), 2u);
    bool whole = false;
    uint32_t views = 0;
    ASSERT_TRUE(session.OnGame([&] {
        MapData* map = MapGetCurrent();
        whole = map && map->terrain && map->props && map->zones && map->path && map->sight;
        views = AvGetType(PLAYER_AGENT) + AvGetType(CREATURE_AGENT) + AvGetType(GADGET_AGENT);
    }));
    EXPECT_TRUE(whole);
    EXPECT_EQ(views, 0u);
    // The game view stays over the new map and draws it.
    ASSERT_TRUE(session.Advance(5 * GAME_SESSION_STEP_MS));
    uint32_t state = 0;
    ASSERT_TRUE(session.OnGame([&] { state = UiGetState(); }));
    EXPECT_EQ(state, (uint32_t)UI_STATE_GAME);
}

// How a session ends; each way leaves the program to its normal shutdown.
enum End { END_SERVER_CLOSES, END_PLAYER_QUITS };

void RunSession(End end, bool listen = false) {
    CGameSession session(TV_CONTENT_ARCHIVE);
    if (listen) session.HearSound();
    else session.FixClock();
    uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    int code = session.Run([&] {
        EnterTheTestMap(session, mission);
        if (listen) {
            HearTheAmbientSound(session);
            // From here on the script holds the world's time, as in the other sessions: a
            // loaded machine's long frames would otherwise carry the blow past its checks.
            session.FixClock();
        }
        MeetTheAgents(session);
        MoveThePlayer(session);
        if (end == END_PLAYER_QUITS) DrawTheWorld(session);
        else {
            PostTheLabels(session);
            StrikeTheCreature(session);
        }
        FakeGameSessionServer& server = session.Server();
        if (end == END_SERVER_CLOSES) {
            server.Close();
            // The mission client ends play: no connection, no mission, the played one kept.
            uint32_t now = 0, played = 0;
            EXPECT_TRUE(session.WaitUntil([&] {
                now = MissionCliGetMissionId();
                played = MissionCliGetPlayedMissionId();
                return !MissionCliIsConnected();
            }));
            EXPECT_EQ(now, MISSIONS);
            EXPECT_EQ(played, mission);
        }
        // The player closes the game window, as the window manager asks.
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        // A player still connected logs out: the client closes its end.
        if (end == END_PLAYER_QUITS) {
            EXPECT_TRUE(server.WaitClosed());
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(session.Ended());
    EXPECT_FALSE(MapIsCreated()) << "the game root let the map go as it ended";
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

TEST(MainCliSession, EntersTheTestMapAndEndsWhenTheServerClosesTheConnection) {
    EXPECT_IN_CHILD(RunSession(END_SERVER_CLOSES));
}

TEST(MainCliSession, EntersTheTestMapAndEndsWhenThePlayerQuits) { EXPECT_IN_CHILD(RunSession(END_PLAYER_QUITS)); }

TEST(MainCliSession, LeavesTheMapAndLoadsItAgainWhenTheServerMovesThePlayer) {
    EXPECT_IN_CHILD({
        CGameSession session(TV_CONTENT_ARCHIVE);
        session.FixClock();
        const uint32_t mission = GameSceneDestinationMission();
        ASSERT_LT(mission, MISSIONS);
        const int code = session.Run([&] {
            GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
            if (testing::Test::HasFatalFailure()) return;
            GameSceneCreateAgents(session);
            if (testing::Test::HasFatalFailure()) return;
            MoveToTheMapAgain(session);
            ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
            EXPECT_TRUE(session.Server().WaitClosed());
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
        EXPECT_FALSE(MapIsCreated());
    });
}

// The mission's connection puts the loading screen up before the map comes; it stays over
// the loaded map until the world says it is up (the cinematic start, for a load whose connect
// flags leave the closing to the world), then fades out, and nothing of it logs an error.
TEST(MainCliSession, ShowsTheLoadingScreenUntilTheWorldIsUp) {
    EXPECT_IN_CHILD({
        // Read before the program opens the archive as its own.
        const std::vector<uint8_t> script = CTestArchive(TV_CONTENT_ARCHIVE).Read(TvContent::CINEMATIC_CAMERA, 0);
        CGameSession session(TV_CONTENT_ARCHIVE);
        const uint32_t mission = GameSceneDestinationMission();
        ASSERT_LT(mission, MISSIONS);
        const int code = session.Run([&] {
            // The connection put the screen up before the map came; it stays over the map.
            GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 1);
            if (testing::Test::HasFatalFailure()) return;
            EXPECT_EQ(session.MapLoads(), 1u);
            uint32_t state = 0;
            ASSERT_TRUE(session.OnGame([&] { state = UiGetState(); }));
            EXPECT_EQ(state, (uint32_t)UI_STATE_LOADING);
            FakeGameSessionServer& server = session.Server();
            // The world is up: the server starts a cinematic (the test archive's camera script,
            // in pieces, then the empty piece that builds it, a character bound, the start).
            for (size_t at = 0; at < script.size(); at += 1024) {
                const size_t n = std::min<size_t>(1024, script.size() - at);
                ASSERT_TRUE(server.Send(0x104, {FakeGameBytes(std::string((const char*)script.data() + at, n))}));
            }
            ASSERT_TRUE(server.Send(0x104, {FakeGameBytes("")}));
            ASSERT_TRUE(server.Send(0x102, {1u, 30u, u"Thorn"}));
            ASSERT_TRUE(server.Send(0x103, {}));
            EXPECT_TRUE(session.WaitUntil([&] { return UiGetState() != UI_STATE_LOADING; }))
                << "the loading screen faded out";
            ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
            EXPECT_TRUE(server.WaitClosed());
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
    });
}

TEST(MainCliSession, HearsTheMapsAmbientSoundAtTheRegionsWeights) {
    EXPECT_IN_CHILD(RunSession(END_SERVER_CLOSES, true));
}

}  // namespace
