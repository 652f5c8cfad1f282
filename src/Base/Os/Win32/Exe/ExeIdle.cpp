// The list of idle procedures. Workers copy it under its lock and run the copy outside it,
// so adding or removing never waits for a running procedure.
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"

static std::mutex s_idleLock;
static Array<ExeIdleProc> s_idleProcs;

void ExeIdleProcAdd(ExeIdleProc proc) {
    ExeIoStart();
    std::lock_guard<std::mutex> hold(s_idleLock);
    s_idleProcs.Add(proc);
}

void ExeIdleProcRemove(ExeIdleProc proc) {
    std::lock_guard<std::mutex> hold(s_idleLock);
    for (uint32_t i = 0; i < s_idleProcs.Count(); ++i) {
        if (s_idleProcs[i] != proc) continue;
        s_idleProcs.RemoveSwap(i);
        return;
    }
}

void IExe::IdleProcsCopy(Array<ExeIdleProc>* procs) {
    std::lock_guard<std::mutex> hold(s_idleLock);
    procs->Copy(s_idleProcs.Ptr(), s_idleProcs.Count());
}

uint32_t IExe::IdleProcCount() {
    std::lock_guard<std::mutex> hold(s_idleLock);
    return s_idleProcs.Count();
}
