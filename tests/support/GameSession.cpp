#include "support/GameSession.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <time.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Main/MainCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Param/Param.h"
#include "Game/Param/ParamTestHooks.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Account/ActEula.h"
#include "Game/Ui/Game/GmViewTestHooks.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiTestHooks.h"
#include "Mixer/MixerTestHooks.h"
#include "Platform/Secret/Secret.h"
#include "Platform/Steam/Steam.h"
#include "Platform/Steam/SteamTestHooks.h"
#include "support/CallLog.h"
#include "Game/Download/DownloadTestHooks.h"
#include "support/Loopback.h"
#include "support/MesaDriver.h"
#include "Platform/Window/WindowSdlEvents.h"

namespace {

// An application-event code of the session's own, far from every module's.
constexpr uint32_t SESSION_APP_CALL = 0x7E550001;

struct Call {
    const std::function<void()>* body;
    bool done;
};

// Shared between the game thread and the script's: under s_lock.
std::mutex s_lock;
std::condition_variable s_changed;
EventContext* s_context;
bool s_started;  // the game's first frame ran
bool s_ended;    // the context's quit ran (nothing more runs on it)
bool s_logging;  // Error lines count from the script's start on
uint64_t s_frames;
uint64_t s_clockMs;      // the game's time the frames carried, summed
bool s_fixedClock;       // the world's clock moves only as the script releases time
uint32_t s_releasedMs;   // released and not yet taken by the game view
uint64_t s_releasedTotalMs;
uint64_t s_worldTakenMs;  // taken by the game view on the fixed clock
std::vector<std::string> s_errors;
bool s_keepLog;
std::vector<uint32_t> s_uiStates;  // the UI states the frames saw, each once per stretch
std::vector<std::string> s_log;  // every line, when kept
GameSessionCamera s_camera = {{0, -3000, -2000}, {0, 0, 0}, {0, 0, -1}};
bool s_cameraSet;  // the script placed the camera: the view's is put there every frame
uint32_t s_mapLoads;
GameSessionTimes s_times;
double s_mapLoadSeconds;
std::vector<uint32_t>* s_readBack;  // asked for: the next drawn frame is read into it
uint32_t s_readBackWidth, s_readBackHeight;
bool s_readBackDone, s_readBackOk;

// The game thread's own.
HWindow s_window;
double s_mapLoadStart;  // wall time at the mission client's last map-load note
uint32_t s_mapLoadEnd;  // the listener after the game root
// The game's time in whole milliseconds, so that the same steps always make the same
// seconds for the views: the frames' (real) time, and the world's, which is the frames'
// unless the clock is fixed.
uint64_t s_timeMs;
uint64_t s_worldMs;
uint64_t s_viewTimeMs;  // the world's time at the game view's last update
bool s_viewAlive;
bool s_viewTookClock;  // the game view took this frame's step of the world's time

double ThreadSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The game view's field of view is vertical; the session's cameras are given with the
// horizontal one of 0.9 radians in the window's 4:3.
constexpr float SESSION_FOV = 0.9f;
constexpr float SESSION_ASPECT = 1024.0f / 768.0f;

// Every line when the log is kept, else the last few hundred (for a failure's message).
constexpr size_t SESSION_LOG_TAIL = 400;

void OnLog(uint32_t severity, const char16_t* text) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_log.push_back(CallLogUtf8(text));
    if (!s_keepLog && s_log.size() > 2 * SESSION_LOG_TAIL) s_log.erase(s_log.begin(), s_log.end() - SESSION_LOG_TAIL);
    if (severity == LOG_ERROR && s_logging) s_errors.push_back(CallLogUtf8(text));
}

// The last lines of the log and the UI states so far, for a failure's message.
std::string SessionTail() {
    std::lock_guard<std::mutex> hold(s_lock);
    std::string text = "UI states:";
    for (uint32_t state : s_uiStates) text += " " + std::to_string(state);
    text += "\nthe log's last lines:\n";
    for (size_t i = s_log.size() > 40 ? s_log.size() - 40 : 0; i < s_log.size(); ++i) text += s_log[i] + "\n";
    return text;
}

void OnApp(const EventRecord*, const void* payload) {
    if (ByteLoadLe32(payload) != SESSION_APP_CALL) return;
    Call* call;
    memcpy(&call, (const uint8_t*)payload + 12, sizeof(call));
    (*call->body)();
    std::lock_guard<std::mutex> hold(s_lock);
    call->done = true;
    s_changed.notify_all();
}

