#include <limits>

#include "Base/Rtl/Time.h"
#include "Net/Msg/MsgInternal.h"

// Flush queues: connections with pending output wait here for the per-frame check, so
// small messages of one frame leave together. No timer: a queue is only flushed when
// its owner asks.

MsgQueue* MsgQueueCreate(uint32_t intervalMs) {
    MsgQueue* queue = new MsgQueue;
    queue->m_intervalMs = intervalMs;
    queue->m_lastFlushMs = TimeGetMs() - intervalMs - 1;  // the first check is due at once
    return queue;
}

void MsgQueueDestroy(MsgQueue* queue) {
    queue->m_conns.UnlinkAll();
    delete queue;
}

void MsgQueueFlush(MsgQueue* queue) {
    queue->m_lastFlushMs = TimeGetMs();
    while (MsgConn* conn = queue->m_conns.Head()) {
        queue->m_conns.Unlink(conn);
        MsgConnFlushIfPending(conn);
    }
}

void MsgQueueSetInterval(MsgQueue* queue, uint32_t ms) { queue->m_intervalMs = ms; }

float MsgQueueGetTimeToFlush(MsgQueue* queue) {
    if (queue->m_conns.IsEmpty()) return std::numeric_limits<float>::infinity();
    // The clock starts near a wrap: compare by signed difference.
    int32_t ms = (int32_t)(queue->m_lastFlushMs + queue->m_intervalMs - TimeGetMs());
    return (float)ms * 0.001f;
}
