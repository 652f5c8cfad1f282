// The whole program in a test, headless: the executive, the program's start and its real game
// loop (the event context on its own thread, the UI root, the frame system, the graphics
// device on SDL's offscreen driver with EGL on Mesa), the test archive as its data archive and
// the scripted game server (FakeGameServerSession.h) on loopback. The program logs in as a
// player starting it with the switches "email", "password" and "character" does, through the
// real login frame and select screen: against the web gate (FakeWebGate.h, by the "portal"
// switch) and the authentication server (by "authsrv"), which lists the session's character
// and answers its play with an instance on the game server (Login). The game root loads the
// map the mission client offers and lets it go when it ends, and the program's own game view
// shows it: the session places the view's camera where the test sets it and reads back the
// frames the view draws.
//
// One session per process: run it in a child (EXPECT_IN_CHILD), as the program keeps
// per-process state. Run() runs the program on the calling thread; the script runs on a
// thread of its own from the game's first frame and acts on the game through OnGame(). When
// the script returns and the program still runs, the session quits it as the system would.
//
// The world's clock (the time the game view hands the map, the models and the agent views)
// is the game's real one unless the script fixes it (FixClock): then the world moves only by
// the steps the script asks for (Advance), so a picture of it is the same on a busy machine
// as on an idle one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Math.h"
#include "support/FakeGameServerSession.h"
#include "support/FakeWebGate.h"
#include "support/TempDir.h"

struct WindowHandle;
typedef WindowHandle* HWindow;

// The step a frame of the fixed clock moves the world's time by (Advance), in milliseconds.
constexpr uint32_t GAME_SESSION_STEP_MS = 20;

// The player's login: the switches the session starts the program with. The account holds
// one character, standing in GameSessionMission().
constexpr const char* GAME_SESSION_EMAIL = "thorn@torvane.example";
constexpr const char* GAME_SESSION_PASSWORD = "Sess10n-Pa55word";
constexpr const char16_t* GAME_SESSION_CHARACTER = u"Thorn";
// Where the credential store (the program's stand-in in memory) keeps the product's login.
constexpr const char* GAME_SESSION_STORE_TARGET = "Torvane";
// The in-game store's catalogue that the authentication server gives: every product code from
// 1 to GAME_SESSION_SHOP_PRODUCTS at this price, in currency 1.
constexpr uint32_t GAME_SESSION_SHOP_PRODUCTS = 78;
constexpr float GAME_SESSION_SHOP_PRICE = 4.99f;
// What a player whispered to through the authentication server whispers back (a whisper the
// game server hands on to it, 0x106).
constexpr const char16_t* GAME_SESSION_WHISPER_REPLY = u"Fine, thanks";

// The first mission whose kind enters a game server (MISSIONS when there is none).
uint32_t GameSessionMission();

struct GameSessionCamera {
    MathVec3 eye, target, up;
};

// The game thread's CPU time in seconds, summed since the session's start: all of its time
// from one frame to the next, whatever it did (the game view's world and HUD among it), and
// the frames.
struct GameSessionTimes {
    double thread;
    uint64_t frames;
};

class CGameSession {
public:
    // contentArchive: the test archive (TV_CONTENT_ARCHIVE of a test linking tv_content).
    // Without `logIn` the program starts without the login's switches, and its login screen
    // waits (for a run that drives the pre-game screens itself).
    explicit CGameSession(const char* contentArchive, bool logIn = true);
    ~CGameSession();
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // The program's whole run on this thread (ExeMain with the program's start, shutdown and
    // quit request); its exit code. The script runs meanwhile (see above).
    int Run(const std::function<void()>& script);

    // Runs body on the game thread between two events and waits for it. False when the game
    // is not running (any more), or when it did not come to the body within the loopback wait.
    bool OnGame(const std::function<void()>& body);
    // Waits until the game thread has run `frames` more frames; false when it ended first.
    bool WaitFrames(uint32_t frames);
    // Runs `done` on the game thread once a frame until it answers true; false when the game
    // ended first, or when it did not within the loopback wait.
    bool WaitUntil(const std::function<bool()>& done);

