// The client program: the first thread starts the program, waits for the quit event and
// shuts the program down; a SIGINT or SIGTERM asks the event loop to quit.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Engine/Event/Event.h"
#include "Game/Main/MainCli.h"

int main() { return ExeMain(MainCliStart, MainCliShutdown, EventQuit); }
