// The whole program on the test map, headless on Mesa's software renderer: the session of the
// end-to-end test (tests/support/GameSession.h), its game view drawing the world every frame
// at 1024 x 768 from the golden image's camera while the creature and the player walk. One
// session per process: the benchmark runs once, its iterations the program's frames.
//
// Three kinds of frame take turns, in three interleaved rounds, so a change of the machine's
// load falls on all of them alike:
// - world: the HUD hidden as a cinematic hides it (the texts over agents stay);
// - hud: the HUD up;
// - windows: the HUD up with the inventory, chat, party and map windows open (the chat
//   expanded, as its key opens it; the party window shows for a player in a party, so the
//   scripted server makes the player the leader of a party of one before the frames count);
// - dolls1, dolls8, dolls16: the HUD up with 1, 8 or 16 dolls (the doll control, as the
//   hero and inventory windows show figures) over it, each the archive's player figure.
// Counters per kind: the game thread's CPU milliseconds a frame and its split into the game
// view's own duties (view: input, downloads, text cache, network flush, camera), the texts over
// agents placed (agent_text), the world (agent views, models and map updated, gathered and
// drawn), the interface (the frame system's layout and drawing of everything but the world, up
// to the frame's drawn message: the front end queues the draws), the present (the device's end
// of the frame: the back end's GL calls and the swap, and the events before the next frame) and
// the rest (the frame's own event, the HUD's ticks); the ratio of the hud and windows frames'
// game-thread CPU to the world frame's, of the dolls' to the hud frame's, and the process's CPU
// milliseconds a frame of each kind (Mesa's rasterising of the dolls' figures lands there),
// and the draw cache's batch draws and models a frame of each kind (the present follows them).
// Besides: frames per second and the process's CPU a frame over all frames (Mesa's threads
// rasterise), the process's peak resident memory and, per kind, its resident memory and heap
// in use at the end of its first turn (the heap's figure falls again when a kind's memory
// goes; the resident one mostly does not), the start to the game view (the program's start,
// the login through its screens, the map's load and the view's first frames) and the map's
// load from the archive (its terrain then builds over frames).
// To profile one kind alone (perf record of its frames only), name it in
// TV_SESSION_BENCH_KIND (world, hud, windows, dolls1, dolls8 or dolls16): every turn is then
// that kind, and the ratios between kinds are not given.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewTestHooks.h"
#include "Game/Ui/Game/GmViewWorldMap.h"
#include "TvContentIds.h"
#include "support/FakeGameServerParty.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"

namespace {

constexpr uint32_t ROUNDS = 3;
constexpr uint32_t FRAMES_PER_TURN = 60;
constexpr uint32_t SETTLE_FRAMES = 20;  // after a kind's change, before its frames count

enum Kind : uint32_t { KIND_WORLD, KIND_HUD, KIND_WINDOWS, KIND_DOLLS_1, KIND_DOLLS_8, KIND_DOLLS_16, KINDS };
constexpr const char* KIND_NAMES[KINDS] = {"world", "hud", "windows", "dolls1", "dolls8", "dolls16"};
constexpr uint32_t KIND_DOLLS[KINDS] = {0, 0, 0, 1, 8, 16};
// The dolls stand in a grid of 4 x 4 cells of this side (frame units) from the screen's
// bottom left, each a figure of the test archive's composite player in the full-body pose.
constexpr float DOLL_SIDE = 160.0f;
constexpr uint32_t DOLL_COLUMNS = 4;
// The dolls' child codes in the view, past its per-agent ranges.
constexpr uint32_t DOLL_CODE = 0x7000000;
// The HUD's chat window (the view's child 13).
constexpr uint32_t CHAT_CODE = 13;
// The party the player leads, and the server's message naming a player: {player, name}.
constexpr uint32_t PARTY = 4;
constexpr uint32_t CHAR_MSG_PLAYER_NAME = 0x58;

enum Bucket : uint32_t {
    BUCKET_VIEW,
    BUCKET_AGENT_TEXT,
    BUCKET_WORLD,
    BUCKET_INTERFACE,
    BUCKET_PRESENT,
    BUCKET_REST,
    BUCKETS
};
constexpr const char* BUCKET_NAMES[BUCKETS] = {"view", "agent_text", "world", "interface", "present", "rest"};

double PeakMegabytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

double ClockSeconds(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// The game thread's time, charged to the part it is in (game thread only). The view marks its
// parts; its per-frame work after the agent texts ends before the frame system lays out and
// draws, which lasts until the frame's drawn message (heard by the listener below); from there
// to the next frame's event the device ends the frame (the back end's drawing and the swap).
struct Split {
    double parts[BUCKETS] = {};
    uint32_t current = BUCKET_REST;
    double last = 0.0;
    bool afterTick = false;  // the view's after-tick has placed the agent texts this frame

    void Charge(uint32_t next) {
        const double now = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (last != 0.0) parts[current] += now - last;
        last = now;
        current = next;
    }
};
Split s_split;

void MarkPart(uint32_t part) {
    switch (part) {
        case GM_VIEW_PART_VIEW: s_split.Charge(BUCKET_VIEW); break;
        case GM_VIEW_PART_AGENT_TEXT:
            s_split.afterTick = true;
            s_split.Charge(BUCKET_AGENT_TEXT);
            break;
        case GM_VIEW_PART_WORLD: s_split.Charge(BUCKET_WORLD); break;
        default: s_split.Charge(s_split.afterTick ? BUCKET_INTERFACE : BUCKET_REST); break;
    }
}

void DrawnListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_DRAWN) {
        s_split.afterTick = false;
        s_split.Charge(BUCKET_PRESENT);
    }
    FrameDefProc(hdr, p1, p2);
}

