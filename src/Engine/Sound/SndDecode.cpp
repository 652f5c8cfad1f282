// The decode thread: one queue of tasks under the decode lock, run newest first in passes;
// a task that wants to run again sets the next wait, a finished one moves to the finished
// list, whose tasks the game thread destroys in its sweep.

#include <algorithm>
#include <list>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Sound/SndDecodeInternal.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndLevelFilter.h"
#include "Engine/Sound/SndMusicAddOn.h"
#include "Engine/Sound/Snd.h"
#include "Platform/Sync/Sync.h"

using namespace ISndDecode;

// HandleCreate and HandleGet must be given the same key, so SndDecodeAdopt and SndDecodeLookup
// both take it from here.
constexpr uint32_t SND_DECODE_ACCESS_KEY = HandleKey('s', 'd', 'e', 'c');
constexpr uint32_t SND_DECODE_SWEEP_MS = 166;

namespace ISndDecode {
uint32_t s_wholeFileCount;
std::atomic<bool> s_running{true};
}  // namespace ISndDecode

static CSyncCritSect* s_lock;  // guards s_queue and s_finished
static CSyncEvent* s_wake;     // auto reset: a task was queued, or the thread must stop
static std::list<CDecodeTask*> s_queue;
static std::list<CDecodeTask*> s_finished;
static HThread s_decodeThread;
static uint32_t s_finishedTotal;  // under s_lock
static uint32_t s_resultTotal;    // under s_lock
static uint32_t s_passTotal;      // under s_lock
static CSyncEvent* s_taskFinished;  // auto reset, for tests that wait on a decode
static uint32_t s_lastSweep;

// SndDecodeStop and SndDecodeSweep read a null s_lock as "nothing was ever queued", so the lock
// and both events are made together.
static void SndDecodeMakeSync() {
    // Built once and kept: tasks may be queued (and fades started) before the thread runs.
    if (!s_lock) {
        s_lock = new CSyncCritSect;
        s_wake = new CSyncEvent(false, false);
        s_taskFinished = new CSyncEvent(false, false);
    }
}

// Closing the handle orphans the task instead of deleting it, as the decode thread may be running
// it. With m_handle null, the sweep deletes it once it has finished.
CDecodeTaskHandle::~CDecodeTaskHandle() {
    if (m_task) {
        m_task->m_handle = nullptr;
        m_task->m_hasHandle.store(false, std::memory_order_release);
    }
}

CDecodeTask::~CDecodeTask() {
    if (m_filter) SndFilterReleaseLast(m_filter);
    if (m_sound) SndGetDevice()->ReleaseSound(m_sound);
    if (m_handle) m_handle->m_task = nullptr;
    // SndDecodeStop clears s_running before it deletes the leftover tasks, so none of them calls
    // back during shutdown.
    if (m_callback && s_running.load()) m_callback(m_callbackArg);
}

void CDecodeTask::SetDone() {
    // Pairs with the acquire in SndDecodePoll: m_sound, m_bufferSize and m_format must be written
    // before this store. It also precedes the count, so a test that sees the new total finds the
    // result ready.
    m_done.store(1, std::memory_order_release);
    s_lock->Enter();
    ++s_resultTotal;
    s_lock->Leave();
    s_taskFinished->Set();
}

void ISndDecode::SndDecodeQueue(CDecodeTask* task) {
    SndDecodeMakeSync();
    s_lock->Enter();
    s_queue.push_back(task);
    s_lock->Leave();
    s_wake->Set();
}

// One pass over the queue. Returns the wait until the next pass (ms).
static uint32_t SndDecodeRunAll() {
    s_lock->Enter();
    // Tasks queued during the pass land behind the marker and run in the next one.
    auto marker = s_queue.insert(s_queue.end(), nullptr);
    uint32_t wait = SYNC_WAIT_INFINITE;
    while (marker != s_queue.begin()) {
        auto it = std::prev(marker);
        CDecodeTask* task = *it;
        s_queue.erase(it);
        // The lock is dropped while a task runs, so the game thread can queue or sweep meanwhile.
        // The task is then in neither list, which is why SndDecodeStop joins the thread before it
        // gathers them.
        s_lock->Leave();
        int again = task->Run();
        s_lock->Enter();
        if (again) {
            wait = std::min(wait, task->GetInterval());
            // Inserting right behind the marker keeps the queue's order. With A, B, marker, B runs
            // first and gives marker, B; then A gives marker, A, B. A task C queued meanwhile
            // stays last and runs first in the next pass.
            s_queue.insert(std::next(marker), task);
        } else {
            s_finished.push_back(task);
            ++s_finishedTotal;
            s_taskFinished->Set();
        }
    }
    s_queue.erase(marker);
    ++s_passTotal;
    s_lock->Leave();
    s_taskFinished->Set();
    return wait;
}

