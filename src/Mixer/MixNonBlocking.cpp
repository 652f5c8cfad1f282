// The non-blocking open worker: placeholder creation, the queue, and the worker's pass.
#include "Mixer/MixNonBlocking.h"

#include <mutex>

#include "Mixer/MixMem.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixStream.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixThread.h"

namespace IMixer {

// Opens sounds in the background: the caller gets a placeholder at once, and one shared worker
// thread fills that same object later. Creation copies the arguments into a request, attaches it
// to the placeholder and queues it; a pass on the worker takes the oldest request, does the open,
// seek or subsound switch, and stores the result before the open state. The open state also
// selects the work, so it must be set before queueing. Where both locks are needed, the worker
// list's lock is taken before the worker's own.
struct NonBlockingWorker {
    MixLink m_link;
    Thread m_thread;
    MixLink m_queue;  // oldest first
    // Guards the queue between requesting threads and the pass; it is not held during an open, so
    // a slow file does not block new requests.
    std::mutex m_lock;
    // Atomic because the pass reads it without the lock while shutdown clears it from another
    // thread.
    std::atomic<bool> m_running{false};
    bool m_busy = false;
};

namespace {
// The library-wide list of workers. A plain mutex: two threads may make the first request
// at once, and a lock created on first use would race with itself.
std::mutex s_workersLock;
MixLink s_workers;

void NonBlockingPass(void* argument) {
    NonBlockingWorker* worker = (NonBlockingWorker*)argument;
    if (!worker->m_running) return;
    NonBlockingRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> hold(worker->m_lock);
        if (!worker->m_queue.IsEmpty()) {
            MixLink* first = worker->m_queue.m_next;
            first->Unlink();
            request = first->Owner<NonBlockingRequest>();
        }
        worker->m_busy = request != nullptr;
    }
    if (!request) return;
    SoundI* sound = request->m_sound;
    // Points at the request's own copy, since the caller's record may be gone by the time the
    // worker runs.
    MixCreateSoundInfo* info = request->m_hasInfo ? &request->m_info : nullptr;
    MIX_RESULT r = MIX_OK;
    int32_t state = sound->m_openState;
    if (state == MIX_OPENSTATE_LOADING) {
        const void* name = request->m_data ? request->m_data
                           : (request->m_mode & MIX_MODE_UNICODE) ? (const void*)request->m_name16
                                                                  : (const void*)request->m_name;
        SoundI* out = nullptr;
        // The placeholder goes in as the last argument so that the open fills it in place; the
        // non-blocking bit is removed because this call is to do the work here, on the worker.
        r = SoundCreate(request->m_system, name, request->m_mode & ~MIX_MODE_NONBLOCKING, info, &out, sound);
        if (r == MIX_OK && info && info->m_initialSoundGroup) sound->SetSoundGroup(info->m_initialSoundGroup);
    } else if (state == MIX_OPENSTATE_SEEKING && sound->IsStream()) {
        // A subsound switch of a shared decoder, or a seek to the stored position.
        Stream* stream = (Stream*)sound;
        int32_t subsound = stream->m_pendingSubsound;
        // Reset once taken, so a later seek is not mistaken for a switch: 3 gives
        // SwitchSubsound(3, 0), while -1 gives a seek to m_initialPosition.
        stream->m_pendingSubsound = -1;
        r = subsound >= 0 ? stream->SwitchSubsound(subsound, 0)
                          : stream->SetPosition(stream->m_initialPosition, MIX_UNIT_PCM);
        if (r == MIX_OK) r = stream->Flush();
    }
    {
        std::lock_guard<std::mutex> hold(worker->m_lock);
        request->m_worker = nullptr;
    }
    request->m_result = r;
    sound->m_openResult = r;
    if (info && info->m_nonBlocking) sound->m_userData = info->m_userData;
    // Publishing the state hands the sound to its caller: everything above is written.
    int32_t done = r == MIX_OK ? MIX_OPENSTATE_READY : MIX_OPENSTATE_ERROR;
    sound->m_openState = done;
    if (sound->m_parent) sound->m_parent->m_openState = done;
    if (info && info->m_nonBlocking) info->m_nonBlocking(sound, r);
    std::lock_guard<std::mutex> hold(worker->m_lock);
    worker->m_busy = false;
}

void NonBlockingDestroy(NonBlockingWorker* worker) {
    worker->m_link.Unlink();
    // Cleared before the stop so that a pass starting now returns without taking another request.
    worker->m_running = false;
    worker->m_thread.Stop();
    // Requests never taken leave their sounds failed rather than loading for ever.
    while (!worker->m_queue.IsEmpty()) {
        MixLink* first = worker->m_queue.m_next;
        first->Unlink();
        NonBlockingRequest* request = first->Owner<NonBlockingRequest>();
        // The thread has been stopped, so the rest of the queue is emptied without the lock;
        // completion callbacks are not called for these requests.
        request->m_worker = nullptr;
        request->m_result = MIX_ERR_NOT_INITIALISED;
        request->m_sound->m_openResult = MIX_ERR_NOT_INITIALISED;
        request->m_sound->m_openState = MIX_OPENSTATE_ERROR;
    }
    MIX_DELETE(worker);
}
}  // namespace

