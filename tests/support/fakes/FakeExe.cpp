/*
 * Stands in for the program shell: ExeMain runs the program's start and end procedures back to
 * back, and idle procedures run only when the test calls FakeExeIdleTurn. The I/O calls do nothing
 * beyond some logging, and file opens fail.
 */
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/IoFile.h"
#include "support/CallLog.h"
#include "support/fakes/Fakes.h"

#include <cstdlib>
#include <vector>

static std::vector<ExeIdleProc> s_idleProcs;

static int s_exitCode;

// The third procedure is never called. The exit code is read after end returns, so a code set by
// either procedure counts.
int ExeMain(ExeProgramProc start, ExeProgramProc end, ExeProgramProc) {
    start();
    end();
    return s_exitCode;
}

void ExeSetExitCode(int code) {
    CallLogAdd("ExeSetExitCode(" + std::to_string(code) + ")");
    s_exitCode = code;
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
        // The last entry fills the gap, so removal can change the calling order: taking a from a,
        // b, c leaves c, b. Only the first match goes.
        s_idleProcs[i] = s_idleProcs.back();
        s_idleProcs.pop_back();
        return;
    }
}

uint32_t FakeExeIdleTurn(uint32_t nowMs, uint32_t workerNumber) {
    // A copy lets a procedure remove itself or others during the turn.
    std::vector<ExeIdleProc> procs = s_idleProcs;
    uint32_t wait = 0xFFFFFFFF;
    for (ExeIdleProc proc : procs) {
        uint32_t next = proc(nowMs, workerNumber);
        // The shortest wait wins: answers of 50 and 20 give 20, and with no procedures the result
        // stays 0xFFFFFFFF.
        if (next < wait) wait = next;
    }
    return wait;
}

bool FakeExeHasIdleProcs() { return !s_idleProcs.empty(); }

void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear) {
    CallLogAdd("ExeThreadSetWatchFlags(" + std::to_string(set) + "," + std::to_string(clear) + ")");
}

// The file layer: no file ever opens here, so nothing else of it is reached.
HIoFile IoFileOpen(const char16_t*, IoFileNotifyProc, uint32_t* error, uint32_t, void*, uint64_t*, uint64_t*) {
    *error = IO_ERROR_NOT_FOUND;
    return nullptr;
}
uint32_t IoFileRead(HIoFile, void*, uint64_t, uint32_t, uint32_t, void*) { abort(); }
uint32_t IoFileWrite(HIoFile, const void*, uint64_t, uint32_t, uint32_t, void*) { abort(); }
uint32_t IoFileTruncate(HIoFile, bool, uint64_t, void*) { abort(); }
uint32_t IoFileQueueNotify(HIoFile, bool, void*) { abort(); }
bool IoFileWait(HIoFile, uint32_t, uint32_t) { abort(); }
void IoFileClose(HIoFile, uint64_t) { abort(); }
bool IoFileDelete(const char16_t*) { return false; }
