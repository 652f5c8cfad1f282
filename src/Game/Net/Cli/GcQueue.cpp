#include "Base/Rtl/Err.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

// The send queue of the network client's connections and its per-frame flush. It stands
// apart from the rest of the client so that the user interface's frame step, which calls
// the flush, does not bring the whole client into whatever links the interface.

namespace {

constexpr uint32_t GC_FLUSH_MS = 16;  // one frame at 60 frames per second

MsgQueue* s_queue;

}  // namespace

MsgQueue* GcApiQueue() { return s_queue; }

void GcQueueCreate() {
    ASSERT(!s_queue);
    s_queue = MsgQueueCreate(GC_FLUSH_MS);
}

void GcQueueDestroy() {
    if (!s_queue) return;
    MsgQueueDestroy(s_queue);
    s_queue = nullptr;
}

void NetGameClientSetMsgFlushMs(uint32_t ms) {
    if (!s_queue) return;
    MsgQueueSetInterval(s_queue, ms);
    if (MsgQueueGetTimeToFlush(s_queue) <= 0.0f) MsgQueueFlush(s_queue);
}
