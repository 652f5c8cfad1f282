// The decode thread "DsDecodeThread" and its tasks: whole-file MP3 decodes into a device
// sound, MP3 streams that keep a looping device buffer filled, and volume fades of sounds
// being stopped. The game thread creates tasks, polls them through HDecodeTask handles and
// destroys finished ones in a periodic sweep; the decode thread only runs them. Each task's
// results are published by its done flag (release) and read only after it (acquire).
#pragma once

#include <cstdint>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Sound/SndDevice.h"

HANDLE_TYPE(HDecodeTask);

class CSndFilter;

// A completion callback; its result is handed back by SndDecodeSetCallback when the task
// is already gone.
typedef int (*SndDecodeCallback)(void* arg);

// --- Thread ------------------------------------------------------------------------------
// Starts the decode thread (REQUIRES: not running, "!s_decodeThread"). Returns 1.
int SndDecodeStart();
// Stops the thread and waits for it; destroys every task, queued or finished. Game thread.
void SndDecodeStop();
// The finished-task sweep: at most every 166 ms destroys the finished tasks nobody waits
// for. Game thread, once per sound update.
void SndDecodeSweep();
// Whole-file decode tasks alive (the cache bounds new loads with it). Game thread.
uint32_t SndDecodeGetWholeFileCount();

// --- Tasks -------------------------------------------------------------------------------
// A task over `size` bytes of MP3 data at `data` (REQUIRES: "fileDataPtr"), which stay
// valid while `file` is open: the task keeps a duplicate of the file handle. With
// SND_FLAG_STREAMING a stream task, else a whole-file task. The caller closes the handle.
// A level filter (may be null) is set up with the decoded format and measures all the
// task decodes; the task holds a reference to it.
HDecodeTask SndDecodeStartFile(HFile file, const void* data, uint32_t size, uint32_t flags,
                               CSndFilter* filter = nullptr);
// 0 while the task runs. 1 when finished: *sound is the device sound with one reference
// for the caller (null when the decode failed), with its bytes and format. The handle is
// closed and cleared unless it is a stream that delivered a sound (the stream goes on
// until its owner closes the handle).
int SndDecodePoll(HDecodeTask* handle, SndDeviceSound** sound, uint32_t* bytes, WAVEFORMATEX* format);
// Calls fn(arg) when the task is destroyed (while the decoder runs), or at once, returning
// its result, when the task is already gone. A null fn clears the callback. A task with a
// callback stops running and is swept without waiting for its handle.
int SndDecodeSetCallback(HDecodeTask handle, SndDecodeCallback fn, void* arg);
// Fades `sound` from baseVolume (device units) to silence over durationMs and lets it go;
// takes its own reference. A 0 ms fade is silent at once.
void SndStartFade(SndDeviceSound* sound, uint32_t durationMs, int32_t baseVolume);

// The trim header that may precede MP3 data: 'A' 'M' 'P', then the sample values to drop
// at the start and at the end of the decoded data (u32 each, little-endian).
constexpr uint32_t SND_TRIM_HEADER_BYTES = 11;
// True when data begins with a trim header (files of 10 bytes or less have none).
bool SndDecodeReadTrim(const void* data, uint32_t size, uint32_t* headTrim, uint32_t* tailTrim);
