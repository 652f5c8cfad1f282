// Test knob of the decode thread: lets a test wait for tasks to finish instead of guessing
// how long a decode takes.
#pragma once

#include <cstdint>

// Tasks that have finished their runs since the process started.
uint32_t SndDecodeTestFinishedCount();
// Waits until at least `count` tasks have finished, at most timeoutMs; false on time-out.
bool SndDecodeTestWaitFinished(uint32_t count, uint32_t timeoutMs);
// Decode tasks (whole files and streams) that have published their result.
uint32_t SndDecodeTestResultCount();
bool SndDecodeTestWaitResults(uint32_t count, uint32_t timeoutMs);
// Passes of the decode thread over its queue; waiting for two more than now guarantees a
// whole pass that began after the call.
uint32_t SndDecodeTestPassCount();
bool SndDecodeTestWaitPasses(uint32_t count, uint32_t timeoutMs);
