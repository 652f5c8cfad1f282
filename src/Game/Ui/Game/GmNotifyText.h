// A notify text: one line of announcement in the game view's notify text queue (child 107),
// made with its coded text: text the server sends through the mission client, and the view's
// own notice of a new quest. It fades in when the queue makes it active, stays for its
// reading time and fades out. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The create parameter: the mission client's message box record (required).
struct GmNotifyTextRecord {
    const char16_t* codedText;
};

void GmNotifyTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// What the game view calls for a notify text (UI notification 0x100000A2, or its own quest
// notice): queues an item in the notify text queue frame. A text that arrives empty is logged
// and dropped before it is queued. Returns the item's frame, or 0 when nothing was queued.
uint32_t GmNotifyTextEnqueue(uint32_t queueFrame, const GmNotifyTextRecord* record);

// Seconds a text of `chars` characters stays from the start of its fade-in: its reading time
// (0.075 s a character and 1 s) plus 1 s, at least 4 s.
inline float GmNotifyTextDuration(uint32_t chars) {
    const float reading = chars * 0.075f + 2.0f;
    return reading > 4.0f ? reading : 4.0f;
}

constexpr uint32_t GM_NOTIFY_TEXT_CHILD_TEXT = 0;
constexpr uint32_t GM_NOTIFY_TEXT_TIMER = 0;
