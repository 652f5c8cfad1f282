// The whole program on the test map, headless on Mesa's software renderer: the session of the
// end-to-end test (tests/support/GameSession.h), its game view drawing the world and the HUD
// every frame at 1024 x 768 from the golden image's camera while the creature and the player
// walk. One iteration is one of the program's frames. Counters: frames per second; the game
// thread's CPU milliseconds a frame (events, network, the interface, the game view's world and
// HUD, the present); the CPU time of the whole process a frame (Mesa's threads rasterise); the
// process's peak resident memory; the map's load from the archive (its terrain then builds over
// frames). One session per process: the benchmark runs once.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"

namespace {

double PeakMegabytes() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return (double)usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// The CPU time of every thread of the process (Mesa's among them).
double ProcessSeconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

void BM_SessionFrame(benchmark::State& state) {
    static const bool s_ioEngine = (NtRegister(), true);  // the executive's I/O, as main gives it
    (void)s_ioEngine;
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (!testing::Test::HasFatalFailure()) GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) {
            state.SkipWithError("the session did not enter the test map");
            return;
        }
        session.SetCamera(GAME_SCENE_CAMERA);
        uint32_t pending = 0;
        for (uint32_t frame = 0; frame < 600 && !session.MapSettled(&pending); ++frame) session.WaitFrames(1);
        uint64_t step = 0;
        for (uint32_t frame = 0; frame < 60; ++frame) {
            GameSceneKeepMoving(session, step++, 50, 80);
            session.WaitFrames(1);
        }
        const GameSessionTimes before = session.Times();
        const auto start = std::chrono::steady_clock::now();
        const double processBefore = ProcessSeconds();
        for (auto _ : state) {
            GameSceneKeepMoving(session, step++, 50, 80);
            session.WaitFrames(1);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double process = ProcessSeconds() - processBefore;
        const GameSessionTimes after = session.Times();
        const double frames = (double)(after.frames - before.frames);
        state.counters["fps"] = frames / seconds;
        state.counters["game_thread_ms"] = 1000.0 * (after.thread - before.thread) / frames;
        state.counters["process_cpu_ms"] = 1000.0 * process / frames;
        state.counters["map_load_ms"] = 1000.0 * session.MapLoadSeconds();
        state.counters["peak_MB"] = PeakMegabytes();
    });
}
BENCHMARK(BM_SessionFrame)->Iterations(600)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