void OnFrameEvent(const EventRecord*, const void*) {
    if (s_split.current == BUCKET_PRESENT) s_split.Charge(BUCKET_REST);
}

// Game thread: the game view's frame, found by its class under the root.
uint32_t FindView(uint32_t frame) {
    if (FrameHasClass(frame, GmViewProc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t view = FindView(child)) return view;
    return 0;
}

std::vector<uint32_t> s_dolls;

// The kind every turn takes when TV_SESSION_BENCH_KIND names one, else KINDS (each in turn).
uint32_t OnlyKind() {
    const char* name = std::getenv("TV_SESSION_BENCH_KIND");
    if (name)
        for (uint32_t kind = 0; kind < KINDS; ++kind)
            if (!std::strcmp(name, KIND_NAMES[kind])) return kind;
    return KINDS;
}

// Game thread: `count` dolls in the view (as its windows hold them), or none.
void ShowDolls(uint32_t view, uint32_t count) {
    for (uint32_t doll : s_dolls) FrameDestroy(doll);
    s_dolls.clear();
    const uint32_t style = DOLL_STYLE_CLEAR_DEPTH | DOLL_STYLE_NORMALIZE_HEIGHT;  // placed, not filling the view
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t doll = FrameCreate(view, style, DOLL_CODE + i, GmDollProc, nullptr, u"BenchDoll");
        const MathVec2 offset = {DOLL_SIDE * (float)(i % DOLL_COLUMNS), DOLL_SIDE * (float)(i / DOLL_COLUMNS)};
        const MathVec2 size = {DOLL_SIDE, DOLL_SIDE};
        FrameSetRect(doll, &offset, &size);
        const GmDollCameraMsg camera = {0, 0, 14};
        FrameSendMsg(doll, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
        FrameSendMsg(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)CharCliAppearancePack(3, 1), nullptr);
        const GmDollPoseMsg pose = {6, 1};
        FrameSendMsg(doll, DOLL_MSG_POSE, (void*)&pose, nullptr);
        s_dolls.push_back(doll);
    }
}

// Game thread: the view shows the kind's frame; the windows it opened (counted in *windows).
void ShowKind(uint32_t kind, uint32_t* windows) {
    const uint32_t view = FindView(IFrame::FrameGetRoot()->msg.m_id);
    if (!view) return;
    GmViewShowAllControls(view, GM_VIEW_SHOW_HUD, kind != KIND_WORLD);
    const bool open = kind == KIND_WINDOWS;
    uint32_t opened = 0;
    for (uint32_t dialog : {(uint32_t)GM_VIEW_DLG_INVENTORY, GM_VIEW_DLG_MAP_WINDOW})
        opened += GmViewDialogOpen(view, dialog, open, nullptr) != 0;
    GmViewParty(view, open);
    opened += open && FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN) != 0;
    // The chat window is a HUD child: open is its expanded state (every part shown), else closed.
    if (const uint32_t chat = FrameGetChild(view, CHAT_CODE)) {
        FrameSendMsg(chat, open ? GM_CHAT_MSG_OPEN_EXPANDED : GM_CHAT_MSG_CLOSE, nullptr, nullptr);
        uint32_t closed = 1;
        FrameSendMsg(chat, GM_CHAT_MSG_IS_CLOSED, nullptr, &closed);
        opened += open && !closed;
    }
    if (open) *windows = opened;
    ShowDolls(view, KIND_DOLLS[kind]);
}

