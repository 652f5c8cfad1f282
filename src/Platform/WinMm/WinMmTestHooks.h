// How tests script the wave devices and read what was done to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/WinMm/WinMm.h"

// Forgets every device, failure and logged call (no handle may be open).
void WinMmTestReset();
// Adds a device; `accepts` (null: everything) says which formats it opens.
void WinMmTestAddOut(const char* name, bool (*accepts)(const WinMmWaveFormat& format));
void WinMmTestAddIn(const char* name);
// Every later call named `call` ("OutOpen", "OutPrepare", "OutWrite", "InOpen",
// "InPrepare", "InAdd", "InStart") answers `result` until the next reset.
void WinMmTestFail(const char* call, uint32_t result);
// Plays `bytes` of the open wave-out device's written looping header (nothing without one)
// and returns them; the position grows by `bytes` either way.
std::vector<uint8_t> WinMmTestPlay(uint32_t bytes);
// Fills the oldest queued header of the open wave-in device with `fill` bytes and calls
// the opener's function; waits (on the device's condition) until a header is queued.
void WinMmTestRecordBlock(uint8_t fill);
// Waits until the open wave-in device holds `count` queued headers.
void WinMmTestWaitQueued(uint32_t count);
// The calls so far, one line each ("OutOpen 0 44100 2 16 tag 1").
std::vector<std::string> WinMmTestCalls();