// The world's time for this frame's update: the frames' own, or on the fixed clock a step of
// what the script released (nothing when it released none), whatever time passed.
uint64_t WorldClock() {
    std::lock_guard<std::mutex> hold(s_lock);
    if (!s_fixedClock) return s_worldMs = s_timeMs;
    const uint32_t step = s_releasedMs < GAME_SESSION_STEP_MS ? s_releasedMs : GAME_SESSION_STEP_MS;
    s_releasedMs -= step;
    s_worldTakenMs += step;
    return s_worldMs += step;
}

void OnFrame(const EventRecord*, const void* payload) {
    const uint32_t ms = *(const uint32_t*)payload;
    s_timeMs += ms;
    static double s_lastFrame = ThreadSeconds();
    const double now = ThreadSeconds();
    std::lock_guard<std::mutex> hold(s_lock);
    s_clockMs += ms;
    s_times.thread += now - s_lastFrame;
    s_lastFrame = now;
    s_started = true;
    ++s_frames;
    ++s_times.frames;
    s_changed.notify_all();
}

// Before the shell's quit, which ends the UI and the modules: nothing is asked of the game
// from here on.
void OnQuit(const EventRecord*, const void*) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_ended = true;
    s_changed.notify_all();
}

// The map loads: the game root loads the map the mission client offers (and lets it go when
// it ends). Two listeners measure it: one subscribed before the game root notes the start,
// one subscribed after it counts the maps it took and the time it spent.
void MapLoadStartProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == MISSION_NOTIFY_MAP_LOAD) s_mapLoadStart = WallSeconds();
    FrameDefProc(hdr, p1, p2);
}

void MapLoadEndProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == MISSION_NOTIFY_MAP_LOAD && *((MissionCliMapLoad*)p1)->result) {
        std::lock_guard<std::mutex> hold(s_lock);
        ++s_mapLoads;
        s_mapLoadSeconds = WallSeconds() - s_mapLoadStart;
    }
    FrameDefProc(hdr, p1, p2);
}

// The world's time the game view hands the map, the models and the agent views this frame
// (its clock knob, GmViewTestHooks.h): the frames' own, or the script's on the fixed clock.
float ViewWorldClock(float) {
    WorldClock();
    s_viewTookClock = true;
    const float elapsed = (float)(s_worldMs - s_viewTimeMs) / 1000.0f;
    s_viewTimeMs = s_worldMs;
    return elapsed;
}

void AnswerCameraQuery(const CiCliCameraQueryMsg* query) {
    if (!query) return;
    std::lock_guard<std::mutex> hold(s_lock);
    const float eye[3] = {s_camera.eye.x, s_camera.eye.y, s_camera.eye.z};
    const float target[3] = {s_camera.target.x, s_camera.target.y, s_camera.target.z};
    for (int i = 0; i < 3; ++i) {
        query->position[i] = eye[i];
        query->lookAt[i] = target[i];
    }
    *query->fov = SESSION_FOV;
}

// The session's frame beside the program's own game view: it places the view's camera where
// the script set it, keeps the world's clock moving while no view takes it (so an advance
// never waits on a map), and reads the drawn frame back when asked.
void SessionFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_TICK: {
            GameSessionCamera camera;
            bool set;
            const uint32_t state = UiGetState();
            {
                std::lock_guard<std::mutex> hold(s_lock);
                camera = s_camera;
                set = s_cameraSet;
                if (s_uiStates.empty() || s_uiStates.back() != state) s_uiStates.push_back(state);
            }
            if (set)
                // Fixed: the script's camera stands over whatever the view's camera mode does.
                GmCamPlace(camera.eye, camera.target,
                           GrTransformConvertFov(SESSION_FOV, SESSION_ASPECT, GR_PERSPECTIVE_HORIZONTAL,
                                                 GR_PERSPECTIVE_VERTICAL),
                           GM_CAM_PLACE_FIXED);
            break;
        }
        case FRAME_MSG_AFTER_TICK:
            // The game root subscribed when the UI root made it, after this frame: from the
            // first tick on, a listener subscribed now hears the map loads after it.
            if (s_viewAlive && !s_mapLoadEnd) {
                s_mapLoadEnd = FrameCreate(0, 0, 0, MapLoadEndProc, nullptr, u"SessionMapLoadEnd");
                FrameSubscribeMsg(s_mapLoadEnd, MISSION_NOTIFY_MAP_LOAD);
            }
            if (s_viewAlive && !s_viewTookClock) {
                WorldClock();
                s_viewTimeMs = s_worldMs;
            }
            s_viewTookClock = false;
            break;
        case FRAME_MSG_DRAWN: {
            std::lock_guard<std::mutex> hold(s_lock);
            if (!s_readBack || s_readBackDone) break;
            s_readBackOk = GrDeviceReadBackBuffer(nullptr, GR_FORMAT_ARGB8888, s_readBackWidth, s_readBackHeight,
                                                  s_readBack->data());
            s_readBackDone = true;
            s_changed.notify_all();
            break;
        }
        case CI_CLI_MSG_CAMERA_QUERY:
            // A cinematic that starts before any game view exists (a load whose world closes
            // the loading screen) starts from the session's camera; the view answers its own.
            if (UiGetState() != UI_STATE_GAME) AnswerCameraQuery((const CiCliCameraQueryMsg*)p1);
            return;
        case FRAME_MSG_DESTROY:
            s_viewAlive = false;
            s_mapLoadEnd = 0;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Inside the UI root's start, on the game thread, once the frame system runs on the window.