struct KindTotals {
    double thread = 0.0;
    double process = 0.0;
    double parts[BUCKETS] = {};
    uint64_t frames = 0;
    // The draw cache's command list at the turn's end: its batch draws and their models (the
    // back end draws each model on its own, which the present's time follows).
    uint32_t draws = 0, models = 0;
    // The process's resident memory and its heap in use (the program's and Mesa's allocations
    // alike) at the end of the kind's first turn: the peak alone does not say which kind of
    // frame holds it, and in later rounds the dolls' textures, released a few frames late,
    // still count in the next kind's turn.
    double residentMB = 0.0, heapMB = 0.0;
};

double ResidentMegabytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0.0;
    unsigned long size = 0, resident = 0;
    const bool parsed = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    return parsed ? (double)resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0) : 0.0;
}

double HeapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return (double)(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Game thread: the batch draws and their models in the draw cache's command list.
void CountDraws(KindTotals* total) {
    uint32_t count = 0;
    const FrameCacheCmd* commands = IFrame::FrameCacheGetCommands(&count);
    total->draws = total->models = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (commands[i].kind == FRAME_CACHE_CMD_DRAW) {
            ++total->draws;
            total->models += commands[i].b;
        }
}

void BM_SessionFrame(benchmark::State& state) {
    static const bool s_ioEngine = (NtRegister(), true);  // the executive's I/O, as main gives it
    (void)s_ioEngine;
    const auto begun = std::chrono::steady_clock::now();
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        const double toView = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        if (!testing::Test::HasFatalFailure()) GameSceneCreateAgents(session);
        // The inventory window lists the player's own bags.
        if (!testing::Test::HasFatalFailure()) GameSceneEquipWeapon(session);
        // The party window lists the player's party: the player leads one of one.
        if (!testing::Test::HasFatalFailure()) {
            FakeGameSessionServer& server = session.Server();
            EXPECT_TRUE(server.Send(CHAR_MSG_PLAYER_NAME, {GAME_SCENE_PLAYER_ID, GAME_SESSION_CHARACTER}) &&
                        FakeGamePartyForm(server, PARTY, {GAME_SCENE_PLAYER_ID}) &&
                        FakeGamePartyOwn(server, PARTY, true) && server.Sync())
                << "the server's party did not reach the client";
        }
        if (testing::Test::HasFatalFailure()) {
            state.SkipWithError("the session did not enter the test map");
            return;
        }
        session.SetCamera(GAME_SCENE_CAMERA);
        uint32_t pending = 0;
        for (uint32_t frame = 0; frame < 600 && !session.MapSettled(&pending); ++frame) session.WaitFrames(1);
        uint32_t listener = 0;
        session.OnGame([&] {
            listener = FrameCreate(0, 0, 0, DrawnListenerProc, nullptr, u"BenchDrawnListener");
            FrameSubscribeMsg(listener, FRAME_MSG_DRAWN);
            EventAddHandler(EVENT_FRAME, OnFrameEvent, 0);
            GmViewTestSetPartMark(MarkPart);
        });
        uint64_t step = 0;
        for (uint32_t frame = 0; frame < 60; ++frame) {
            GameSceneKeepMoving(session, step++, 50, 80);
            session.WaitFrames(1);
        }
        KindTotals totals[KINDS];
        uint32_t windows = 0;
        const auto start = std::chrono::steady_clock::now();
        const double processBefore = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const uint64_t framesBefore = session.Times().frames;
        uint32_t turn = 0, framesInTurn = 0;
        const uint32_t only = OnlyKind();
        Split before;
        GameSessionTimes timesBefore = {};
        double processTurn = 0.0;
        for (auto _ : state) {
            const uint32_t kind = only < KINDS ? only : turn % KINDS;
            if (framesInTurn == 0) {
                session.OnGame([&] { ShowKind(kind, &windows); });
                for (uint32_t frame = 0; frame < SETTLE_FRAMES; ++frame) {
                    GameSceneKeepMoving(session, step++, 50, 80);
                    session.WaitFrames(1);
                    // The dolls' art arrives over the first frames.
                    if (frame == SETTLE_FRAMES / 2 && KIND_DOLLS[kind])
                        session.OnGame([] { CGameSession::FinishArt(); });
                }
                session.OnGame([&] { before = s_split; });
                timesBefore = session.Times();
                processTurn = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            }
            GameSceneKeepMoving(session, step++, 50, 80);
            session.WaitFrames(1);
            if (++framesInTurn == FRAMES_PER_TURN) {
                Split after;
                KindTotals& total = totals[kind];
                session.OnGame([&] {
                    after = s_split;
                    CountDraws(&total);
                });
                const GameSessionTimes timesAfter = session.Times();
                if (!total.frames) {
                    total.residentMB = ResidentMegabytes();
                    total.heapMB = HeapMegabytes();
                }
                total.thread += timesAfter.thread - timesBefore.thread;
                total.process += ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processTurn;
                total.frames += timesAfter.frames - timesBefore.frames;
                for (uint32_t b = 0; b < BUCKETS; ++b) total.parts[b] += after.parts[b] - before.parts[b];
                framesInTurn = 0;
                ++turn;
            }
        }
        session.OnGame([&] {
            ShowDolls(0, 0);
            GmViewTestSetPartMark(nullptr);
            EventRemoveHandler(EVENT_FRAME, OnFrameEvent);
            FrameDestroy(listener);
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double process = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const double frames = (double)(session.Times().frames - framesBefore);
        state.counters["fps"] = frames / seconds;
        state.counters["process_cpu_ms"] = 1000.0 * process / frames;
        state.counters["start_to_view_s"] = toView;
        state.counters["map_load_ms"] = 1000.0 * session.MapLoadSeconds();
        state.counters["peak_MB"] = PeakMegabytes();
        state.counters["windows_open"] = windows;
        for (uint32_t kind = 0; kind < KINDS; ++kind) {
            const KindTotals& total = totals[kind];
            if (!total.frames) continue;
            const std::string name = KIND_NAMES[kind];
            state.counters[name + "_thread_ms"] = 1000.0 * total.thread / (double)total.frames;
            state.counters[name + "_process_ms"] = 1000.0 * total.process / (double)total.frames;
            state.counters[name + "_resident_MB"] = total.residentMB;
            state.counters[name + "_heap_MB"] = total.heapMB;
            state.counters[name + "_draws"] = total.draws;
            state.counters[name + "_models"] = total.models;
            for (uint32_t b = 0; b < BUCKETS; ++b)
                state.counters[name + "_" + BUCKET_NAMES[b] + "_ms"] = 1000.0 * total.parts[b] / (double)total.frames;
        }
        const KindTotals& world = totals[KIND_WORLD];
        if (world.frames && world.thread > 0.0)
            for (uint32_t kind : {(uint32_t)KIND_HUD, (uint32_t)KIND_WINDOWS})
                if (totals[kind].frames)
                    state.counters[std::string(KIND_NAMES[kind]) + "_to_world"] =
                        (totals[kind].thread / (double)totals[kind].frames) / (world.thread / (double)world.frames);
        const KindTotals& hud = totals[KIND_HUD];
        if (hud.frames && hud.thread > 0.0)
            for (uint32_t kind : {(uint32_t)KIND_DOLLS_1, (uint32_t)KIND_DOLLS_8, (uint32_t)KIND_DOLLS_16})
                if (totals[kind].frames)
                    state.counters[std::string(KIND_NAMES[kind]) + "_to_hud"] =
                        (totals[kind].thread / (double)totals[kind].frames) / (hud.thread / (double)hud.frames);
    });
}
BENCHMARK(BM_SessionFrame)->Iterations(ROUNDS* KINDS* FRAMES_PER_TURN)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
