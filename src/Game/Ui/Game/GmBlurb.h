// The blurb window: the server's short notices (lines of text, some of them headings) as a
// small popup that fades in, stays 21 seconds and fades out, dismissed early by a double
// click. The game view's frame queue (its child 105) builds it with GmBlurbProc, tells it when
// it is the active entry and removes it when it reports that it has finished. The window
// mirrors the character client's list of entries. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A row; create parameter GmBlurbEntry.
void GmBlurbEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// An entry as the character client posts it with the blurb notice.
struct GmBlurbEntry {
    const char16_t* text;
    uint32_t flags;  // GM_BLURB_FLAG_*
};
constexpr uint32_t GM_BLURB_FLAG_HEADING = 0x1;
constexpr uint32_t GM_BLURB_FLAG_REPLACE = 0x2;

constexpr uint32_t GM_BLURB_CHILD_LIST = 0;
enum : uint32_t {
    GM_BLURB_ROW_CHILD_TEXT = 0,
    GM_BLURB_ROW_CHILD_BULLET = 1,
};
constexpr uint32_t GM_BLURB_ROW_MSG_SHOW_BULLET = 85;  // p1 show
constexpr float GM_BLURB_SHOW_SECONDS = 21.0f;
constexpr float GM_BLURB_FADE_SECONDS = 1.0f;
constexpr float GM_BLURB_MAX_WIDTH = 500.0f;
