// The cinematic effects frame: what dresses the screen while a cut-scene plays. Black bars at
// the top and bottom, a skip button with the count of players who want to skip, caption
// lines, subtitles through the screen labels and a full-screen colour fade. The game view
// creates it once as its child 1; the cinematic client's UI notifications drive it.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The skip button's procedure (base: the game button): Escape clicks it.
void GmCinematicSkipProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The bar height for a screen of W x H: an eighth of the height at least, half of it at
// most, else what a 1.85 : 1 picture leaves; halved for each bar.
float GmCinematicBarHeight(float screenW, float screenH);

// Children of the frame.
enum : uint32_t {
    GM_CINE_CHILD_BUTTON_SKIP = 0,
    GM_CINE_CHILD_IMAGE_BAR_TOP = 1,
    GM_CINE_CHILD_IMAGE_BAR_BOTTOM = 2,
    GM_CINE_CHILD_FADE = 3,
    GM_CINE_CHILD_SUBTITLE = 4,
    GM_CINE_CHILD_TEXT_SKIP_COUNT = 5,
    GM_CINE_CHILD_CAPTION = 6,
};
// UI notifications it takes besides the cinematic client's (Game/Cinematic/Cli/CiCli.h).
constexpr uint32_t GM_CINE_MSG_BARS = 0x10000079;  // p1: show
constexpr uint32_t GM_CINE_TIMER_CAPTION = 0;
constexpr uint32_t GM_CINE_STYLE_START_HIDDEN = 0x1000;  // the view starts hidden: begin black

// Texts and keys.
constexpr uint32_t GM_CINE_TEXT_SKIP = 755;
constexpr uint32_t GM_CINE_TEXT_SKIP_COUNT = 756;  // {count, total}
constexpr uint32_t GM_CINE_TEXT_BLANK_TITLE = 47340;
constexpr uint32_t GM_CINE_TEXT_BLANK_SUBTITLE = 47341;
constexpr float GM_CINE_BLANK_LABEL_HOLD = 5.0f;
constexpr float GM_CINE_END_FADE = 0.5f;
constexpr uint32_t GM_CINE_KEY_BARS = 66;    // 'B': developers toggle the bars
constexpr uint32_t GM_CINE_KEY_SKIP = 302;   // Escape
constexpr uint32_t GM_CINE_BAR_COLOUR = 0xFF000000;
