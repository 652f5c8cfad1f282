#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"

// The message bus in its least form until frames exist: subscribers are procedures, kept
// in the order they subscribed, and the key remap table is only stored.

namespace {

struct FrameSubscriber {
    uint32_t msgId;
    FrameTestMsgProc proc;
    void* param;
};

Array<FrameSubscriber> s_subscribers;
uint32_t s_keyRemap[FRAME_KEY_REMAP_COUNT];

void FrameBroadcast(uint32_t msgId, const void* p1, const void* p2) {
    // A subscriber may subscribe or unsubscribe while it is served: walk a copy, so that
    // only those subscribed before the broadcast receive it.
    Array<FrameSubscriber> serve;
    for (uint32_t i = 0; i < s_subscribers.Count(); ++i)
        if (s_subscribers[i].msgId == msgId) serve.Add(s_subscribers[i]);
    for (uint32_t i = 0; i < serve.Count(); ++i) serve[i].proc(msgId, p1, p2, serve[i].param);
}

}  // namespace

void FrameBroadcastMsg(uint32_t msgId, const void* p1, const void* p2) {
    ASSERT(msgId >= FRAME_MSG_EX);
    FrameBroadcast(msgId, p1, p2);
}

void FrameKeySetRemapTable(uint32_t count, const uint32_t* table) {
    ASSERT(count == FRAME_KEY_REMAP_COUNT);
    MemCopy(s_keyRemap, table, sizeof(s_keyRemap));
    FrameBroadcast(FRAME_MSG_KEY_REMAP, nullptr, nullptr);
}

void FrameTestSubscribe(uint32_t msgId, FrameTestMsgProc proc, void* param) {
    for (uint32_t i = 0; i < s_subscribers.Count(); ++i) {
        const FrameSubscriber& s = s_subscribers[i];
        if (s.msgId == msgId && s.proc == proc && s.param == param) return;
    }
    s_subscribers.Add(FrameSubscriber{msgId, proc, param});
}

void FrameTestUnsubscribe(uint32_t msgId, FrameTestMsgProc proc, void* param) {
    for (uint32_t i = 0; i < s_subscribers.Count(); ++i) {
        const FrameSubscriber& s = s_subscribers[i];
        if (s.msgId != msgId || s.proc != proc || s.param != param) continue;
        // Keep the order of the others.
        for (uint32_t j = i + 1; j < s_subscribers.Count(); ++j) s_subscribers[j - 1] = s_subscribers[j];
        s_subscribers.SetCount(s_subscribers.Count() - 1);
        return;
    }
}

const uint32_t* FrameTestGetKeyRemapTable() { return s_keyRemap; }
