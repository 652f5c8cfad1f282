// The soak run (not in CI): the session of the end-to-end test on the test map with the world
// drawn every frame and the creature and the player walking back and forth, for ten minutes or
// `--seconds N`. The resident memory is sampled every tenth of the run; it passes when the
// memory at the end is at most 1 % above the memory after the first minute (a sixth of a
// shorter run), when no line was logged at Error and the program ended normally; Mesa
// rasterises on the drawing thread (see main). Build it in the sanitizer or thread-sanitizer
// build and run it with the tests' sanitizer options to have the sanitizers watch it (the
// growth is then not judged):
//   SessionSoakBench [--seconds N]
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "TvContentIds.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A sanitizer's allocator keeps freed blocks in quarantine or shadow for a while, which
// grows the resident memory for minutes: the run then answers for the sanitizers' reports,
// not for the growth.
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// The process's resident memory in kilobytes (/proc/self/status), 0 when unknown.
uint64_t ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The bytes the C heap has handed out and not taken back (the program's own allocations,
// apart from the mappings of the graphics driver); the sanitizers' allocator keeps its own.
double HeapInUseMb() { return (double)mallinfo2().uordblks / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
    double seconds = 600;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--seconds") && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    if (!(seconds > 0)) return 2;
    const double settle = std::min(60.0, seconds / 6);
    // Mesa's software rasteriser hands each frame to its rasteriser threads through a pool of
    // scenes that it enlarges, and keeps, whenever those threads fall behind: the resident
    // memory then steps up by megabytes at moments the machine's load decides. That is the
    // graphics driver's pipelining, not the program's memory, so the run rasterises on the
    // drawing thread unless the caller chose otherwise (LP_NUM_THREADS=8 brings the threads back).
    setenv("LP_NUM_THREADS", "0", 0);
    NtRegister();
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    bool entered = false, moving = true;
    uint64_t baseline = 0, last = 0, frames = 0;
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (!testing::Test::HasFatalFailure()) GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        entered = true;
        session.SetCamera(GAME_SCENE_CAMERA);
        const auto start = std::chrono::steady_clock::now();
        auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        uint64_t step = 0;
        uint32_t sample = 0;
        const uint64_t firstFrame = session.Times().frames;
        auto previous = std::chrono::steady_clock::now();
        for (double now = 0; now < seconds && moving; now = elapsed()) {
            const auto tick = std::chrono::steady_clock::now();
            const uint32_t ms = (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(tick - previous).count();
            previous = tick;
            moving = GameSceneKeepMoving(session, step++, ms ? ms : 1, 100) && session.WaitFrames(1);
            if (!baseline && now >= settle) {
                baseline = ResidentKb();
                std::printf("%7.1f s  resident %8.1f MB  heap in use %8.1f MB  (baseline)\n", now,
                            baseline / 1024.0, HeapInUseMb());
            }
            if (now >= (sample + 1) * seconds / 10) {
                ++sample;
                std::printf("%7.1f s  resident %8.1f MB  heap in use %8.1f MB\n", now, ResidentKb() / 1024.0,
                            HeapInUseMb());
                std::fflush(stdout);
            }
        }
        last = ResidentKb();
        frames = session.Times().frames - firstFrame;
        std::printf("%7.1f s  resident %8.1f MB  heap in use %8.1f MB  (end), %llu frames (%.1f a second)\n",
                    elapsed(), last / 1024.0, HeapInUseMb(), (unsigned long long)frames, frames / elapsed());
    });
    const double growth = baseline ? 100.0 * ((double)last - (double)baseline) / (double)baseline : 0.0;
    const size_t errors = session.ErrorLines().size();
    for (const std::string& line : session.ErrorLines()) std::printf("error line: %s\n", line.c_str());
    std::printf("memory after the first %.0f s grew %.2f %%; %zu error lines; exit code %d\n", settle, growth, errors,
                code);
    const bool passed = entered && moving && baseline && (growth <= 1.0 || SANITIZED) && !errors && code == 0;
    if (SANITIZED)
        std::printf("the memory's growth is not judged: the sanitizer's allocator holds freed memory back\n");
    std::printf("%s\n", passed ? "PASSED" : "FAILED");
    return passed ? 0 : 1;
}
