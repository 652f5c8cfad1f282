// The file threads that fill double-buffered files ahead of their readers: one shared
// thread for disk and memory streams, a dedicated one per network stream so that a stalled
// socket holds up no other stream. Used by MixFile only.
#pragma once

#include "Mixer/MixerTypes.h"

namespace IMixer {

class MixFile;
class MixFileThread;

// Joins the file to its thread (creating the thread when needed). Reader's thread.
MIX_RESULT MixFileThreadAttach(MixFile* file);
// Leaves the thread; a dedicated thread goes with its file. Call with no fill pending.
void MixFileThreadDetach(MixFile* file);
// The library's global file lock, or null before the first system initialised.
struct OsCrit;
OsCrit* MixFileLock();
// Asks the thread to run a pass over its files. Any thread.
void MixFileThreadWake(MixFileThread* thread);

}  // namespace IMixer
