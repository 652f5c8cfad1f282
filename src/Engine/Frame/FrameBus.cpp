// The message bus: frames subscribe to message ids, and a broadcast of an id reaches every
// subscriber in the order they subscribed.

#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"

namespace {

using IFrame::FrameSubscription;

// An id's subscriptions. Made with the id's first subscription and kept for the process,
// so a broadcast under way never finds its entry gone.
struct FrameBusEntry {
    explicit FrameBusEntry(uint32_t id) : msgId(id), subs(LINK_OFFSET(FrameSubscription, entryLink)) {}
    uint32_t msgId;
    List<FrameSubscription> subs;
};

std::unordered_map<uint32_t, FrameBusEntry*>& FrameBusTable() {
    static auto* table = new std::unordered_map<uint32_t, FrameBusEntry*>(8);
    return *table;
}

FrameBusEntry* FrameBusFind(uint32_t msgId) {
    auto& table = FrameBusTable();
    auto at = table.find(msgId);
    return at == table.end() ? nullptr : at->second;
}

}  // namespace

namespace IFrame {

void FrameBroadcast(uint32_t msgId, void* p1, void* p2) {
    FrameBusEntry* entry = FrameBusFind(msgId);
    if (!entry) return;
    // Those waiting their turn stand in a private list; each goes back to the end of the
    // id's list as it is served. New subscriptions therefore wait for the next broadcast,
    // a subscription dropped before its turn gets nothing, and the order survives.
    List<FrameSubscription> waiting(LINK_OFFSET(FrameSubscription, entryLink));
    waiting.Splice(&entry->subs, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    while (FrameSubscription* sub = waiting.Head()) {
        entry->subs.Link(sub, LIST_LINK_BEFORE, nullptr);
        ASSERT_TEXT(sub->msgId == entry->msgId, "node->id == GetValue()");
        FrameDispatch(sub->frame, msgId, p1, p2);
    }
}

void FrameBusRemoveFrame(Frame* frame) {
    while (FrameSubscription* sub = frame->msg.m_subscriptions.Head()) delete sub;
}

}  // namespace IFrame

using namespace IFrame;

void FrameSubscribeMsg(uint32_t frameId, uint32_t msgId) {
    Frame* frame = FrameFromId(frameId);
    List<FrameSubscription>& own = frame->msg.m_subscriptions;
    for (FrameSubscription* sub = own.Head(); sub; sub = own.Next(sub))
        if (sub->msgId == msgId) return;
    FrameBusEntry* entry = FrameBusFind(msgId);
    if (!entry) {
        entry = new FrameBusEntry(msgId);
        FrameBusTable()[msgId] = entry;
    }
    FrameSubscription* sub = new FrameSubscription{frame, msgId, {}, {}};
    entry->subs.Link(sub, LIST_LINK_BEFORE, nullptr);
    own.Link(sub, LIST_LINK_BEFORE, nullptr);
}

void FrameUnsubscribeMsg(uint32_t frameId, uint32_t msgId) {
    List<FrameSubscription>& own = FrameFromId(frameId)->msg.m_subscriptions;
    for (FrameSubscription* sub = own.Head(); sub; sub = own.Next(sub)) {
        if (sub->msgId != msgId) continue;
        delete sub;  // its links leave both lists, wherever a broadcast holds it
        return;
    }
}

void FrameBroadcastMsg(uint32_t msgId, void* p1, void* p2) {
    ASSERT_TEXT(msgId >= FRAME_MSG_EX, "msgId >= FRAME_MSG_EX");
    FrameBroadcast(msgId, p1, p2);
}
