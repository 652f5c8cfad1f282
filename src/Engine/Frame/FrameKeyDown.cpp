// Held keys: each press is paired with its release. A press remembers the frames it was
// delivered to, and the release goes to them whatever happened to the focus meanwhile; a
// frame that is disabled or dies gets its presses taken back at once.

#include <memory>
#include <unordered_map>
#include <utility>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKeyInternal.h"

namespace IFrame {

// A physical key from its press to its release, with the presses it delivered in order.
struct FrameKeyDown {
    List<FrameKeyPress> presses{LINK_OFFSET(FrameKeyPress, downLink)};
};

}  // namespace IFrame

namespace {

using namespace IFrame;

std::unordered_map<uint32_t, std::unique_ptr<FrameKeyDown>> s_keysDown;

}  // namespace

namespace IFrame {

FrameKeyDown* FrameKeyDownBegin(uint32_t key) {
    if (s_keysDown.count(key)) return nullptr;
    return (s_keysDown[key] = std::make_unique<FrameKeyDown>()).get();
}

void FrameKeyDownAdd(FrameKeyDown* down, uint32_t key, uint32_t flags, Frame* frame) {
    FrameKeyPress* press = new FrameKeyPress{key, flags, frame, {}, {}};
    down->presses.Link(press, LIST_LINK_BEFORE, nullptr);
    frame->key.m_dispatchList.Link(press, LIST_LINK_BEFORE, nullptr);
}

void FrameKeyDownEnd(uint32_t key, uint32_t modifiers) {
    auto at = s_keysDown.find(key);
    if (at == s_keysDown.end()) return;
    // Out of the table first: a handler may press the key again.
    std::unique_ptr<FrameKeyDown> down = std::move(at->second);
    s_keysDown.erase(at);
    // A handler may destroy or disable a frame further down the list, which takes its
    // press out: the list is read afresh each time.
    while (FrameKeyPress* press = down->presses.Head()) {
        Frame* frame = press->frame;
        FrameKeyMsg msg = {press->key, 1, modifiers};
        delete press;
        FrameSendRecord(frame, FRAME_MSG_KEY_UP, &msg, nullptr);
    }
}

void FrameKeyReleaseFrame(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    while (FrameFromIdOrNull(id) == frame) {
        FrameKeyPress* press = frame->key.m_dispatchList.Head();
        if (!press) return;
        FrameKeyMsg msg = {press->key, 0, 0};
        delete press;
        FrameSendRecord(frame, FRAME_MSG_KEY_UP, &msg, nullptr);
    }
}

void FrameKeyDownReset() { s_keysDown.clear(); }

}  // namespace IFrame
