// The game's four progress bars over the engine bar (CtlProgressProc), which keeps the value,
// the maximum, the text and the automatic run: the stat bar (agent status, levels,
// attributes), the action bar (skills, the loading screen), the colour bar (mission progress)
// and the thin bar (effect timers). They draw textured fills with a stretched head, frame
// art, rate arrows, colour cross-fades and flashes. Fades and flashes only change colours of
// models already built; geometry is rebuilt only on invalidation. Interactive thread only;
// misuse is fatal.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

void UiCtlProgressStatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlProgressActionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlProgressColorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlProgressThinProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages of the game bars (the engine bar's messages below 93 drive the value).
enum : uint32_t {
    UI_CTL_PROGRESS_MSG_95 = 95,  // stat: overlay bit 0 (p1 on/off); action: flash kind 0;
                                  // colour: border colour (p1 -> ARGB); thin: flash
    UI_CTL_PROGRESS_MSG_96 = 96,  // stat: marker value; action: flash kind 1; colour: fill
                                  // colour (p1 -> ARGB); thin: colour (p1 -> ARGB)
    UI_CTL_PROGRESS_MSG_97 = 97,  // stat, colour: rate arrows (s32); action: skin 0..4
    UI_CTL_PROGRESS_MSG_98 = 98,  // stat: overlay bit 1 (p1 on/off)
    UI_CTL_PROGRESS_MSG_99 = 99,  // stat: skin 0..9
    UI_CTL_PROGRESS_MSG_100 = 100,  // stat: team colour 0..8
};

constexpr uint32_t UI_CTL_PROGRESS_STAT_SKINS = 9;    // 9 = none
constexpr uint32_t UI_CTL_PROGRESS_ACTION_SKINS = 4;  // 4 = none
constexpr uint32_t UI_CTL_PROGRESS_TEAM_NONE = 8;
constexpr uint32_t UI_CTL_PROGRESS_MARKER_NONE = 0xFFFFFFFF;

// Stat bar styles.
constexpr uint32_t UI_CTL_PROGRESS_STAT_TEXT_OVERFLOW = 0x8000;
constexpr uint32_t UI_CTL_PROGRESS_STAT_LARGE = 0x10000;
constexpr uint32_t UI_CTL_PROGRESS_STAT_DIMMED = 0x20000;
constexpr uint32_t UI_CTL_PROGRESS_STAT_LARGE_NO_RIGHT = 0x40000;
constexpr uint32_t UI_CTL_PROGRESS_STAT_LARGE_NO_LEFT = 0x80000;

// --- The shared rules, exposed for the tables of the tests ---------------------------------

// 1 when total <= 0; else with c = 1 - t / total, 3c^2 - 2c^3 clamped to 0..1.
float UiCtlProgressEase(float t, float total);
// From a (t = 0.5, counting down) to b (t = 0): each 8-bit channel floor(a + ease(t, 0.5) (b - a)).
uint32_t UiCtlProgressFadeColor(uint32_t from, uint32_t to, float t);

// A fill source's texture strip: width in texels and the head's start and end.
struct UiCtlProgressStrip {
    uint32_t texWidth, headStart, headEnd;
};
// One piece of the fill: bar x from x0 to x1 showing texel u0 to u1 (equal: one column
// stretched).
struct UiCtlProgressSpan {
    float x0, x1, u0, u1;
};
// The pieces (1 to 3, only those inside the bar) of the fill for value of max over x0..x1;
// returns their count.
uint32_t UiCtlProgressFillSpans(UiCtlProgressSpan out[3], float x0, float x1, uint32_t value, uint32_t max,
                                const UiCtlProgressStrip& strip);

// Rate arrows: count with sign (not 0), arrow height h > 0, text width w >= 0; fills at most
// |count| rects, stopping at the first that would leave the bar; returns how many.
uint32_t UiCtlProgressPlaceArrows(MathRect* out, const MathRect* bar, int32_t count, float h, float textWidth);

// The stat bar's fill source for a skin and team colour: 0..17, 18 none.
constexpr uint32_t UI_CTL_PROGRESS_STAT_FILL_NONE = 18;
uint32_t UiCtlProgressStatFillSource(uint32_t skin, uint32_t teamColor);

// The action bar flash's intensity time seconds after its start, or a negative value once it
// has ended (rising for 0.2 s, falling for 1 s).
float UiCtlProgressFlashIntensity(float time);

// The thin bar's flash spring: one step of dt towards 0 with the smoothing time.
void UiCtlProgressSpringStep(float* flash, float* speed, float smoothing, float dt);
// The thin bar's fill colour: red, green and blue raised towards 255 by flash, alpha
// opacity^2 x 255.
uint32_t UiCtlProgressThinColor(uint32_t color, float flash, float opacity);
