// The animation monitor: a developer window listing, one row per agent, the animation each
// character last reported (agent id, name, sequence, animation). The game view makes it as its
// child 0 on the first record, for game masters only; afterwards it hears the records itself.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmAnimMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A row; create parameter GmAnimRecord.
void GmAnimRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// p1 of UI_MSG_ANIM_MONITOR; the texts are coded.
struct GmAnimRecord {
    uint32_t agentId;
    const char16_t* name;
    const char16_t* sequence;
    const char16_t* animation;
};
constexpr uint32_t UI_MSG_ANIM_MONITOR = 0x10000015;
constexpr uint32_t UI_MSG_ANIM_MONITOR_REMOVE = 0x10000016;  // p1 the agent id

enum : uint32_t {
    GM_ANIM_CHILD_CAPTION_AGENT = 0,
    GM_ANIM_CHILD_CAPTION_ANIMATION = 3,
    GM_ANIM_CHILD_DIVIDER = 4,
    GM_ANIM_CHILD_VIEW = 5,
};
enum : uint32_t {
    GM_ANIM_ROW_CHILD_AGENT = 0,
    GM_ANIM_ROW_CHILD_NAME = 1,
    GM_ANIM_ROW_CHILD_SEQUENCE = 2,
    GM_ANIM_ROW_CHILD_ANIMATION = 3,
    GM_ANIM_ROW_CHILDREN = 4,
};
// The column of child i: its left edge and width as fractions of the width. The animation
// column is 0.39 wide and reaches past the right edge.
struct GmAnimColumn {
    float left, width;
};
extern const GmAnimColumn GM_ANIM_COLUMNS[GM_ANIM_ROW_CHILDREN];

// The frame list of the rows (inside the monitor's scrolling view).
uint32_t GmAnimGetList(uint32_t monitorFrameId);
