// The client program: the first thread starts the program, waits for the quit event and
// shuts the program down; a SIGINT or SIGTERM takes the program's own quit path. Before
// anything runs, the program gives the runtime its crash report and the executive its I/O
// engine.
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Game/Main/MainCli.h"

int main() {
    ErrReportRegister();
    NtRegister();
    return ExeMain(MainCliStart, MainCliShutdown, MainCliRequestQuit);
}
