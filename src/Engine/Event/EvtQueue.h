// The event queue of a context: any thread appends variable-length records under the
// queue's lock into chained byte buffers; the context's run takes the whole chain under
// the lock and reads it outside, so handlers never run with the lock held.
// A record is {u16 id (bit 15: from the outside source), u16 payload bytes, payload},
// padded to 4 bytes from the start of its buffer's data area; it never straddles buffers.
#pragma once

#include <cstdint>
#include <mutex>

#include "Base/Rtl/List.h"

constexpr uint32_t SOURCE_FLAG = 0x8000;

// m_flags bits.
constexpr uint32_t EVT_QUEUE_CLOSED = 1;       // EVENT_QUIT was appended; appends are refused
constexpr uint32_t EVT_QUEUE_MARK_SOURCE = 2;  // appended records carry SOURCE_FLAG

struct EvtQueueNode;

class EvtQueue {
public:
    EvtQueue();
    ~EvtQueue();  // frees every buffer; no reader may be active
    EvtQueue(const EvtQueue&) = delete;
    EvtQueue& operator=(const EvtQueue&) = delete;

    uint32_t m_flags = 0;  // under m_lock
    CListBase m_readers;
    List<EvtQueueNode> m_used;  // in order of writing
    List<EvtQueueNode> m_free;  // kept for reuse
    std::mutex m_lock;
};

// A reader, on the stack of the reading run: it owns the buffers it took from the queue.
struct EvtQueueReader {
    EvtQueueReader();
    CLink link;  // in the queue's readers
    EvtQueue* queue = nullptr;
    List<EvtQueueNode> nodes;
    EvtQueueNode* current = nullptr;
};

// Appends one record with payload data followed by data2. False when the queue is closed
// or the payload exceeds 65535 bytes. Any thread.
bool EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2,
                    bool source);
// The same with the queue's own source bit, read under the queue's lock.
bool EvtQueuePost(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2 = 0,
                  const void* data2 = nullptr);
// From now on the queue's own source bit is set (EVT_QUEUE_MARK_SOURCE). Any thread.
void EvtQueueMarkSource(EvtQueue* queue);
// Application event EVENT_APP: {code, target, total payload bytes} and then each piece.
// False when the queue is closed or the pieces exceed 65523 bytes.
bool EvtQueueAppendApp(EvtQueue* queue, uint32_t target, uint32_t code, uint32_t pieces, const void* const* pointers,
                       const uint32_t* lengths);
// Appends every whole recorded event at data (a recording's form) with its recorded source
// bit, and adds the bytes taken to *bytes. True when anything was taken.
bool EvtQueueFeed(EvtQueue* queue, const void* data, uint32_t available, uint32_t* bytes);
bool EvtQueueIsEmpty(EvtQueue* queue);
uint32_t EvtQueueBytes(EvtQueue* queue);  // unread bytes, records and padding

// Reading, by the context's run only. Next returns the payload of the next record, valid
// until the next call, or null at the end. Unread puts back the record just read (only
// 4-byte payloads are ever put back); EndRead returns what is left unread to the front of
// the queue, so it is read first next time.
void EvtQueueBeginRead(EvtQueue* queue, EvtQueueReader* reader);
const void* EvtQueueNext(EvtQueueReader* reader, uint32_t* id, uint32_t* bytes, bool* source);
void EvtQueueUnread(EvtQueueReader* reader, uint32_t id, uint32_t bytes, bool source);
void EvtQueueEndRead(EvtQueueReader* reader);
