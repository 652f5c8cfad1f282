// Non-blocking opens: a sound created with MIX_MODE_NONBLOCKING comes back at once as a
// placeholder in the loading state while a process-wide worker thread opens it in place.
// One worker serves every system, in queue order, one request per wake; it ends when the
// last initialised system closes. The placeholder refuses use until its state is ready;
// its open state is the only field other threads read while the open runs, and the
// completion callback (from the record) runs on the worker once the sound is filled.
#pragma once

#include <cstdint>

#include "Mixer/Mixer.h"
#include "Mixer/MixList.h"

namespace IMixer {

class SoundI;
class SystemI;
struct NonBlockingWorker;

constexpr uint32_t NONBLOCKING_NAME_CHARS = 256;

// Attached to the placeholder sound; freed with it.
struct NonBlockingRequest {
    MixLink m_link;  // in its worker's queue
    SoundI* m_sound = nullptr;
    SystemI* m_system = nullptr;
    NonBlockingWorker* m_worker = nullptr;
    uint32_t m_mode = 0;
    const void* m_data = nullptr;  // memory opens: the caller's image
    char m_name[NONBLOCKING_NAME_CHARS + 1] = {};
    char16_t m_name16[NONBLOCKING_NAME_CHARS + 1] = {};  // MIX_MODE_UNICODE
    MixCreateSoundInfo m_info = {};
    bool m_hasInfo = false;
    MIX_RESULT m_result = MIX_OK;
};

// The placeholder for a non-blocking open (a stream, or the sample the output would make)
// with its request queued; MIX_OK with `*sound` set, or the failure with `*sound` null. A
// name longer than 256 characters is MIX_ERR_BAD_PARAM (cut, it would name another file).
MIX_RESULT NonBlockingCreateSound(SystemI* system, const void* name, uint32_t mode, MixCreateSoundInfo* info,
                                  SoundI** sound);
// Queues the sound's request on the worker (made on first need) and wakes it.
MIX_RESULT NonBlockingQueue(NonBlockingRequest* request);
// Frees a request that is no longer queued (the sound's release).
void NonBlockingFree(void* request);
// Stops and frees every worker (the last initialised system's close).
void NonBlockingShutdown();

}  // namespace IMixer