static uint32_t SndDecodeThreadProc(ExeThread*) {
    uint32_t wait = SYNC_WAIT_INFINITE;
    for (;;) {
        // The event stays set if a task is queued during a pass or before the thread exists, so
        // even an infinite wait returns at once. A wake runs the whole queue, so a task may run
        // sooner than the interval it asked for.
        s_wake->Wait(wait);
        if (!s_running.load() || SndGetDevice()->HasDeviceError()) break;
        wait = SndDecodeRunAll();
    }
    return 0;
}

int SndDecodeStart() {
    Mp3Startup();
    SndAddOnLoad();
    SndDecodeMakeSync();
    // Must precede the thread's creation: after an earlier SndDecodeStop the flag is false, and
    // the thread would end at its first wake.
    s_running.store(true);
    ASSERT(!s_decodeThread);
    s_decodeThread = ExeThreadCreate(SndDecodeThreadProc, nullptr, u"DsDecodeThread");
    return 1;
}

void SndDecodeStop() {
    s_running.store(false);
    if (s_decodeThread) {
        s_wake->Set();
        ExeThreadJoin(s_decodeThread);
        s_decodeThread = nullptr;
    }
    if (!s_lock) return;
    std::list<CDecodeTask*> all;
    s_lock->Enter();
    all.splice(all.end(), s_queue);
    all.splice(all.end(), s_finished);
    s_lock->Leave();
    // Deleting a task clears its handle's m_task, so an owner that polls later gets 1 with a null
    // sound.
    for (CDecodeTask* task : all) delete task;
    SndAddOnUnload();
}

void SndDecodeSweep() {
    uint32_t now = SndGetNow();
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps.
    if (now - s_lastSweep < SND_DECODE_SWEEP_MS || !s_lock) return;
    s_lastSweep = now;
    std::list<CDecodeTask*> done;
    s_lock->Enter();
    while (!s_finished.empty()) {
        CDecodeTask* task = s_finished.front();
        s_finished.pop_front();
        // A task with a callback goes even while its handle is open, since its destructor makes
        // the call. A held task without one ends the sweep but moves to the back: with H held in
        // H, X, Y, this sweep frees nothing and the next one frees X and Y.
        if (!task->m_handle || task->m_callback) {
            done.push_back(task);
        } else {
            // Its owner has not taken the result yet: look again next time.
            s_finished.push_back(task);
            break;
        }
    }
    s_lock->Leave();
    // Deleted outside the lock, because the destructors release device sounds and run callbacks.
    for (CDecodeTask* task : done) delete task;
}

uint32_t SndDecodeGetWholeFileCount() { return s_wholeFileCount; }

static HDecodeTask SndDecodeAdopt(CDecodeTask* task) {
    CDecodeTaskHandle* obj = new CDecodeTaskHandle;
    obj->m_task = task;
    task->m_handle = obj;
    task->m_hasHandle.store(true);
    HHandle handle = HandleCreate(obj, "HDecodeTask", SND_DECODE_ACCESS_KEY, nullptr, nullptr);
    // Queued last, because the decode thread may run the task at once and both links must be in
    // place by then.
    SndDecodeQueue(task);
    return (HDecodeTask)(void*)handle;
}

HDecodeTask SndDecodeStartFile(HFile file, const void* data, uint32_t size, uint32_t flags, CSndFilter* filter) {
    ASSERT_TEXT(data, "fileDataPtr");
    const uint8_t* bytes = (const uint8_t*)data;
    CDecodeTask* task = (flags & SND_FLAG_STREAMING) ? SndDecodeNewStream(file, bytes, size, flags, filter)
                                                     : SndDecodeNewWholeFile(file, bytes, size, flags, filter);
    return SndDecodeAdopt(task);
}

