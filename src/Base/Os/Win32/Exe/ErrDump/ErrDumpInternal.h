// Parts shared by the capture, signal and pause files of the crash-report capture.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ErrDump/ErrDump.h"

namespace IErrDump {

// The registers of a signal's machine context (a ucontext_t).
void ErrDumpContextFromSignal(ErrDumpContext* context, const void* ucontext);
// Fills context->frames with the calling thread's stack walk, from the frame whose program
// counter is startPc outwards; from the innermost frame when startPc is 0 or never seen.
void ErrDumpWalk(ErrDumpContext* context, uint64_t startPc);

}  // namespace IErrDump