MIX_RESULT NonBlockingQueue(NonBlockingRequest* request) {
    NonBlockingWorker* worker = nullptr;
    {
        // Held through lookup, creation and linking, so simultaneous first requests share one
        // worker and shutdown cannot free it before the request is in its queue.
        std::lock_guard<std::mutex> list(s_workersLock);
        if (!s_workers.IsEmpty()) {
            worker = s_workers.m_next->Owner<NonBlockingWorker>();
        } else {
            worker = MIX_NEW(NonBlockingWorker);
            if (!worker) return MIX_ERR_NO_MEMORY;
            worker->m_link.m_owner = worker;
            worker->m_queue.m_owner = worker;
            // Set before the thread starts, because a pass that finds it false returns at once.
            worker->m_running = true;
            MIX_RESULT r = worker->m_thread.Start("QMix thread for QMIX_NONBLOCKING", &NonBlockingPass, worker, 1,
                                                  32768, true, 0);
            if (r != MIX_OK) {
                // The worker is not in the list yet, so it can simply be deleted, and the next
                // request tries again with a new one.
                MIX_DELETE(worker);
                return r;
            }
            s_workers.PushBack(&worker->m_link);
        }
        std::lock_guard<std::mutex> hold(worker->m_lock);
        request->m_worker = worker;
        request->m_link.m_owner = request;
        worker->m_queue.PushBack(&request->m_link);
    }
    worker->m_thread.Wake();
    return MIX_OK;
}

void NonBlockingShutdown() {
    std::lock_guard<std::mutex> list(s_workersLock);
    while (!s_workers.IsEmpty()) NonBlockingDestroy(s_workers.m_next->Owner<NonBlockingWorker>());
}

void NonBlockingFree(void* request) {
    if (request) MIX_DELETE((NonBlockingRequest*)request);
}

MIX_RESULT NonBlockingCreateSound(SystemI* sys, const void* name, uint32_t mode, MixCreateSoundInfo* info,
                                  SoundI** out) {
    *out = nullptr;
    if (info && info->m_size != MIX_CREATE_SOUND_INFO_SIZE) return MIX_ERR_BAD_PARAM;
    NonBlockingRequest* request = MIX_NEW(NonBlockingRequest);
    if (!request) return MIX_ERR_NO_MEMORY;
    auto fail = [&](MIX_RESULT r) {
        MIX_DELETE(request);
        return r;
    };
    request->m_system = sys;
    request->m_mode = mode;
    if (info) {
        request->m_info = *info;
        request->m_hasInfo = true;
    }
    if (mode & (MIX_MODE_OPEN_MEMORY | MIX_MODE_OPEN_MEMORY_POINT | MIX_MODE_OPEN_USER)) {
        // Only the pointer is kept: the caller's data must stay valid until the open has finished.
        request->m_data = name;
    } else if (mode & MIX_MODE_UNICODE) {
        const char16_t* text = (const char16_t*)name;
        uint32_t n = 0;
        for (; text[n]; ++n) {
            if (n == NONBLOCKING_NAME_CHARS) return fail(MIX_ERR_BAD_PARAM);
            request->m_name16[n] = text[n];
        }
    } else {
        const char* text = (const char*)name;
        uint32_t n = 0;
        for (; text[n]; ++n) {
            // A 256-character name fits: its last character lands at index 255 and the
            // zero-initialised element 256 ends it. With 257, text[256] is not zero and the call
            // fails.
            if (n == NONBLOCKING_NAME_CHARS) return fail(MIX_ERR_BAD_PARAM);
            request->m_name[n] = text[n];
        }
    }
    SoundI* sound = nullptr;
    if (mode & MIX_MODE_STREAM) {
        Stream* stream = MIX_NEW(Stream);
        if (!stream) return fail(MIX_ERR_NO_MEMORY);
        stream->m_openedNonBlocking = true;
        sound = stream;
    } else {
        // The object the output makes for the sound, filled in once the format is known.
        uint32_t m = mode;
        if (!(m & MIX_MODE_SOFTWARE)) {
            Output* o = sys->m_output;
            ChannelPool* pool = o ? ((m & MIX_MODE_3D) ? o->m_pool3d : o->m_pool2d) : nullptr;
            // With no output, no pool or an empty pool, the sample is made in software: hardware
            // 3D with a 3D pool count of 0 becomes software 3D. Only the local copy changes; the
            // sound keeps the requested bits.
            if (!pool || pool->Count() == 0) m = (m & ~MIX_MODE_HARDWARE) | MIX_MODE_SOFTWARE;
        }
        Sample* sample = nullptr;
        MIX_RESULT r = sys->CreateSample(m, nullptr, &sample);
        if (r != MIX_OK) return fail(r);
        sound = sample;
    }
    sound->m_system = sys;
    sound->m_mode = mode & ~MIX_MODE_NONBLOCKING;
    sound->m_openState = MIX_OPENSTATE_LOADING;
    // From here the request belongs to the sound, so later failures release the sound instead of
    // calling fail.
    sound->m_nonBlocking = request;
    request->m_sound = sound;
    OsCrit* lock = MixLibrary().m_libraryLock;
    if (lock) OsCritEnter(lock);
    sys->m_sounds.PushBack(&sound->m_link);
    if (lock) OsCritLeave(lock);
    MIX_RESULT r = NonBlockingQueue(request);
    if (r != MIX_OK) {
        sound->m_openResult = r;
        sound->m_openState = MIX_OPENSTATE_ERROR;
        sound->Release(true);
        return r;
    }
    *out = sound;
    return MIX_OK;
}

}  // namespace IMixer
