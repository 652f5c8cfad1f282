#include "Base/Os/Win32/Exe/Exe.h"
#include "support/CallLog.h"

int ExeMain(ExeProgramProc start, ExeProgramProc end) {
    start();
    end();
    return 0;
}

void ExeIoStart() {}
void IoQuit() { CallLogAdd("IoQuit"); }
void IoWaitForQuit() {}

void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear) {
    CallLogAdd("ExeThreadSetWatchFlags(" + std::to_string(set) + "," + std::to_string(clear) + ")");
}
