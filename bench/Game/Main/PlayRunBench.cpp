// The test program's start to the game view against the tests' servers on loopback
// (tests/support/TvPlayServers.h), as a player gets there: the update check against the file
// server, the login by switches through the web gate and the authentication server, the select
// screen's Play clicked once it can play, and the scripted game server's instance load of the
// test map, until the game view shows. Under a display of its own (Xvfb, llvmpipe). Counters:
// the program's peak memory in MiB at the game view. Each iteration is a whole run; the time
// is the run's own (manual time), the servers' and the folder's setup left out.
#include <benchmark/benchmark.h>
#include <signal.h>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "support/TvPlayServers.h"

namespace {

void BM_StartToTheGameView(benchmark::State& state) {
    static const bool s_ioEngine = (NtRegister(), true);  // the file server's I/O, as the tests' main gives it
    (void)s_ioEngine;
    if (TvRunScreen().Display().empty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    for (auto _ : state) {
        TvPlayServers servers;
        servers.Serve([](FakeGameSessionServer& game) { game.WaitClosed(); });
        CTvRun run(servers.run);
        double ms = 0;
        if (!run.FillFolder() || !TvPlayToTheGameView(run, TvRunScreen().Display(), &ms)) {
            state.SkipWithError("the game view did not show");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        state.counters["peak_MiB"] = (double)run.PeakMemoryKiB() / 1024.0;
        kill(run.Pid(), SIGTERM);
        run.WaitForExit(TV_RUN_EXIT_MS);
    }
}
BENCHMARK(BM_StartToTheGameView)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
