// The executive: the process main function, the quit event the first thread waits on, and
// the deadlock-watch flags. The first thread starts the program, waits for the quit event
// and shuts the program down; everything else runs on other threads.
#pragma once

#include <cstdint>

typedef void (*ExeProgramProc)();

// The process main function: runs start, waits for the quit event, runs end. Returns 0.
int ExeMain(ExeProgramProc start, ExeProgramProc end);

// Makes sure the engine runs; file, socket and idle-procedure users call it first.
void ExeIoStart();
// Sets the quit event: the first thread's wait ends. Any thread.
void IoQuit();
// Blocks until IoQuit; returns at once when the engine was never started.
void IoWaitForQuit();

// flags = (flags | set) & ~clear; a non-zero set starts the deadlock watch once.
void ExeThreadSetWatchFlags(uint32_t set, uint32_t clear);
