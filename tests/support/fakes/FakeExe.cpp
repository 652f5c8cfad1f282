#include "Base/Os/Win32/Exe/Exe.h"
#include "support/CallLog.h"
#include "support/fakes/Fakes.h"

#include <vector>

static std::vector<ExeIdleProc> s_idleProcs;

int ExeMain(ExeProgramProc start, ExeProgramProc end, ExeProgramProc) {
    start();
    end();
    return 0;
}

void ExeIoStart() {}
void IoQuit() { CallLogAdd("IoQuit"); }
void IoWaitForQuit() {}
void IoSleep(uint32_t) {}

void ExeIdleProcAdd(ExeIdleProc proc) {
    CallLogAdd("ExeIdleProcAdd");
    s_idleProcs.push_back(proc);
}

void ExeIdleProcRemove(ExeIdleProc proc) {
    CallLogAdd("ExeIdleProcRemove");
    for (size_t i = 0; i < s_idleProcs.size(); ++i) {
        if (s_idleProcs[i] != proc) continue;
        s_idleProcs[i] = s_idleProcs.back();
        s_idleProcs.pop_back();
        return;
    }
}

uint32_t FakeExeIdleTurn(uint32_t nowMs, uint32_t workerNumber) {
    std::vector<ExeIdleProc> procs = s_idleProcs;
    uint32_t wait = 0xFFFFFFFF;
    for (ExeIdleProc proc : procs) {
        uint32_t next = proc(nowMs, workerNumber);
        if (next < wait) wait = next;
    }
    return wait;
}

bool FakeExeHasIdleProcs() { return !s_idleProcs.empty(); }

void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear) {
    CallLogAdd("ExeThreadSetWatchFlags(" + std::to_string(set) + "," + std::to_string(clear) + ")");
}
