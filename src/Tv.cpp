// The client program: the first thread starts the program, waits for the quit event and
// shuts the program down; a SIGINT or SIGTERM takes the program's own quit path.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Game/Main/MainCli.h"

int main() { return ExeMain(MainCliStart, MainCliShutdown, MainCliRequestQuit); }