void OnWindowCreated(HWindow window) {
    s_window = window;
    MesaKeepTheDriverLoaded();
    {
        std::lock_guard<std::mutex> hold(s_lock);
        s_context = EventContextGetActive();
    }
    EventAddHandler(EVENT_APP, OnApp, 0);
    EventAddHandler(EVENT_FRAME, OnFrame, 0);
    EventAddHandler(EVENT_QUIT, OnQuit, 1);
    s_viewAlive = true;
    GmViewTestSetWorldClock(ViewWorldClock);
    uint32_t frame = FrameCreate(0, 0, 0, SessionFrameProc, nullptr, u"SessionFrame");
    for (uint32_t msg : {(uint32_t)FRAME_MSG_TICK, (uint32_t)FRAME_MSG_AFTER_TICK, (uint32_t)FRAME_MSG_DRAWN,
                         (uint32_t)CI_CLI_MSG_CAMERA_QUERY})
        FrameSubscribeMsg(frame, msg);
    FrameSubscribeMsg(FrameCreate(0, 0, 0, MapLoadStartProc, nullptr, u"SessionMapLoadStart"), MISSION_NOTIFY_MAP_LOAD);
}

// The web gate's side of the web login by the "portal" switch (its paths under the portal
// prefix): a session, the account's login, its one game account and that account's token.
constexpr char GATE_PREFIX[] = "/Spawned/WebGate";

FakeWebReply GateAnswer(const FakeWebRequest& request) {
    const std::string path = request.path.compare(0, sizeof(GATE_PREFIX) - 1, GATE_PREFIX) == 0
                                 ? request.path.substr(sizeof(GATE_PREFIX) - 1)
                                 : request.path;
    if (path == "/session/create.xml") return {200, "<Reply><Session>session-1</Session></Reply>"};
    if (path == "/users/login.xml")
        return {200, "<Reply><UserId>01234567-89ab-cdef-0123-456789abcdef</UserId></Reply>"};
    if (path == "/my_account/game_accounts.xml") return {200, "<Reply><Row><Alias>ThornAccount</Alias></Row></Reply>"};
    if (path == "/my_account/token.xml")
        return {200, "<Reply><Token>fedcba98-7654-3210-fedc-ba9876543210</Token></Reply>"};
    return {404, ""};
}

// The account's one character, whose summary names the mission it stands in.
FakeGcLoginAnswers SessionAccount() {
    CharSummary summary = {};
    summary.slot[CHAR_SUMMARY_MISSION] = GameSessionMission();
    Array<uint8_t> bytes;
    CharSummaryEncode(summary, &bytes);
    FakeGcLoginAnswers answers;
    answers.characters.push_back(
        {"THORN-CHAR-ID-16", GAME_SESSION_CHARACTER, std::string((const char*)bytes.Ptr(), bytes.Count())});
    for (uint32_t code = 1; code <= GAME_SESSION_SHOP_PRODUCTS; ++code) {
        std::string item(16, '\0');
        memcpy(&item[4], &GAME_SESSION_SHOP_PRICE, sizeof(GAME_SESSION_SHOP_PRICE));  // word 1: the price
        answers.shopItems.push_back({code, item});
    }
    answers.whisperReply = GAME_SESSION_WHISPER_REPLY;
    return answers;
}

