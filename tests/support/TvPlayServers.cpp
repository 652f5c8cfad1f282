#include "support/TvPlayServers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Base/Rtl/Array.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstStore.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcInternal.h"
#include "TvContentIds.h"
#include "support/RunProgram.h"

namespace {

constexpr uint8_t GATE_HOST = 5;
constexpr uint8_t GAME_HOST = 3;      // the game server answers on 127.0.0.3
constexpr uint16_t GATE_PORT = 6601;  // the portal switch's port when none is given
constexpr uint32_t PLAYER_ID = 9;
constexpr uint32_t PLAY_REQUEST = 41;  // the client's message to the authentication server
constexpr uint32_t AUTH_DATA_UPLOAD = 33;  // the head of an account data upload
const std::string CHARACTER_ID = std::string("Thorn") + std::string(10, '\0') + "\x01";

// The game-server channel's formats, as the program registers them, in this process once: the
// game modules', the agent engine's and the network client's own (its connect steps, the
// frame rate and the machine's description).
void RegisterTheChannel() {
    static bool s_registered = false;
    if (s_registered) return;
    s_registered = true;
    GameModulesRegisterTables();
    GcGameCmdRegister();
}

uint32_t DestinationMission() {
    for (uint32_t m = 0; m < MISSIONS; ++m) {
        const uint32_t kind = ConstMissionGetClientData(m)->kind;
        if (kind == 2 || kind == 14 || kind == 18) return m;
    }
    return MISSIONS;
}

FakeGcLoginAnswers Login(uint32_t mission) {
    CharSummary summary = {};
    summary.slot[CHAR_SUMMARY_CHAPTER] = 2;
    summary.slot[CHAR_SUMMARY_LEVEL] = 20;
    summary.slot[CHAR_SUMMARY_MISSION] = mission;
    Array<uint8_t> bytes;
    CharSummaryEncode(summary, &bytes);
    FakeGcLoginAnswers login;
    login.characters.push_back({CHARACTER_ID, TV_PLAY_CHARACTER, std::string((const char*)bytes.Ptr(), bytes.Count())});
    // The game server's address; the program connects to its game port there, whatever port
    // the answer names.
    ExeAddr address = {};
    address.family = EXE_ADDR_FAMILY_IPV4;
    address.address = htonl(0x7F000000u | GAME_HOST);
    login.playAddress.assign((const char*)&address, sizeof(address));
    // The account accepted its territory's agreement as it stands: no agreement to answer.
    login.eulaVersion = (uint8_t)ConstEulaGet(login.territory)->version;
    return login;
}

std::string Reply(const std::string& children) { return "<Reply>" + children + "</Reply>"; }

// The web gate's answers to a login of the one game account: a session, the user, the
// account's alias and its token. Any other path is not found.
FakeWebReply Gate(const FakeWebRequest& request) {
    const std::string path = request.path.substr(std::min(request.path.size(), strlen("/Spawned/WebGate")));
    if (path == "/session/create.xml") return {200, Reply("<Session>s-1</Session>")};
    if (path == "/users/login.xml") return {200, Reply("<UserId>01234567-89ab-cdef-0123-456789abcdef</UserId>")};
    if (path == "/my_account/game_accounts.xml") return {200, Reply("<Row><Alias>Thorn's</Alias></Row>")};
    if (path == "/my_account/token.xml") return {200, Reply("<Token>fedcba98-7654-3210-fedc-ba9876543210</Token>")};
    return {404, ""};
}

uint32_t Bits(float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// The instance load of the test map, up to the ready message, and the instance lists: the
// game view takes over from the loading screen.
// False with the step that failed in *step.
bool EnterTheTestMap(FakeGameSessionServer& game, uint32_t mission, const char** step) {
    FakeGameMessage sent;
    *step = "the instance load";
    if (!game.Send(0x1a4, {PLAYER_ID, mission, MISSION_MAP_GAME, 2u, 1u, 0u, (uint32_t)TvContent::MAP_TEST_MAP,
                           Bits(-1500.0f), Bits(-2300.0f), 0u, 64u, 0u, TV_PLAY_CHARACTER,
                           FakeGameBytes(std::string(8, '\0'))}) ||
        !game.Send(0x199, {PLAYER_ID, mission, MISSION_MAP_GAME, 2u, 1u, 0u}))
        return false;
    *step = "the languages (the instance loaded)";
    if (!game.RecvId(0x91, &sent)) return false;
    *step = "ready";
    if (!game.Send(0x189, {}) || !game.RecvId(0x89, &sent)) return false;
    *step = "the instance lists";
    return game.Send(0xab, {});
}

}  // namespace

bool TvPlayWaitForColour(const std::string& display, uint64_t window, TvPlayPoint at, bool (*wanted)(uint32_t rgb),
                         int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        uint32_t rgb = 0;
        if (XvfbPixel(display, window, at.x, at.y, &rgb) && wanted(rgb)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

bool TvPlayGreen(uint32_t rgb) { return ((rgb >> 8) & 0xFF) > ((rgb >> 16) & 0xFF) + 24; }

bool TvPlayToTheGameView(CTvRun& run, const std::string& display, double* ms, const std::vector<std::string>& switches,
                         const std::vector<std::string>& env) {
    const auto start = std::chrono::steady_clock::now();
    // Which step failed, and how the program stood then, goes into the test's failures: a
    // program that still runs has its threads' stacks read by the debugger, where there is one.
    auto failed = [&run](const char* step) {
        const std::string status = run.Status();
        std::string stacks;
        if (status == "still running")
            RunProgram({"timeout", "60", "gdb", "-p", std::to_string(run.Pid()), "-batch", "-nx", "-ex",
                        "thread apply all bt 80"},
                       &stacks);
        ADD_FAILURE() << step << "; the program: " << status << "\n" << stacks;
        return false;
    };
    double took = 0;
    if (!run.StartUntil(TV_PLAY_SELECT_SHOWN, TV_PLAY_WAIT_MS, &took, display, switches, env))
        return failed("no select screen");
    XvfbRect rect{};
    const uint64_t window = XvfbFindWindow(display, run.Pid(), &rect);
    const TvPlayPoint play = TV_PLAY_SELECT_PLAY;
    if (!window) return failed("no window of the program's");
    if (!TvPlayWaitForColour(display, window, play, TvPlayGreen, TV_PLAY_WAIT_MS)) return failed("Play never ready");
    if (!XvfbClick(display, window, play.x, play.y)) return failed("no click on Play");
    if (!run.WaitForLog(TV_PLAY_GAME_VIEW_SHOWN, TV_PLAY_WAIT_MS)) return failed("no game view");
    *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
}

std::vector<std::string> TvPlaySwitches(bool password) {
    std::vector<std::string> switches = {"-portal", "127.0.0." + std::to_string(GATE_HOST), "-email", TV_PLAY_EMAIL};
    if (password) switches.insert(switches.end(), {"-password", TV_PLAY_PASSWORD});
    switches.insert(switches.end(), {"-character", "Thorn"});
    return switches;
}

TvPlayServers::TvPlayServers(bool secretService, const std::function<void()>& alone)
    : m_secrets(secretService ? std::make_unique<CFakeSecretService>() : nullptr),
      m_mission((RegisterTheChannel(), alone ? alone() : void(), DestinationMission())),
      m_gate(nullptr, GATE_PORT, GATE_HOST),
      run(Login(m_mission)),
      m_game(TV_RUN_AUTH_SEED, FAKE_MSG_KEY_PRIVATE, GAME_HOST, run.files.Port()) {
    EXPECT_TRUE(m_gate.Ok()) << "the web gate's port is taken";
    EXPECT_LT(m_mission, MISSIONS);
    m_gate.SetHandler(Gate);
    // A sanitizer build under load loads the map, between two of the program's messages, slowly:
    // each wait's bound starts again while the program is still working (its processor time
    // moves), so only a program that stands still for a whole bound fails it.
    m_game.SetWaitMs(TV_PLAY_WAIT_MS);
    m_game.SetProgress(ClientRunDescendantTicks);
}

TvPlayServers::~TvPlayServers() { Join(); }

void TvPlayServers::Serve(const std::function<void(FakeGameSessionServer&)>& after) {
    m_serving = std::thread([this, after] {
        // The connection comes once the player played, however long the start took: the
        // accept's own bound counts from the play request on. It is the client's next
        // transaction after that request. The request itself waits on the two steps before
        // it, each with its own bound (the start to the select screen, Play ready), so it is
        // given both.
        FakeGcServer& auth = run.auth;
        if (!auth.WaitReceived(PLAY_REQUEST, 0, 2 * TV_PLAY_WAIT_MS)) {
            ADD_FAILURE() << "no play request";
            return;
        }
        // The client numbers its transactions in one row and runs them one at a time, so the
        // game connection's is the one after the last the authentication server heard: the
        // play request's, or that of an account data upload which the preference flush
        // queued behind it (a loaded machine gets there first often enough).
        auto connectId = [&auth] {
            return std::max(auth.LastTransId(PLAY_REQUEST), auth.LastTransId(AUTH_DATA_UPLOAD)) + 1;
        };
        if (!m_game.Accept(connectId)) {
            ADD_FAILURE() << "no game connection";
            return;
        }
        const char* step = "";
        if (!EnterTheTestMap(m_game, m_mission, &step)) {
            ADD_FAILURE() << "the test map's load did not go through: " << step;
            return;
        }
        after(m_game);
    });
}

void TvPlayServers::Join() {
    if (m_serving.joinable()) m_serving.join();
}
