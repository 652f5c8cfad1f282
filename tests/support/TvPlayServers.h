// The servers a player's session meets, for runs of the test program (TvProgramRun.h) that log
// in and play, all in the test's process: the file and authentication servers, the web gate
// the login goes through first (plain HTTP on 127.0.0.5 at the portal switch's fixed port, so
// no other test's gate is in the way), and the scripted game server on a serving thread (on
// 127.0.0.3 at the file servers' port, which the program takes for its game port), which
// takes the game connection the authentication server's play answer sends the program to,
// loads the test map and brings the game view up. The account has one character, "Thorn",
// standing in a mission whose kind enters a game server, and has accepted its agreement.
//
//   TvPlayServers servers;
//   servers.Serve([](FakeGameSessionServer& game) { game.WaitClosed(); });  // then the case's end
//   CTvRun run(servers.run);
//   run.FillFolder();
//   TvPlayToTheGameView(run, TvRunScreen().Display(), &ms);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeGameServerSession.h"
#include "support/FakeSecretService.h"
#include "support/FakeWebGate.h"
#include "support/TvProgramRun.h"

constexpr const char* TV_PLAY_GAME_VIEW_SHOWN = "Window shown: the game view";
constexpr const char* TV_PLAY_SELECT_SHOWN = "Window shown: the select screen";
constexpr int TV_PLAY_WAIT_MS = 120000;  // a sanitizer build under load loads the map slowly
constexpr const char* TV_PLAY_EMAIL = "thorn@example.com";
constexpr const char* TV_PLAY_PASSWORD = "Gr3y-Ridge!";
constexpr const char16_t* TV_PLAY_CHARACTER = u"Thorn";
constexpr const char* TV_PLAY_NO_BUS = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus";

// The login switches: the web gate's host, the account, its password (when `password`) and
// the character.
std::vector<std::string> TvPlaySwitches(bool password = true);

// A point of the program's 1280 x 800 window, in its pixels.
struct TvPlayPoint {
    int32_t x, y;
};
// The select screen's Play button, green once a character is selected and can play.
constexpr TvPlayPoint TV_PLAY_SELECT_PLAY = {886, 772};

// Waits until the screen shows a colour `wanted` accepts at a point of the window (the screen
// has no other word for a button that became usable); false at the bound.
bool TvPlayWaitForColour(const std::string& display, uint64_t window, TvPlayPoint at, bool (*wanted)(uint32_t rgb),
                         int ms);
bool TvPlayGreen(uint32_t rgb);  // green over red, as the usable Play button is

// Starts the program with the login switches (and `env`) and plays the account's character
// from the select screen, as a player clicks Play, until the game view shows; the time from
// the start to the game view in *ms.
bool TvPlayToTheGameView(CTvRun& run, const std::string& display, double* ms,
                         const std::vector<std::string>& switches = TvPlaySwitches(),
                         const std::vector<std::string>& env = {});

class TvPlayServers {
public:
    // With a Secret Service of the tests' own on a private session bus (its address in this
    // process's environment, which the program inherits), as a desktop has one; without,
    // the program is to be given an address where no bus answers (TV_PLAY_NO_BUS).
    // `alone` runs once the Secret Service is up and before any server's thread starts: a
    // child it forks then inherits no lock (the allocator's, say) that a serving thread held
    // at the fork.
    explicit TvPlayServers(bool secretService = true, const std::function<void()>& alone = {});
    ~TvPlayServers();  // waits for the serving thread
    TvPlayServers(const TvPlayServers&) = delete;
    TvPlayServers& operator=(const TvPlayServers&) = delete;

    // Serves the game connection on the serving thread: its steps, the instance load of the
    // test map up to the instance lists that bring the game view up, then `after` (the end
    // the case asks for). A failure is the test's (ADD_FAILURE).
    void Serve(const std::function<void(FakeGameSessionServer&)>& after);
    void Join();

    // The mission the character stands in and is sent to.
    uint32_t Mission() const { return m_mission; }
    // Every request the web gate had, for the password's search.
    std::vector<FakeWebRequest> GateRequests() { return m_gate.Requests(); }

private:
    std::unique_ptr<CFakeSecretService> m_secrets;
    uint32_t m_mission;
    FakeWebGate m_gate;

public:
    TvRunServers run;  // the file and authentication servers

private:
    FakeGameSessionServer m_game;  // on the file servers' port, which the program takes for its game port
    std::thread m_serving;
};
