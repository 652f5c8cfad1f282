// The skill progress control: a skill icon with a progress bar beside or under it and three
// short art effects over the icon (a glow when the skill completes, two flashes when it is
// interrupted). The skill monitor and the warm-up window show each use of a skill with one.
// The control notes whether it sits in the lower half of the screen and puts the bar on the
// side of the icon that faces the middle. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCtlSkProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages (FrameSendMsg).
enum : uint32_t {
    GM_CTL_SK_PROGRESS_MSG_COMPLETE = 85,          // the glow; the bar's completed look
    GM_CTL_SK_PROGRESS_MSG_COMPLETE_INSTANT = 86,  // as 85, the bar full
    GM_CTL_SK_PROGRESS_MSG_INTERRUPT = 87,         // the bar stops and flashes; both flashes
    GM_CTL_SK_PROGRESS_MSG_GET_SKILL = 88,         // p2 -> uint32_t (required)
    GM_CTL_SK_PROGRESS_MSG_SET_SKILL = 89,         // p1 skill id (uintptr_t)
    GM_CTL_SK_PROGRESS_MSG_SET_DURATION = 90,      // p1 -> float seconds: the bar fills in that time
};

// A duration the bar can run: finite, not negative, and no more milliseconds than a bar counts.
// The windows drop a use whose reported duration is not.
bool GmCtlSkProgressDurationValid(float seconds);

// Style: no icon (and no effects over it), only the bar.
constexpr uint32_t GM_CTL_SK_PROGRESS_STYLE_NO_IMAGE = 0x1000;

// Child codes.
enum : uint32_t {
    GM_CTL_SK_PROGRESS_CHILD_IMAGE = 0,
    GM_CTL_SK_PROGRESS_CHILD_GLOW = 1,
    GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_FIRST = 2,
    GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_SECOND = 3,
    GM_CTL_SK_PROGRESS_CHILD_BAR = 4,
};

// Notifications to the parent: a click on the icon (p1 the mouse record, as the icon's own
// mouse-down notification) and the bar having filled.
constexpr uint32_t GM_CTL_SK_PROGRESS_NOTIFY_CLICK = 8;
constexpr uint32_t GM_CTL_SK_PROGRESS_NOTIFY_FILLED = 7;

// The bar's looks (the action bar's skins).
enum : uint32_t {
    GM_CTL_SK_PROGRESS_BAR_INTERRUPTED = 0,
    GM_CTL_SK_PROGRESS_BAR_COMPLETED = 2,
    GM_CTL_SK_PROGRESS_BAR_RUNNING = 3,
};

// --- Art effects ------------------------------------------------------------------------------

// An art file stretched in nine parts over its frame that fades in to a peak and, unless the
// fade-out time is infinite, fades out again once it has peaked.
void GmCtlSkProgressArtProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmCtlSkProgressArtCreate {
    uint32_t artFileId;  // non-zero
    uint32_t artW, artH;
    float borderLeft, borderBottom, borderRight, borderTop;
    float fadeInSeconds, peakOpacity, fadeOutSeconds;  // fadeOutSeconds infinite: stays
};
// The three effects by child code (1 to 3).
const GmCtlSkProgressArtCreate* GmCtlSkProgressArtFor(uint32_t childCode);