static CDecodeTaskHandle* SndDecodeLookup(HDecodeTask handle) {
    ASSERT(handle);
    return (CDecodeTaskHandle*)HandleGet(HandleOf(handle), SND_DECODE_ACCESS_KEY);
}

int SndDecodePoll(HDecodeTask* handle, SndDeviceSound** sound, uint32_t* bytes, WAVEFORMATEX* format) {
    ASSERT(handle && *handle);
    *sound = nullptr;
    *bytes = 0;
    CDecodeTask* task = SndDecodeLookup(*handle)->m_task;
    if (!task) {
        HandleClose(HandleOf(*handle));
        *handle = nullptr;
        return 1;
    }
    // Everything the decode thread wrote before it released the flag is visible after it.
    if (!task->m_done.load(std::memory_order_acquire)) return 0;
    if (task->m_sound) {
        ASSERT_TEXT(format, "wfx");
        // The caller gets a reference of its own, as the task releases its reference when it is
        // destroyed.
        SndGetDevice()->AddRefSound(task->m_sound);
        *sound = task->m_sound;
        *bytes = task->m_bufferSize;
        *format = task->m_format;
    }
    // A whole-file task is finished with after one result. A stream that has a sound keeps its
    // handle, so its owner stays linked to the task.
    if (!task->IsStream() || !task->m_sound) {
        HandleClose(HandleOf(*handle));
        *handle = nullptr;
    }
    return 1;
}

int SndDecodeSetCallback(HDecodeTask handle, SndDecodeCallback fn, void* arg) {
    CDecodeTask* task = SndDecodeLookup(handle)->m_task;
    // The task is already gone, so no destructor is left to make the call; fn runs here and its
    // result is returned.
    if (!task) return fn ? fn(arg) : 0;
    task->m_callback = fn;
    task->m_callbackArg = fn ? arg : nullptr;
    task->m_hasCallback.store(fn != nullptr, std::memory_order_release);
    return 0;
}

void SndStartFade(SndDeviceSound* sound, uint32_t durationMs, int32_t baseVolume) {
    ASSERT_TEXT(sound, "buffer");
    // A fade gets no handle, so nobody polls it and the sweep may delete it as soon as it
    // finishes.
    SndDecodeQueue(SndDecodeNewFade(sound, durationMs, baseVolume));
}

bool SndDecodeReadTrim(const void* data, uint32_t size, uint32_t* headTrim, uint32_t* tailTrim) {
    const uint8_t* p = (const uint8_t*)data;
    *headTrim = *tailTrim = 0;
    // The size is tested first so that short data is never read. The two trims follow the three
    // letters at offsets 3 and 7, unaligned, hence the byte-wise loads.
    if (size < SND_TRIM_HEADER_BYTES || p[0] != 'A' || p[1] != 'M' || p[2] != 'P') return false;
    *headTrim = ByteLoadLe32(p + 3);
    *tailTrim = ByteLoadLe32(p + 7);
    return true;
}

uint32_t SndDecodeTestFinishedCount() {
    SndDecodeMakeSync();
    s_lock->Enter();
    uint32_t n = s_finishedTotal;
    s_lock->Leave();
    return n;
}

bool SndDecodeTestWaitFinished(uint32_t count, uint32_t timeoutMs) {
    // The event is shared with results and passes, so each wake only prompts another look at the
    // total. The timeout covers each wait, not the whole call. Totals are never reset: at 5, wait
    // for 6 to catch the next task.
    while (SndDecodeTestFinishedCount() < count)
        if (!s_taskFinished->Wait(timeoutMs)) return false;
    return true;
}

uint32_t SndDecodeTestResultCount() {
    SndDecodeMakeSync();
    s_lock->Enter();
    uint32_t n = s_resultTotal;
    s_lock->Leave();
    return n;
}

bool SndDecodeTestWaitResults(uint32_t count, uint32_t timeoutMs) {
    while (SndDecodeTestResultCount() < count)
        if (!s_taskFinished->Wait(timeoutMs)) return false;
    return true;
}

uint32_t SndDecodeTestPassCount() {
    SndDecodeMakeSync();
    s_lock->Enter();
    uint32_t n = s_passTotal;
    s_lock->Leave();
    return n;
}

bool SndDecodeTestWaitPasses(uint32_t count, uint32_t timeoutMs) {
    while (SndDecodeTestPassCount() < count)
        if (!s_taskFinished->Wait(timeoutMs)) return false;
    return true;
}
