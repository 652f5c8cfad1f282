// The decode tasks behind HDecodeTask, shared by the thread (SndDecode.cpp) and the task
// kinds (SndDecodeMp3.cpp, SndDecodeFade.cpp).
#pragma once

#include <atomic>
#include <vector>

#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/SndDecode.h"

namespace ISndDecode {

class CDecodeTask;

// What HDecodeTask names. Its last release makes the task forget it.
class CDecodeTaskHandle : public CRefObj {
public:
    ~CDecodeTaskHandle() override;
    CDecodeTask* m_task = nullptr;  // null once the task is gone; game thread only
};

class CDecodeTask {
public:
    virtual ~CDecodeTask();
    // Decode thread. Nonzero: run again after GetInterval ms.
    virtual int Run() = 0;
    virtual uint32_t GetInterval() const = 0;
    virtual bool IsStream() const { return false; }

    // The run of a stream goes on only while its owner waits for it: the handle is open and
    // no callback is set. Both change on the game thread while the decode thread reads them.
    bool OwnerWaits() const { return m_hasHandle.load(std::memory_order_acquire) && !m_hasCallback.load(std::memory_order_acquire); }

    CDecodeTaskHandle* m_handle = nullptr;  // game thread
    std::atomic<bool> m_hasHandle{false};
    std::atomic<bool> m_hasCallback{false};
    uint32_t m_flags = 0;
    // Results: written by the decode thread before m_done is released, read by the game
    // thread only after it has acquired m_done.
    SndDeviceSound* m_sound = nullptr;
    uint32_t m_bufferSize = 0;
    WAVEFORMATEX m_format = {};
    std::atomic<int> m_done{0};
    // Publishes the results above (decode thread).
    void SetDone();
    CSndFilter* m_filter = nullptr;  // a reference, or null
    SndDecodeCallback m_callback = nullptr;  // game thread
    void* m_callbackArg = nullptr;
};

// Task kinds. `file` is duplicated; data stays valid while it is open.
CDecodeTask* SndDecodeNewWholeFile(HFile file, const uint8_t* data, uint32_t size, uint32_t flags, CSndFilter* filter);
CDecodeTask* SndDecodeNewStream(HFile file, const uint8_t* data, uint32_t size, uint32_t flags, CSndFilter* filter);
CDecodeTask* SndDecodeNewFade(SndDeviceSound* sound, uint32_t durationMs, int32_t baseVolume);

// Appends the task to the queue under the decode lock and wakes the thread.
void SndDecodeQueue(CDecodeTask* task);
// Counts whole-file tasks alive (game thread).
extern uint32_t s_wholeFileCount;
extern std::atomic<bool> s_running;

}  // namespace ISndDecode
