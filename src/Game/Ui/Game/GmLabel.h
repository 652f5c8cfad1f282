// Screen labels: the large title with a smaller line under it that fades in over the middle
// of the world view and out again: the map's name and kind on arrival, or a title another
// game window asks for (the cinematic subtitles). Only one label shows at a time: showing
// one fades every other out. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// What a window asks to show. Texts are coded texts (null: none); hold is in seconds (0 or
// less: the default 4 s); colour is ARGB (alpha 0: the text styles' colours).
struct GmLabelRequest {
    const char16_t* title;
    const char16_t* subtitle;
    uint32_t emphasis;  // non-zero: a non-empty subtitle in the larger style
    float hold;
    uint32_t colour;
};

// Fades every label out and shows the request as child `childCode` of `parent` at once.
// Returns the label frame.
uint32_t GmLabelShow(uint32_t parent, uint32_t childCode, const GmLabelRequest* request);
// The map-arrival label under `parent` (child 0) for the current mission, three seconds
// after the call; nothing for maps that show none.
void GmLabelShowMap(uint32_t parent);
// Fades every label out over a second.
void GmLabelClear();

// The label's frame procedure; its create parameter is a GmLabelParam (required).
void GmLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmLabelParam {
    const char16_t* title;     // coded, or null
    const char16_t* subtitle;  // coded, or null
    uint32_t subtitleStyle;    // text style
    uint32_t colour;           // ARGB
    float delay, hold, fade;   // seconds; hold and fade are kept whole
};

// Children and timers of a label.
enum : uint32_t { GM_LABEL_CHILD_TITLE = 0, GM_LABEL_CHILD_SUBTITLE = 1 };
enum : uint32_t { GM_LABEL_TIMER_TITLE = 0, GM_LABEL_TIMER_SUBTITLE = 1, GM_LABEL_TIMER_FADE_OUT = 2 };
constexpr uint32_t GM_LABEL_TITLE_STYLE = 10;
constexpr uint32_t GM_LABEL_SUBTITLE_LARGE = 8;
constexpr uint32_t GM_LABEL_SUBTITLE_SMALL = 9;
constexpr float GM_LABEL_HOLD = 4.0f;       // a request's default
constexpr float GM_LABEL_FADE = 2.0f;
constexpr float GM_LABEL_HIDE_FADE = 1.0f;  // the others' fade-out when one shows
constexpr float GM_LABEL_SUBTITLE_LAG = 1.0f;
constexpr float GM_LABEL_MAP_DELAY = 3.0f;
constexpr float GM_LABEL_MAP_HOLD = 6.0f;
constexpr float GM_LABEL_GAP = 12.0f;  // between the title and the subtitle
constexpr uint32_t GM_LABEL_NO_MAP_LABEL = 646;  // the mission that never shows one

// The map-arrival subtitle's text id for a map state (0: none). State 4 (the own guild's
// hall) is built apart, from the guild's name and tag.
uint32_t GmLabelMapSubtitle(uint32_t mapState);
// How many labels show and are not fading out (tests).
uint32_t GmLabelCount();