// A frame of this class anywhere (0: none). Game thread.
uint32_t FrameOfClass(FrameProc proc) {
    constexpr uint32_t FRAME_IDS = 1 << 14;
    for (uint32_t id = 1; id < FRAME_IDS; ++id)
        if (FrameIsValid(id) && FrameHasClass(id, proc)) return id;
    return 0;
}

template <typename Done>
bool WaitLocked(std::unique_lock<std::mutex>& hold, Done done) {
    return s_changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), done);
}

}  // namespace

uint32_t GameSessionMission() {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        uint32_t kind = ConstMissionGetClientData(m)->kind;
        if (kind == 2 || kind == 14 || kind == 18) return m;
    }
    return MISSIONS;
}

CGameSession::CGameSession(const char* contentArchive, bool logIn) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", m_folder.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_folder.Path().c_str(), 1);
    setenv("TV_NO_CRASH_DIALOG", "1", 1);
#if defined(__SANITIZE_ADDRESS__)
    // A failed assertion shows where it failed in the test's output.
    ErrSetAssertReport([](const char*, const char*, int, const ErrDumpContext*) { __sanitizer_print_stack_trace(); });
#endif
    // The test archive is the data archive, as if every file had been downloaded (the map's
    // props are looked for in it alone), and its snapshot beside it (as GameArchiveFolder.h
    // has it).
    DownloadTestSetArchiveDir((m_folder.Path16() + u"/").c_str());
    for (const char* name : {"Tv.dat", "Tv.snapshot"})
        std::filesystem::copy_file(contentArchive, m_folder.Path(name), std::filesystem::copy_options::overwrite_existing);
    // No file server answers here: the data are taken as the archive holds them.
    ParamSetFlag(PARAM_FLAG_NO_DOWNLOAD, 1);
    // Without file servers the game server's port is the default one: here, this server's.
    GcTestSetDefaultPort(m_server.Port());
    // OpenAL Soft plays to no device of this machine's.
    setenv("ALSOFT_DRIVERS", "null", 1);
    GcTestSetKeyRecord(m_server.KeyRecord(), 136);
    EXPECT_TRUE(m_server.ServeLogin(SessionAccount()));
    // The credential store is the program's own stand-in in memory, holding the login an
    // earlier run saved; this login does not ask to keep its password, so it deletes that.
    SecretSelect("fake");
    EXPECT_EQ(SecretWrite(GAME_SESSION_STORE_TARGET, GAME_SESSION_EMAIL, "o\0l\0d\0", 6), (uint32_t)SECRET_OK);
    m_gate.SetHandler(GateAnswer);
    ParamTestSetValue(PARAM_VALUE_PORTAL_PORT, m_gate.Port());
    const std::u16string character(GAME_SESSION_CHARACTER);
    std::string line = "Tv -authsrv 127.0.0.1:" + std::to_string(m_server.AuthPort()) + " -portal 127.0.0.1";
    if (logIn)
        line += std::string(" -email ") + GAME_SESSION_EMAIL + " -password " + GAME_SESSION_PASSWORD + " -character " +
                std::string(character.begin(), character.end());
    OsTestSetCommandLine(std::u16string(line.begin(), line.end()).c_str());
    UiTestSetWindowCreated(OnWindowCreated);
    LogAddSink(OnLog);
}

CGameSession::~CGameSession() {
    MixTestSetOpenALLoopback(false);
    LogRemoveSink(OnLog);
    UiTestSetWindowCreated(nullptr);
    GmViewTestSetWorldClock(nullptr);
}

int CGameSession::Run(const std::function<void()>& script) {
    std::thread player([this, &script] {
        bool started;
        {
            std::unique_lock<std::mutex> hold(s_lock);
            started = WaitLocked(hold, [] { return s_started || s_ended; }) && s_started;
            s_logging = true;
        }
        if (started) script();
        else ADD_FAILURE() << "the game did not start";
        if (!Ended()) MainCliRequestQuit();
    });
    int code = ExeMain(MainCliStart, MainCliShutdown, MainCliRequestQuit);
    {
        std::lock_guard<std::mutex> hold(s_lock);
        s_ended = true;
        s_context = nullptr;
        s_changed.notify_all();
    }
    player.join();
    return code;
}

