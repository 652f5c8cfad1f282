#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"

// Coded-text requests of frames, keyed by (frame id, tag): a new request for a key cancels
// the one pending, so a frame hears only the latest text for each tag, and a frame's
// requests are cancelled when it is destroyed, so the text service never calls a dead (or
// reused) id.

namespace {

struct FrameTextRequest {
    uint32_t frameId;
    uint32_t tag;
};

uint64_t RequestKey(uint32_t frameId, uint32_t tag) { return (uint64_t)frameId << 32 | tag; }

std::unordered_map<uint64_t, FrameTextRequest*> s_requests;
// The tags each frame has pending: a frame's teardown finds its own requests without going
// through every frame's (a list of a thousand entries going at once would be quadratic).
std::unordered_map<uint32_t, std::vector<uint32_t>> s_frameTags;

void ForgetTag(uint32_t frameId, uint32_t tag) {
    auto it = s_frameTags.find(frameId);
    if (it == s_frameTags.end()) return;
    std::vector<uint32_t>& tags = it->second;
    auto found = std::find(tags.begin(), tags.end(), tag);
    if (found != tags.end()) {
        *found = tags.back();
        tags.pop_back();
    }
    if (tags.empty()) s_frameTags.erase(it);
}

void RequestResolved(void* param, const char16_t* text) {
    FrameTextRequest* request = (FrameTextRequest*)param;
    uint32_t frameId = request->frameId;
    FrameTextResolvedMsg msg = {request->tag, text};
    s_requests.erase(RequestKey(frameId, request->tag));
    ForgetTag(frameId, request->tag);
    delete request;
    if (Frame* frame = IFrame::FrameFromIdOrNull(frameId))
        IFrame::FrameSendRecord(frame, FRAME_MSG_TEXT_RESOLVED, &msg, nullptr);
}

void RequestCancel(FrameTextRequest* request) {
    TextDecodeCancel(RequestResolved, request);
    delete request;
}

}  // namespace

void FrameTextSetString(uint32_t frameId, const char16_t* codedString, uint32_t tag) {
    ASSERT_TEXT(codedString, "string");
    IFrame::FrameFromId(frameId);
    uint64_t key = RequestKey(frameId, tag);
    auto old = s_requests.find(key);
    if (old != s_requests.end()) {
        RequestCancel(old->second);
        s_requests.erase(old);
    } else {
        s_frameTags[frameId].push_back(tag);
    }
    FrameTextRequest* request = new FrameTextRequest{frameId, tag};
    s_requests[key] = request;
    // The text may arrive before TextDecode returns: the request is in the table already.
    TextDecode(codedString, RequestResolved, request);
}

void FrameTextCancelAll() {
    for (auto& entry : s_requests) RequestCancel(entry.second);
    s_requests.clear();
    s_frameTags.clear();
}

namespace IFrame {

void FrameTextConstruct(Frame* frame, Frame* parent) {
    if (parent) frame->text.m_styleIndex = parent->text.m_styleIndex;
}

void FrameTextStateChanged(Frame*, uint32_t, uint32_t) {}

void FrameTextTeardown(Frame* frame) {
    uint32_t frameId = frame->msg.m_id;
    auto own = s_frameTags.find(frameId);
    if (own == s_frameTags.end()) return;
    const std::vector<uint32_t> tags = std::move(own->second);
    s_frameTags.erase(own);
    for (uint32_t tag : tags) {
        auto it = s_requests.find(RequestKey(frameId, tag));
        if (it == s_requests.end()) continue;
        RequestCancel(it->second);
        s_requests.erase(it);
    }
}

}  // namespace IFrame
