// Link-time fakes of neighbouring modules: a test compiles the module under test from its
// sources and links these in place of the neighbours' libraries. Each fake records its
// calls in the call log and answers from the knobs below; a test sets the knobs first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeKnobs {
    std::u16string installPath;            // InGetInstallPath
    bool isAdmin = true;                   // InIsAdmin
    bool checkInstance = true;             // DownloadCheckInstance
    bool downloadStart = true;             // DownloadStart
    std::vector<uint32_t> headlessStates;  // DownloadUpdateHeadless, in turn; then 4
    bool netInit = true;                   // NetGameClientInit
    bool uiStart = true;                   // UiStart
    uint32_t deviceMode = 3;               // GrDeviceGetMode
};

extern FakeKnobs g_fake;

// Runs the context that EventCreate made, as the event loop would: the start event, then
// up to `frames` frames (frame handlers, then timers), then the quit event once a quit was
// requested or the frames ran out; the destroyed context signals the quit event.
void FakeEventRun(uint32_t frames);
// Delivers one event with a 32-bit payload to the context's handlers.
void FakeEventDeliver(uint32_t id, uint32_t payload);

// Runs the idle procedures added to the fake executive once, as an idle turn of worker
// workerNumber would; returns the smallest wait they asked for.
uint32_t FakeExeIdleTurn(uint32_t nowMs, uint32_t workerNumber);
bool FakeExeHasIdleProcs();
