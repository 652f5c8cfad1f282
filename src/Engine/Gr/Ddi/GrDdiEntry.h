// What every back-end entry shares: the single-thread rule, the array of device contexts
// by device index, and the walk over one buffer of records. A back end keeps one
// CDdiBackEnd for its contexts and hands Execute its interpreter of one record.
// The walk never trusts a record's size: a record (or a batch) that is shorter than its
// header or runs past the buffer ends the walk with DDI_RESULT_ERROR.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/GrDdi.h"

// Copies a record's structure out when the record is long enough to hold it; false (the
// caller answers DDI_RESULT_ERROR) when it is not.
template <typename T>
inline bool DdiRecordRead(const uint8_t* record, uint32_t bytes, T* out) {
    if (bytes < sizeof(T)) {
        LogMsgA(LOG_ERROR, "Graphics command %u is %u bytes, shorter than its %u",
                DdiRecordLoad<DdiCommand>(record).command, bytes, (uint32_t)sizeof(T));
        return false;
    }
    *out = DdiRecordLoad<T>(record);
    return true;
}

// Runs a device command whose record is one structure: DDI_RESULT_ERROR when the record is
// too short, else the step's answer.
template <typename T, typename Context>
inline uint32_t DdiRecordRun(const uint8_t* record, uint32_t bytes, Context* context,
                             uint32_t (*step)(Context*, const T&)) {
    T cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    return step(context, cmd);
}

// The set-clip-planes record with its planes (planeBytes each) behind it, and the
// textures-used record with its words copied out: false (logged; the caller answers
// DDI_RESULT_ERROR) when the record is too short for what its count says.
inline bool DdiRecordReadClipPlanes(const uint8_t* record, uint32_t bytes, DdiCmdSetClipPlanes* cmd,
                                    size_t planeBytes) {
    if (!DdiRecordRead(record, bytes, cmd)) return false;
    if ((bytes - sizeof(*cmd)) / planeBytes < cmd->count) {
        LogMsgA(LOG_ERROR, "Clip-plane record of %u bytes for %u planes", bytes, cmd->count);
        return false;
    }
    return true;
}
inline bool DdiRecordReadTexturesUsed(const uint8_t* record, uint32_t bytes, DdiCmdTexturesUsed* cmd,
                                      std::vector<uint32_t>* words) {
    if (!DdiRecordRead(record, bytes, cmd)) return false;
    if ((bytes - sizeof(*cmd)) / sizeof(uint32_t) < cmd->wordCount) {
        LogMsgA(LOG_ERROR, "Used-texture record of %u bytes for %u words", bytes, cmd->wordCount);
        return false;
    }
    words->resize(cmd->wordCount);
    if (cmd->wordCount) memcpy(words->data(), record + sizeof(*cmd), words->size() * sizeof(uint32_t));
    return true;
}

// A read-back from a target of no pixels (zero width or height): the caller's buffer is
// cleared, as for a back end without pixels to give, and the read-back is refused, so the
// caller never takes what the buffer held before for the frame.
inline uint32_t DdiReadBackNothing(const DdiCmdReadBack& cmd) {
    const Coord2u none = {0, 0};
    const Coord2u destDims = {cmd.width, cmd.height};
    cmd.callback(cmd.bits, cmd.format, &destDims, nullptr, cmd.format, 0, &none);
    return DDI_RESULT_UNSUPPORTED;
}

template <typename Context>
class CDdiBackEnd {
public:
    // One record: the device's context (null before its create command), the record, and
    // the bytes it occupies (for a batch the whole batch), all inside the buffer.
    typedef uint32_t (*CommandProc)(uint32_t deviceIndex, Context* context, const uint8_t* record, uint32_t bytes);

    CDdiBackEnd() = default;
    CDdiBackEnd(const CDdiBackEnd&) = delete;
    CDdiBackEnd& operator=(const CDdiBackEnd&) = delete;