bool CGameSession::OnGame(const std::function<void()>& body) {
    Call call = {&body, false};
    Call* pointer = &call;
    std::unique_lock<std::mutex> hold(s_lock);
    // Posted under the lock: the context lives until its quit ran, which takes the lock.
    if (s_ended || !s_context || !EventPost(s_context, 0, SESSION_APP_CALL, &pointer, sizeof(pointer))) return false;
    // A call the quit overtook is never run: the context ends with its queue.
    return WaitLocked(hold, [&] { return call.done || s_ended; }) && call.done;
}

bool CGameSession::WaitFrames(uint32_t frames) {
    std::unique_lock<std::mutex> hold(s_lock);
    uint64_t until = s_frames + frames;
    return WaitLocked(hold, [&] { return s_frames >= until || s_ended; }) && s_frames >= until;
}

bool CGameSession::WaitUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(LOOPBACK_WAIT_MS);
    bool answer = false;
    while (OnGame([&] { answer = done(); }) && !answer && std::chrono::steady_clock::now() < until)
        if (!WaitFrames(1)) return false;
    return answer;
}

void CGameSession::FixClock() {
    std::lock_guard<std::mutex> hold(s_lock);
    s_fixedClock = true;
}

bool CGameSession::Advance(uint32_t ms) {
    std::unique_lock<std::mutex> hold(s_lock);
    // On the fixed clock the frames take what was released in turn, so the time they reach
    // is all that was ever released.
    s_releasedMs += s_fixedClock ? ms : 0;
    s_releasedTotalMs += s_fixedClock ? ms : 0;
    const uint64_t until = s_fixedClock ? s_releasedTotalMs : s_clockMs + ms;
    uint64_t* reached = s_fixedClock ? &s_worldTakenMs : &s_clockMs;
    // Each wait is bounded by the loopback wait from the last frame on, not as a whole: a
    // long advance takes many frames.
    for (uint64_t frames = s_frames; *reached < until; frames = s_frames)
        if (!WaitLocked(hold, [&] { return s_frames > frames || s_ended; }) || s_ended) return false;
    // The frame that took the last step has ended once the next one begins.
    const uint64_t last = s_frames;
    return WaitLocked(hold, [&] { return s_frames > last || s_ended; }) && !s_ended;
}

void CGameSession::FinishArt() { GrTextureTestFinishFiles(); }

bool CGameSession::Login() { return ReachSelect() && Play(); }

bool CGameSession::ReachSelect() {
    auto pressEnter = [this] {
        return OnGame([this] {
            SdlEvents::Key(s_window, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true);
            SdlEvents::Key(s_window, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, false);
        });
    };
    // A button that Enter presses: there, shown and taking input.
    auto ready = [](uint32_t button) { return button && FrameIsShown(button) && FrameIsEnabledInTree(button); };
    // The territory's agreement, which the account has not accepted yet, once its text is in.
    const bool agreement = WaitUntil([&] {
        const uint32_t dialog = FrameOfClass(ActDlgEulaProc);
        return dialog && ready(FrameGetChild(dialog, ACT_DLG_EULA_ACCEPT));
    });
    if (!agreement) {
        ADD_FAILURE() << "no agreement came\n" << SessionTail();
        return false;
    }
    if (!pressEnter()) return false;
    // The select screen with the character, selected as the account's current one, once it
    // can be played.
    const bool listed = WaitUntil([&] {
        if (UiGetState() != UI_STATE_CHAR_SELECT) return false;
        const uint32_t select = FrameOfClass(UiChSelect);
        if (!select || !ready(FrameGetChild(select, UI_CH_SELECT_PLAY))) return false;
        for (uint32_t slot = 0; slot < UiPregameGetSlotCount(); ++slot)
            if (const char16_t* name = UiPregameGetSlotName(slot); name && std::u16string(name) == GAME_SESSION_CHARACTER)
                return true;
        return false;
    });
    if (!listed) {
        ADD_FAILURE() << "the select screen did not list the character\n" << SessionTail();
        return false;
    }
    return true;
}

