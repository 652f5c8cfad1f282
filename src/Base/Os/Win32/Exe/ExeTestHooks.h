// Test knobs of the executive.
#pragma once

#include <cstdint>

typedef void (*ExeApiProc)(void* param);

// Sets the deadlock watch's event, standing in for the key chord that the input layer
// cannot read yet, and waits until the watch has written the "Check Deadlock" report it
// asks for. False, at once, when the watch was never started.
bool ExeTestCheckDeadlock();

// The processor count the engine sizes its workers by, in place of the machine's; only
// before the engine starts.
void ExeTestSetProcessorCount(uint32_t processors);
// The number of workers the running engine started.
uint32_t ExeTestWorkerCount();

// Queues proc(param) to the port, as the engine's "post procedure" operation does; a
// worker runs it. The engine must be running.
void ExeTestPostProc(ExeApiProc proc, void* param);

// The process clock (ExeTimeGetMs) reads ms from now on, until ExeTestUseRealTime; each
// call makes the timer thread look at its queue again.
void ExeTestSetTimeMs(uint32_t ms);
void ExeTestUseRealTime();