    // From now on the world's time is the script's: the game view hands the map (its water,
    // sky, clouds and shore), the models' animations and the agent views (their poses,
    // headings and markers) no time between Advance calls, whatever time the game's frames
    // take, so what the world shows follows from the script alone. The rest of the game
    // (the agents' own movement, timers, the UI) keeps the real clock.
    void FixClock();
    // Moves the world's time on by `ms`: on the fixed clock in frames of GAME_SESSION_STEP_MS
    // (the last one the rest), on the real clock by letting that much of it pass. Returns
    // once the frame after the last step has begun, so everything the steps moved is done;
    // false when the game ended first.
    bool Advance(uint32_t ms);

    FakeGameSessionServer& Server() { return m_server; }
    const CTempDir& Folder() const { return m_folder; }

    // As the player does: the login the switches started accepts the territory's agreement
    // with Enter, and on the select screen, which lists the character, Enter plays it; the
    // authentication server answers the play with this server, whose connection is then
    // taken through its steps. True once the client is connected.
    bool Login();
    // Login's first part: the agreement accepted, up to the select screen listing the
    // character, which is not played. True once it is listed and can be played.
    bool ReachSelect();
    // The platform account the program runs under (the Steam stand-in's fake provider with
    // this account id): call before Run. Without it the program runs under none, as here.
    void PlatformAccount(uint64_t accountId);

    // The game view's camera (in map units, up -z, the horizontal field of view 0.9 radians
    // in the window's 4:3): from the next frame on the view stands there, whatever its own
    // camera would do.
    void SetCamera(const GameSessionCamera& camera);
    // Hands the view its own camera again: the last camera set stands until the view's camera
    // mode first reports one. Game thread (OnGame).
    void FreeCamera();
    // True once the map is loaded and its terrain has no build task left (*pending: how many).
    bool MapSettled(uint32_t* pending);
    // Reads every texture file asked for so far to its end, waiting for the file layer (the
    // game reads them over frames, as fast as the file layer delivers them), so a picture
    // taken next has its art whatever the machine's speed. Game thread (OnGame).
    static void FinishArt();
    // Places the view's camera at `camera` and reads back the window's frame (width x height,
    // the window's size; ARGB words, top row first) that the game view then draws, world and
    // HUD. False when there is no map or no picture.
    bool DrawWorld(const GameSessionCamera& camera, uint32_t width, uint32_t height, std::vector<uint32_t>* argb);

    GameSessionTimes Times() const;
    // The game thread's wall time in the map's load (the mission client's note up to the
    // game root's answer, the archive's reads among it) for the last map taken.
    double MapLoadSeconds() const;

    // Maps the game root took (the mission client's map-load notes it answered).
    uint32_t MapLoads() const;
    // The UI states (UI_STATE_*) the game's frames went through, in order, each once for as
    // long as it lasted.
    std::vector<uint32_t> UiStates() const;

    // The game window (game thread: the player's close goes through SDL's events, which the
    // test, linking SDL, posts with OnGame).
    HWindow Window() const;
    // True once the game's event context has run its quit.
    bool Ended() const;

    // The program's sound through OpenAL's loopback device instead of a device of the
    // machine's: call before Run. The mix then advances only as RenderSound asks, so what
    // the program plays waits, frozen, until the test listens.
    void HearSound();
    // Mixes `frames` stereo frames of the program's output into `out` (interleaved 16-bit,
    // 44100 Hz) on the game thread, between two events. False without the loopback route.
    bool RenderSound(uint32_t frames, int16_t* out);

    // Every log line at Error so far (UTF-8).
    std::vector<std::string> ErrorLines() const;
    // Every log line of the run, whatever its severity (UTF-8), once KeepLog was called
    // before Run.
    void KeepLog();
    std::vector<std::string> LogLines() const;
    // The game's event context records its events into this file (call before Run).
    void RecordEvents(const std::string& path);

    FakeWebGate& Gate() { return m_gate; }

private:
    bool Play();  // Login's second part: Enter plays the listed character

    CTempDir m_folder;
    FakeGameSessionServer m_server;
    FakeWebGate m_gate;
};