bool CGameSession::Play() {
    const bool pressed = OnGame([] {
        SdlEvents::Key(s_window, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, true);
        SdlEvents::Key(s_window, SDL_SCANCODE_RETURN, SDLK_RETURN, 0, false);
    });
    if (!pressed) return false;
    auto connectId = [this] {
        uint32_t id = 0;
        OnGame([&] { id = GcTestGetGameConnectId(); });
        return id;
    };
    if (!WaitUntil([] { return GcTestGetGameConnectId() != 0; })) {
        std::string heard;
        for (uint32_t id : m_server.Auth().Received()) heard += " " + std::to_string(id);
        ADD_FAILURE() << "the client asked for no game connection; the authentication server heard" << heard << " on "
                      << m_server.Auth().Connections() << " connection(s)\n"
                      << SessionTail();
        return false;
    }
    if (!m_server.Accept(connectId)) {
        ADD_FAILURE() << "the game connection did not come through its first steps\n" << SessionTail();
        return false;
    }
    if (!m_server.Sync()) {
        ADD_FAILURE() << "the game connection ended before its first question was answered\n" << SessionTail();
        return false;
    }
    bool connected = false;
    if (!OnGame([&] { connected = MissionCliIsConnected(); }) || !connected) {
        ADD_FAILURE() << "the mission client is not connected\n" << SessionTail();
        return false;
    }
    return true;
}

void CGameSession::PlatformAccount(uint64_t accountId) {
    SteamSelect("fake");
    SteamFakeReset();
    SteamFakeGetKnobs()->steamId = accountId;
}

void CGameSession::SetCamera(const GameSessionCamera& camera) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_camera = camera;
    s_cameraSet = true;
}

void CGameSession::FreeCamera() {
    GameSessionCamera camera;
    {
        std::lock_guard<std::mutex> hold(s_lock);
        camera = s_camera;
        s_cameraSet = false;
    }
    GmCamPlace(camera.eye, camera.target,
               GrTransformConvertFov(SESSION_FOV, SESSION_ASPECT, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_VERTICAL),
               GM_CAM_PLACE_UNTIL_CAMERA);
}

uint32_t CGameSession::MapLoads() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_mapLoads;
}

bool CGameSession::MapSettled(uint32_t* pending) {
    bool loaded = false;
    *pending = 0;
    bool ran = OnGame([&] {
        MapData* map = MapGetCurrent();
        loaded = map != nullptr;
        if (map && map->terrain) *pending = (uint32_t)map->terrain->tasks.total;
    });
    return ran && loaded && !*pending;
}

bool CGameSession::DrawWorld(const GameSessionCamera& camera, uint32_t width, uint32_t height,
                             std::vector<uint32_t>* argb) {
    argb->assign((size_t)width * height, 0);
    bool mapped = false;
    if (!OnGame([&] { mapped = MapGetCurrent() != nullptr; }) || !mapped) return false;
    SetCamera(camera);
    // The frame that places the camera draws from it; the one after it is read back.
    if (!WaitFrames(2)) return false;
    std::unique_lock<std::mutex> hold(s_lock);
    s_readBack = argb;
    s_readBackWidth = width;
    s_readBackHeight = height;
    s_readBackDone = s_readBackOk = false;
    const bool done = WaitLocked(hold, [] { return s_readBackDone || s_ended; }) && s_readBackDone;
    s_readBack = nullptr;
    return done && s_readBackOk;
}

void CGameSession::HearSound() {
    // The mixing library's device, which the program takes when its options ask for it, on
    // its OpenAL output.
    ParamSetFlag(PARAM_FLAG_QMIX, 1);
    MixTestSetOpenALLoopback(true);
}

bool CGameSession::RenderSound(uint32_t frames, int16_t* out) {
    MIX_RESULT result = MIX_ERR_NOT_INITIALISED;
    bool ran = OnGame([&] { result = MixTestOpenALRender(SndMixDeviceSystem(), out, frames); });
    return ran && result == MIX_OK;
}

GameSessionTimes CGameSession::Times() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_times;
}

double CGameSession::MapLoadSeconds() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_mapLoadSeconds;
}

HWindow CGameSession::Window() const { return s_window; }

bool CGameSession::Ended() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_ended;
}

std::vector<uint32_t> CGameSession::UiStates() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_uiStates;
}

void CGameSession::KeepLog() {
    std::lock_guard<std::mutex> hold(s_lock);
    s_keepLog = true;
}

std::vector<std::string> CGameSession::LogLines() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_log;
}

void CGameSession::RecordEvents(const std::string& path) {
    ParamSetString(PARAM_STRING_RECORD_FILE, std::u16string(path.begin(), path.end()).c_str());
}

std::vector<std::string> CGameSession::ErrorLines() const {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_errors;
}