    // Interprets a buffer and answers the last record's result, device lost and reset
    // requested counting as success. checkThreadFirst: whether the thread is checked before
    // the context array grows or after.
    uint32_t Execute(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records, CommandProc command,
                     bool checkThreadFirst) {
        if (checkThreadFirst) CheckThread();
        if (m_contexts.Count() <= deviceIndex) m_contexts.GrowCount(deviceIndex, true);
        ASSERT_TEXT(deviceIndex < m_contexts.Count(), "index < m_count");
        if (!checkThreadFirst) CheckThread();
        Context* context = m_contexts[deviceIndex];
        uint32_t result = DDI_RESULT_OK;
        for (uint32_t at = 0; at < bytes;) {
            uint32_t consumed = RecordBytes(records + at, bytes - at);
            if (!consumed) return DDI_RESULT_ERROR;
            result = command(deviceIndex, context, records + at, consumed);
            if (result == DDI_RESULT_DEVICE_LOST || result == DDI_RESULT_DEVICE_RESET) result = DDI_RESULT_OK;
            at += consumed;
        }
        return result;
    }

    // A device's create command: the query table taken over, a new context (its device index
    // set, then `init` run) in the device's slot, and `create`'s answer. The context stays in
    // its slot even when creation fails: the front end's destroy command takes it away.
    uint32_t CreateContext(uint32_t deviceIndex, const uint8_t* record, uint32_t bytes, DdiQueryTable* query,
                           void (*init)(Context*), uint32_t (*create)(Context*, const DdiCmdCreateDevice&)) {
        DdiCmdCreateDevice cmd;
        if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
        *query = *cmd.queryTable;
        Context*& slot = Slot(deviceIndex);
        ASSERT(!slot);
        slot = new Context{};
        slot->deviceIndex = deviceIndex;
        init(slot);
        return create(slot, cmd);
    }

    // A device's destroy command: `destroy`'s answer for a context (DDI_RESULT_NO_DEVICE
    // without one), then the context freed and its slot emptied.
    uint32_t DestroyContext(uint32_t deviceIndex, Context* context, uint32_t (*destroy)(Context*)) {
        uint32_t result = context ? destroy(context) : DDI_RESULT_NO_DEVICE;
        Context*& slot = Slot(deviceIndex);
        delete slot;
        slot = nullptr;
        Trim();
        return result;
    }

    // The context slot of a device, the array grown to hold it.
    Context*& Slot(uint32_t deviceIndex) {
        if (m_contexts.Count() <= deviceIndex) m_contexts.GrowCount(deviceIndex, true);
        return m_contexts[deviceIndex];
    }

    // Drops the null slots at the end; an empty array leaves the back end to whichever
    // thread calls it next.
    void Trim() {
        uint32_t count = m_contexts.Count();
        while (count && !m_contexts[count - 1]) --count;
        m_contexts.SetCount(count);
        if (!count) m_threadId.store(0);
    }

    uint32_t ContextCount() const { return m_contexts.Count(); }

private:
    void CheckThread() {
        uintptr_t threadId = (uintptr_t)pthread_self();
        uintptr_t owner = 0;
        if (m_threadId.compare_exchange_strong(owner, threadId)) return;
        ASSERT_TEXT(owner == threadId, "s_threadId == threadId");
    }

    // The bytes the record at `at` occupies, or 0 when its size cannot be right.
    static uint32_t RecordBytes(const uint8_t* at, uint32_t remaining) {
        if (remaining < sizeof(DdiCommand)) return Broken(0, 0, remaining);
        DdiCommand header = DdiRecordLoad<DdiCommand>(at);
        uint32_t consumed = header.size;
        if (header.command == DDI_CMD_DRAW_BATCH) {
            if (header.size < sizeof(DdiCmdDrawBatch) || remaining < sizeof(DdiCmdDrawBatch))
                return Broken(header.command, header.size, remaining);
            consumed = DdiRecordLoad<DdiCmdDrawBatch>(at).batchBytes;
            if (consumed < header.size) return Broken(header.command, consumed, remaining);
        }
        if (consumed < sizeof(DdiCommand) || consumed % 4 || consumed > remaining)
            return Broken(header.command, consumed, remaining);
        return consumed;
    }

    static uint32_t Broken(uint32_t command, uint32_t size, uint32_t remaining) {
        LogMsgA(LOG_ERROR, "Graphics command %u claims %u bytes with %u left; the rest of the buffer is dropped",
                command, size, remaining);
        return 0;
    }

    std::atomic<uintptr_t> m_threadId{0};
    Array<Context*> m_contexts{64};
};
